/*
 * Checks the feeder-list data sets of the main data module against a test database that is filled
 * with a demo network once per suite. Before each test, SetUp prepares settings, a dot as decimal
 * separator, a user name and a password, then points the data module at that database. TearDown
 * releases the data modules after each test. Tests edit the latest power or energy samples of
 * feeders picked by feedersWith and open a list with openMain or with the 0.38 kV builder. They
 * then read field names, visibility, display names and computed values, moving between rows with
 * locate.
 */
#include "common/DecimalSeparator.h"
#include "database/DataModules.h"
#include "trees/FeederListDataSets.h"
#include "database/SettingsStore.h"
#include "demo/DemoNetwork.h"
#include "references/ReferencesUnit.h"

#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"
#include "support/TestSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Gives field names in field order and, with visibleOnly, skips hidden fields. Comparing both
// lists shows which fields a set brings only as hidden inputs.
QStringList Names(const TClientDataSet& dataSet, bool visibleOnly)
{
    QStringList names;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (!visibleOnly || dataSet.Fields(i).Visible)
            names << dataSet.Fields(i).FieldName;
    return names;
}

// The shared data sets of the main data module, logged into a demo network.
class FeederLists : public SettingsTest {
protected:
    // Shared by every test of the suite. It is created and filled in SetUpTestSuite and deleted in
    // TearDownTestSuite, so updates one test makes to sample rows are still there for the next.
    static inline TestDatabase* db = nullptr;
    MemoryVault vault;
    ScriptedInteraction ui;
    DecimalSeparatorScope separator;

    static void SetUpTestSuite()
    {
        db = new TestDatabase;
        FillDemoNetwork(db->connection(), DemoOptions{6, 3});
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    // The base fixture's SetUp runs first. The user name and password are in place before the data
    // module is given the database.
    void SetUp() override
    {
        SettingsTest::SetUp();
        // A dot makes display texts such as "0.289" and "12.500" compare as written in the tests.
        SetDecimalSeparator(QLatin1Char('.'));
        WriteRegString(QStringLiteral("user_name"), DefaultUserName());
        vault.entries[QStringLiteral("Password")] = DefaultPassword();
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(Data().SetDataBaseName(db->database()));
    }
    // Runs after every test, failed or not.
    void TearDown() override { ReleaseDataModules(); }

    // Each call goes through Data(), so it reaches whatever data module is current at that moment.
    TFeederListDataSets& lists() { return Data().Part<TFeederListDataSets>(); }

    int scalar(const QString& sql, const std::vector<QVariant>& values = {}) { return db->scalar(sql, values); }
    void execute(const QString& sql, const std::vector<QVariant>& values = {})
    {
        db->connection().execute(sql, values);
    }

    // Opens the feeder list with the column set, over every feeder, showing the latest samples.
    TClientDataSet& openMain(TMainSQLFields fields)
    {
        // Level 0 with an empty condition text, so the statement is built without a filter.
        QStringList sql;
        BuildMainSQL(sql, fields, 0, QString());
        lists().SetMainFields(fields);
        TMOXQuery& query = *lists().MainQuery;
        query.SetSQL(sql);
        // Both sample parameters are bound to the highest SampleIdent of their tables. The list
        // therefore shows the same sample rows that feedersWith picks and the tests update.
        for (TParam& param : query.Params()) {
            if (param.Name == QLatin1String("WSampleIdent"))
                param.Value = scalar(QStringLiteral("select max(\"SampleIdent\") from \"WSamples\""));
            if (param.Name == QLatin1String("PSampleIdent"))
                param.Value = scalar(QStringLiteral("select max(\"SampleIdent\") from \"PSamples\""));
        }
        // The tests read the lists' main data set, not the query, and only after the query has
        // been activated here.
        query.SetActive(true);
        return lists().MainDataSet;
    }

    // Moves to the row of a feeder; false when it is not listed.
    static bool locate(TClientDataSet& dataSet, int feeder)
    {
        // The scan starts from the first row and leaves the cursor on the match. When nothing
        // matches, the data set is left at Eof. Each call is a linear scan.
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            if (dataSet.FieldByName(QStringLiteral("GUID")).AsInteger() == feeder)
                return true;
        return false;
    }

    // The feeders whose latest power (or energy) sample is changed by the tests, one per case.
    std::vector<int> feedersWith(const char* table)
    {
        // Returns every GUID whose row carries the table's highest SampleIdent, in ascending
        // order. The table name is put into both %1 places of the query.
        std::vector<int> feeders;
        SqlStatement& rows = db->connection().execute(
            QStringLiteral("select GUID from \"%1\" where \"SampleIdent\"=(select max(\"SampleIdent\") from \"%1\") "
                           "order by GUID")
                .arg(QLatin1String(table)));
        while (rows.next())
            feeders.push_back(IntValue(rows.value(0)));
        return feeders;
    }
};

TEST_F(FeederLists, TheCurrentBringsItsInputsAsHiddenFields)
{
    const std::vector<int> feeders = feedersWith("PSamples");
    // Three distinct feeders are needed, one per case below.
    ASSERT_GE(feeders.size(), 3u);
    const QString update = QStringLiteral(
        "update \"PSamples\" set \"Pgy\"=?, \"Qgy\"=?, \"Uby\"=? where GUID=? and "
        "\"SampleIdent\"=(select max(\"SampleIdent\") from \"PSamples\")");
    // Worked case: P = 3 and Q = 4 give S = 5. With a measured voltage of 10, the current is 5 /
    // (√3 · 10) ≈ 0.2887.
    execute(update, {3, 4, 10, feeders[0]});
    execute(update, {3, 4, QVariant(), feeders[1]}); // no voltage measured: the operating voltage
    execute(update, {QVariant(), 4, 10, feeders[2]}); // no active power: no current

    TClientDataSet& ds = openMain({selectPSamplesIgy});
    // Unom and GUID come first and the inputs come ahead of the computed PSamples_Igy, all present
    // in the data set.
    EXPECT_EQ(Names(ds, false), (QStringList{QStringLiteral("Unom"), QStringLiteral("GUID"),
                                              QStringLiteral("PSamples_Uby"), QStringLiteral("PSamples_Pgy"),
                                              QStringLiteral("PSamples_Qgy"), QStringLiteral("PSamples_Igy")}));
    EXPECT_EQ(Names(ds, true), QStringList{QStringLiteral("PSamples_Igy")});
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PSamples_Igy")).DisplayName(), QStringLiteral("Iг.у., А"));

    ASSERT_TRUE(locate(ds, feeders[0]));
    // 5 / 17.3205 = 0.28868, checked to 1e-9.
    EXPECT_NEAR(ds.FieldByName(QStringLiteral("PSamples_Igy")).AsFloat(), 5 / (std::sqrt(3.0) * 10), 1e-9);
    // Displayed with three decimals and the dot set in SetUp.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PSamples_Igy")).DisplayText(), QStringLiteral("0.289"));
    ASSERT_TRUE(locate(ds, feeders[1]));
    const double unom = ds.FieldByName(QStringLiteral("Unom")).AsFloat();
    // Unom is read from the row itself, so the expected current follows this feeder's section
    // voltage times 1.05.
    EXPECT_NEAR(ds.FieldByName(QStringLiteral("PSamples_Igy")).AsFloat(), 5 / (std::sqrt(3.0) * 1.05 * unom), 1e-9);
    ASSERT_TRUE(locate(ds, feeders[2]));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("PSamples_Igy")).IsNull());
    // A null current displays as an empty text, not as zero.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PSamples_Igy")).DisplayText(), QString());
}

TEST_F(FeederLists, EnergyMarkersAreShownAsWords)
{
    const std::vector<int> feeders = feedersWith("WSamples");
    // Four feeders are needed, one per case, matched by index.
    ASSERT_GE(feeders.size(), 4u);
    const QString update = QStringLiteral(
        "update \"WSamples\" set \"Wa\"=? where GUID=? and \"SampleIdent\"=(select max(\"SampleIdent\") from "
        "\"WSamples\")");
    const std::pair<QVariant, QString> cases[] = {
        {-1, QStringLiteral("По заданным нагрузкам")},
        {-2, QStringLiteral("По текущим нагрузкам")},
        {QVariant(), QString()},
        {12.5, QStringLiteral("12.500")},
    };
    // Case i is written into feeders[i] and read back from the same feeder below.
    for (size_t i = 0; i < std::size(cases); ++i)
        execute(update, {cases[i].first, feeders[i]});
    TClientDataSet& ds = openMain({selectFiderName, selectWSamplesWa, selectRecNo});
    // Visible order is RecNo, FiderName, WSamples_Wa. This is the data set's order, not the order
    // the set was written in.
    EXPECT_EQ(Names(ds, true), (QStringList{QStringLiteral("RecNo"), QStringLiteral("FiderName"),
                                             QStringLiteral("WSamples_Wa")}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(locate(ds, feeders[i]));
        // The index is streamed so a failure names its case.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("WSamples_Wa")).DisplayText(), cases[i].second) << i;
    }
    // Row numbers follow the rows.
    int expected = 1;
    // RecNo counts from 1 in the order the cursor walks the rows.
    for (ds.First(); !ds.Eof(); ds.Next())
        EXPECT_EQ(ds.FieldByName(QStringLiteral("RecNo")).AsInteger(), expected++);
}

TEST_F(FeederLists, FillAndFormFactorsFromTheEnergySample)
{
    const std::vector<int> feeders = feedersWith("WSamples");
    ASSERT_GE(feeders.size(), 3u);
    const QString update = QStringLiteral(
        "update \"WSamples\" set \"Wa\"=?, \"Wr\"=?, U=?, \"Imax\"=?, T=?, \"Kzap\"=?, \"sqrKfg\"=? where GUID=? "
        "and \"SampleIdent\"=(select max(\"SampleIdent\") from \"WSamples\")");
    // From energies: 2500 / (√3 · 10 · 100) / 2000 · 1000.
    execute(update, {2000, 1500, 10, 100, 2000, QVariant(), QVariant(), feeders[0]});
    execute(update, {2000, 1500, 10, 100, 2000, 0.3, QVariant(), feeders[1]}); // a stored fill factor wins
    execute(update, {2000, 1500, 10, 100, 2000, QVariant(), 2, feeders[2]});   // the form factor leaves none

    // Only the two computed fields are asked for; everything they need comes in hidden.
    TClientDataSet& ds = openMain({selectWSamplesKzap, selectWSamplesSqrKfg});
    EXPECT_EQ(Names(ds, true),
              (QStringList{QStringLiteral("WSamples_KzapCalc"), QStringLiteral("WSamples_sqrKfgCalc")}));
    // Each input must exist as a field even though none of them is visible.
    for (const char* input : {"Unom", "GUID", "WSamples_Wa", "WSamples_Wr", "WSamples_T", "WSamples_U",
                              "WSamples_Imax", "WSamples_Kzap", "WSamples_sqrKfg"})
        EXPECT_NE(ds.FindField(QLatin1String(input)), nullptr) << input;

    ASSERT_TRUE(locate(ds, feeders[0]));
    // The factor 10 · 100 from U and Imax is folded into 1000. This gives 2500 / 1732.05 / 2000 ·
    // 1000 ≈ 0.7217.
    const double kzap = 2500 / (std::sqrt(3.0) * 1000) / 2000 * 1000;
    EXPECT_NEAR(ds.FieldByName(QStringLiteral("WSamples_KzapCalc")).AsFloat(), kzap, 1e-9);
    // The form factor follows from the computed fill factor: (2 · 0.7217 + 1) / (3 · 0.7217) ≈
    // 2.4434 / 2.1651 ≈ 1.1286.
    EXPECT_NEAR(ds.FieldByName(QStringLiteral("WSamples_sqrKfgCalc")).AsFloat(), (2 * kzap + 1) / (3 * kzap), 1e-9);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("WSamples_KzapCalc")).DisplayText(), QStringLiteral("0.722"));
    ASSERT_TRUE(locate(ds, feeders[1]));
    EXPECT_NEAR(ds.FieldByName(QStringLiteral("WSamples_KzapCalc")).AsFloat(), 0.3, 1e-12);
    ASSERT_TRUE(locate(ds, feeders[2]));
    // With a stored form factor, the fill factor stays null while sqrKfgCalc takes the stored 2.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("WSamples_KzapCalc")).IsNull());
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("WSamples_sqrKfgCalc")).AsFloat(), 2);
}

TEST_F(FeederLists, TheFeederListIsOnlyWhatTheSetChooses)
{
    // With no sample columns, no hidden inputs are added, so every field is visible.
    TClientDataSet& ds = openMain({selectFiderName, selectSectionName, selectGUID, selectDkor});
    EXPECT_EQ(Names(ds, false), (QStringList{QStringLiteral("SectionName"), QStringLiteral("FiderName"),
                                              QStringLiteral("GUID"), QStringLiteral("Dkor")}));
    EXPECT_EQ(Names(ds, true), Names(ds, false));
    // At level 0 without a condition, every row of Fiders is listed.
    EXPECT_EQ(ds.RecordCount(), scalar(QStringLiteral("select count(*) from \"Fiders\"")));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FiderName")).DisplayName(), QStringLiteral("Наименование фидера"));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("FiderName")).Required);
    // Opened again with another set, the fields follow.
    ds.Close();
    // Closing and opening with a new set replaces the fields. The key GUID stays, but hidden.
    openMain({selectAOEnergo});
    EXPECT_EQ(Names(ds, false), (QStringList{QStringLiteral("AOEnergoName"), QStringLiteral("GUID")}));
    EXPECT_EQ(Names(ds, true), QStringList{QStringLiteral("AOEnergoName")});
}

TEST_F(FeederLists, LinesShowTheirTransformerAndLoadType)
{
    // The type-load references hold one entry, Ident 1. A line with TypeLoad 1 shows its name, and
    // a null TypeLoad shows nothing.
    ReferencesUnit::TypeLoads().Clear();
    ReferencesUnit::TTypeLoad& load = ReferencesUnit::TypeLoads().NewLoad();
    load.Ident = 1;
    load.Name = QStringLiteral("Бытовая");
    // The lowest and highest line keys get the two cases checked in the loop below.
    execute(QStringLiteral("update \"LVFiders\" set \"TypeLoad\"=1 where GUID=(select min(GUID) from \"LVFiders\")"));
    execute(QStringLiteral("update \"LVFiders\" set \"TypeLoad\"=NULL where GUID=(select max(GUID) from \"LVFiders\")"));

    const TMainSQLFields038 fields{select038RecNo,   select038LineName, select038TPType,
                                   select038TPSnom,  select038TPAddStr, select038TypeLoad};
    QStringList sql;
    BuildMainSQL038(sql, fields, 0, QString());
    lists().SetMainFields038(fields);
    lists().MainQuery038->SetSQL(sql);
    lists().MainQuery038->SetActive(true);
    TClientDataSet& ds = lists().MainDataSet038;
    // Every 0.38 kV line is listed at level 0 without a condition.
    EXPECT_EQ(ds.RecordCount(), scalar(QStringLiteral("select count(*) from \"LVFiders\"")));
    EXPECT_EQ(Names(ds, true), (QStringList{QStringLiteral("RecNo"), QStringLiteral("OwnerTP"),
                                             QStringLiteral("LineName"), QStringLiteral("TypeLoad")}));
    // The three transformer columns and the key are present but hidden.
    for (const char* hidden : {"GUID", "Snom", "TypeTR", "AddStr"}) {
        ASSERT_NE(ds.FindField(QLatin1String(hidden)), nullptr) << hidden;
        EXPECT_FALSE(ds.FieldByName(QLatin1String(hidden)).Visible) << hidden;
    }

    const int first = scalar(QStringLiteral("select min(GUID) from \"LVFiders\""));
    const int last = scalar(QStringLiteral("select max(GUID) from \"LVFiders\""));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const int line = ds.FieldByName(QStringLiteral("GUID")).AsInteger();
        const QString owner = ds.FieldByName(QStringLiteral("OwnerTP")).AsString();
        // OwnerTP is composed as TypeTR, a dash, then the texts of Snom and AddStr.
        EXPECT_EQ(owner, ds.FieldByName(QStringLiteral("TypeTR")).Text() + QStringLiteral("–") +
                             ds.FieldByName(QStringLiteral("Snom")).Text() +
                             ds.FieldByName(QStringLiteral("AddStr")).Text());
        EXPECT_FALSE(ds.FieldByName(QStringLiteral("TypeTR")).AsString().isEmpty());
        if (line == first) {
            EXPECT_EQ(ds.FieldByName(QStringLiteral("TypeLoad")).DisplayText(), QStringLiteral("Бытовая"));
        }
        if (line == last) {
            EXPECT_EQ(ds.FieldByName(QStringLiteral("TypeLoad")).DisplayText(), QString());
        }
    }

    // Without all three transformer columns there is no transformer text.
    ds.Close();
    // The set is read back with MainFields038 to build the statement, so the builder gets what the
    // lists hold.
    lists().SetMainFields038({select038LineName, select038TPType});
    BuildMainSQL038(sql, lists().MainFields038(), 0, QString());
    lists().MainQuery038->SetSQL(sql);
    lists().MainQuery038->SetActive(true);
    EXPECT_EQ(ds.FindField(QStringLiteral("OwnerTP")), nullptr);
    EXPECT_EQ(Names(ds, true), QStringList{QStringLiteral("LineName")});
}

TEST_F(FeederLists, TdbWInfoCHTakesTheVoltageOfTheCurrentRow)
{
    // Built on the main data set while it is still closed, so it must cope with no rows.
    TdbWInfoCH info(&lists().MainDataSet);
    EXPECT_DOUBLE_EQ(info.Unom(), 0); // closed
    TClientDataSet& ds = openMain({selectUnom});
    ds.First();
    EXPECT_DOUBLE_EQ(info.Unom(), ds.FieldByName(QStringLiteral("Unom")).AsFloat());
    EXPECT_GT(info.Unom(), 0);
    ds.Close();
    openMain({selectFiderName});
    // Unom falls back to 0 when the open data set has no such field.
    EXPECT_DOUBLE_EQ(info.Unom(), 0); // no such field
    const TFeederListDataSets& constLists = lists();
    // Reached through a const reference. The lookup of "Unom" must succeed even though info.Unom()
    // just found no such field in the open data set.
    EXPECT_NE(constLists.MainField(QStringLiteral("Unom")), nullptr);
    EXPECT_EQ(lists().MainsDataSet.FieldByName(QStringLiteral("MainsDate")).DisplayName(), QStringLiteral("Дата"));
}

} // namespace
