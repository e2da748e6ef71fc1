// Logins on a real Firebird server, which checks every account: refused accounts with the server's
// reason, and an ordinary user (not SYSDBA, not the database's owner) working with the rights the
// schema grants. Run only against a server (MOX_TEST_SERVER and the second account of the test run).
#include "database/DataModules.h"
#include "database/PasswordVault.h"
#include "database/SettingsStore.h"

#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"
#include "support/TestSettings.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

QString OtherUser() { return qEnvironmentVariable("MOX_TEST_OTHER_USER"); }
QString OtherPassword() { return qEnvironmentVariable("MOX_TEST_OTHER_PASSWORD"); }

class ServerLogin : public SettingsTest {
protected:
    std::unique_ptr<TestDatabase> db;
    MemoryVault vault;
    ScriptedInteraction ui;

    void SetUp() override
    {
        SettingsTest::SetUp();
        if (TestServer().isEmpty() || OtherUser().isEmpty())
            GTEST_SKIP() << "needs a Firebird server with a second account (MOX_TEST_SERVER, MOX_TEST_OTHER_USER)";
        db = std::make_unique<TestDatabase>();
    }

    void saveCredentials(const QString& user, const QString& password)
    {
        WriteRegString(QStringLiteral("user_name"), user);
        vault.entries[QStringLiteral("Password")] = password;
    }
};

TEST_F(ServerLogin, RefusedAccountsShowTheServersReason)
{
    struct Case {
        const char* what;
        QString user;
        QString password;
    };
    const Case cases[] = {
        {"wrong password", DefaultUserName(), DefaultPassword() + QStringLiteral("x")},
        {"wrong password of the ordinary user", OtherUser(), QStringLiteral("not") + OtherPassword()},
        {"unknown user", QStringLiteral("NO_SUCH_ACCOUNT"), DefaultPassword()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        saveCredentials(c.user, c.password);
        TData data;
        EXPECT_FALSE(data.SetDataBaseName(db->database()));
        EXPECT_FALSE(data.Connection.isOpen());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Ошибка при подключении к базе данных\r"
                                                      "сервер базы данных не принял имя пользователя или пароль"));
    }
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from \"UsersInfo\"")), 0) << "no connection record";
}

TEST_F(ServerLogin, OrdinaryUserWorksWithTheRightsTheSchemaGrants)
{
    saveCredentials(OtherUser(), OtherPassword());
    TData data;
    ASSERT_TRUE(data.SetDataBaseName(db->database()));
    EXPECT_TRUE(ui.messages.empty()) << "neither a connection error nor a structure warning";

    // The account the server checked is the one working.
    SqlStatement& who = data.Connection.statement(QStringLiteral("select current_user from rdb$database"));
    who.exec();
    ASSERT_TRUE(who.next());
    EXPECT_EQ(TextValue(who.value(0)).trimmed(), OtherUser());
    who.finish();

    // A server that reported its version is not mistaken for an old one.
    static const QRegularExpression version(QStringLiteral(R"(^Firebird версия (\d+\.\d+\.\d+)$)"));
    ASSERT_TRUE(version.match(data.ServerVersionText()).hasMatch()) << data.ServerVersionText().toStdString();
    EXPECT_GE(data.FFirebirdVerision, 3 * 65536);

    // The connection record names the person at the computer, and is closed on disconnect.
    const int record = data.ConnectionRecordIdent();
    ASSERT_GT(record, 0);
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    const QString byIdent = QStringLiteral("select count(*) from \"UsersInfo\" where \"Ident\"=? and ");
    EXPECT_EQ(db->scalar(byIdent + QStringLiteral("\"UserName\"=?"), {record, QString::fromLocal8Bit(entry->pw_name)}), 1);

    // The temporary table a new database carries is open to this account too.
    data.StartTransaction();
    data.Connection.execute(QStringLiteral("insert into \"tmpGUIDs\" (ID, GUID) values (?, ?)"), {1, 7});
    SqlStatement& keys = data.Connection.statement(QStringLiteral("select count(*) from \"tmpGUIDs\""));
    keys.exec();
    ASSERT_TRUE(keys.next());
    EXPECT_EQ(IntValue(keys.value(0)), 1);
    keys.finish();
    data.CommitTransaction();

    data.Connection.close();
    EXPECT_EQ(db->scalar(byIdent + QStringLiteral("\"DisconnectedTime\" is not null"), {record}), 1);
}

TEST_F(ServerLogin, ThePasswordSavedAtTheDialogLogsInAgainWithoutAsking)
{
    // Nothing saved: the dialog asks; the ordinary user types the password and ticks "save".
    ui.loginAnswers.push_back(ScriptedInteraction::LoginAnswer{OtherUser(), OtherPassword(), true});
    {
        TData data;
        ASSERT_TRUE(data.SetDataBaseName(db->database()));
        EXPECT_EQ(ui.loginDialogs.size(), 1u);
    }
    ASSERT_EQ(vault.entries.count(QStringLiteral("Password")), 1u) << "the password went to the credential store";
    EXPECT_EQ(vault.entries[QStringLiteral("Password")], OtherPassword());
    EXPECT_EQ(ReadRegString(QStringLiteral("user_name")), OtherUser()) << "the user name is kept in the settings";

    // The next login takes both from where they were saved: no dialog, and the server let the same
    // account in.
    TData again;
    ASSERT_TRUE(again.SetDataBaseName(db->database()));
    EXPECT_EQ(ui.loginDialogs.size(), 1u) << "no second dialog";
    EXPECT_TRUE(ui.messages.empty());
    SqlStatement& who = again.Connection.statement(QStringLiteral("select current_user from rdb$database"));
    who.exec();
    ASSERT_TRUE(who.next());
    EXPECT_EQ(TextValue(who.value(0)).trimmed(), OtherUser());
    who.finish();
    EXPECT_TRUE(ReadRegString(QStringLiteral("Password")).isEmpty()) << "no password in the settings store";
}

} // namespace
