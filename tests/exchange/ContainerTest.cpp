// The exchange container without a database: tables, owners, key lists, sample-date collection, the
// options window and the remapping of references.
#include "support/SampleDates.h"
#include "exchange/AllFiders.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

namespace {

// Builds an owner row from its key, its parent key (-1 at the top) and its level 0 to 4; the name
// is derived from the key, so key 4 is named "owner 4".
TOwnerItem Owner(qint32 guid, qint32 parent, int lvl)
{
    TOwnerItem item;
    item.GUID = guid;
    item.OwnerGUID = parent;
    item.Lvl = lvl;
    item.Name = QStringLiteral("owner %1").arg(guid);
    return item;
}

// Company 1 > enterprise 2 > district 3 > centre 4 > sections 5 and 6; district 13 > centre 14 >
// section 15; section 25 hangs on a missing centre 24.
void AddHierarchy(TALLFiders& all)
{
    // Every row goes into the read table (true). Section 25 names parent 24, which has no row, so
    // any upward walk from 25 stops there; the broken-chain and IsUnderOwner cases rely on this.
    for (const TOwnerItem& item : {Owner(1, -1, 0), Owner(2, 1, 1), Owner(3, 2, 2), Owner(4, 3, 3), Owner(5, 4, 4),
                                   Owner(6, 4, 4), Owner(13, 2, 2), Owner(14, 13, 3), Owner(15, 14, 4),
                                   Owner(25, 24, 4)})
        all.AddOwner(item, true);
}

// Creates the feeder through the container so that it is bound to it, then hangs it on `section`.
// Its name carries the key, which FindFiderName looks up.
TFiderClass* AddFeeder(TALLFiders& all, qint32 guid, qint32 section, double unom = 10)
{
    TFiderClass* fider = all.NewFider(guid);
    fider->OwnerGUID = section;
    fider->Unom = unom;
    fider->Name = QStringLiteral("Ф-%1").arg(guid);
    return fider;
}

// Feeders and owners --------------------------------------------------------------------------------

TEST(Container, FeederAccessAndDeletion)
{
    TALLFiders all;
    AddFeeder(all, 7, 5);
    AddFeeder(all, 8, 5);
    // Key 7 is added a second time, on section 6. FindFiderGuid returns the first row, and only
    // after row 0 is deleted does it return the feeder on section 6.
    AddFeeder(all, 7, 6);
    EXPECT_EQ(all.FindFiderGuid(7), all.Fider(0));
    EXPECT_EQ(all.IndexOfFider(8), 1);
    EXPECT_EQ(all.IndexOfFider(9), -1);
    EXPECT_EQ(all.FindFiderName(QStringLiteral("Ф-8")), all.Fider(1));
    // The lower-case spelling of the same name finds nothing, so name lookup is case-sensitive.
    EXPECT_EQ(all.FindFiderName(QStringLiteral("ф-8")), nullptr);
    // Indexes outside 0..count-1 give null, and DeleteFider with them removes nothing; the count
    // stays 3.
    EXPECT_EQ(all.Fider(3), nullptr);
    EXPECT_EQ(all.Fider(-1), nullptr);
    all.DeleteFider(3);
    all.DeleteFider(-1);
    EXPECT_EQ(all.CountFiders(), 3);
    all.DeleteFider(0);
    EXPECT_EQ(all.FindFiderGuid(7)->OwnerGUID, 6);

    // AddError drops a message already in the list, so two "a" give one entry.
    all.AddError(QStringLiteral("a"));
    all.AddError(QStringLiteral("a"));
    EXPECT_EQ(all.ErrList().size(), 1);
}

TEST(Container, NewFeederIsBoundToTheContainer)
{
    TALLFiders all;
    // The container's options are set before the feeder exists. NewFider copies them into the
    // feeder and points MainOptions at the container's own field.
    all.Options = 0x0064;
    // Container date 3 carries the energy tick; AdoptMainSelection later copies this selection
    // onto the feeder's date 3.
    all.AddSampleDate(MakeDate(3, true, false, {_CheckedW}));
    TFiderClass* fider = all.NewFider(11);
    EXPECT_EQ(fider->Options, 0x0064);
    EXPECT_EQ(fider->MainOptions(), &all.Options);

    auto node = std::make_unique<TACNodeLoadInfo>();
    node->si.Balance = {4, QStringLiteral("Б4")};
    // Adding the node and the line registers their balances and structure in the container's
    // tables. Both use balance 4, so one balance row results.
    fider->AddNode(std::move(node));
    auto line = std::make_unique<TACLineLoadInfo>();
    line->si.onBalance = {4, QStringLiteral("Б4")};
    line->si.Structure = {2, QStringLiteral("ВЛ"), QStringLiteral("В")};
    fider->AddLine(std::move(line));
    EXPECT_EQ(all.CountBalances(), 1);
    EXPECT_EQ(all.Structure(0)->Name, QStringLiteral("ВЛ"));

    // A chain of owners for levels 0 to 4, keys 50 to 54, each with the previous key as its
    // parent.
    TOwners owners;
    for (int lvl = 0; lvl <= 4; ++lvl)
        owners.Level(lvl) = Owner(50 + lvl, lvl == 0 ? -1 : 49 + lvl, lvl);
    // ReportOwners puts every level into the read table only. The first row is 54, the level-4
    // owner, and the write table stays empty.
    fider->ReportOwners(owners);
    EXPECT_EQ(all.CountOwnersRead(), 5);
    EXPECT_EQ(all.OwnerRead(0)->GUID, 54);
    EXPECT_EQ(all.CountOwnersWrite(), 0);

    // The feeder's date 3 has the power tick; adopting the main selection replaces it with the
    // container's row for the same ident, leaving energy only.
    fider->AddSampleDate(MakeDate(3, true, false, {_CheckedP}));
    fider->AdoptMainSelection();
    EXPECT_EQ(fider->SampleDates()[0].selected, Bits({_CheckedW}));
    fider->SampleDates().clear();
    // The text always begins with "-1". Date 3 joins it only once the container's row 3 holds the
    // _CheckedP bit, even with the feeder's own dates cleared.
    EXPECT_EQ(fider->StringSamleDates(_CheckedP), QStringLiteral("-1"));
    all.SampleDate(0)->P = true;
    Include(all.SampleDate(0)->selected, _CheckedP);
    EXPECT_EQ(fider->StringSamleDates(_CheckedP), QStringLiteral("-1,3"));
}

TEST(Container, SameOwnerIsKeptOncePerTable)
{
    TALLFiders all;
    all.AddOwner(Owner(5, 4, 4), true);
    // A second add of key 5 to the read table is ignored, so the first row's parent 4 stays. The
    // write table is separate and takes its own row 5.
    all.AddOwner(Owner(5, 9, 4), true);
    all.AddOwner(Owner(5, 4, 4), false);
    EXPECT_EQ(all.CountOwnersRead(), 1);
    EXPECT_EQ(all.CountOwnersWrite(), 1);
    EXPECT_EQ(all.OwnerRead(0)->OwnerGUID, 4);
    EXPECT_TRUE(all.OwnerExists(5, false));
    // Key 4 is only a parent here, not a row of the table.
    EXPECT_FALSE(all.OwnerExists(4, true));
    EXPECT_EQ(all.OwnerRead(1), nullptr);

    int index = 0;
    // On a hit the index is set to the row; FindOwnerRecord2 on a miss returns null and sets -1.
    EXPECT_EQ(all.FindOwnerRecord(5, index, false), all.OwnerWrite(0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(all.FindOwnerRecord2(6, index, true), nullptr);
    EXPECT_EQ(index, -1);

    all.AddOwner(Owner(6, 4, 4), true);
    // Indexes 2 and -1 are out of range and delete nothing. Deleting row 0 of the read table
    // leaves the write table's row.
    all.DeleteOwner(2, true);
    all.DeleteOwner(-1, true);
    EXPECT_EQ(all.CountOwnersRead(), 2);
    all.DeleteOwner(0, true);
    EXPECT_EQ(all.OwnerRead(0)->GUID, 6);
    EXPECT_EQ(all.CountOwnersWrite(), 1);
}

TEST(Container, OwnersByLevelWalkUpOrMarkTheBrokenChain)
{
    TALLFiders all;
    AddHierarchy(all);

    TOwners chain;
    // Starting from key 5 named as level 4, the walk fills Section, then follows parents up
    // through Station, RES and PES to AOEnerg at level 0.
    all.GetOwnersByLvl(5, 4, chain, true);
    EXPECT_EQ(chain.Section.GUID, 5);
    EXPECT_EQ(chain.Station.GUID, 4);
    EXPECT_EQ(chain.RES.GUID, 3);
    EXPECT_EQ(chain.PES.GUID, 2);
    EXPECT_EQ(chain.AOEnerg.GUID, 1);
    EXPECT_EQ(chain.AOEnerg.Lvl, 0);

    TOwners fromDistrict;
    // Starting at level 2 fills RES and the levels above it only; Section keeps GUID 0.
    all.GetOwnersByLvl(13, 2, fromDistrict, true);
    EXPECT_EQ(fromDistrict.RES.GUID, 13);
    EXPECT_EQ(fromDistrict.AOEnerg.GUID, 1);
    EXPECT_EQ(fromDistrict.Section.GUID, 0);

    TOwners missing; // section 25's centre is not in the table
    // The level-4 field is filled before the walk fails at the missing centre 24. AOEnerg.Lvl = -1
    // marks the chain as broken.
    all.GetOwnersByLvl(25, 4, missing, true);
    EXPECT_EQ(missing.Section.GUID, 25);
    EXPECT_EQ(missing.AOEnerg.Lvl, -1);

    TOwners wrongLevel; // 4 is a centre, not a section
    // Key 4 is stored with Lvl 3, so asking for it as level 4 counts as a broken chain.
    all.GetOwnersByLvl(4, 4, wrongLevel, true);
    EXPECT_EQ(wrongLevel.AOEnerg.Lvl, -1);

    TOwners otherTable; // the write table is empty
    all.GetOwnersByLvl(5, 4, otherTable, false);
    EXPECT_EQ(otherTable.AOEnerg.Lvl, -1);

    TOwners untouched;
    untouched.AOEnerg.Lvl = 7;
    // Level -1 fills nothing and leaves even AOEnerg.Lvl at 7.
    all.GetOwnersByLvl(5, -1, untouched, true);
    EXPECT_EQ(untouched.AOEnerg.Lvl, 7);
    EXPECT_EQ(untouched.Section.GUID, 0);
}

struct UnderCase {
    qint32 owner;
    qint32 section;
    bool under;
};

// Lets gtest show a failing case as "owner over section".
void PrintTo(const UnderCase& c, std::ostream* out) { *out << c.owner << " over " << c.section; }

class ContainerIsUnderOwner : public ::testing::TestWithParam<UnderCase> {};

TEST_P(ContainerIsUnderOwner, FollowsTheSectionsChainInTheReadTable)
{
    TALLFiders all;
    AddHierarchy(all);
    // IsUnderOwner is true when the owner is the section itself or one of its ancestors in the
    // read table. For 13 over 15 the chain runs 14, 13. For 13 over 5 it runs 4, 3, 2, 1. For 1
    // over 25 the walk stops at the missing 24.
    EXPECT_EQ(all.IsUnderOwner(GetParam().owner, GetParam().section), GetParam().under);
}

INSTANTIATE_TEST_SUITE_P(Chains, ContainerIsUnderOwner,
                         ::testing::Values(UnderCase{1, 5, true}, UnderCase{2, 15, true}, UnderCase{3, 6, true},
                                           UnderCase{13, 15, true}, UnderCase{13, 5, false},
                                           UnderCase{5, 5, true}, UnderCase{6, 5, false},
                                           UnderCase{99, 5, false}, UnderCase{1, 25, false},
                                           UnderCase{1, 99, false}));

TEST(Container, FreeFeederBelowAnOwner)
{
    TALLFiders all;
    AddHierarchy(all);
    // Feeder 100 on section 5 is selected, so only feeder 101 on section 15 is free. It is under 1
    // and 13 but not under 3.
    AddFeeder(all, 100, 5)->selected = true;
    AddFeeder(all, 101, 15);
    EXPECT_TRUE(all.FindFreeFider(1));
    EXPECT_TRUE(all.FindFreeFider(13));
    EXPECT_FALSE(all.FindFreeFider(3));  // only the selected feeder hangs there
    EXPECT_FALSE(all.FindFreeFider(6));  // none hangs there
    EXPECT_FALSE(all.FindFreeFider(99)); // unknown owner
    // With feeder 101 selected too, no feeder under the company is free.
    all.Fider(1)->selected = true;
    EXPECT_FALSE(all.FindFreeFider(1));
}

TEST(Container, SectionVoltageIsTheFirstFeedersOrSix)
{
    TALLFiders all;
    // A section without a feeder gives 6.
    EXPECT_DOUBLE_EQ(all.GetUnomSection(5), 6);
    AddFeeder(all, 1, 5, 35);
    AddFeeder(all, 2, 5, 10);
    // The first feeder on section 5 in container order decides: 35, not 10.
    EXPECT_DOUBLE_EQ(all.GetUnomSection(5), 35);
    EXPECT_DOUBLE_EQ(all.GetUnomSection(6), 6);
}

// Tables --------------------------------------------------------------------------------------------

TEST(Container, SharedTablesKeepOneRowPerIdent)
{
    // Each Add call ignores a row whose ident is already present, so balance 1 keeps the text "a",
    // not "b". The same rule holds for structures, periods and deleted-feeder keys.
    TALLFiders all;
    all.AddBalance({1, QStringLiteral("a")});
    all.AddBalance({1, QStringLiteral("b")});
    all.AddStructure({3, QStringLiteral("s"), QStringLiteral("s")});
    all.AddStructure({3, QStringLiteral("t"), QStringLiteral("t")});
    all.AddPeriod({8, QStringLiteral("p")});
    all.AddPeriod({8, QStringLiteral("q")});
    all.AddDelFider(40);
    all.AddDelFider(40);
    EXPECT_EQ(all.CountBalances(), 1);
    EXPECT_EQ(all.Balance(0)->Text, QStringLiteral("a"));
    EXPECT_EQ(all.Balance(1), nullptr);
    EXPECT_EQ(all.CountStructures(), 1);
    EXPECT_TRUE(all.StructureExists(3));
    EXPECT_EQ(all.CountPeriods(), 1);
    int index = 5;
    // FindPeriod sets the index to -1 on a miss, overwriting the 5.
    EXPECT_FALSE(all.FindPeriod(9, index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(all.FindPeriod(8, index));
    EXPECT_EQ(all.Period(index)->Name, QStringLiteral("p"));
    EXPECT_EQ(all.CountDelFiders(), 1);
}

// Each table through its own operations: rows added by key, a key changed in place the way the import
// changes it, rows removed where the table allows it.
struct KeyedTable {
    const char* name;
    // Adds one row carrying `key` through the table's normal add path.
    void (*add)(TALLFiders&, qint32 key);
    // Rewrites the key of the row at `row` in place, as the import does.
    void (*changeKey)(TALLFiders&, int row, qint32 key);
    int (*find)(TALLFiders&, qint32 key); // the row, or -1
    // Row count of the table.
    int (*count)(const TALLFiders&);
};
void PrintTo(const KeyedTable& t, std::ostream* out) { *out << t.name; }

int OwnerRow(TALLFiders& all, qint32 key, bool isRead)
{
    // Starts at -2, a value that is neither a row nor the -1 a miss sets. The check below requires
    // FindOwnerRecord and OwnerExists to agree on presence.
    int row = -2;
    const TOwnerItem* found = all.FindOwnerRecord(key, row, isRead);
    EXPECT_EQ(found != nullptr, all.OwnerExists(key, isRead));
    return row;
}

const KeyedTable kKeyedTables[] = {
    {"ReadOwners", [](TALLFiders& all, qint32 key) { all.AddOwner(Owner(key, -1, 0), true); },
     [](TALLFiders& all, int row, qint32 key) { all.OwnerRead(row)->GUID = key; },
     [](TALLFiders& all, qint32 key) { return OwnerRow(all, key, true); },
     [](const TALLFiders& all) { return all.CountOwnersRead(); }},
    // Storing gives a new level its key in the target (and it is new no more).
    {"WriteOwners", [](TALLFiders& all, qint32 key) { all.AddOwner(Owner(key, -1, 0), false); },
     [](TALLFiders& all, int row, qint32 key) { all.OwnerWrite(row)->GUID = key; },
     [](TALLFiders& all, qint32 key) { return OwnerRow(all, key, false); },
     [](const TALLFiders& all) { return all.CountOwnersWrite(); }},
    {"Balances", [](TALLFiders& all, qint32 key) { all.AddBalance({key, QString()}); },
     [](TALLFiders& all, int row, qint32 key) {
         // A new pass is begun before each change. Within one pass ReplaceBalance changes each
         // object only once, so a row already changed in the same pass would be skipped.
         all.BeginReplacePass();
         all.ReplaceBalance(std::as_const(all).Balance(row)->Ident, key);
     },
     [](TALLFiders& all, qint32 key) {
         // Scans the rows for the key and requires BalanceExists to agree in both outcomes.
         for (int i = 0; i < all.CountBalances(); ++i)
             if (std::as_const(all).Balance(i)->Ident == key) {
                 EXPECT_TRUE(all.BalanceExists(key));
                 return i;
             }
         EXPECT_FALSE(all.BalanceExists(key));
         return -1;
     },
     [](const TALLFiders& all) { return all.CountBalances(); }},
    {"Structures", [](TALLFiders& all, qint32 key) { all.AddStructure({qint16(key), QString(), QString()}); },
     [](TALLFiders& all, int row, qint32 key) {
         all.BeginReplacePass();
         all.ReplaceStructure(std::as_const(all).Structure(row)->Ident, key);
     },
     [](TALLFiders& all, qint32 key) {
         for (int i = 0; i < all.CountStructures(); ++i)
             if (std::as_const(all).Structure(i)->Ident == key) {
                 EXPECT_TRUE(all.StructureExists(key));
                 return i;
             }
         EXPECT_FALSE(all.StructureExists(key));
         return -1;
     },
     [](const TALLFiders& all) { return all.CountStructures(); }},
    {"Periods", [](TALLFiders& all, qint32 key) { all.AddPeriod({key, QString()}); },
     [](TALLFiders& all, int row, qint32 key) { all.Periods()[size_t(row)].Ident = key; },
     [](TALLFiders& all, qint32 key) {
         int row = -2;
         return all.FindPeriod(key, row) ? row : -1;
     },
     [](const TALLFiders& all) { return all.CountPeriods(); }},
    // Storing the dates gives each its key in the target.
    {"SampleDates", [](TALLFiders& all, qint32 key) { all.AddSampleDate(MakeDate(key, true, false, {})); },
     [](TALLFiders& all, int row, qint32 key) { all.AllSampleDates()[size_t(row)].Ident = key; },
     [](TALLFiders& all, qint32 key) {
         // FindSampleDate and SampleDateExist must agree both on presence and on the row they
         // report.
         int row = -2, again = -2;
         const TSampleDate* found = all.FindSampleDate(key, row);
         EXPECT_EQ(all.SampleDateExist(key, again), found != nullptr);
         EXPECT_EQ(again, row);
         return row;
     },
     [](const TALLFiders& all) { return all.CountSampleDates(); }},
};

class ContainerKeys : public ::testing::TestWithParam<KeyedTable> {};

TEST_P(ContainerKeys, AreFoundAfterTheirRowsChangeInPlace)
{
    const KeyedTable& t = GetParam();
    TALLFiders all;
    for (qint32 key : {1, 2, 3})
        t.add(all, key);
    // Keys 1, 2 and 3 sit in rows 0, 1 and 2.
    EXPECT_EQ(t.find(all, 2), 1);
    t.changeKey(all, 1, 20);
    // After row 1 changes from 2 to 20, lookups follow the current key: 20 is found in row 1 and 2
    // is gone.
    EXPECT_EQ(t.find(all, 20), 1);
    EXPECT_EQ(t.find(all, 2), -1);
    // Adding 20 again is refused, so the count stays 3. Key 2, no longer present, is appended as
    // row 3, while 3 stays in row 2.
    t.add(all, 20); // there already
    EXPECT_EQ(t.count(all), 3);
    t.add(all, 2); // gone: added anew at the end
    EXPECT_EQ(t.count(all), 4);
    EXPECT_EQ(t.find(all, 2), 3);
    EXPECT_EQ(t.find(all, 3), 2);
}

// Names each instance after its table.
INSTANTIATE_TEST_SUITE_P(Tables, ContainerKeys, ::testing::ValuesIn(kKeyedTables),
                         [](const auto& info) { return std::string(info.param.name); });

// A key that two rows of the write table share (a new level and an existing one) finds the first row,
// and the second once the first is gone; so does a key that a change in place gave a later row.
TEST(ContainerKeys, FindTheFirstRowOfAKey)
{
    TALLFiders all;
    TOwnerItem existing = Owner(7, -1, 0);
    TOwnerItem added = Owner(7, -1, 0);
    // A row marked isNewGuid is accepted into the write table even though existing key 7 is
    // already there. A second identical new row is refused, which gives a count of 3.
    added.isNewGuid = true;
    all.AddOwner(existing, false);
    all.AddOwner(Owner(8, -1, 0), false);
    all.AddOwner(added, false);
    all.AddOwner(added, false);
    ASSERT_EQ(all.CountOwnersWrite(), 3);
    int row = -1;
    // Rows are 7 (existing), 8 and 7 (new); the lookup returns the first 7.
    EXPECT_FALSE(all.FindOwnerRecord(7, row, false)->isNewGuid);
    EXPECT_EQ(row, 0);
    all.DeleteOwner(0, false);
    // With row 0 gone the rows are 8 and new 7, so key 7 is now found in row 1.
    EXPECT_TRUE(all.FindOwnerRecord(7, row, false)->isNewGuid);
    EXPECT_EQ(row, 1);
    // After this change both rows carry key 8, and the lookup takes row 0. Once that row is
    // deleted, the changed row, now row 0, is found.
    all.OwnerWrite(1)->GUID = 8;
    all.FindOwnerRecord(8, row, false);
    EXPECT_EQ(row, 0);
    all.DeleteOwner(0, false);
    all.FindOwnerRecord(8, row, false);
    EXPECT_EQ(row, 0);
}

TEST(Container, SampleDateMergeKeepsTheFirstRowsNameAndDates)
{
    TALLFiders all;
    TSampleDate first = MakeDate(4, true, false, {_CheckedP});
    first.SampleDate2 = QDateTime(QDate(2023, 5, 1), QTime(0, 0));
    all.AddSampleDate(first);
    TSampleDate second = MakeDate(4, false, true, {_CheckedW});
    second.Name = QStringLiteral("renamed");
    second.SampleDate2 = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    // The second row with ident 4 is merged into the first, not appended.
    all.AddSampleDate(second);

    ASSERT_EQ(all.CountSampleDates(), 1);
    const TSampleDate& row = *all.SampleDate(0);
    // Selection bits and the P and W flags of both rows are combined, while the name and the
    // second date stay those of the first row.
    EXPECT_EQ(row.selected, Bits({_CheckedP, _CheckedW}));
    EXPECT_TRUE(row.P && row.W);
    EXPECT_EQ(row.Name, QStringLiteral("date 4"));
    EXPECT_EQ(row.SampleDate2, first.SampleDate2);

    int index = 3;
    // A hit sets the index to 0, and a miss sets it to -1.
    EXPECT_EQ(all.FindSampleDate(4, index), all.SampleDate(0));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(all.SampleDateExist(5, index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(all.FindSampleDate(5, index), nullptr);
    EXPECT_EQ(all.SampleDate(1), nullptr);
}

class ContainerClearing : public ::testing::TestWithParam<bool> {};

TEST_P(ContainerClearing, KeepsThemOnlyForTheExportWindow)
{
    // Runs once with flXML_Write in the container's options and once without it.
    const bool exportWindow = GetParam();
    TALLFiders all;
    if (exportWindow)
        Include(all.Options, flXML_Write);
    AddHierarchy(all);
    all.AddOwner(Owner(5, 4, 4), false);
    AddFeeder(all, 1, 5);
    all.NewLVFider();
    all.AddBalance({1, {}});
    all.AddStructure({1, {}, {}});
    all.AddPeriod({1, {}});
    all.AddDelFider(3);
    all.AddSampleDate(MakeDate(1, true, false));
    all.ExLines().AddExLine();
    all.AddError(QStringLiteral("e"));
    all.CanWriteBD = false;

    // Clear empties the feeders, both owner tables, balances, structures and errors, and sets
    // CanWriteBD back to true. LV lines, periods, deleted-feeder keys and external lines survive.
    // Sample dates survive only when flXML_Write is set.
    all.Clear();
    EXPECT_EQ(all.CountFiders(), 0);
    EXPECT_EQ(all.CountOwnersRead() + all.CountOwnersWrite(), 0);
    EXPECT_EQ(all.CountBalances() + all.CountStructures(), 0);
    EXPECT_TRUE(all.ErrList().isEmpty());
    EXPECT_TRUE(all.CanWriteBD);
    EXPECT_EQ(all.CountSampleDates(), exportWindow ? 1 : 0);
    EXPECT_EQ(all.LVFiderCount(), 1);
    EXPECT_EQ(all.CountPeriods(), 1);
    EXPECT_EQ(all.CountDelFiders(), 1);
    EXPECT_EQ(all.ExLines().ExLinesCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, ContainerClearing, ::testing::Values(false, true));

// Key lists -----------------------------------------------------------------------------------------

TEST(ContainerGUIDList, EmptyContainerGivesTheStartTextsOnly)
{
    const TALLFiders all;
    // The result is "-1", then a feeder text and a line text, each of which starts with "0".
    EXPECT_EQ(all.FiderGUIDList(flTopology), (QStringList{"-1", "0", "0"}));
}

TEST(ContainerGUIDList, SplitsAfterEvery1001FeedersExamined)
{
    TALLFiders all;
    // Feeder keys are index + 1.
    for (int i = 1; i <= 1500; ++i)
        all.NewFider(i);
    const QStringList list = all.FiderGUIDList(flXML_Read);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0], QStringLiteral("-1"));
    const QStringList first = list[1].split(QLatin1Char(','));
    // The first chunk holds "0" plus keys 1 to 1001. The second holds "0" plus keys 1002 to 1500,
    // which is 500 entries. The last element is the line text.
    ASSERT_EQ(first.size(), 1002);
    EXPECT_EQ(first.front(), QStringLiteral("0"));
    EXPECT_EQ(first[1], QStringLiteral("1"));
    EXPECT_EQ(first.back(), QStringLiteral("1001"));
    const QStringList second = list[2].split(QLatin1Char(','));
    ASSERT_EQ(second.size(), 500);
    EXPECT_EQ(second[1], QStringLiteral("1002"));
    EXPECT_EQ(second.back(), QStringLiteral("1500"));
    EXPECT_EQ(list[3], QStringLiteral("0"));

    // Feeders that do not qualify still count towards the 1001.
    for (int i = 0; i < 1500; ++i)
        all.Fider(i)->selected = i == 0 || i == 1001;
    // Feeders at index 0 and index 1001 are selected. Index 1001 is the 1002nd feeder examined, so
    // it falls into the second chunk, and each chunk holds one key.
    EXPECT_EQ(all.FiderGUIDList(flSelected), (QStringList{"-1", "0,1", "0,1002", "0"}));
}

struct ListCase {
    TReadOptions kind;
    const char* feeders;
    const char* lines;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << "kind " << int(c.kind); }

class ContainerGUIDListKinds : public ::testing::TestWithParam<ListCase> {};

TEST_P(ContainerGUIDListKinds, SelectsFeedersAndLinesByKind)
{
    TALLFiders all;
    // Feeder 1: scheme, not selected; 2: scheme, selected; 3: no scheme, selected. Lines 10, 11 alike.
    const struct {
        qint32 guid;
        bool topology;
        bool selected;
    } rows[] = {{1, true, false}, {2, true, true}, {3, false, true}};
    for (const auto& row : rows) {
        // New feeders and LV lines carry flTopology by default; Exclude takes it from those marked
        // without a scheme.
        TFiderClass* fider = all.NewFider(row.guid);
        fider->selected = row.selected;
        if (!row.topology)
            Exclude(fider->Options, flTopology);
    }
    for (const auto& row : rows) {
        TLVFider* line = all.NewLVFider();
        // Line keys become 11 to 13, which the expected line texts list.
        line->GUID = row.guid + 10;
        line->selected = row.selected;
        if (!row.topology)
            Exclude(line->Options, flTopology);
    }
    EXPECT_EQ(all.FiderGUIDList(GetParam().kind),
              (QStringList{"-1", QString::fromLatin1(GetParam().feeders), QString::fromLatin1(GetParam().lines)}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ContainerGUIDListKinds,
                         ::testing::Values(ListCase{flXML_Read, "0,1,2,3", "0,11,12,13"},
                                           ListCase{flXML_Write, "0,1,2,3", "0,11,12,13"},
                                           ListCase{flTopology, "0,1,2", "0,11,12"},
                                           ListCase{flSelected, "0,2,3", "0,12,13"},
                                           ListCase{flSelectTopology, "0,2", "0,12"}));

TEST(Container, ResetWriteSelection)
{
    TALLFiders all;
    TFiderClass* fider = AddFeeder(all, 1, 5);
    fider->selected = true;
    fider->strOwners = QStringLiteral("x");
    fider->NewOwnerGUID = 40;
    TLVFider* line = all.NewLVFider();
    line->selected = true;
    line->strOwners = QStringLiteral("y");
    line->NewOwnerGUID = 41;
    all.AddOwner(Owner(40, 3, 4), false);
    all.AddOwner(Owner(5, 4, 4), true);

    // ResetWriteSelection unselects feeders and LV lines, clears their strOwners and sets
    // NewOwnerGUID to -1. It also empties the write owner table and leaves the read table alone.
    all.ResetWriteSelection();
    EXPECT_FALSE(fider->selected);
    EXPECT_TRUE(fider->strOwners.isEmpty());
    EXPECT_EQ(fider->NewOwnerGUID, -1);
    EXPECT_FALSE(line->selected);
    EXPECT_TRUE(line->strOwners.isEmpty());
    EXPECT_EQ(line->NewOwnerGUID, -1);
    EXPECT_EQ(all.CountOwnersWrite(), 0);
    EXPECT_EQ(all.CountOwnersRead(), 1);
}

// Sample dates across feeders and the options window ------------------------------------------------

TEST(ContainerCollectSampleDates, MarksDatesWhoseSelectionDiffersAsGrey)
{
    TALLFiders all;
    AddHierarchy(all);
    TFiderClass* a = AddFeeder(all, 1, 5);
    TFiderClass* b = AddFeeder(all, 2, 15);
    a->AddSampleDate(MakeDate(7, true, false, {_CheckedP, _CheckedW}));
    a->AddSampleDate(MakeDate(8, false, true, {_CheckedW}));
    b->AddSampleDate(MakeDate(7, false, true, {_CheckedW}));
    b->SampleDates()[0].Pr = true;

    // Row 9, which no feeder carries, starts with change and grey marks.
    TTableSampleDates table{MakeDate(9, true, false, {_CheckedP})};
    table[0].selected |= Bits({_IsChangeP, _IsGrayP, _IsChangeWr, _IsGrayWr});
    // With owner -1, every feeder's dates are merged into the table, and new idents are appended
    // in the order first met: 7, then 8.
    all.CollectSampleDates(table, -1);

    ASSERT_EQ(table.size(), 3u);
    // Row 9 loses _IsChangeP, _IsGrayP and _IsChangeWr but keeps _CheckedP and _IsGrayWr.
    EXPECT_EQ(table[0].selected, Bits({_CheckedP, _IsGrayWr}));
    EXPECT_EQ(table[1].Ident, 7);
    // On date 7 the feeders differ on the power tick (a has it, b does not), so _IsGrayP is set.
    // The ticks are combined, and P, W and Pr are ORed over both feeders.
    EXPECT_EQ(table[1].selected, Bits({_CheckedP, _CheckedW, _IsGrayP}));
    EXPECT_TRUE(table[1].P && table[1].W && table[1].Pr);
    EXPECT_EQ(table[2].Ident, 8);

    TTableSampleDates below;
    // Only feeder 2, on section 15, lies under owner 13, so its date 7 is taken alone, with energy
    // only.
    all.CollectSampleDates(below, 13); // only feeder 2
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0].selected, Bits({_CheckedW}));
    EXPECT_FALSE(below[0].P);
}

// Two feeders under different districts sharing date 7 (power ticked in both), date 8 in feeder 1.
struct ContainerOptions : ::testing::Test {
    // Supplies the queued answers to the options window and counts how many times the window is
    // shown.
    ScriptedInteraction ui;
    TALLFiders all;
    TFiderClass* a = nullptr;
    TFiderClass* b = nullptr;

    void SetUp() override
    {
        AddHierarchy(all);
        a = AddFeeder(all, 1, 5);
        b = AddFeeder(all, 2, 15);
        a->AddSampleDate(MakeDate(7, true, true, {_CheckedP}));
        a->AddSampleDate(MakeDate(8, true, true, {_CheckedP}));
        b->AddSampleDate(MakeDate(7, true, true, {_CheckedP}));
    }

    // The user unticks power and ticks energy of date 7, and ticks energy of 8 without marking it changed.
    static void Untick7(TTableSampleDates& table)
    {
        for (TSampleDate& row : table) {
            if (row.Ident == 7) {
                // The row is marked changed in both power and energy, so ChangeOptions passes it
                // to the feeders.
                row.selected = Bits({_CheckedW, _IsChangeP, _IsChangeW});
            } else if (row.Ident == 8) {
                // Date 8 gets the tick without a change mark, so the feeders keep their own
                // selection for it.
                Include(row.selected, _CheckedW);
            }
        }
    }
};

TEST_F(ContainerOptions, ConfirmedForAllGivesFeedersTheOptionsAndChangedRows)
{
    // The answer confirms options 0x0084 and edits the table with Untick7.
    ui.optionsAnswers.push_back(ScriptedInteraction::OptionsAnswer{0x0084, &Untick7});
    // The container and every feeder take the new options. Date 7 reaches both feeders as energy
    // only, and the change marks are not copied. Date 8 stays power only in feeder a. The
    // container keeps the collected table of two dates, with date 8 ticked for energy.
    EXPECT_TRUE(all.ChangeOptions(-1));
    EXPECT_EQ(ui.optionsWindows, 1);
    EXPECT_EQ(all.Options, 0x0084);
    EXPECT_EQ(a->Options, 0x0084);
    EXPECT_EQ(b->Options, 0x0084);
    EXPECT_EQ(a->SampleDates()[0].selected, Bits({_CheckedW}));
    EXPECT_EQ(a->SampleDates()[1].selected, Bits({_CheckedP}));
    EXPECT_EQ(b->SampleDates()[0].selected, Bits({_CheckedW}));
    EXPECT_EQ(all.CountSampleDates(), 2);
    int index = -1;
    ASSERT_TRUE(all.SampleDateExist(8, index));
    EXPECT_TRUE(Has(all.SampleDate(index)->selected, _CheckedW));
}

TEST_F(ContainerOptions, ConfirmedBelowAnOwnerTouchesOnlyItsFeeders)
{
    ui.optionsAnswers.push_back(ScriptedInteraction::OptionsAnswer{0x0084, &Untick7});
    // Below owner 13 only feeder b is touched. The container's options and its empty date table
    // stay as they were.
    EXPECT_TRUE(all.ChangeOptions(13));
    EXPECT_EQ(b->Options, 0x0084);
    EXPECT_EQ(b->SampleDates()[0].selected, Bits({_CheckedW}));
    EXPECT_EQ(a->Options, kDefaultOptions);
    EXPECT_EQ(a->SampleDates()[0].selected, Bits({_CheckedP}));
    EXPECT_EQ(all.Options, kDefaultOptions);
    EXPECT_EQ(all.CountSampleDates(), 0);
}

TEST_F(ContainerOptions, CancelledChangesNothing)
{
    // A cancelled window returns false and leaves options and selections unchanged.
    ui.optionsAnswers.push_back(std::nullopt);
    EXPECT_FALSE(all.ChangeOptions(-1));
    EXPECT_EQ(all.Options, kDefaultOptions);
    EXPECT_EQ(a->Options, kDefaultOptions);
    EXPECT_EQ(a->SampleDates()[0].selected, Bits({_CheckedP}));
    EXPECT_EQ(all.CountSampleDates(), 0);
}

TEST_F(ContainerOptions, SilentContainerShowsNoWindowAndKeepsTheOptions)
{
    all.SilentMode = true;
    a->Options = 0x0004;
    // In silent mode no window is shown and the call returns true. Nothing is changed, not even a
    // feeder's own differing options.
    EXPECT_TRUE(all.ChangeOptions(-1));
    EXPECT_EQ(ui.optionsWindows, 0);
    EXPECT_EQ(all.Options, kDefaultOptions);
    EXPECT_EQ(a->Options, 0x0004);
    EXPECT_EQ(a->SampleDates()[0].selected, Bits({_CheckedP}));
}

// Reference remapping -------------------------------------------------------------------------------

// One feeder with a line on conductor `provod` (or, for -2, two sections on 1 and 2), a node on
// transformer `transf`, and one 0.38 kV line.
struct ContainerRemap : ::testing::Test {
    // One medium-voltage feeder with key 1 and one LV line, created fresh for each test.
    TALLFiders all;
    TFiderClass* fider = nullptr;
    TLVFider* lv = nullptr;

    TACLineLoadInfo& AddLine(qint32 provod, qint32 balance = 0, qint16 structure = 0)
    {
        auto line = std::make_unique<TACLineLoadInfo>();
        line->si.Provod = provod;
        line->si.onBalance.Ident = balance;
        line->si.Structure.Ident = structure;
        fider->AddLine(std::move(line));
        // The reference is taken back from the feeder, because the unique_ptr is empty after the
        // move.
        return fider->LineAt(fider->CountLines() - 1)->Line();
    }
    TACNodeLoadInfo& AddNode(qint32 transf, qint32 balance = 0)
    {
        auto node = std::make_unique<TACNodeLoadInfo>();
        // SetTransf stores the transformer as read. Transf() keeps returning it, while
        // replacements go to NewTransf.
        node->si.SetTransf(transf);
        node->si.Balance.Ident = balance;
        fider->AddNode(std::move(node));
        return fider->NodeAt(fider->CountNodes() - 1)->Node();
    }
    TLVLine& AddLVLine(qint32 phase, qint32 neutral)
    {
        auto line = std::make_unique<TLVLine>();
        line->provodphase = phase;
        line->provodnull = neutral;
        lv->AddLine(std::move(line));
        return *lv->Line(lv->CountLines() - 1);
    }

    void SetUp() override
    {
        fider = all.NewFider(1);
        lv = all.NewLVFider();
    }
};

TEST_F(ContainerRemap, ConductorsAreReplacedOncePerObject)
{
    TACLineLoadInfo& one = AddLine(1);
    TACLineLoadInfo& two = AddLine(2);
    TACLineLoadInfo& sections = AddLine(-2);
    sections.AddDLine()->Provod = 1;
    sections.AddDLine()->Provod = 2;
    TLVLine& lvLine = AddLVLine(1, 2);

    // A replacement sets the object's Updated flag, and objects already updated are skipped. So 1
    // becomes 2, and the next call turns only the original 2 into 3. On the -2 line the sections
    // are changed, not the line itself. An LV line's phase and neutral conductors change
    // separately, each with its own flag.
    all.ReplaceLineReference(1, 2); // 1 becomes 2 ...
    all.ReplaceLineReference(2, 3); // ... and is not taken again as the old 2
    // No object refers to 4, so nothing changes.
    all.ReplaceLineReference(4, 4);
    EXPECT_EQ(one.si.Provod, 2);
    EXPECT_EQ(two.si.Provod, 3);
    EXPECT_TRUE(one.si.Updated && two.si.Updated);
    EXPECT_EQ(sections.si.Provod, -2);
    EXPECT_FALSE(sections.si.Updated);
    EXPECT_EQ(sections.DLine(0)->Provod, 2);
    EXPECT_EQ(sections.DLine(1)->Provod, 3);
    EXPECT_TRUE(sections.DLine(0)->Updated && sections.DLine(1)->Updated);
    EXPECT_EQ(lvLine.provodphase, 2);
    EXPECT_EQ(lvLine.provodnull, 3);
    EXPECT_TRUE(lvLine.Ph_Updated && lvLine.Null_Updated);

    // The flags belong to the objects: a new pass does not reset them.
    all.BeginReplacePass();
    all.ReplaceLineReference(2, 5);
    EXPECT_EQ(one.si.Provod, 2);
}

TEST_F(ContainerRemap, TransformersAreMatchedByTheEntryAsRead)
{
    TACNodeLoadInfo& a = AddNode(10);
    TACNodeLoadInfo& b = AddNode(11);
    // Objects are matched on the transformer as read. Node a (10) gets 11, and then 11 to 12
    // matches only b, because a still reads 10.
    all.ReplaceNodeTransformer(10, 11);
    all.ReplaceNodeTransformer(11, 12);
    EXPECT_EQ(a.si.NewTransf, 11);
    EXPECT_EQ(b.si.NewTransf, 12);
    EXPECT_EQ(a.si.Transf(), 10);
    // No node reads 13, so b keeps 12.
    all.ReplaceNodeTransformer(13, 13);
    EXPECT_EQ(b.si.NewTransf, 12);
}

TEST_F(ContainerRemap, BalancesAreReplacedOncePerPass)
{
    TACLineLoadInfo& line1 = AddLine(0, 1);
    TACLineLoadInfo& line2 = AddLine(0, 2);
    TACNodeLoadInfo& node1 = AddNode(0, 1);
    // The lines and the node registered balances 1 and 2, which gives two rows.
    ASSERT_EQ(all.CountBalances(), 2);

    all.BeginReplacePass();
    // ReplaceBalance changes lines, nodes and the table row, each only once per pass. So 1 becomes
    // 2, and the next call moves only the original 2 to 3.
    all.ReplaceBalance(1, 2);
    all.ReplaceBalance(2, 3);
    EXPECT_EQ(line1.si.onBalance.Ident, 2);
    EXPECT_EQ(line2.si.onBalance.Ident, 3);
    EXPECT_EQ(node1.si.Balance.Ident, 2);
    EXPECT_EQ(all.Balance(0)->Ident, 2);
    EXPECT_EQ(all.Balance(1)->Ident, 3);

    all.BeginReplacePass(); // a new pass may replace them again
    all.ReplaceBalance(2, 4);
    EXPECT_EQ(line1.si.onBalance.Ident, 4);
    EXPECT_EQ(node1.si.Balance.Ident, 4);
    EXPECT_EQ(line2.si.onBalance.Ident, 3);
    EXPECT_EQ(all.Balance(0)->Ident, 4);
}

TEST_F(ContainerRemap, StructuresAreReplacedOncePerPass)
{
    TACLineLoadInfo& line1 = AddLine(0, 0, 1);
    TACLineLoadInfo& line2 = AddLine(0, 0, 2);
    ASSERT_EQ(all.CountStructures(), 2);

    all.BeginReplacePass();
    // Structures follow the balance rule: one change per object and row in each pass, and a new
    // pass allows 2 to 7.
    all.ReplaceStructure(1, 2);
    all.ReplaceStructure(2, 3);
    EXPECT_EQ(line1.si.Structure.Ident, 2);
    EXPECT_EQ(line2.si.Structure.Ident, 3);
    EXPECT_EQ(all.Structure(0)->Ident, 2);
    EXPECT_EQ(all.Structure(1)->Ident, 3);

    all.BeginReplacePass();
    all.ReplaceStructure(2, 7);
    EXPECT_EQ(line1.si.Structure.Ident, 7);
    EXPECT_EQ(all.Structure(0)->Ident, 7);
}

} // namespace
