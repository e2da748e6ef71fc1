/*
 * Builds a fixed-size login form from a LoginRequest: the database name as plain text, plus an
 * editable user name, password and save-password box. RunLoginDialog creates it on the stack and
 * runs it modally. Only on OK does it copy the fields back into the same request through readInto;
 * on Cancel the request stays as it came. The field to focus is chosen in the constructor and
 * applied in showEvent.
 */
#include "gui/LoginDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

TmoxLoginDialog::TmoxLoginDialog(const LoginRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Подключение к базе данных"));
    setFixedSize(280, 144);

    Panel = new QFrame(this);
    Panel->setFrameShape(QFrame::StyledPanel);
    Panel->setGeometry(7, 7, 266, 104);

    auto* databaseLabel = new QLabel(QStringLiteral("Database:"), Panel);
    databaseLabel->setGeometry(8, 8, 60, 16);
    DatabaseName = new QLabel(request.databaseName, Panel);
    DatabaseName->setGeometry(72, 8, 188, 16);

    Panel1 = new QFrame(Panel);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(2, 28, 262, 74);

    auto* userLabel = new QLabel(QStringLiteral("&User Name:"), Panel1);
    userLabel->setGeometry(8, 8, 76, 16);
    UserName = new QLineEdit(request.userName, Panel1);
    UserName->setGeometry(86, 5, 167, 21);
    // The ampersand in the caption makes Alt+U move the focus to this buddy field.
    userLabel->setBuddy(UserName);

    auto* passwordLabel = new QLabel(QStringLiteral("&Password:"), Panel1);
    passwordLabel->setGeometry(8, 34, 76, 16);
    Password = new QLineEdit(request.password, Panel1);
    Password->setGeometry(86, 31, 167, 21);
    Password->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(Password);

    SavePasswordCheckBox = new QCheckBox(QStringLiteral("Сохранить пароль"), Panel1);
    // Designed at 136,56, 121 x 17; a font whose caption needs more grows it to the left, its right edge
    // kept with the fields' edge.
    const int saveWidth = std::max(121, SavePasswordCheckBox->sizeHint().width());
    // Worked example: a size hint of 140 puts the box at x 117 (257 - 140), while any hint up to
    // 121 keeps it at x 136.
    SavePasswordCheckBox->setGeometry(257 - saveWidth, 56, saveWidth, 17);
    SavePasswordCheckBox->setChecked(false);

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setGeometry(117, 114, 75, 25);
    // Enter in either field presses OK and accepts the dialog.
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(198, 114, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The focus starts in the password, or in the user name when that is empty and may be typed.
    if (request.userNameReadOnly)
        UserName->setEnabled(false);
    // A read-only name always sends the focus to the password, even when that name is empty.
    initialFocus_ = (!request.userNameReadOnly && request.userName.isEmpty()) ? static_cast<QWidget*>(UserName)
                                                                            : static_cast<QWidget*>(Password);
}

void TmoxLoginDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base handler on every showing, so the chosen field gets the focus again each
    // time the dialog appears.
    initialFocus_->setFocus();
}

void TmoxLoginDialog::readInto(LoginRequest& request) const
{
    request.userName = UserName->text();
    request.password = Password->text();
    request.savePassword = SavePasswordCheckBox->isChecked();
}

bool RunLoginDialog(LoginRequest& request, QWidget* parent)
{
    // The request's values fill the fields here; readInto below is reached only on Accepted, so
    // Cancel never touches the request.
    TmoxLoginDialog dialog(request, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.readInto(request);
    return true;
}
