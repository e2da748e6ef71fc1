/*
 * Tests the login path of TData::SetDataBaseName against a test database: where the user name and
 * password come from (settings store, credential vault, an older enciphered setting or the
 * scripted login dialog), what is saved afterwards and which messages and statuses the scripted
 * interaction records. The Login fixture builds on SettingsTest and holds a TestDatabase, an
 * in-memory vault and a ScriptedInteraction whose queued login answers are taken in order by each
 * dialog. LoggedIn saves the owner's credentials first and checks what happens once connected: the
 * server version probe, the temporary table, the structure version, connection records, reset
 * hooks and nested transactions. The last suites check PackFirebirdVersion on its own.
 */
#include "database/DataModules.h"
#include "database/PasswordCipher.h"
#include "database/SettingsStore.h"
#include "references/ReferencesUnit.h"

#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"
#include "support/TestSettings.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Expected start of a connection failure message; the tests check that the engine's reason or a
// conversion error follows it.
const QString kConnectError = QStringLiteral("Ошибка при подключении к базе данных\r");
const QString kStructureError = QStringLiteral("Ошибка в структуре базы данных");

class Login : public SettingsTest {
protected:
    TestDatabase db;
    // Passwords are expected here, never in the settings store; setting available to false makes
    // saving fail.
    MemoryVault vault;
    ScriptedInteraction ui;

    // Puts credentials in the two places SetDataBaseName reads before it decides whether the
    // dialog is needed.
    void saveCredentials(const QString& user, const QString& password)
    {
        WriteRegString(QStringLiteral("user_name"), user);
        vault.entries[QStringLiteral("Password")] = password;
    }

    // What a user types into the dialog: the test account (a server checks it), saved or not.
    ScriptedInteraction::LoginAnswer answer(bool save = false) { return {DefaultUserName(), DefaultPassword(), save}; }

    bool errorShown() const
    {
        for (const auto& m : ui.messages)
            if (m.kind == MessageKind::Error)
                return true;
        return false;
    }

    // A path with no database behind it, so credentials are settled and saved before the
    // connection fails.
    QString missingDatabase() const { return db.database() + QStringLiteral(".missing"); }
};

// With both user and password saved no dialog opens; the first and last recorded statuses bracket
// the connection.
TEST_F(Login, SavedUserAndPasswordConnectWithoutTheDialog)
{
    saveCredentials(DefaultUserName(), DefaultPassword());
    TData data;
    ASSERT_TRUE(data.SetDataBaseName(db.database()));
    EXPECT_TRUE(ui.loginDialogs.empty());
    EXPECT_TRUE(data.Connection.isOpen());
    EXPECT_EQ(data.Connection.params().userName, DefaultUserName());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.statuses.front(), QStringLiteral("Подключение к базе данных"));
    EXPECT_EQ(ui.statuses.back(), QStringLiteral("Готово"));
}

// Holding Shift forces the dialog even though both values are saved; it opens prefilled and
// editable, and the typed values win.
TEST_F(Login, ShiftShowsTheDialogFilledWithTheSavedValues)
{
    saveCredentials(QStringLiteral("OPERATOR"), QStringLiteral("saved"));
    ui.shiftPressed = true;
    ui.loginAnswers.push_back(answer());
    TData data;
    ASSERT_TRUE(data.SetDataBaseName(db.database()));
    ASSERT_EQ(ui.loginDialogs.size(), 1u);
    EXPECT_EQ(ui.loginDialogs[0].userName, QStringLiteral("OPERATOR"));
    EXPECT_EQ(ui.loginDialogs[0].password, QStringLiteral("saved"));
    EXPECT_EQ(ui.loginDialogs[0].databaseName, QStringLiteral("FBConnection"));
    EXPECT_FALSE(ui.loginDialogs[0].userNameReadOnly);
    // What was typed is used and remembered.
    EXPECT_EQ(ReadRegString(QStringLiteral("user_name")), DefaultUserName());
    EXPECT_EQ(data.Connection.params().userName, DefaultUserName());
}

// Two cases: a saved user without a password, and nothing saved. Settings and recorded dialogs are
// cleared each round so dialog 0 belongs to this round; the vault stays empty because the answer
// does not tick saving.
TEST_F(Login, MissingPasswordOrUserAsksWithWhatIsKnown)
{
    struct Case {
        QString savedUser;
    };
    for (const Case& c : {Case{QStringLiteral("OPERATOR")}, Case{QString()}}) {
        ClearTestSettings();
        if (!c.savedUser.isEmpty())
            WriteRegString(QStringLiteral("user_name"), c.savedUser);
        ui.loginDialogs.clear();
        ui.loginAnswers.push_back(answer());
        TData data;
        ASSERT_TRUE(data.SetDataBaseName(db.database()));
        ASSERT_EQ(ui.loginDialogs.size(), 1u);
        EXPECT_EQ(ui.loginDialogs[0].userName, c.savedUser);
        EXPECT_EQ(ui.loginDialogs[0].password, QString());
        // The user name typed into the dialog is remembered; the password is not saved unasked.
        EXPECT_EQ(ReadRegString(QStringLiteral("user_name")), DefaultUserName());
        EXPECT_TRUE(vault.entries.empty());
    }
}

// A std::nullopt answer is a cancelled dialog: the call fails with no message and writes neither
// user nor password.
TEST_F(Login, CancelledDialogFailsSilentlyAndChangesNothing)
{
    ui.loginAnswers.push_back(std::nullopt);
    TData data;
    EXPECT_FALSE(data.SetDataBaseName(db.database()));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(data.Connection.isOpen());
    EXPECT_EQ(ReadRegString(QStringLiteral("user_name")), QString());
    EXPECT_TRUE(vault.entries.empty());
}

// The database is missing, yet the ticked password is already in the vault, so saving happens
// before the connection attempt.
TEST_F(Login, TickedPasswordIsSavedBeforeTheConnectionIsTried)
{
    ui.loginAnswers.push_back(answer(true));
    TData data;
    EXPECT_FALSE(data.SetDataBaseName(missingDatabase()));
    EXPECT_EQ(vault.entries[QStringLiteral("Password")], DefaultPassword());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(ui.messages[0].text.startsWith(kConnectError)) << ui.messages[0].text.toStdString();
    EXPECT_GT(ui.messages[0].text.size(), kConnectError.size()) << "the engine's reason follows";
}

// With no usable vault the login still succeeds; one warning is shown and the password lands
// nowhere.
TEST_F(Login, WithoutACredentialStoreThePasswordIsNotSavedAndTheUserIsTold)
{
    vault.available = false;
    ui.loginAnswers.push_back(answer(true));
    TData data;
    ASSERT_TRUE(data.SetDataBaseName(db.database()));
    EXPECT_EQ(ui.countMessages(MessageKind::Warning), 1);
    EXPECT_TRUE(vault.entries.empty());
    EXPECT_EQ(ReadRegString(QStringLiteral("Password")), QString()) << "never in the settings store";
}

// Saved credentials that fail do not fall back to the dialog; the single message is the connection
// error.
TEST_F(Login, FailingSavedCredentialsShowTheErrorWithoutTheDialog)
{
    saveCredentials(QStringLiteral("OPERATOR"), QStringLiteral("secret"));
    TData data;
    EXPECT_FALSE(data.SetDataBaseName(missingDatabase()));
    EXPECT_TRUE(ui.loginDialogs.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(kConnectError));
}

// An enciphered password under "Password" in the settings, with the integer "CW" as its key (4242
// for both), is deciphered and used without a dialog.
TEST_F(Login, PasswordAnOlderInstallationEncipheredIsRead)
{
    WriteRegInteger(QStringLiteral("CW"), 4242);
    WriteRegString(QStringLiteral("user_name"), DefaultUserName());
    WriteRegString(QStringLiteral("Password"), EncipherPassword(DefaultPassword(), 4242));
    TData data;
    ASSERT_TRUE(data.SetDataBaseName(db.database()));
    EXPECT_TRUE(ui.loginDialogs.empty());
    EXPECT_EQ(data.Connection.params().password, DefaultPassword());
}

// "XYZ" cannot be read as hexadecimal codes, so the conversion error is appended to the connection
// prefix and the login fails.
TEST_F(Login, DamagedOldPasswordIsAConnectionError)
{
    WriteRegString(QStringLiteral("user_name"), QStringLiteral("OPERATOR"));
    WriteRegString(QStringLiteral("Password"), QStringLiteral("XYZ"));
    TData data;
    EXPECT_FALSE(data.SetDataBaseName(db.database()));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              kConnectError + QStringLiteral("Ошибка при преобразовании строки шестнадцатеричных кодов в строку символов."));
}

// An empty name makes the login use the database path saved under "MOXCurrentBase".
TEST_F(Login, EmptyNameFallsBackToTheCurrentBaseSetting)
{
    saveCredentials(DefaultUserName(), DefaultPassword());
    WriteRegString(QStringLiteral("MOXCurrentBase"), db.database());
    TData data;
    ASSERT_TRUE(data.SetDataBaseName(QString()));
    EXPECT_EQ(data.Connection.params().database, db.database());
}

// Logged in as the database's owner (the account the test databases are created with).
class LoggedIn : public Login {
protected:
    // One TData for the whole test, so a second login() reuses the same object and its open
    // connection.
    TData data;

    void SetUp() override
    {
        // Base SetUp clears the settings first; saving after it keeps the credentials for this
        // test.
        Login::SetUp();
        saveCredentials(DefaultUserName(), DefaultPassword());
    }

    // An ASSERT in a helper leaves only the helper; the calling test keeps running after a failed
    // login.
    void login() { ASSERT_TRUE(data.SetDataBaseName(db.database())); }

    // A new database has the temporary table already; an older one in use may lack it.
    void dropKeyTable() { db.connection().executeOnce(QStringLiteral("drop table \"tmpGUIDs\"")); }
    // The login read the server's own version (Firebird 3 or newer), as text and packed.
    void ExpectRealVersion()
    {
        // Exactly three dot-separated numbers after the text; the captured part is packed and
        // compared, and 3 * 65536 is the packed value of 3.0.0.
        static const QRegularExpression version(QStringLiteral(R"(^Firebird версия (\d+\.\d+\.\d+)$)"));
        const auto match = version.match(data.ServerVersionText());
        ASSERT_TRUE(match.hasMatch()) << data.ServerVersionText().toStdString();
        EXPECT_EQ(data.FFirebirdVerision, PackFirebirdVersion(match.captured(1)));
        EXPECT_GE(data.FFirebirdVerision, 3 * 65536);
    }
};

// The table was dropped, so a count of 1 shows the login created it again.
TEST_F(LoggedIn, ReadsTheServerVersionAndCreatesTheTemporaryTable)
{
    dropKeyTable();
    login();
    ExpectRealVersion();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name='tmpGUIDs'")), 1);
}

TEST_F(LoggedIn, FailingVersionProbeFallsBackToTheOldestVersion)
{
    // A view holds the temporary table's name: making the table fails for another reason than a
    // missing right, as on a server too old for such tables. No message, the oldest version.
    dropKeyTable();
    // A view under the table's name makes creation fail for another reason, which the login reads
    // as a server of 1.5.0 or older: 1 * 65536 + 5 * 256 + 0 = 66816.
    db.connection().executeOnce(QStringLiteral("create view \"tmpGUIDs\" (ID) as select 1 from rdb$database"));
    login();
    EXPECT_EQ(data.ServerVersionText(), QStringLiteral("Firebird версия 1.5.0 или младше"));
    EXPECT_EQ(data.FFirebirdVerision, 66816);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(data.Connection.isOpen());
}

TEST_F(LoggedIn, UserWhoMayNotCreateTheTemporaryTableIsToldTheRealVersion)
{
    // Only the owner may create tables: another account on a database without the table is refused
    // the table, which says nothing about the server's age.
    dropKeyTable();
    // The embedded engine accepts any name without checking the password; a server needs the
    // second account from the environment or the test is skipped.
    const QString otherUser = qEnvironmentVariable("MOX_TEST_OTHER_USER");
    if (TestServer().isEmpty())
        saveCredentials(QStringLiteral("VIEWER"), QStringLiteral("secret")); // the embedded engine checks no password
    else if (otherUser.isEmpty())
        GTEST_SKIP() << "needs the server's second account (MOX_TEST_OTHER_USER, MOX_TEST_OTHER_PASSWORD)";
    else
        saveCredentials(otherUser, qEnvironmentVariable("MOX_TEST_OTHER_PASSWORD"));
    login();
    ExpectRealVersion();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(data.Connection.isOpen());
    // The table stays absent, yet the version read is the real one and no message is shown.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name='tmpGUIDs'")), 0);
}

TEST_F(LoggedIn, StructureVersionComesFromTheVersionTable)
{
    // Before login, DataBaseVersion is empty; after it, FRelease and FBuild come from the Version
    // row and end the version text.
    db.connection().executeOnce(QStringLiteral("update \"Version\" set \"Release\"=5, \"Build\"=12"));
    EXPECT_EQ(data.DataBaseVersion(), QString()) << "closed connection";
    login();
    EXPECT_EQ(data.FRelease, 5);
    EXPECT_EQ(data.FBuild, 12);
    EXPECT_EQ(data.DataBaseVersion(), QStringLiteral("3.0.5.12"));
}

TEST_F(LoggedIn, DatabaseWithoutVersionTableStillLogsIn)
{
    // With no Version table both numbers stay 0 and no structure error is shown.
    db.connection().executeOnce(QStringLiteral("drop table \"Version\""));
    login();
    EXPECT_EQ(data.FRelease, 0);
    EXPECT_EQ(data.FBuild, 0);
    EXPECT_FALSE(ui.sawMessage(kStructureError));
}

TEST_F(LoggedIn, MissingProcedureOrSettingsTableWarnsButStaysConnected)
{
    // Each drop gets its own fresh database; its setup connection is closed before TData logs in.
    // Either missing object gives exactly one structure warning, the login succeeds and no
    // transaction stays open.
    for (const char* drop : {"drop procedure \"InsertUsersInfo\"", "drop table \"InitParams\""}) {
        TestDatabase other;
        other.connection().executeOnce(QString::fromUtf8(drop));
        other.connection().close();
        ui.messages.clear();
        TData local;
        ASSERT_TRUE(local.SetDataBaseName(other.database())) << drop;
        EXPECT_TRUE(local.Connection.isOpen());
        ASSERT_EQ(ui.messages.size(), 1u) << drop;
        EXPECT_EQ(ui.messages[0].kind, MessageKind::Warning);
        EXPECT_EQ(ui.messages[0].text, kStructureError);
        EXPECT_EQ(local.Connection.transactionIndex(), -1) << "nothing left open";
    }
}

// Each login writes a UsersInfo row with no disconnect time; logging in again stamps the old row
// and writes a newer one, and closing the connection stamps the last.
TEST_F(LoggedIn, EachLoginWritesAConnectionRecordClosedOnDisconnect)
{
    login();
    const int record = data.ConnectionRecordIdent();
    ASSERT_GT(record, 0);
    const QString byIdent = QStringLiteral("select count(*) from \"UsersInfo\" where \"Ident\"=%1 and ").arg(record);
    EXPECT_EQ(db.scalar(byIdent + QStringLiteral("\"DisconnectedTime\" is null")), 1);
    // Logging in again closes the old record and writes a new one.
    login();
    EXPECT_GT(data.ConnectionRecordIdent(), record);
    EXPECT_EQ(db.scalar(byIdent + QStringLiteral("\"DisconnectedTime\" is not null")), 1);
    data.Connection.close();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from \"UsersInfo\" where \"DisconnectedTime\" is null")), 0);
}

TEST_F(LoggedIn, ResetsRunAfterEachLogin)
{
    int settingsResets = 0;
    int loadTypeResets = 0;
    // Both hooks capture locals by reference, so they are cleared before the test ends; each of
    // the two logins calls each hook once.
    TDataCommon::SetSettingsReset([&] { ++settingsResets; });
    ReferencesUnit::TypeLoads().SetOnReset([&](ReferencesUnit::TObject&) { ++loadTypeResets; });
    login();
    login();
    TDataCommon::SetSettingsReset(nullptr);
    ReferencesUnit::TypeLoads().SetOnReset(nullptr);
    EXPECT_EQ(settingsResets, 2);
    EXPECT_EQ(loadTypeResets, 2);
}

// Five nested starts produce messages only for transaction indices 3 and 4. After five commits the
// index is -1, and one more commit or rollback throws std::out_of_range and leaves it at -1.
TEST_F(LoggedIn, FourthNestedTransactionIsReported)
{
    login();
    for (int i = 0; i < 5; ++i)
        data.StartTransaction();
    std::vector<QString> texts;
    for (const auto& m : ui.messages)
        texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("CommitTransaction № 3"), QStringLiteral("CommitTransaction № 4")}));
    for (int i = 0; i < 5; ++i)
        data.CommitTransaction();
    EXPECT_EQ(data.TransactionsIndex(), -1);
    EXPECT_THROW(data.CommitTransaction(), std::out_of_range);
    EXPECT_THROW(data.RollbackTransaction(), std::out_of_range);
    EXPECT_EQ(data.TransactionsIndex(), -1);
}

struct VersionCase {
    const char* text;
    int packed;
};

class FirebirdVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(FirebirdVersion, PacksMajorMinorRelease)
{
    EXPECT_EQ(PackFirebirdVersion(QString::fromLatin1(GetParam().text)), GetParam().packed);
}

// Packing is major * 65536 + minor * 256 + release, e.g. 3.0.11 gives 196608 + 11 = 196619; the
// release is not limited to 255, so 4.0.12345 gives 262144 + 12345 = 274489. Test names use the
// index because gtest allows no points in them.
INSTANTIATE_TEST_SUITE_P(Texts, FirebirdVersion,
                         ::testing::Values(VersionCase{"2.5.2", 132354}, VersionCase{"3.0.11", 196619},
                                           VersionCase{"1.5.0", 66816}, VersionCase{"4.0.12345", 274489}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A missing third number or leading text before the numbers both throw std::invalid_argument.
TEST(FirebirdVersionText, WithoutTwoPointsIsAnError)
{
    EXPECT_THROW(PackFirebirdVersion(QStringLiteral("3.0")), std::invalid_argument);
    EXPECT_THROW(PackFirebirdVersion(QStringLiteral("WI-V3.0.11")), std::invalid_argument);
}

} // namespace
