/*
 * Checks the settings store. Per-user values take precedence over system-scope values, missing or
 * non-numeric values read as empty text or -1, and subkeys may be named with or without a leading
 * backslash. The cipher key "CW" is kept across repeated InitRegistryStore calls, default
 * credentials come from the environment first, then settings, then built-in values, and the
 * recent-database list is ordered, has no duplicates and is capped.
 */
#include "database/SettingsStore.h"

#include "support/TestSettings.h"

#include <QSettings>

#include <cstdlib>

namespace {

// Writes through QSettings' system scope directly, because the functions under test only write to
// the user scope.
void WriteSystemValue(const QString& key, const QVariant& value)
{
    QSettings system(QSettings::SystemScope, QStringLiteral("MOX 3"), QStringLiteral("3.1"));
    system.setValue(key, value);
    // Syncs so the value is stored before the code under test reads it through its own QSettings
    // object.
    system.sync();
}

using SettingsStore = SettingsTest;

TEST_F(SettingsStore, MissingValuesReadAsEmptyTextAndMinusOne)
{
    EXPECT_EQ(ReadRegString(QStringLiteral("MOXCurrentBase")), QString());
    EXPECT_EQ(ReadRegInteger(QStringLiteral("AOEnergo")), -1);
}

TEST_F(SettingsStore, UserValueWinsAndSystemValueIsTheFallback)
{
    WriteSystemValue(QStringLiteral("MOXCurrentBase"), QStringLiteral("/srv/общая.fdb"));
    WriteSystemValue(QStringLiteral("AOEnergo"), 12);
    EXPECT_EQ(ReadRegString(QStringLiteral("MOXCurrentBase")), QStringLiteral("/srv/общая.fdb"));
    EXPECT_EQ(ReadRegInteger(QStringLiteral("AOEnergo")), 12);

    WriteRegString(QStringLiteral("MOXCurrentBase"), QStringLiteral("/home/my.fdb"));
    WriteRegInteger(QStringLiteral("AOEnergo"), 7);
    EXPECT_EQ(ReadRegString(QStringLiteral("MOXCurrentBase")), QStringLiteral("/home/my.fdb"));
    EXPECT_EQ(ReadRegInteger(QStringLiteral("AOEnergo")), 7);

    // Writing never touches the system scope.
    QSettings system(QSettings::SystemScope, QStringLiteral("MOX 3"), QStringLiteral("3.1"));
    EXPECT_EQ(system.value(QStringLiteral("AOEnergo")).toInt(), 12);
}

TEST_F(SettingsStore, SubKeyReadsBelowTheKeyWithOrWithoutALeadingBackslash)
{
    WriteSystemValue(QStringLiteral("Trees/Width"), 300);
    // A key and subkey pair is read as "subkey/key" in QSettings' path form.
    EXPECT_EQ(ReadRegInteger(QStringLiteral("Width"), QStringLiteral("Trees")), 300);
    EXPECT_EQ(ReadRegInteger(QStringLiteral("Width"), QStringLiteral("\\Trees")), 300);
    // Without the subkey, the same name is not found at the top level.
    EXPECT_EQ(ReadRegInteger(QStringLiteral("Width")), -1);
}

TEST_F(SettingsStore, TextThatIsNoNumberReadsAsMissingInteger)
{
    WriteRegString(QStringLiteral("CW"), QStringLiteral("abc"));
    EXPECT_EQ(ReadRegInteger(QStringLiteral("CW")), -1);
}

TEST_F(SettingsStore, CipherKeyIsDrawnOnceAndThenKept)
{
    InitRegistryStore();
    // The first value may be anything; the test only requires that the second InitRegistryStore
    // call keeps it.
    const int first = ReadRegInteger(QStringLiteral("CW"));
    InitRegistryStore();
    EXPECT_EQ(ReadRegInteger(QStringLiteral("CW")), first);
}

// Puts an environment variable back as it was (a server test run may set the credentials).
class EnvironmentGuard {
public:
    // qgetenv returns an empty array both for an unset variable and for one set to empty text, so
    // had_ records which case it was.
    explicit EnvironmentGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name)) {}
    ~EnvironmentGuard()
    {
        // Restores the variable exactly: it is set again to its old value, or removed if it was
        // never set.
        if (had_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray value_;
};

TEST_F(SettingsStore, UnattendedCredentialsComeFromEnvironmentThenSettingsThenBuiltIn)
{
    EnvironmentGuard user("ISC_USER");
    EnvironmentGuard password("ISC_PASSWORD");
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
    // With no environment values and no settings, the built-in values are used.
    EXPECT_EQ(DefaultUserName(), QStringLiteral("qum5berty"));
    EXPECT_EQ(DefaultPassword(), QStringLiteral("qum5berty"));
    WriteRegString(QStringLiteral("DefaultUserName"), QStringLiteral("OPERATOR"));
    // A value in the settings replaces the built-in user name.
    EXPECT_EQ(DefaultUserName(), QStringLiteral("OPERATOR"));
    setenv("ISC_USER", "SYSDBA", 1);
    setenv("ISC_PASSWORD", "from-env", 1);
    // The environment wins over the settings value written above.
    EXPECT_EQ(DefaultUserName(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(DefaultPassword(), QStringLiteral("from-env"));
}

TEST_F(SettingsStore, RecentDatabasesKeepTheLatestFirstOnceEachUpToTheLimit)
{
    EXPECT_TRUE(RecentDatabases().isEmpty());
    const QString server = QStringLiteral("db.local/3051:/srv/сеть.fdb");
    const QString file = QStringLiteral("/home/оператор/сеть.fdb");
    RememberDatabase(file);
    RememberDatabase(server);
    // Text made only of blanks is not remembered.
    RememberDatabase(QStringLiteral("  "));
    EXPECT_EQ(RecentDatabases(), (QStringList{server, file}));
    RememberDatabase(file); // used again: back to the head, not twice
    EXPECT_EQ(RecentDatabases(), (QStringList{file, server}));

    // After kRecentDatabaseCount + 3 new paths the list must be full, start with the last one
    // added, and have lost the older file entry.
    for (int i = 0; i < kRecentDatabaseCount + 3; ++i)
        RememberDatabase(QStringLiteral("/data/%1.gdb").arg(i));
    const QStringList recent = RecentDatabases();
    ASSERT_EQ(recent.size(), kRecentDatabaseCount);
    EXPECT_EQ(recent.front(), QStringLiteral("/data/%1.gdb").arg(kRecentDatabaseCount + 2));
    EXPECT_FALSE(recent.contains(file));
}

} // namespace
