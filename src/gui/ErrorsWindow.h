#pragma once
// The shared error-list window "Ошибки при сохранении": the lines in a read-only text box with both
// scroll bars and an OK button. It is as wide as its lines need (at least 225), up to most of the
// screen, so that a summary reads without scrolling sideways.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfrmErrors : public QDialog {
    Q_OBJECT
public:
    explicit TfrmErrors(QWidget* parent = nullptr);

    // Shows the lines, the window made wide enough for the longest (up to most of the screen) and
    // centred on the screen.
    void SetLines(const QStringList& lines);

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};
