/*
 * Tests of the login dialog TmoxLoginDialog and of RunLoginDialog, which shows it modally for a
 * LoginRequest. One test checks captions and geometry, and another checks which field gets the
 * first focus. Two tests answer a running dialog from a zero-delay timer that finds it among the
 * top-level widgets. They then check what RunLoginDialog wrote back into the request on OK and on
 * Cancel.
 */
#include "gui/LoginDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fixes the database name and password so each test varies only the user name and the read-only
// flag; savePassword is left at the LoginRequest default, which the Cancel test expects to be
// false.
LoginRequest Request(const QString& user, bool readOnly = false)
{
    LoginRequest request;
    request.databaseName = QStringLiteral("FBConnection");
    request.userName = user;
    request.password = QStringLiteral("pw");
    request.userNameReadOnly = readOnly;
    return request;
}

TEST(LoginDialog, ShowsTheCaptionsAndSizes)
{
    TmoxLoginDialog dialog(Request(QStringLiteral("OPERATOR")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Подключение к базе данных"));
    EXPECT_EQ(dialog.size(), QSize(280, 144));
    EXPECT_EQ(dialog.DatabaseName->text(), QStringLiteral("FBConnection"));
    EXPECT_EQ(dialog.UserName->text(), QStringLiteral("OPERATOR"));
    EXPECT_EQ(dialog.Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.SavePasswordCheckBox->text(), QStringLiteral("Сохранить пароль"));
    EXPECT_FALSE(dialog.SavePasswordCheckBox->isChecked());
    // 136,56, 121 x 17 as designed, or wider to the left where the font needs it: the caption fits.
    const QRect save = dialog.SavePasswordCheckBox->geometry();
    // QRect::right() is left + width - 1, so the right edge is pinned at 136 + 121 - 1 = 256,
    // while the left edge may move further left when the caption needs more than 121 pixels.
    EXPECT_EQ(save.right(), 136 + 121 - 1);
    EXPECT_EQ(save.top(), 56);
    EXPECT_EQ(save.height(), 17);
    EXPECT_GE(save.width(), std::max(121, dialog.SavePasswordCheckBox->sizeHint().width()));
    EXPECT_EQ(dialog.OKButton->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.OKButton->x(), 117);
    EXPECT_EQ(dialog.CancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.CancelButton->x(), 198);
    EXPECT_EQ(dialog.UserName->width(), 167);
    EXPECT_EQ(dialog.Password->width(), 167);
    EXPECT_EQ(dialog.Panel->size(), QSize(266, 104));
    EXPECT_EQ(dialog.Panel1->geometry(), QRect(2, 28, 262, 74));
}

TEST(LoginDialog, FocusStartsInThePasswordUnlessTheUserNameIsMissing)
{
    TmoxLoginDialog named(Request(QStringLiteral("OPERATOR")));
    EXPECT_EQ(named.initialFocus(), named.Password);
    TmoxLoginDialog unnamed(Request(QString()));
    EXPECT_EQ(unnamed.initialFocus(), unnamed.UserName);
    TmoxLoginDialog readOnly(Request(QString(), true));
    EXPECT_EQ(readOnly.initialFocus(), readOnly.Password);
    EXPECT_FALSE(readOnly.UserName->isEnabled());
}

TEST(LoginDialog, OkHandsBackWhatWasTyped)
{
    LoginRequest request = Request(QString());
    // The zero-delay timer fires only after RunLoginDialog has entered its modal loop, so the
    // lambda can find the dialog and answer it as a person would; it acts on every TmoxLoginDialog
    // among the top-level widgets.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<TmoxLoginDialog*>(w)) {
                dialog->UserName->setText(QStringLiteral("ДИСПЕТЧЕР"));
                dialog->Password->setText(QStringLiteral("пароль"));
                dialog->SavePasswordCheckBox->setChecked(true);
                dialog->OKButton->click();
            }
        }
    });
    // On OK, RunLoginDialog returns true and copies the typed name, the password and the
    // save-password tick into the request it was given.
    ASSERT_TRUE(RunLoginDialog(request));
    EXPECT_EQ(request.userName, QStringLiteral("ДИСПЕТЧЕР"));
    EXPECT_EQ(request.password, QStringLiteral("пароль"));
    EXPECT_TRUE(request.savePassword);
}

TEST(LoginDialog, CancelLeavesTheRequestAlone)
{
    LoginRequest request = Request(QStringLiteral("OPERATOR"));
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TmoxLoginDialog*>(w))
                dialog->CancelButton->click();
    });
    // Cancel returns false and leaves the request with the name it went in with and savePassword
    // still false.
    EXPECT_FALSE(RunLoginDialog(request));
    EXPECT_EQ(request.userName, QStringLiteral("OPERATOR"));
    EXPECT_FALSE(request.savePassword);
}

} // namespace
