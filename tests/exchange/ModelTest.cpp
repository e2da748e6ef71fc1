// The exchange model without a database: records and tables, the type table, results, the raw and
// working feeder families and the 0.38 kV lines.
#include "support/SampleDates.h"
#include "exchange/FiderClass.h"
#include "exchange/LVFider.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace {

// Type table --------------------------------------------------------------------------------------

struct TypeCase {
    // Type code to look up; the parameter also serves as the expected Ident of the returned row.
    qint32 ident;
    // Expected UTF-8 name; empty where the test expects Find to return an empty name for a code.
    const char* name;
};

// Found by argument-dependent lookup, so gtest labels a failing case by its ident instead of
// printing the raw struct bytes.
void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.ident; }

class ModelTypeTableFind : public ::testing::TestWithParam<TypeCase> {};

// Find is expected to echo the requested ident even when it has no row, so a caller can always
// read Ident back and test Name for emptiness.
TEST_P(ModelTypeTableFind, ReturnsTheRowOrAnEmptyNameWithTheIdent)
{
    const TTypesRefClass types;
    const TTypeRecord row = types.Find(GetParam().ident);
    EXPECT_EQ(row.Ident, GetParam().ident);
    EXPECT_EQ(row.Name, QString::fromUtf8(GetParam().name));
}

// The cases cover the first row (-3, which has an empty name), codes just outside both ends (-4
// and 99), and -1 and 16, which share a name, so a name does not identify a single code.
INSTANTIATE_TEST_SUITE_P(Rows, ModelTypeTableFind,
                         ::testing::Values(TypeCase{-3, ""}, TypeCase{-2, "межфидерная связь"},
                                           TypeCase{-1, "генератор"}, TypeCase{1, "провод или кабель"},
                                           TypeCase{7, "автотрансформатор"}, TypeCase{15, "шинипровод"},
                                           TypeCase{16, "генератор"}, TypeCase{21, "трансформатор напряжения"},
                                           TypeCase{99, ""}, TypeCase{-4, ""}));

TEST(ModelTypeTable, HasTwentyFiveRowsNumberedFromMinusThree)
{
    const TTypesRefClass types;
    // With 25 consecutive rows starting at -3, index i holds ident i - 3; for example, index 24
    // holds 21 and index 3 holds 0.
    ASSERT_EQ(types.TypesRef().size(), 25u);
    for (size_t i = 0; i < types.TypesRef().size(); ++i)
        EXPECT_EQ(types.TypesRef()[i].Ident, qint32(i) - 3);
}

// Sample-date tables --------------------------------------------------------------------------------

TEST(ModelSampleDateMerge, ExistingRowGainsCheckedMembersAndKindsOnly)
{
    // MergeSampleDate either merges into the row with the same ident or appends a new row.
    TTableSampleDates table;
    // MakeDate takes the ident, then the P and W kind flags, then the checked members; it also
    // names the row "date <ident>".
    TSampleDate first = MakeDate(5, true, false, {_CheckedP, _CheckedPr});
    first.SampleDate1 = QDateTime(QDate(2023, 1, 1), QTime(0, 0));
    // Merging into an empty table appends the row unchanged.
    MergeSampleDate(table, first);

    // Same ident 5, so this merges into the first row; _IsGrayW and _IsChangeP are marks, not
    // checked members, and must not carry over.
    TSampleDate second = MakeDate(5, false, true, {_CheckedW, _IsGrayW, _IsChangeP});
    second.Name = QStringLiteral("other");
    second.SampleDate1 = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    second.Wr = true;
    // The merge ORs in the checked members and the P, W and Wr kind flags but keeps the existing
    // row's Name and SampleDate1, so "other" and 2024 are dropped.
    MergeSampleDate(table, second);

    ASSERT_EQ(table.size(), 1u);
    // P and Pr come from the first date and W from the second; the grey and change marks of the
    // second are discarded.
    EXPECT_EQ(table[0].selected, Bits({_CheckedP, _CheckedPr, _CheckedW}));
    EXPECT_TRUE(table[0].P);
    EXPECT_TRUE(table[0].W);
    EXPECT_TRUE(table[0].Wr);
    // Pr stays false because neither merged date set that kind flag.
    EXPECT_FALSE(table[0].Pr);
    EXPECT_EQ(table[0].Name, QStringLiteral("date 5"));
    EXPECT_EQ(table[0].SampleDate1, first.SampleDate1);

    // A new ident appends; FindSampleDateRow returns the row index, or -1 for an ident not in the
    // table.
    MergeSampleDate(table, MakeDate(7, true, false));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(FindSampleDateRow(table, 7), 1);
    EXPECT_EQ(FindSampleDateRow(table, 8), -1);
}

// Results -------------------------------------------------------------------------------------------

TEST(ModelResultNames, AreTheHundredTenDistinctExactNames)
{
    const auto& names = ResultNames();
    ASSERT_EQ(names.size(), 110u);
    EXPECT_EQ(names.front(), QStringLiteral("T"));
    EXPECT_EQ(names[9], QStringLiteral("WeatherConditions"));
    EXPECT_EQ(names.back(), QStringLiteral("Qfakt"));
    // Building a set removes duplicates, so an unchanged size of 110 proves every name is
    // distinct.
    EXPECT_EQ(std::set<QString>(names.begin(), names.end()).size(), 110u);
    EXPECT_TRUE(IsResultName(QStringLiteral("dWa")));
    // Matching is case-sensitive: "dwa" differs from "dWa" and is rejected.
    EXPECT_FALSE(IsResultName(QStringLiteral("dwa")));
    EXPECT_FALSE(IsResultName(QStringLiteral("Balance")));
}

TEST(ModelResultGroup, AdItemFindsOrCreatesAndAbsorbsUnknownNames)
{
    _TResultbyOwner group;
    // A known result name creates an item the first time it is requested.
    _TResultItem* first = group.AdItem(QStringLiteral("dWa"));
    first->Value = 3.5;
    // A second request finds the existing item rather than adding another.
    EXPECT_EQ(group.AdItem(QStringLiteral("dWa")), first);
    EXPECT_EQ(first->DBName(), QStringLiteral("dWa"));
    EXPECT_EQ(group.Count(), 1);

    // An unknown name still returns a non-null item, so callers can write to it without a null
    // check.
    _TResultItem* spare = group.AdItem(QStringLiteral("xyz"));
    ASSERT_NE(spare, nullptr);
    spare->Value = 99;
    // The spare item is not counted among the group's items.
    EXPECT_EQ(group.Count(), 1);
    EXPECT_EQ(group.FindItem(QStringLiteral("xyz")), nullptr);
    // Every unknown name maps to the same spare item, which absorbs the values written to it; it
    // is neither counted nor found by FindItem.
    EXPECT_EQ(group.AdItem(QStringLiteral("xyz")), spare);
    // Index 1 is past the single real item, so nullptr is returned.
    EXPECT_EQ(group.Item(1), nullptr);
    EXPECT_DOUBLE_EQ(group.FindItem(QStringLiteral("dWa"))->Value, 3.5);
}

class ModelResultClearing : public ::testing::TestWithParam<bool> {};

TEST_P(ModelResultClearing, ClearingOneKindLeavesTheOther)
{
    // true clears the P results and expects the W results kept; false does the reverse.
    const bool clearPower = GetParam();
    _TResult results;
    results.AddPresult()->Owner = 1;
    results.AddPresult()->Owner = 2;
    results.AddWresult()->Owner = 3;
    clearPower ? results.PClear() : results.WClear();
    EXPECT_EQ(results.PResultsCount(), clearPower ? 0 : 2);
    EXPECT_EQ(results.WResultsCount(), clearPower ? 1 : 0);
    if (clearPower) {
        // After PClear the remaining W group is still the one with Owner 3.
        EXPECT_EQ(results.WResult(0)->Owner, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModelResultClearing, ::testing::Values(true, false));

TEST(ModelResults, LookupsReturnTheLastMatchOrAppendWithKindZero)
{
    _TResult results;
    // With no matching group, the lookup appends a P group stamped with the owner and sample ident
    // and leaves the W list untouched.
    _TResultbyOwner* a = results.FindPResult(10, 5, 0);
    EXPECT_EQ(results.PResultsCount(), 1);
    EXPECT_EQ(a->Owner, 10);
    EXPECT_EQ(a->SampleIdent, 5);
    // The same key now finds the existing group instead of appending.
    EXPECT_EQ(results.FindPResult(10, 5, 0), a);
    EXPECT_EQ(results.WResultsCount(), 0);

    // A kind other than 0 is not given to the new group, so a second lookup appends again.
    _TResultbyOwner* b = results.FindPResult(10, 5, 2);
    EXPECT_NE(b, a);
    // The appended group's CalcType is 0 although 2 was requested.
    EXPECT_EQ(b->CalcType, 0);
    // Only after the caller sets CalcType does the key (10, 5, 2) match b.
    b->CalcType = 2;
    EXPECT_EQ(results.FindPResult(10, 5, 2), b);
    // Two P groups have owner 10, and the owner-only lookup returns the later one, b.
    EXPECT_EQ(results.FindPResultbyOwner(10), b);
    EXPECT_EQ(results.PResultsCount(), 2);

    // The W owner lookup also appends when nothing matches, leaving SampleIdent and CalcType at 0.
    _TResultbyOwner* w = results.FindWResultbyOwner(11);
    EXPECT_EQ(w->Owner, 11);
    // For that reason the key (11, 0, 0) matches the appended group.
    EXPECT_EQ(results.FindWResult(11, 0, 0), w);
    EXPECT_EQ(results.WResultsCount(), 1);
    // Both index 2 (past the two P groups) and -1 yield nullptr.
    EXPECT_EQ(results.PResult(2), nullptr);
    EXPECT_EQ(results.WResult(-1), nullptr);
}

TEST(ModelResults, ReplaceSampleIdentAndCopy)
{
    _TResult source;
    source.FiderIdent = 77;
    _TResultbyOwner* p = source.FindPResult(1, 5, 0);
    p->CalcType = 3;
    p->AdItem(QStringLiteral("dP"))->Value = 1.25;
    _TResultbyOwner* w = source.FindWResult(2, 5, 0);
    w->AdItem(QStringLiteral("dWa"))->Value = 7;
    w->AdItem(QStringLiteral("Wafact"))->Value = 8;
    // A differing sample ident appends a second W group for owner 2 with sample 6.
    source.FindWResult(2, 6, 0);

    // The arguments are the new ident and then the old one; every group of either kind with sample
    // 5 now reads 9, and the group with sample 6 keeps it.
    source.ReplaceSampleIdent(9, 5);
    EXPECT_EQ(source.PResult(0)->SampleIdent, 9);
    EXPECT_EQ(source.WResult(0)->SampleIdent, 9);
    EXPECT_EQ(source.WResult(1)->SampleIdent, 6);

    _TResult copy;
    copy.FiderIdent = 4;
    // CopyFrom takes the source's groups but not its FiderIdent, which stays 4.
    copy.CopyFrom(source);
    EXPECT_EQ(copy.FiderIdent, 4);
    ASSERT_EQ(copy.PResultsCount(), 1);
    ASSERT_EQ(copy.WResultsCount(), 2);
    EXPECT_EQ(copy.PResult(0)->CalcType, 3);
    EXPECT_EQ(copy.PResult(0)->Owner, 1);
    EXPECT_EQ(copy.PResult(0)->SampleIdent, 9);
    EXPECT_DOUBLE_EQ(copy.PResult(0)->FindItem(QStringLiteral("dP"))->Value, 1.25);
    ASSERT_EQ(copy.WResult(0)->Count(), 2);
    // Items keep their insertion order in the copy, so Wafact is still second.
    EXPECT_EQ(copy.WResult(0)->Item(1)->XName(), QStringLiteral("Wafact"));
    EXPECT_DOUBLE_EQ(copy.WResult(0)->Item(1)->Value, 8);
    // The copy holds its own group objects, so changing the copy leaves the source unaffected.
    EXPECT_NE(copy.WResult(0), source.WResult(0));
}

// Raw family ------------------------------------------------------------------------------------------

TEST(ModelRawFamily, LinkListIndexesEveryLink)
{
    TExLines links;
    // 300 links are added to check indexing across many entries.
    for (int i = 0; i < 300; ++i)
        links.AddExLine()->GUID1 = i;
    ASSERT_EQ(links.ExLinesCount(), 300);
    for (int i = 0; i < 300; ++i) {
        ASSERT_NE(links.ExLine(i), nullptr);
        EXPECT_EQ(links.ExLine(i)->GUID1, i);
    }
    // An index equal to the count, or negative, returns nullptr.
    EXPECT_EQ(links.ExLine(300), nullptr);
    EXPECT_EQ(links.ExLine(-1), nullptr);
}

TEST(ModelRawFamily, NodeLookupsTakeTheLastOrTheFirstMatch)
{
    TFider raw;
    TACNodeLoadInfo* first = raw.AddNode();
    first->si.GUID = 4;
    raw.AddNode()->si.GUID = 5;
    TACNodeLoadInfo* last = raw.AddNode();
    last->si.GUID = 4;
    // FindNode returns the last node with GUID 4 and GetNodeByGUID returns the first, so with
    // duplicate GUIDs the two lookups disagree.
    EXPECT_EQ(raw.FindNode(4), last);
    EXPECT_EQ(raw.GetNodeByGUID(4), first);
    EXPECT_EQ(raw.FindNode(6), nullptr);

    TACLineLoadInfo* line = raw.AddLine();
    line->si.GUID = 8;
    raw.AddLine()->si.GUID = 8;
    // FindLine returns the first of the two lines with GUID 8, unlike FindNode.
    EXPECT_EQ(raw.FindLine(8), line);
    EXPECT_EQ(raw.Line(2), nullptr);
}

TEST(ModelRawFamily, TransformerEntrySetsTheMappedEntryOnlyWhileUnset)
{
    TACNodeSaveInfo node;
    // On a fresh node, SetTransf also writes NewTransf.
    node.SetTransf(12);
    EXPECT_EQ(node.NewTransf, 12);
    node.NewTransf = 40;
    // NewTransf is already set to 40, so only the value read by Transf() changes to 13.
    node.SetTransf(13);
    EXPECT_EQ(node.Transf(), 13);
    EXPECT_EQ(node.NewTransf, 40);
}

// Working family --------------------------------------------------------------------------------------

// A feeder built the way the container builds one, recording what it reports.
struct FeederFixture {
    // Passed to each feeder by pointer and copied into its Options at construction.
    flOption mainOptions = kDefaultOptions;
    TTableSampleDates mainDates;
    // Collects the "B<ident>" and "S<ident>" strings sent by the balance and structure callbacks,
    // in call order.
    std::vector<QString> reports;
    // Pairs of owner GUID and the isRead flag, in reporting order.
    std::vector<std::pair<qint32, bool>> owners;

    std::unique_ptr<TFiderClass> Make(qint32 guid)
    {
        // The first callback resolves a sample-date ident against mainDates, writing the row index
        // (-1 if absent) and returning the row or nullptr.
        return std::make_unique<TFiderClass>(
            guid, &mainDates, &mainOptions,
            [this](qint32 ident, int& index) -> TSampleDate* {
                index = FindSampleDateRow(mainDates, ident);
                return index < 0 ? nullptr : &mainDates[size_t(index)];
            },
            [this](const TStructureItem& s) { reports.push_back(QStringLiteral("S%1").arg(s.Ident)); },
            [this](const TBalanceItem& b) { reports.push_back(QStringLiteral("B%1").arg(b.Ident)); },
            [this](const TOwnerItem& o, bool isRead) { owners.emplace_back(o.GUID, isRead); });
    }
};

// A raw feeder with two nodes, two lines, one link, two samples and one result group of each kind.
void FillRaw(TFider& raw)
{
    // The node balances are 1 and 2, the line balances 3 and 4, and the line structures 5 and 6,
    // so the order of the reports shows how a take walks the scheme.
    raw.Name = QStringLiteral("Ф-1");
    raw.OunerGUID = 40;
    raw.Unom = 10;
    raw.Dkor = QDateTime(QDate(2022, 3, 4), QTime(0, 0));
    for (int i = 0; i < 2; ++i) {
        TACNodeLoadInfo* node = raw.AddNode();
        node->si.GUID = 100 + i;
        node->si.Balance.Ident = 1 + i;
        TACLineLoadInfo* line = raw.AddLine();
        line->si.GUID = 200 + i;
        line->si.onBalance.Ident = 3 + i;
        line->si.Structure.Ident = qint16(5 + i);
    }
    TExLine* link = raw.FExLines.AddExLine();
    link->GUID1 = 101;
    link->GUID2 = 900;
    link->State = 1;
    // The link's Fider2GUID is set to 55 so the test can show it is not carried over.
    link->Fider2GUID = 55;
    for (int i = 0; i < 2; ++i) {
        TSample* sample = raw.AddSample();
        sample->GUID = 100 + i;
        sample->SampleIdent = 7;
        // Each sample points to a raw node, so the test can check that the pointer stays valid
        // after the nodes move into the working feeder.
        sample->NodeParent = raw.Node(i);
    }
    raw.FResults.FindPResult(1, 7, 0)->AdItem(QStringLiteral("dP"))->Value = 2;
    raw.FResults.FindWResult(1, 7, 0)->AdItem(QStringLiteral("dWa"))->Value = 3;
}

TEST(ModelWorkingFeeder, StartsFromTheContainersOptionsWithTheKeysSet)
{
    FeederFixture fx;
    // The options are set before Make, so the feeder picks up 0x0024 as its starting Options.
    fx.mainOptions = 0x0024;
    auto fider = fx.Make(31);
    EXPECT_EQ(fider->GUID(), 31);
    EXPECT_EQ(fider->Rezults().FiderIdent, 31);
    EXPECT_EQ(fider->Options, 0x0024);
    EXPECT_EQ(fider->MainOptions(), &fx.mainOptions);
    // Both GUID fields start at -1.
    EXPECT_EQ(fider->NewOwnerGUID, -1);
    EXPECT_EQ(fider->SampleGUID, -1);
    EXPECT_FALSE(fider->selected);
    // SetGUID also re-stamps FiderIdent in the results.
    fider->SetGUID(32);
    EXPECT_EQ(fider->Rezults().FiderIdent, 32);

    const TSampleClass fresh;
    // A default sample has GUID -1, LoadType 1 and SampleIdent 0.
    EXPECT_EQ(fresh.Sample().GUID, -1);
    EXPECT_EQ(fresh.Sample().LoadType, 1);
    EXPECT_EQ(fresh.Sample().SampleIdent, 0);
}

TEST(ModelWorkingFeeder, TakesADatabaseFeederReportingBalancesStructuresAndOwners)
{
    FeederFixture fx;
    auto fider = fx.Make(9);
    TFider raw;
    FillRaw(raw);
    // TakeHeader copies the name, owner, Unom and Dkor; TakeScheme takes the nodes, lines and
    // links.
    fider->TakeHeader(raw);
    fider->TakeScheme(raw);

    EXPECT_EQ(fider->Name, QStringLiteral("Ф-1"));
    EXPECT_EQ(fider->OwnerGUID, 40);
    EXPECT_DOUBLE_EQ(fider->Unom, 10);
    EXPECT_EQ(fider->Dkor, raw.Dkor);
    ASSERT_EQ(fider->CountNodes(), 2);
    ASSERT_EQ(fider->CountLines(), 2);
    EXPECT_EQ(fider->NodeAt(1)->Node().si.GUID, 101);
    EXPECT_EQ(fider->LineAt(0)->Line().si.GUID, 200);
    EXPECT_EQ(fider->FindNode(101), &fider->NodeAt(1)->Node());
    EXPECT_EQ(fider->NodeByGUID(5), nullptr);
    // Both node balances are reported first, then each line reports its balance and then its
    // structure: B3, S5, B4, S6.
    EXPECT_EQ(fx.reports, (std::vector<QString>{"B1", "B2", "B3", "S5", "B4", "S6"}));

    ASSERT_EQ(fider->CountExLines(), 1);
    EXPECT_EQ(fider->ExLineAt(0)->GUID1, 101);
    EXPECT_EQ(fider->ExLineAt(0)->GUID2, 900);
    EXPECT_EQ(fider->ExLineAt(0)->State, 1);
    // The link's Fider2GUID is 0 rather than the raw 55, so that field is not taken.
    EXPECT_EQ(fider->ExLineAt(0)->Fider2GUID, 0);
    EXPECT_EQ(fider->ExLineAt(1), nullptr);

    TOwners owners;
    // Levels 0 to 4 get GUIDs 10 to 14.
    for (int lvl = 0; lvl <= 4; ++lvl)
        owners.Level(lvl).GUID = 10 + lvl;
    fider->ReportOwners(owners);
    // Owners are reported from level 4 down to level 0, each with isRead true.
    EXPECT_EQ(fx.owners, (std::vector<std::pair<qint32, bool>>{{14, true}, {13, true}, {12, true}, {11, true},
                                                                  {10, true}}));
}

TEST(ModelWorkingFeeder, TakesFileDataWithoutReportingAndMovesMeasurements)
{
    FeederFixture fx;
    fx.mainOptions = kDefaultOptions;
    // With flXML_Read in the container's options, taking the data reports nothing to the
    // callbacks.
    Include(fx.mainOptions, flXML_Read);
    auto fider = fx.Make(9);
    TFider raw;
    FillRaw(raw);
    // The address is saved before the take, so later checks can compare against it.
    TACNodeLoadInfo* parent = raw.Node(1);
    fider->TakeScheme(raw);
    fider->TakeMeasurements(raw);

    EXPECT_TRUE(fx.reports.empty());
    ASSERT_EQ(fider->CountSamples(), 2);
    EXPECT_EQ(fider->SampleAt(1)->Sample().NodeParent, parent);
    // The working node at index 1 is the same object as the raw node, so nodes are handed over by
    // pointer and the sample's NodeParent still points to it.
    EXPECT_EQ(&fider->NodeAt(1)->Node(), parent);
    EXPECT_FALSE(fider->SampleAt(0)->UpdatedGuid);
    EXPECT_EQ(fider->SampleAt(2), nullptr);
    ASSERT_EQ(fider->Rezults().PResultsCount(), 1);
    ASSERT_EQ(fider->Rezults().WResultsCount(), 1);
    EXPECT_DOUBLE_EQ(fider->Rezults().WResult(0)->FindItem(QStringLiteral("dWa"))->Value, 3);
    // Taking the raw results does not change the feeder's own FiderIdent.
    EXPECT_EQ(fider->Rezults().FiderIdent, 9);

    fider->ClearRezults();
    EXPECT_EQ(fider->Rezults().PResultsCount() + fider->Rezults().WResultsCount(), 0);
}

TEST(ModelWorkingFeeder, DeletionsWithABadIndexChangeNothing)
{
    FeederFixture fx;
    auto fider = fx.Make(1);
    for (int i = 0; i < 3; ++i) {
        fider->AddLine(std::make_unique<TACLineLoadInfo>());
        fider->AddSample(std::make_unique<TSample>())->Sample().SampleIdent = i;
        fider->AddSampleDate(MakeDate(i, true, false));
    }
    // For three items, both -1 and 3 are out of range, and each delete call is expected to do
    // nothing.
    for (int bad : {-1, 3}) {
        fider->DeleteLine(bad);
        fider->DeleteSample(bad);
        fider->DeleteSampleDate(bad);
    }
    EXPECT_EQ(fider->CountLines(), 3);
    EXPECT_EQ(fider->CountSamples(), 3);
    EXPECT_EQ(fider->SampleDates().size(), 3u);

    fider->DeleteSample(1);
    fider->DeleteSampleDate(0);
    // Removing sample 1 moves the sample with ident 2 down into index 1.
    EXPECT_EQ(fider->SampleAt(1)->Sample().SampleIdent, 2);
    int index = 0;
    EXPECT_TRUE(fider->FindSampleDateIndex(2, index));
    EXPECT_EQ(index, 1);
    // A failed search both returns false and sets the index to -1.
    EXPECT_FALSE(fider->FindSampleDateIndex(0, index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(fider->LineAt(3), nullptr);
    // No nodes were added, so index 0 is already out of range.
    EXPECT_EQ(fider->NodeAt(0), nullptr);
}

TEST(ModelWorkingFeeder, LineEndsAreReplacedOnceOnly)
{
    FeederFixture fx;
    auto fider = fx.Make(1);
    auto addLine = [&](qint32 n1, qint32 n2) {
        auto line = std::make_unique<TACLineLoadInfo>();
        line->si.node1 = n1;
        line->si.node2 = n2;
        fider->AddLine(std::move(line));
    };
    addLine(1, 2);
    addLine(2, 1);
    fider->UpdateLineNode(1, 2); // 1 becomes 2 ...
    fider->UpdateLineNode(2, 3); // ... and is not taken again as the old 2
    // Ident 5 matches no end, so nothing changes.
    fider->UpdateLineNode(5, 5);
    const TACLineSaveInfo& a = fider->LineAt(0)->Line().si;
    const TACLineSaveInfo& b = fider->LineAt(1)->Line().si;
    // Trace: line a (1,2) gets node1 2 in the first call, then only node2 2→3 in the second call,
    // because node1 is already marked; line b (2,1) goes 1→2 on node2, then 2→3 on node1.
    EXPECT_EQ(std::pair(a.node1, a.node2), std::pair(2, 3));
    EXPECT_EQ(std::pair(b.node1, b.node2), std::pair(3, 2));
    // Each replacement sets the Up flag of that end, which is why an end is not replaced again.
    EXPECT_TRUE(a.Node1_Up && a.Node2_Up && b.Node1_Up && b.Node2_Up);
}

TEST(ModelWorkingFeeder, ReplacesSampleDatesAndOwners)
{
    FeederFixture fx;
    auto fider = fx.Make(1);
    // Each pair is a sample GUID and sample ident; two samples share GUID 1 and two share ident 5.
    for (auto [guid, ident] : {std::pair(1, 5), std::pair(2, 5), std::pair(1, 6)}) {
        auto sample = std::make_unique<TSample>();
        sample->GUID = guid;
        sample->SampleIdent = ident;
        fider->AddSample(std::move(sample));
    }
    fider->Rezults().FindPResult(1, 5, 0);
    fider->Rezults().FindWResult(1, 5, 0);

    // The new ident comes first; samples and both result kinds with ident 5 change to 8.
    fider->ReplaceSampleIdent(8, 5);
    EXPECT_EQ(fider->SampleAt(0)->Sample().SampleIdent, 8);
    EXPECT_EQ(fider->SampleAt(1)->Sample().SampleIdent, 8);
    EXPECT_EQ(fider->SampleAt(2)->Sample().SampleIdent, 6);
    EXPECT_EQ(fider->Rezults().PResult(0)->SampleIdent, 8);
    EXPECT_EQ(fider->Rezults().WResult(0)->SampleIdent, 8);

    // Every sample with GUID 1 is given GUID 70 and flagged UpdatedGuid; the sample with GUID 2 is
    // left alone.
    fider->ReplaceSampleOwner(70, 1);
    EXPECT_EQ(fider->SampleAt(0)->Sample().GUID, 70);
    EXPECT_TRUE(fider->SampleAt(0)->UpdatedGuid);
    EXPECT_EQ(fider->SampleAt(1)->Sample().GUID, 2);
    EXPECT_FALSE(fider->SampleAt(1)->UpdatedGuid);
    EXPECT_TRUE(fider->SampleAt(2)->UpdatedGuid);
}

// Key lists of selected dates -------------------------------------------------------------------------

struct DatesCase {
    const char* label;
    // true puts the dates in the feeder's own table; false puts them in the container's table.
    bool ownTable;          // the dates are the feeder's own, else the container's
    TrecordCheck kind;
    // Expected list; it always starts with "-1".
    const char* expected;
};

void PrintTo(const DatesCase& c, std::ostream* out) { *out << c.label; }

class ModelStringSampleDates : public ::testing::TestWithParam<DatesCase> {};

TEST_P(ModelStringSampleDates, ListsTheTickedDatesOfTheKind)
{
    FeederFixture fx;
    auto fider = fx.Make(1);
    // Rows: 12 (P, ticked P), 15 (P, nothing ticked), 16 (W only, ticked P and W), 18 (P and W,
    // ticked W and Wr, with Wr set below).
    TTableSampleDates dates{MakeDate(12, true, false, {_CheckedP}), MakeDate(15, true, false),
                            MakeDate(16, false, true, {_CheckedP, _CheckedW}),
                            MakeDate(18, true, true, {_CheckedW, _CheckedWr})};
    dates[3].Wr = true;
    if (GetParam().ownTable) {
        fider->SampleDates() = dates;
        // When the feeder has its own dates, the container's row 30 must not appear in the result.
        fx.mainDates = {MakeDate(30, true, true, {_CheckedP, _CheckedW})};
    } else {
        fx.mainDates = dates;
    }
    // A date is listed only when both the kind's checked member and the row's matching kind flag
    // are set; for example, 16 is ticked for P but has P false, so "-1,12" is the only P result.
    EXPECT_EQ(fider->StringSamleDates(GetParam().kind), QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ModelStringSampleDates,
    ::testing::Values(DatesCase{"OwnPower", true, _CheckedP, "-1,12"}, DatesCase{"OwnEnergy", true, _CheckedW, "-1,16,18"},
                      DatesCase{"OwnEnergyResults", true, _CheckedWr, "-1,18"},
                      DatesCase{"OwnPowerResults", true, _CheckedPr, "-1"},
                      DatesCase{"MainPower", false, _CheckedP, "-1,12"},
                      DatesCase{"MainEnergy", false, _CheckedW, "-1,16,18"},
                      DatesCase{"OtherKind", true, _IsChangeP, "-1"}, DatesCase{"GreyKind", false, _IsGrayW, "-1"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ModelWorkingFeeder, AdoptsTheContainersSelectionKeepingCheckedMembersOnly)
{
    FeederFixture fx;
    auto fider = fx.Make(1);
    // The container's row 3 ticks W and Wr, carries several grey and change marks, and gets an
    // extra bit 13 below.
    TSampleDate main = MakeDate(3, true, true, {_CheckedW, _IsChangeP, _IsGrayW, _CheckedWr, _IsGrayPr});
    main.selected |= TStateCheck(1u << 13);
    fx.mainDates = {main};
    fider->AddSampleDate(MakeDate(3, true, false, {_CheckedP}));
    fider->AddSampleDate(MakeDate(4, true, false, {_CheckedP}));
    // Row 4 has no counterpart in the container, yet gains marks that must be dropped.
    fider->SampleDates()[1].selected |= Bits({_IsChangeW, _IsGrayP, _IsChangeWr});

    fider->AdoptMainSelection();
    // Row 3 takes the container's checked members and bit 13 in place of its own _CheckedP; the
    // container's grey and change marks are not taken.
    EXPECT_EQ(fider->SampleDates()[0].selected, TStateCheck(Bits({_CheckedW, _CheckedWr}) | (1u << 13)));
    // Row 4 keeps only its own checked member.
    EXPECT_EQ(fider->SampleDates()[1].selected, Bits({_CheckedP}));
}

// Options window ------------------------------------------------------------------------------------

TEST(ModelOptionsWindow, SilentKeepsTheOptionsWithoutAWindow)
{
    // Counts the options windows opened and supplies their scripted answers.
    ScriptedInteraction ui;
    flOption options = 0x0104;
    TTableSampleDates table;
    // In silent mode the call returns true without opening a window and leaves the options
    // unchanged.
    EXPECT_TRUE(EditExchangeOptions(options, table, true));
    EXPECT_EQ(options, 0x0104);
    EXPECT_EQ(ui.optionsWindows, 0);
}

TEST(ModelOptionsWindow, FeederStoresConfirmedOptionsAndClearsGreyMarks)
{
    ScriptedInteraction ui;
    FeederFixture fx;
    auto fider = fx.Make(1);
    fider->AddSampleDate(MakeDate(3, true, true, {_CheckedP}));
    fider->SampleDates()[0].selected |= Bits({_IsGrayP, _IsGrayW, _IsGrayPr});

    // A missing answer acts as a cancelled window: ChangeOptions returns false, and the options
    // and grey marks stay as they were.
    ui.optionsAnswers.push_back(std::nullopt);
    EXPECT_FALSE(fider->ChangeOptions());
    EXPECT_EQ(fider->Options, kDefaultOptions);
    EXPECT_TRUE(Has(fider->SampleDates()[0].selected, _IsGrayP));

    // The confirmed answer supplies new options and also ticks W in the feeder's date table.
    ui.optionsAnswers.push_back(ScriptedInteraction::OptionsAnswer{
        0x0024, [](TTableSampleDates& table) { Include(table[0].selected, _CheckedW); }});
    EXPECT_TRUE(fider->ChangeOptions());
    EXPECT_EQ(ui.optionsWindows, 2);
    EXPECT_EQ(fider->Options, 0x0024);
    // Confirming stores the options and clears the P and W grey marks while keeping _IsGrayPr and
    // the newly ticked W.
    EXPECT_EQ(fider->SampleDates()[0].selected, Bits({_CheckedP, _CheckedW, _IsGrayPr}));
}

// 0.38 kV lines ---------------------------------------------------------------------------------------

TEST(ModelLVLine, NodeLookupsAndLineEnds)
{
    TLVFider lv;
    for (qint32 guid : {1, 2, 1}) {
        auto node = std::make_unique<TLVNode>();
        node->GUID = guid;
        lv.AddNode(std::move(node));
    }
    // As with raw feeders, FindNode returns the last duplicate and GetNodeByGUID the first.
    EXPECT_EQ(lv.FindNode(1), lv.Node(2));
    EXPECT_EQ(lv.GetNodeByGUID(1), lv.Node(0));
    EXPECT_EQ(lv.FindNode(9), nullptr);
    EXPECT_EQ(lv.Node(3), nullptr);

    auto line = std::make_unique<TLVLine>();
    line->node1 = 1;
    line->node2 = 2;
    lv.AddLine(std::move(line));
    lv.UpdateLineNode(1, 2);
    // The same once-only rule applies: node1 becomes 2 in the first call, so only node2 matches
    // the old 2 and becomes 3.
    lv.UpdateLineNode(2, 3);
    EXPECT_EQ(lv.Line(0)->node1, 2);
    EXPECT_EQ(lv.Line(0)->node2, 3);
    EXPECT_EQ(lv.Line(1), nullptr);
}

TEST(ModelLVLine, SampleDatesAreReplacedInSamplesLoadsAndResults)
{
    TLVFider lv;
    // Two sample dates, 5 and 6, are each used by a sample, a node load and a result group.
    lv.Samples.AddItem()->SampleIdent = 5;
    lv.Samples.AddItem()->SampleIdent = 6;
    auto node = std::make_unique<TLVNode>();
    for (qint32 ident : {5, 6}) {
        auto load = std::make_unique<TLVPLoadClass>();
        load->SampleIdent = ident;
        node->PLoads.InsertItem(std::move(load));
    }
    lv.AddNode(std::move(node));
    lv.Results.FindWResult(1, 5, 0);
    lv.Results.FindPResult(1, 6, 0);

    // The new ident comes first; every sample, load and result with ident 5 becomes 9, and the
    // items with 6 are left alone.
    lv.UpdateSampleDates(9, 5);
    EXPECT_EQ(lv.Samples.Item(0)->SampleIdent, 9);
    EXPECT_EQ(lv.Samples.Item(1)->SampleIdent, 6);
    EXPECT_EQ(lv.Node(0)->PLoads.Item(0)->SampleIdent, 9);
    EXPECT_EQ(lv.Node(0)->PLoads.Item(1)->SampleIdent, 6);
    EXPECT_EQ(lv.Results.WResult(0)->SampleIdent, 9);
    EXPECT_EQ(lv.Results.PResult(0)->SampleIdent, 6);

    // This call changes only the sample list: the sample with ident 6 now reads 4, while the load
    // still holds 6.
    lv.UpdateSampleGuid(4, 6);
    EXPECT_EQ(lv.Samples.Item(1)->SampleIdent, 4);
    EXPECT_EQ(lv.Node(0)->PLoads.Item(1)->SampleIdent, 6);

    // Clear empties the nodes, samples and both kinds of results.
    lv.Clear();
    EXPECT_EQ(lv.CountNodes(), 0);
    EXPECT_EQ(lv.Samples.Count(), 0);
    EXPECT_EQ(lv.Results.WResultsCount() + lv.Results.PResultsCount(), 0);
}

} // namespace
