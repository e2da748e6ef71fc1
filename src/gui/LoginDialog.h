#pragma once
// The login dialog "Подключение к базе данных": database name, user name, password and
// "Сохранить пароль".

#include "common/UserInteraction.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

class TmoxLoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit TmoxLoginDialog(const LoginRequest& request, QWidget* parent = nullptr);

    // Copies what the user typed into the request (call after the dialog was accepted).
    void readInto(LoginRequest& request) const;

    // The field that has the focus when the dialog opens.
    QWidget* initialFocus() const { return initialFocus_; }

    QLabel* DatabaseName = nullptr;
    QLineEdit* UserName = nullptr;
    QLineEdit* Password = nullptr;
    QCheckBox* SavePasswordCheckBox = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QFrame* Panel = nullptr;
    QFrame* Panel1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* initialFocus_ = nullptr;
};

// Shows the dialog modally; true on OK with the request filled in.
bool RunLoginDialog(LoginRequest& request, QWidget* parent = nullptr);
