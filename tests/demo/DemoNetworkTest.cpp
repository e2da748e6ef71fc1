/*
 * Tests FillDemoNetwork, which writes a generated network into an empty database from a feeder
 * count and a seed. One 30-feeder network is filled once per suite and shared by three tests that
 * only read it. SQL count queries must find no dangling reference (kOrphans and the sample tables)
 * and some of every kind of object (kPresent). Each feeder and each 0.38 kV line must form one
 * tree from its head node. The other tests fill fresh TestDatabase instances: the same seed must
 * repeat every compared row, small networks must pass the same helpers, and a second fill or zero
 * feeders must throw DbError and leave nothing written.
 */
#include "demo/DemoNetwork.h"

#include "database/DbError.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// A failure label and an SQL query that returns one count; the label is streamed into the
// assertion message, so a failing rule names itself.
struct Check {
    const char* what;
    const char* sql;
};

// Each query counts rows that break one rule of a consistent network: it must find none.
const Check kOrphans[] = {
    {"feeder without its head node",
     R"(select count(*) from "Fiders" f where not exists
        (select 1 from "Nodes" n where n.GUID = f.GUID and n."OwnerGUID" = f.GUID))"},
    {"node without coordinates",
     R"(select count(*) from "Nodes" n where not exists (select 1 from "Coors" c where c.GUID = n.GUID))"},
    {"0.38 kV node without coordinates",
     R"(select count(*) from "LVNodes" n where not exists (select 1 from "Coors" c where c.GUID = n.GUID))"},
    {"coordinates of no node",
     R"(select count(*) from "Coors" c where not exists (select 1 from "Nodes" n where n.GUID = c.GUID)
        and not exists (select 1 from "LVNodes" n where n.GUID = c.GUID))"},
    {"line end outside the line's feeder",
     R"(select count(*) from "Lines" l where
        not exists (select 1 from "Nodes" n where n.GUID = l."Node1" and n."OwnerGUID" = l."OwnerGUID") or
        not exists (select 1 from "Nodes" n where n.GUID = l."Node2" and n."OwnerGUID" = l."OwnerGUID"))"},
    {"line naming neither a conductor nor a switching device",
     R"(select count(*) from "Lines" l where l."Provod" is null or (l."Provod" not in (-1, -2)
        and not exists (select 1 from "Provods" p where p."Ident" = l."Provod")
        and not exists (select 1 from "SwitchGR" s where s."Ident" = l."Provod")))"},
    {"conductor line without a length",
     R"(select count(*) from "Lines" l join "Provods" p on p."Ident" = l."Provod" where not l."LineLength" > 0)"},
    {"multi-section line without two or three sections",
     R"(select count(*) from "Lines" l where l."Provod" = -2
        and (select count(*) from "DoubleLines" d where d.GUID = l.GUID) not between 2 and 3)"},
    {"multi-section line whose sections do not add up to its length",
     R"(select count(*) from "Lines" l where l."Provod" = -2
        and abs(l."LineLength" - (select sum(d."LineLength") from "DoubleLines" d where d.GUID = l.GUID)) > 0.0015)"},
    {"sections of a line that has one conductor",
     R"(select count(*) from "DoubleLines" d join "Lines" l on l.GUID = d.GUID where l."Provod" <> -2)"},
    {"section naming no conductor",
     R"(select count(*) from "DoubleLines" d where not exists (select 1 from "Provods" p where p."Ident" = d."Provod"))"},
    {"transformer branch whose high-voltage side is no transformer substation",
     R"(select count(*) from "Lines" l where l."Provod" = -1 and not exists (select 1 from "Nodes" n
        join "References" r on r."Ident" = n."Transf" where n.GUID = l."Node1" and r."ReferenceType" between 4 and 7))"},
    {"transformer branch whose low-voltage side is a substation",
     R"(select count(*) from "Lines" l join "Nodes" n on n.GUID = l."Node2" where l."Provod" = -1 and n."Transf" is not null)"},
    {"transformer substation without its transformer branch",
     R"(select count(*) from "Nodes" n join "References" r on r."Ident" = n."Transf"
        where r."ReferenceType" between 4 and 7
        and not exists (select 1 from "Lines" l where l."Provod" = -1 and l."Node1" = n.GUID))"},
    {"node equipment that is neither a transformer nor a current-limiting reactor",
     R"(select count(*) from "Nodes" n where n."Transf" is not null and not exists
        (select 1 from "References" r where r."Ident" = n."Transf" and r."ReferenceType" in (4, 5, 6, 7, 14)))"},
    {"node outside the balance groups",
     R"(select count(*) from "Nodes" n where not exists (select 1 from "Owners" o where o."Ident" = n."onBalance"))"},
    {"line outside the balance groups",
     R"(select count(*) from "Lines" l where not exists (select 1 from "Owners" o where o."Ident" = l."onBalance"))"},
    {"0.38 kV segment outside the balance groups",
     R"(select count(*) from "LVLines" l where not exists (select 1 from "Owners" o where o."Ident" = l."onBalance"))"},
    {"0.38 kV consumer outside the balance groups",
     R"(select count(*) from "LVConsumers" c where not exists (select 1 from "Owners" o where o."Ident" = c."onBalance"))"},
    {"line with an unknown structure",
     R"(select count(*) from "Lines" l where not exists (select 1 from "Structures" s where s."Ident" = l."Structures"))"},
    {"0.38 kV segment with an unknown structure",
     R"(select count(*) from "LVLines" l where not exists (select 1 from "Structures" s where s."Ident" = l."Structures"))"},
    {"0.38 kV segment naming no conductor",
     R"(select count(*) from "LVLines" l where
        not exists (select 1 from "Provods" p where p."Ident" = l."ProvodPhase") or
        not exists (select 1 from "Provods" p where p."Ident" = l."ProvodNull"))"},
    {"0.38 kV segment end outside its line",
     R"(select count(*) from "LVLines" l where
        not exists (select 1 from "LVNodes" n where n.GUID = l."Node1" and n."OwnerGUID" = l."OwnerGUID") or
        not exists (select 1 from "LVNodes" n where n.GUID = l."Node2" and n."OwnerGUID" = l."OwnerGUID"))"},
    {"0.38 kV line without its head node",
     R"(select count(*) from "LVFiders" f where not exists
        (select 1 from "LVNodes" n where n.GUID = f.GUID and n."OwnerGUID" = f.GUID))"},
    {"0.38 kV line not fed from a two-winding substation",
     R"(select count(*) from "LVFiders" f where f."Unom" not in (0.38, 0.4) or not exists
        (select 1 from "Nodes" n join "Transforms2" t on t."Ident" = n."Transf" where n.GUID = f."OwnerGUID"))"},
    {"directly fed consumer not on a substation",
     R"(select count(*) from "LVConsumersA" c where not exists (select 1 from "Nodes" n
        join "References" r on r."Ident" = n."Transf" where n.GUID = c."OwnerGUID" and r."ReferenceType" between 4 and 7))"},
    {"substation load on another node",
     R"(select count(*) from (select GUID from "PLoads" union all select GUID from "WLoads") x where not exists
        (select 1 from "Nodes" n join "References" r on r."Ident" = n."Transf"
         where n.GUID = x.GUID and r."ReferenceType" between 4 and 7))"},
    {"generator load on a node without generator data",
     R"(select count(*) from (select GUID from "PLoadsGenerators" union all select GUID from "WLoadsGenerators") x
        where not exists (select 1 from "Generators" g where g.GUID = x.GUID))"},
    {"sample date outside the periods",
     R"(select count(*) from "SamplesDates" d where d."Ident" > 0
        and not exists (select 1 from "Periods" p where p."Ident" = d."Period"))"},
    {"link whose ends are not nodes of two different feeders",
     R"(select count(*) from "ExLines" e where not exists (select 1 from "Nodes" a join "Nodes" b
        on b."OwnerGUID" <> a."OwnerGUID" where a.GUID = e.GUID1 and b.GUID = e.GUID2))"},
    {"feeder result without power results per balance group",
     R"(select count(*) from "MVResults" m where not exists (select 1 from "PResultsAdd" p where p."Ident" = m."Ident")
        or not exists (select 1 from "WResultsAdd" w where w."Ident" = m."Ident"))"},
    {"0.38 kV result without power and energy results",
     R"(select count(*) from "LVResults" m where not exists (select 1 from "LVPResultsAdd" p where p."Ident" = m."Ident")
        or not exists (select 1 from "LVWResultsAdd" w where w."Ident" = m."Ident"))"},
    {"result of an unknown balance group",
     R"(select count(*) from (select "Balance" b from "PResultsAdd" union all select "Balance" from "WResultsAdd"
        union all select "Balance" from "LVPResultsAdd" union all select "Balance" from "LVWResultsAdd") x
        where not exists (select 1 from "Owners" o where o."Ident" = x.b))"},
    {"neutral data of something other than a 0.38 kV cable",
     R"(select count(*) from "Cables" c where not exists (select 1 from "Provods" p
        join "ProvodTypes" t on t."Ident" = p."ProvodType"
        where p."Ident" = c."Ident" and bin_and(t."CableFlags", 2) = 2 and t."Unom" < 1))"},
    {"conductor of an unknown type",
     R"(select count(*) from "Provods" p where not exists (select 1 from "ProvodTypes" t where t."Ident" = p."ProvodType"))"},
    {"switching device of an unknown type",
     R"(select count(*) from "SwitchGR" s where not exists (select 1 from "SwitchGN" t where t."Ident" = s."SwitchGType"))"},
    {"voltage missing from the voltage list",
     R"(select count(*) from (select "Unom" u from "Sections" union all select "Unom" from "ProvodTypes") x
        where not exists (select 1 from "Unom" v where v."Unom" = x.u))"},
    {"network key used twice",
     R"(select count(*) - count(distinct g) from (select GUID g from "GUID"
        union all select GUID from "Nodes" where GUID <> "OwnerGUID" union all select GUID from "Lines"
        union all select GUID from "LVNodes" union all select GUID from "LVLines"
        union all select GUID from "LVConsumersA"))"},
    {"star-point key of a split-winding, three-winding or autotransformer taken",
     R"(select count(*) from "Nodes" n join "References" r on r."Ident" = n."Transf"
        where r."ReferenceType" in (5, 6, 7) and exists (select 1 from "Nodes" x where x.GUID = n.GUID + 1
        union all select 1 from "Lines" x where x.GUID = n.GUID + 1
        union all select 1 from "LVNodes" x where x.GUID = n.GUID + 1
        union all select 1 from "LVLines" x where x.GUID = n.GUID + 1
        union all select 1 from "LVConsumersA" x where x.GUID = n.GUID + 1
        union all select 1 from "GUID" x where x.GUID = n.GUID + 1))"},
};

// Tables whose "SampleIdent" must name a listed sample date.
const char* const kSampleTables[] = {"PSamples",         "WSamples",         "PLoads",   "WLoads",
                                     "PLoadsGenerators", "WLoadsGenerators", "LVPLoads", "LVWSamples",
                                     "MVResults",        "LVResults"};

// Each query counts objects of a kind the demo network must show: it must find some.
const Check kPresent[] = {
    {"two-winding transformer substations", R"(select count(*) from "Nodes" n join "References" r on r."Ident" = n."Transf" where r."ReferenceType" = 4)"},
    {"split-winding transformer substations", R"(select count(*) from "Nodes" n join "References" r on r."Ident" = n."Transf" where r."ReferenceType" = 5)"},
    {"three-winding transformer substations", R"(select count(*) from "Nodes" n join "References" r on r."Ident" = n."Transf" where r."ReferenceType" = 6)"},
    {"autotransformer substations", R"(select count(*) from "Nodes" n join "References" r on r."Ident" = n."Transf" where r."ReferenceType" = 7)"},
    {"current-limiting reactors", R"(select count(*) from "Nodes" n join "References" r on r."Ident" = n."Transf" where r."ReferenceType" = 14)"},
    {"medium-voltage cables",
     R"(select count(*) from "Lines" l join "Provods" p on p."Ident" = l."Provod"
        join "ProvodTypes" t on t."Ident" = p."ProvodType" where bin_and(t."CableFlags", 2) = 2)"},
    {"0.38 kV cables with neutral data", R"(select count(*) from "LVLines" l join "Cables" c on c."Ident" = l."ProvodPhase")"},
    {"switching devices", R"(select count(*) from "Lines" l join "SwitchGR" s on s."Ident" = l."Provod")"},
    {"multi-section lines", R"(select count(*) from "Lines" where "Provod" = -2)"},
    {"generators", R"(select count(*) from "Generators")"},
    {"0.38 kV lines", R"(select count(*) from "LVFiders")"},
    {"0.38 kV nodes", R"(select count(*) from "LVNodes" where GUID <> "OwnerGUID")"},
    {"0.38 kV consumers", R"(select count(*) from "LVConsumers")"},
    {"0.38 kV segments", R"(select count(*) from "LVLines")"},
    {"power samples", R"(select count(*) from "PSamples")"},
    {"energy samples", R"(select count(*) from "WSamples")"},
    {"substation power loads", R"(select count(*) from "PLoads")"},
    {"substation energy loads", R"(select count(*) from "WLoads")"},
    {"generator power loads", R"(select count(*) from "PLoadsGenerators")"},
    {"generator energy loads", R"(select count(*) from "WLoadsGenerators")"},
    {"0.38 kV loads", R"(select count(*) from "LVPLoads")"},
    {"0.38 kV head samples", R"(select count(*) from "LVWSamples")"},
    {"feeder results", R"(select count(*) from "MVResults")"},
    {"power results", R"(select count(*) from "PResultsAdd")"},
    {"energy results", R"(select count(*) from "WResultsAdd")"},
    {"0.38 kV results", R"(select count(*) from "LVResults")"},
    {"0.38 kV power results", R"(select count(*) from "LVPResultsAdd")"},
    {"0.38 kV energy results", R"(select count(*) from "LVWResultsAdd")"},
};

// Every table the network fills or the schema seeds.
const char* const kAllTables[] = {
    "AOEnergo", "PES", "RES", "Centers", "Sections", "Fiders", "GUID", "Nodes", "Coors", "Generators", "Lines",
    "DoubleLines", "ExLines", "LVFiders", "LVNodes", "LVConsumers", "LVConsumersA", "LVLines", "Periods",
    "SamplesDates", "PSamples", "WSamples", "PLoads", "WLoads", "PLoadsGenerators", "WLoadsGenerators", "LVPLoads",
    "LVWSamples", "MVResults", "PResultsAdd", "WResultsAdd", "LVResults", "LVPResultsAdd", "LVWResultsAdd",
    "References", "ProvodTypes", "Provods", "Cables", "SwitchGN", "SwitchGR", "Transforms2", "TransformsSS",
    "Transforms3", "TransformsA", "SynchronousMotors", "AsynchronousMotors", "SynchronousCondensers",
    "CapacitorBanks", "TiristorCondensers", "ShuntReactorsRef", "CurrentLimitReactorsRef", "Busbars",
    "ValveArresters", "ExcessVoltageSuppressors", "MetersRef", "TransformsIRef", "TransformsVRef", "Owners",
    "Structures", "Unom"};

// The reference books and type tables: each needs a handful of entries.
const char* const kReferenceTables[] = {
    "ProvodTypes", "Provods", "Cables", "SwitchGN", "SwitchGR", "Transforms2", "TransformsSS", "Transforms3",
    "TransformsA", "SynchronousMotors", "AsynchronousMotors", "SynchronousCondensers", "CapacitorBanks",
    "TiristorCondensers", "ShuntReactorsRef", "CurrentLimitReactorsRef", "Busbars", "ValveArresters",
    "ExcessVoltageSuppressors", "MetersRef", "TransformsIRef", "TransformsVRef"};

// The table name is double-quoted, so it must match its stored case exactly, as in every query of
// this file.
QString CountOf(const char* table) { return QStringLiteral(R"(select count(*) from "%1")").arg(QLatin1String(table)); }

// Counts come back in kAllTables order, so two results can be compared table by table with one
// vector equality, as the failed-fill test does.
std::vector<int> TableCounts(TestDatabase& db)
{
    std::vector<int> counts;
    for (const char* table : kAllTables)
        counts.push_back(db.scalar(CountOf(table)));
    return counts;
}

// Uses EXPECT rather than ASSERT, so one run reports every broken rule instead of stopping at the
// first.
void ExpectNoOrphans(TestDatabase& db)
{
    for (const Check& check : kOrphans)
        EXPECT_EQ(db.scalar(QString::fromUtf8(check.sql)), 0) << check.what;
    // A row counts as orphaned when its SampleIdent names no SamplesDates row with Ident above 0,
    // so an ident of 0 or below fails even if such a date row exists; the sample-date rule in
    // kOrphans likewise skips idents not above 0.
    for (const char* table : kSampleTables)
        EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "%1" x where not exists (select 1
                              from "SamplesDates" d where d."Ident" = x."SampleIdent" and d."Ident" > 0))")
                                .arg(QLatin1String(table))),
                  0)
            << table << " row of an unlisted sample date";
}

// Each kPresent count must exceed 0; the label names the kind that is missing.
void ExpectPresent(TestDatabase& db)
{
    for (const Check& check : kPresent)
        EXPECT_GT(db.scalar(QString::fromUtf8(check.sql)), 0) << check.what;
}

// Checks that the nodes of every owner (feeder or 0.38 kV line) form one tree grown from the owner's
// head node (the node that carries the owner's key): one line fewer than nodes, all reached from the
// head. Returns the node count of each owner.
std::map<int, int> ExpectTrees(TestDatabase& db, const char* nodeTable, const char* lineTable)
{
    // Groups node keys by OwnerGUID; the head node's GUID equals its OwnerGUID, so the head is
    // among its owner's members.
    std::map<int, std::vector<int>> nodes;
    SqlStatement& n = db.connection().statement(
        QStringLiteral(R"(select GUID, "OwnerGUID" from "%1")").arg(QLatin1String(nodeTable)));
    n.exec();
    while (n.next())
        nodes[IntValue(n.value(1))].push_back(IntValue(n.value(0)));
    n.finish();

    // Each line goes in twice, once from each end, so the walk below can cross it either way and
    // edges.size() is twice the line count.
    std::map<int, std::multimap<int, int>> links;
    SqlStatement& l = db.connection().statement(
        QStringLiteral(R"(select "OwnerGUID", "Node1", "Node2" from "%1")").arg(QLatin1String(lineTable)));
    l.exec();
    while (l.next()) {
        auto& owner = links[IntValue(l.value(0))];
        owner.emplace(IntValue(l.value(1)), IntValue(l.value(2)));
        owner.emplace(IntValue(l.value(2)), IntValue(l.value(1)));
    }
    l.finish();

    // Only owners that have node rows are checked; lines of an owner with no node row are never
    // visited.
    std::map<int, int> sizes;
    for (const auto& [owner, members] : nodes) {
        sizes[owner] = int(members.size());
        // operator[] gives an owner without lines an empty multimap, so 0 / 2 + 1 = 1 allows
        // exactly one node: the head alone.
        const auto& edges = links[owner];
        // A tree of n nodes has n - 1 lines; for example, a chain of 3 nodes has 2 lines, which
        // give 4 edge entries, and 4 / 2 + 1 = 3. A duplicate line or a cycle adds entries and
        // fails this check.
        EXPECT_EQ(edges.size() / 2 + 1, members.size()) << lineTable << " of " << owner;
        // Depth-first walk from the owner key, which is the head node's GUID. insert().second is
        // true only the first time a node is seen, so each node is queued once and a cycle cannot
        // loop forever.
        std::set<int> reached{owner};
        std::vector<int> queue{owner};
        while (!queue.empty()) {
            const int at = queue.back();
            queue.pop_back();
            auto [from, to] = edges.equal_range(at);
            for (auto it = from; it != to; ++it)
                if (reached.insert(it->second).second)
                    queue.push_back(it->second);
        }
        // Set equality catches both a node that no line reaches and a line end that is not a node
        // of this owner; together with the count check above, this shows the owner's nodes form
        // one tree.
        EXPECT_EQ(reached, std::set<int>(members.begin(), members.end())) << nodeTable << " of " << owner;
    }
    // Sizes include the head node.
    return sizes;
}

void ExpectFeederTrees(TestDatabase& db, int feeders)
{
    // Each owner in Nodes is a feeder, so their number must equal the requested feeder count, and
    // each must hold 20 to 200 nodes.
    const std::map<int, int> sizes = ExpectTrees(db, "Nodes", "Lines");
    EXPECT_EQ(int(sizes.size()), feeders);
    for (const auto& [feeder, size] : sizes) {
        EXPECT_GE(size, 20) << "feeder " << feeder;
        EXPECT_LE(size, 200) << "feeder " << feeder;
    }
    // 0.38 kV lines are checked for tree shape only; their sizes are not bounded.
    ExpectTrees(db, "LVNodes", "LVLines");
}

// All rows of a table in key order, one text per row.
QStringList Rows(TestDatabase& db, const char* table, const char* order)
{
    // The order text is pasted into the SQL unchanged, so mixed-case columns must arrive quoted,
    // and the order must fully fix the row order or two equal tables could list their rows
    // differently.
    SqlStatement& s = db.connection().statement(
        QStringLiteral(R"(select * from "%1" order by %2)").arg(QLatin1String(table), QLatin1String(order)));
    s.exec();
    QStringList rows;
    while (s.next()) {
        QStringList values;
        for (int i = 0; i < s.columnCount(); ++i)
            values << (s.value(i).isNull() ? QStringLiteral("NULL") : s.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    s.finish();
    return rows;
}

// Pairs a table with an order-by clause that fixes its row order for comparison.
struct Ordered {
    const char* table;
    const char* order;
};

// Several DoubleLines rows share one GUID, so their order adds Provod and LineLength; the sample
// and result tables are ordered by their compound keys.
const Ordered kCompared[] = {
    {"Sections", "GUID"},        {"Fiders", "GUID"},       {"Nodes", "GUID"},
    {"Coors", "GUID"},           {"Lines", "GUID"},        {"DoubleLines", R"(GUID, "Provod", "LineLength")"},
    {"Generators", "GUID"},      {"ExLines", "GUID1, GUID2"}, {"LVFiders", "GUID"},
    {"LVLines", "GUID"},         {"LVConsumers", "GUID"},  {"PLoads", R"("SampleIdent", GUID)"},
    {"WSamples", R"("SampleIdent", GUID, "SampleType")"}, {"MVResults", R"("Ident")"},
    {"PResultsAdd", R"("Ident", "Balance")"}, {"LVResults", R"("Ident")"}, {"Provods", R"("Ident")"},
    {"Transforms3", R"("Ident")"},
};

// Fixture that shares one database across its tests; the tests only read it, so they may run in
// any order.
class DemoNetworkTest : public ::testing::Test {
protected:
    // One network of 30 feeders for all the checks of this suite: filling it is the slow part.
    static void SetUpTestSuite()
    {
        db_ = new TestDatabase;
        // 30 feeders, seed 7. The same 30 appears in ShowsEveryKindOfObject and
        // EachFeederAndEach038LineIsOneTreeFromItsHead, so all three must change together.
        FillDemoNetwork(db_->connection(), {30, 7});
    }
    static void TearDownTestSuite()
    {
        // Resetting to null after delete keeps a stale pointer out of any later use.
        delete db_;
        db_ = nullptr;
    }

    static TestDatabase* db_;
};

TestDatabase* DemoNetworkTest::db_ = nullptr;

TEST_F(DemoNetworkTest, EveryReferenceNamesAnExistingRow)
{
    ExpectNoOrphans(*db_);
}

TEST_F(DemoNetworkTest, ShowsEveryKindOfObject)
{
    ExpectPresent(*db_);
    // The shared network must have exactly the 30 feeders asked for, one AOEnergo row, and at
    // least two PES and two RES rows.
    EXPECT_EQ(db_->scalar(QStringLiteral(R"(select count(*) from "Fiders")")), 30);
    EXPECT_EQ(db_->scalar(QStringLiteral(R"(select count(*) from "AOEnergo")")), 1);
    EXPECT_GE(db_->scalar(QStringLiteral(R"(select count(*) from "PES")")), 2);
    EXPECT_GE(db_->scalar(QStringLiteral(R"(select count(*) from "RES")")), 2);
    // Sections at both 6 and 10 kV must appear.
    EXPECT_GT(db_->scalar(QStringLiteral(R"(select count(*) from "Sections" where "Unom" = 6)")), 0);
    EXPECT_GT(db_->scalar(QStringLiteral(R"(select count(*) from "Sections" where "Unom" = 10)")), 0);
    // Links between feeders and directly fed consumers are not in kPresent, so they are checked
    // here.
    EXPECT_GT(db_->scalar(QStringLiteral(R"(select count(*) from "ExLines")")), 0);
    EXPECT_GT(db_->scalar(QStringLiteral(R"(select count(*) from "LVConsumersA")")), 0);
    // Each reference book needs at least 3 entries.
    for (const char* table : kReferenceTables)
        EXPECT_GE(db_->scalar(CountOf(table)), 3) << table;
}

TEST_F(DemoNetworkTest, EachFeederAndEach038LineIsOneTreeFromItsHead)
{
    ExpectFeederTrees(*db_, 30);
}

TEST(DemoNetworkFill, TheSameSeedGivesTheSameRowsAndAnotherSeedAnotherNetwork)
{
    // Three fresh databases, each with 5 feeders: two filled with seed 11 and one with seed 12.
    TestDatabase first, second, other;
    FillDemoNetwork(first.connection(), {5, 11});
    FillDemoNetwork(second.connection(), {5, 11});
    FillDemoNetwork(other.connection(), {5, 12});
    for (const Ordered& t : kCompared) {
        const QStringList rows = Rows(first, t.table, t.order);
        // Two empty tables would compare equal trivially, so each compared table must have rows.
        EXPECT_FALSE(rows.isEmpty()) << t.table;
        EXPECT_EQ(rows, Rows(second, t.table, t.order)) << t.table;
    }
    // A different seed must change at least the nodes and the substation power loads.
    EXPECT_NE(Rows(first, "Nodes", "GUID"), Rows(other, "Nodes", "GUID"));
    EXPECT_NE(Rows(first, "PLoads", R"("SampleIdent", GUID)"), Rows(other, "PLoads", R"("SampleIdent", GUID)"));
}

TEST(DemoNetworkFill, SmallNetworksAreCompleteAndConsistent)
{
    // Sizes 1, 2 and 5 with seed 3; SCOPED_TRACE tags each failure with the feeder count.
    for (int feeders : {1, 2, 5}) {
        SCOPED_TRACE(feeders);
        TestDatabase db;
        FillDemoNetwork(db.connection(), {feeders, 3});
        EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Fiders")")), feeders);
        ExpectNoOrphans(db);
        ExpectFeederTrees(db, feeders);
        // One feeder already carries every kind of object but links to other feeders.
        ExpectPresent(db);
        // A link needs nodes of two different feeders, so links must exist exactly when there is
        // more than one feeder.
        EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "ExLines")")) > 0, feeders > 1);
    }
}

TEST(DemoNetworkFill, FillingAFilledDatabaseFailsAndWritesNothing)
{
    TestDatabase db;
    // 3 feeders, seed 1.
    FillDemoNetwork(db.connection(), {3, 1});
    const std::vector<int> before = TableCounts(db);
    // gen_id with step 0 reads the ReferenceIdent generator without moving it.
    const int referenceKeys = db.scalar(QStringLiteral(R"(select gen_id("ReferenceIdent", 0) from rdb$database)"));

    // Uses the same parameters as db, so the second fill targets the database that is already
    // filled.
    DbConnection again; // a second run, as the command line would start it
    again.setParams(db.params());
    // Because the database is already filled, the second fill must fail with DbError.
    EXPECT_THROW(FillDemoNetwork(again, {3, 1}), DbError);

    // The failed fill must leave no transaction open on its connection.
    EXPECT_EQ(again.transactionIndex(), -1);
    // Every table keeps the row count it had before the failed fill.
    EXPECT_EQ(TableCounts(db), before);
    // The failed fill got as far as writing reference books (their generator moved on, which no
    // rollback undoes), so the unchanged counts above come from the rollback, not from an early stop.
    EXPECT_GT(db.scalar(QStringLiteral(R"(select gen_id("ReferenceIdent", 0) from rdb$database)")), referenceKeys);
}

TEST(DemoNetworkFill, RefusesAnEmptyNetwork)
{
    TestDatabase db;
    // Zero feeders is refused with DbError.
    EXPECT_THROW(FillDemoNetwork(db.connection(), {0, 1}), DbError);
    EXPECT_EQ(db.connection().transactionIndex(), -1);
    // No conductor rows remain after the refusal.
    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Provods")")), 0);
}

} // namespace
