/*
 * Tests TInitMOX and its colour part TMOXColors against a fresh test database. It covers
 * per-voltage parameters filed under standard voltages, numbered parameters with defaults and
 * ranges, the choice of company, colours, load ranges, and the switch from the older InitParams
 * check to the current one on a write. The StoredSettings fixture logs the main data module in
 * before each test. Helpers insert or read InitParams rows directly, beside TInitMOX, and relogin
 * makes InitMOX read the table again. The last test uses a TInitMOX with no database, where only
 * defaults and the write callback take part.
 */
#include "database/DataModules.h"
#include "database/InitMOX.h"
#include "database/SettingsStore.h"

#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"
#include "support/TestSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The settings of a fresh database the main connection has logged into.
class StoredSettings : public SettingsTest {
protected:
    TestDatabase db;
    // Holds the password the login takes from the key "Password".
    MemoryVault vault;
    ScriptedInteraction ui;

    void SetUp() override
    {
        // The base setup runs first, so the user name that login writes lands in the settings it
        // prepares.
        SettingsTest::SetUp();
        login();
    }

    // Data() and InitMOX() are shared modules, so they are released after each test rather than
    // left to the next.
    void TearDown() override { ReleaseDataModules(); }

    // An ASSERT_TRUE inside a helper returns only from the helper. A failed login is recorded, and
    // the caller goes on.
    void login()
    {
        WriteRegString(QStringLiteral("user_name"), DefaultUserName());
        vault.entries[QStringLiteral("Password")] = DefaultPassword();
        ASSERT_TRUE(Data().SetDataBaseName(db.database()));
    }

    // Another login: everything read before is forgotten.
    void relogin()
    {
        // The connection is closed first, so SetDataBaseName opens a new session and settings are
        // read from the table again.
        Data().Connection.close();
        login();
    }

    // Inserts straight into the table, beside TInitMOX and its replacement of bad values. Only the
    // table's check decides, and a refusal surfaces as DbError.
    void store(int key, double param, double value)
    {
        db.connection().execute(QStringLiteral("insert into \"InitParams\" (\"Key\",\"Param\",\"Value\") values (?,?,?)"),
                                {key, param, value});
    }

    // The stored value of a row, NaN when there is none.
    double stored(int key, double param)
    {
        SqlStatement& row = db.connection().execute(
            QStringLiteral("select \"Value\" from \"InitParams\" where \"Key\"=? and \"Param\"=?"), {key, param});
        const double value = row.next() ? RealValue(row.value(0)) : std::nan("");
        // Closes the cursor so the shared statement can run again.
        row.finish();
        return value;
    }

    // Databases of the current release admit colours and ranges.
    void dropOlderCheck()
    {
        // store() writes colours beside the upgrade that a TInitMOX write performs, so tests that
        // store colours directly drop the older check by hand.
        db.connection().executeOnce(
            QStringLiteral("alter table \"InitParams\" drop constraint \"CHK_InitParams_Values\""));
    }

    bool hasConstraint(const QString& name)
    {
        // Looks the constraint up in the engine's system table. A count of exactly one means it
        // exists on InitParams.
        return db.scalar(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where "
                                        "RDB$CONSTRAINT_NAME=? and RDB$RELATION_NAME='InitParams'"),
                         {name}) == 1;
    }

    // A company with `feeders` feeders below one branch, district, centre and section.
    int company(const QString& name, int feeders)
    {
        // Runs an insert with "returning GUID" and hands back the key from its single row.
        const auto insert = [&](const QString& sql, const std::vector<QVariant>& values) {
            SqlStatement& row = db.connection().execute(sql, values);
            row.next();
            const int key = IntValue(row.value(0));
            row.finish();
            return key;
        };
        const int ao = insert(QStringLiteral("insert into \"AOEnergo\" (GUID,\"Name\") values "
                                             "(gen_id(\"GUIDIdent\",1),?) returning GUID"),
                              {name});
        // Builds the chain company → PES → RES → Centers, each row owned by the one before and
        // named after the company.
        int owner = ao;
        for (const char* table : {"PES", "RES", "Centers"})
            owner = insert(QStringLiteral("insert into \"%1\" (\"Name\",\"OwnerGUID\") values (?,?) returning GUID")
                               .arg(QLatin1String(table)),
                           {name, owner});
        // One 10 kV section under the centre carries all the feeders, named Ф-1 to Ф-n.
        const int section = insert(
            QStringLiteral("insert into \"Sections\" (\"Name\",\"OwnerGUID\",\"Unom\") values (?,?,10) returning GUID"),
            {QStringLiteral("1"), owner});
        for (int i = 0; i < feeders; ++i)
            insert(QStringLiteral("insert into \"Fiders\" (\"Name\",\"OwnerGUID\") values (?,?) returning GUID"),
                   {QStringLiteral("Ф-%1").arg(i + 1), section});
        return ao;
    }
};

// With no rows, every parameter comes from its per-voltage default. SqrKfg is derived from Kzap:
// for 0.5, (2·0.5+1)/(3·0.5) = 4/3. Udop has no default and yields NaN.
TEST_F(StoredSettings, PerVoltageDefaultsWithAnEmptyTable)
{
    TInitMOX& s = InitMOX();
    EXPECT_DOUBLE_EQ(s.GetCosFi(10), 0.85);
    EXPECT_DOUBLE_EQ(s.GetCosFi(0.38), 0.95);
    EXPECT_DOUBLE_EQ(s.GetKzap(10), 0.5);
    EXPECT_NEAR(s.GetSqrKfg(10), 4.0 / 3, 1e-12);
    EXPECT_DOUBLE_EQ(s.GetUcp(10), 10.5);
    EXPECT_TRUE(std::isnan(s.GetUdop(10)));
    // Nothing of the defaults is written back.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from \"InitParams\"")), 0);
}

// Rows are keyed by standard voltage. A query for 0.4 reads the 0.38 row, and 10.5 reads the 10
// row. Where no Ucp is stored, the expected defaults are 1.05 times the voltage asked for, e.g. 35
// → 36.75.
TEST_F(StoredSettings, PerVoltageValuesAreFiledUnderTheStandardVoltage)
{
    store(smCosFi, 0.38, 0.9);
    store(smCosFi, 0.5, 0.7); // no such voltage in the list: passed over
    store(smCosFi, 10, 0.93);
    store(smKzap, 10, 0.25);
    store(smUcp, 10, 10.2);
    store(smUcp, 6, 6.6);
    store(smUdop, 35, 36);
    relogin();
    TInitMOX& s = InitMOX();
    struct Case {
        double voltage;
        double cosFi, kzap, ucp;
    } cases[] = {
        {0.4, 0.9, 0.5, 0.42},   // 0.38 kV: its power factor, the default load factor
        {10.5, 0.93, 0.25, 10.2}, // 10 kV
        {10, 0.93, 0.25, 10.2},
        {6.3, 0.85, 0.5, 6.6},
        {35, 0.85, 0.5, 36.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voltage);
        EXPECT_DOUBLE_EQ(s.GetCosFi(c.voltage), c.cosFi);
        EXPECT_DOUBLE_EQ(s.GetKzap(c.voltage), c.kzap);
        // For the stored Kzap 0.25: (0.5+1)/0.75 = 2.
        EXPECT_NEAR(s.GetSqrKfg(c.voltage), (2 * c.kzap + 1) / (3 * c.kzap), 1e-12);
        EXPECT_NEAR(s.GetUcp(c.voltage), c.ucp, 1e-12);
    }
    EXPECT_DOUBLE_EQ(s.GetUdop(35), 36);
}

TEST_F(StoredSettings, AVoltageMissingFromTheListIsAnError)
{
    // Removing 35 from the voltage list leaves 35 unresolvable. The later call for 110 shows the
    // error does not spoil the object.
    db.connection().execute(QStringLiteral("delete from \"Unom\" where \"Unom\"=35"));
    relogin();
    try {
        InitMOX().GetCosFi(35);
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Некоррекное значение Unom"));
    }
    EXPECT_DOUBLE_EQ(InitMOX().GetCosFi(110), 0.85);
}

// Each case clears the table, stores its rows with Param 0 and logs in again. A stored temperature
// counts only while smUseTemperature is 1. Index 116 is the last valid one.
TEST_F(StoredSettings, NumberedParametersWithDefaultsAndRanges)
{
    struct Case {
        std::vector<std::pair<int, double>> rows;
        int index;
        double expected;
    } cases[] = {
        {{}, smRegionIdent, 1},
        {{}, smKdp, 1.05},
        {{}, smTemperature, 20},
        {{}, smSaveDetailed, 1},
        {{}, smShowPhases, 1},
        {{}, 116, 2},
        {{{smKdp, 2.5}}, smKdp, 2.5},
        {{{smTemperature, 25}}, smTemperature, 20},                          // use of the temperature off
        {{{smTemperature, 25}, {smUseTemperature, 1}}, smTemperature, 25},
        {{{smTemperature, -30}, {smUseTemperature, 1}}, smTemperature, -30},
        {{{smSaveDetailedHH, 2}}, smSaveDetailedHH, 2},
        {{{smRegionIdent, 5}}, smRegionIdent, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        db.connection().execute(QStringLiteral("delete from \"InitParams\""));
        for (const auto& [key, value] : c.rows)
            store(key, 0, value);
        relogin();
        EXPECT_DOUBLE_EQ(InitMOX().GetByIndex(c.index), c.expected);
    }
    EXPECT_THROW(InitMOX().GetByIndex(99), SettingsError);
    EXPECT_THROW(InitMOX().GetByIndex(117), SettingsError);
}

// Setting the company writes both the settings store key "AOEnergo" and the table row. The name is
// looked up by key, so 0 gives an empty name.
TEST_F(StoredSettings, SettingTheCompanyWritesTheStoreAndTheTable)
{
    const int first = company(QStringLiteral("Первая"), 1);
    InitMOX().SetByIndex(smAOEnergoGUID, 7);
    EXPECT_EQ(ReadRegInteger(QStringLiteral("AOEnergo")), 7);
    EXPECT_DOUBLE_EQ(stored(smAOEnergoGUID, 0), 7);

    InitMOX().SetByIndexInt(smAOEnergoGUID, first);
    EXPECT_EQ(InitMOX().GetAOEnergoName(), QStringLiteral("Первая"));
    EXPECT_DOUBLE_EQ(stored(smAOEnergoGUID, 0), first);
    InitMOX().SetByIndex(smAOEnergoGUID, 0);
    EXPECT_EQ(InitMOX().GetAOEnergoName(), QString());
    // After the next login the stored value is read again.
    relogin();
    EXPECT_EQ(InitMOX().GetByIndexInt(smAOEnergoGUID), 0);
}

// A NaN or out-of-range value is replaced by the parameter's default, e.g. Kdp 9 → 1.05 and
// temperature 80 → 20. The replacement is also what is stored. Kdp 2 is in range and kept.
TEST_F(StoredSettings, InvalidValuesAreReplacedWhenSet)
{
    struct Case {
        int index;
        double value, expected;
    } cases[] = {
        {smKdp, 9, 1.05},         {smKdp, std::nan(""), 1.05}, {smTemperature, 80, 20}, {smKuntp, std::nan(""), 1},
        {smSaveDetailed, 3, 1},   {smMetrolog, std::nan(""), 0}, {smKdp, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        InitMOX().SetByIndex(c.index, c.value);
        EXPECT_DOUBLE_EQ(InitMOX().GetByIndex(c.index), c.expected);
        EXPECT_DOUBLE_EQ(stored(c.index, 0), c.expected);
    }
}

// The companies have 1, 3 and 3 feeders, so the count alone cannot decide between the last two.
TEST_F(StoredSettings, TheDefaultCompanyHasTheMostFeeders)
{
    company(QStringLiteral("Малая"), 1);
    const int big = company(QStringLiteral("Большая"), 3);
    company(QStringLiteral("Тоже большая"), 3); // the first of equal counts wins
    EXPECT_EQ(TInitMOX::DefaultCompany(Data().Connection), big);
    // Without a stored company filter, the parameter takes the default company.
    EXPECT_EQ(InitMOX().GetByIndexInt(smAOEnergoGUID), big);
    EXPECT_EQ(InitMOX().GetAOEnergoName(), QStringLiteral("Большая"));
}

// Without feeders, DefaultCompany falls back to "AOEnergo" in the settings store. It gives 0 when
// the key is unset, and a negative key also yields 0.
TEST_F(StoredSettings, WithoutFeedersTheDefaultCompanyComesFromTheSettingsStore)
{
    company(QStringLiteral("Пустая"), 0);
    EXPECT_EQ(TInitMOX::DefaultCompany(Data().Connection), 0);
    WriteRegInteger(QStringLiteral("AOEnergo"), 12);
    EXPECT_EQ(TInitMOX::DefaultCompany(Data().Connection), 12);
    WriteRegInteger(QStringLiteral("AOEnergo"), -3);
    EXPECT_EQ(TInitMOX::DefaultCompany(Data().Connection), 0);
}

TEST_F(StoredSettings, AWriteTheOlderCheckRejectsUpgradesTheConstraintOnce)
{
    // A fresh test database carries the older check. A refused colour write must replace it with
    // CHK_InitParams_Param and store the value, stored as colour/1000: 0x123456 = 1193046 →
    // 1193.046. TransactionsIndex -1 means no transaction is left open.
    ASSERT_TRUE(hasConstraint(QStringLiteral("CHK_InitParams_Values")));
    // Colours are not admitted by the older check.
    InitMOX().Colors().SetByIndex(3, 0x123456);
    EXPECT_FALSE(hasConstraint(QStringLiteral("CHK_InitParams_Values")));
    EXPECT_TRUE(hasConstraint(QStringLiteral("CHK_InitParams_Param")));
    EXPECT_DOUBLE_EQ(stored(smColorValues, 3), 0x123456 / 1000.0);
    EXPECT_EQ(Data().TransactionsIndex(), -1);

    // Company identifiers beyond 32767 are admitted now.
    InitMOX().SetByIndex(smAOEnergoGUID, 40000);
    EXPECT_DOUBLE_EQ(stored(smAOEnergoGUID, 0), 40000);

    // A value the current check rejects too: nothing stored, nothing thrown, no transaction left open.
    InitMOX().SetByIndex(smKdp, 5);
    EXPECT_TRUE(std::isnan(stored(smKdp, 0)));
    EXPECT_EQ(Data().TransactionsIndex(), -1);
    EXPECT_TRUE(hasConstraint(QStringLiteral("CHK_InitParams_Param")));

    // The current check, line by line.
    struct Case {
        int key;
        double param, value;
        bool admitted;
    } cases[] = {
        {smCosFi, 10, 0.9, true},   {smCosFi, 10, 1.1, false},  {smUcp, 10, 11.9, true},  {smUcp, 10, 12.5, false},
        {smKzap, 10, 0.08, true},   {smKzap, 10, 0.07, false},  {101, 0, 7, true},        {101, 0, 8, false},
        {102, 0, 3, true},          {102, 0, 3.5, false},       {103, 0, 1, true},        {103, 0, 2, false},
        {104, 0, -70, true},        {104, 0, 71, false},        {107, 0, 2, true},        {107, 0, 3, false},
        {smLineColor, 10, 16777.215, true}, {201, 150, -2147483.648, true}, {smTau, 10, 1, false}, {114, 0, 1, false},
    };
    // Rows go in through store(), so the current check alone admits or refuses them. For example,
    // the line colour 16777.215 is 0xFFFFFF/1000, the largest colour.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.key).arg(c.param).arg(c.value).toStdString());
        bool admitted = true;
        try {
            store(c.key, c.param, c.value);
        } catch (const DbError&) {
            admitted = false;
        }
        EXPECT_EQ(admitted, c.admitted);
    }
}

// Valid colour indices are 0..17 and 101..108, and unset ones give kColorNotSet. Stored values are
// colour/1000: 0.255 → 255 and 65.28 → 65280 = 0xFF00. Line colours fall back to per-voltage
// defaults where no row is stored.
TEST_F(StoredSettings, ColoursWithDefaultsAndStoredValues)
{
    TMOXColors& colours = InitMOX().Colors();
    EXPECT_EQ(colours.GetByIndex(0), int(0xFF00000F));
    EXPECT_EQ(colours.GetByIndex(4), 0xFF);
    EXPECT_EQ(colours.GetByIndex(5), kColorNotSet);
    EXPECT_EQ(colours.GetByIndex(17), kColorNotSet);
    EXPECT_EQ(colours.GetByIndex(108), kColorNotSet);
    for (int index : {-1, 18, 99, 109})
        EXPECT_THROW(colours.GetByIndex(index), SettingsError) << index;

    dropOlderCheck();
    store(smColorValues, 4, 0.255);     // index 4: 255
    store(smColorValues, 101, 65.28);   // index 101: 0xFF00
    store(smLineColor, 10, 0.128);      // 10 kV lines: 128
    relogin();
    EXPECT_EQ(colours.GetByIndex(4), 255);
    EXPECT_EQ(colours.GetByIndex(101), 0xFF00);
    EXPECT_EQ(colours.LineColor(10), 128);
    EXPECT_EQ(colours.LineColor(0.38), 0xFF00);
    EXPECT_EQ(colours.LineColor(6), 0x8000);
    EXPECT_EQ(colours.LineColor(35), 0xFF0080);
    EXPECT_EQ(colours.LineColor(110), 0);
}

// Line colour 255 and backup 0xFFFFFF give 0xFF in the low byte, and 0xFF·3/5 = 0x99 in each other
// channel, so 0x9999FF.
TEST_F(StoredSettings, DisabledLineColour)
{
    TMOXColors& colours = InitMOX().Colors();
    dropOlderCheck();
    store(smLineColor, 110, 0.255); // red 110 kV lines
    relogin();
    // 40 % line colour, 60 % backup colour, channel by channel.
    EXPECT_EQ(colours.clLineDisabledColor(0xFFFFFF, 110), 0x9999FF);
    EXPECT_EQ(colours.clLineDisabledColor(0, 6), 0x3400); // 0x80 - 0x80 * 3 / 5
    // A colour of its own for switched-off lines wins.
    InitMOX().Colors().SetByIndex(14, 0xABCDEF);
    EXPECT_EQ(colours.clLineDisabledColor(0xFFFFFF, 110), 0xABCDEF);

    // The dotted flag is stored as 1 under smDotDisableLine and read back after login.
    EXPECT_FALSE(colours.GetisDotDisableLine());
    colours.SetisDotDisableLine(true);
    EXPECT_DOUBLE_EQ(stored(smDotDisableLine, 0), 1);
    relogin();
    EXPECT_TRUE(InitMOX().Colors().GetisDotDisableLine());
}

TEST_F(StoredSettings, LoadRangesAreReplacedAsAWhole)
{
    // The Colors write runs first so the range rows meet the current check.
    InitMOX().Colors().SetByIndex(0, 1); // a colour write brings the current check along
    const std::vector<TKzagrRange> ranges = {{0, 0xFF}, {50, 0xFF00}, {120, 0xFF0000}};
    InitMOX().Colors().SetRanges(ranges);
    // Each range becomes one row under key 201.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from \"InitParams\" where \"Key\"=201")), 3);
    relogin();
    const std::vector<TKzagrRange>& read = InitMOX().Colors().Ranges();
    ASSERT_EQ(read.size(), 3u);
    for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_DOUBLE_EQ(read[i].LeftBound, ranges[i].LeftBound);
        EXPECT_EQ(read[i].Color, ranges[i].Color);
    }
    // A bound out of 0..150 leaves the stored ranges as they were.
    InitMOX().Colors().SetRanges({{10, 1}, {200, 2}});
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from \"InitParams\" where \"Key\"=201")), 3);
    EXPECT_EQ(Data().TransactionsIndex(), -1);
}

TEST(SettingsWithoutDatabase, DefaultsServeWithoutStorage)
{
    // With no database, the getters serve defaults and writes go only to FOnWriteParams.
    TInitMOX settings;
    EXPECT_DOUBLE_EQ(settings.GetCosFi(10), 0.85);
    EXPECT_DOUBLE_EQ(settings.GetUcp(6), 6.3);
    EXPECT_DOUBLE_EQ(settings.GetByIndex(smKdp), 1.05);
    EXPECT_EQ(settings.Colors().GetByIndex(16), 0xFF0000);
    bool written = false;
    settings.FOnWriteParams = [&](int, double, double) { written = true; };
    // The callback fires only when the value changes.
    settings.SetByIndex(smKdp, 1.05); // the value it already has
    EXPECT_FALSE(written);
    settings.SetByIndex(smKdp, 1.2);
    EXPECT_TRUE(written);
}

} // namespace
