#pragma once
// The shared error-list window "Ошибки при сохранении": the lines in a read-only text box with both
// scroll bars and an OK button.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfrmErrors : public QDialog {
    Q_OBJECT
public:
    explicit TfrmErrors(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};
