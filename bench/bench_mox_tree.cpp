// Filling one level of the database tree: a section of 500 feeders expanded in TmoxTreeView (its
// statement with the parameters bound, the rows read, sorted in natural order, one node each) against
// the plain fetch of the same statement that reads the rows and builds nothing, in turns on one
// connection. Counters: both times per expansion (ms) and their ratio.
#include "database/DataModules.h"
#include "demo/DemoNetwork.h"
#include "trees/MoxTreeNodes.h"

#include "support/TestDatabase.h"

#include "InTurns.h"

#include <memory>

namespace {

constexpr int kFeeders = 500;

// A demo network whose feeders all hang on its first section.
struct Section {
    std::unique_ptr<TestDatabase> db;
    int guid = 0;
    QString caption;
};

const Section& BigSection()
{
    Section& s = KeptForTheRun<Section>();
    if (!s.db) {
        s.db = std::make_unique<TestDatabase>();
        DbConnection& c = s.db->connection();
        FillDemoNetwork(c, {kFeeders, 1});
        SqlStatement& first = c.execute(QStringLiteral(R"(select min(GUID) from "Sections")"));
        first.next();
        s.guid = IntValue(first.value(0));
        first.finish();
        c.execute(QStringLiteral(R"(update "Fiders" set "OwnerGUID"=?)"), {s.guid});
        s.caption = QStringLiteral("1СШ");
    }
    return s;
}

// A tree of the import window holding the section, not yet expanded.
std::unique_ptr<TmoxTreeView> UnfilledTree(DbConnection& connection, const Section& s)
{
    auto tree = std::make_unique<TmoxTreeView>(connection);
    tree->Options = kImportTreeOptions;
    tree->Add(nullptr, TSectionTreeNode::CreateNode(*tree, s.caption, s.guid));
    return tree;
}

// Expands the section; returns the feeders it shows.
int Fill(TmoxTreeView& tree)
{
    TTreeNode* section = tree.Item(0);
    tree.CanExpand(section);
    return section->Count();
}

// The same statement, its rows read into nothing.
int Fetch(DbConnection& connection, const QString& sql, const Section& s)
{
    SqlStatement& query = connection.statement(sql);
    query.bind(QStringLiteral("GUID"), s.guid).exec();
    int rows = 0;
    while (query.next()) {
        benchmark::DoNotOptimize(query.value(0));
        benchmark::DoNotOptimize(query.value(1));
        ++rows;
    }
    query.finish();
    return rows;
}

void BM_FillSectionOf500Feeders(benchmark::State& state)
{
    const Section& s = BigSection();
    DbConnection connection;
    connection.setParams(s.db->params());

    // The statement the section's fill runs.
    std::unique_ptr<TmoxTreeView> tree = UnfilledTree(connection, s);
    QStringList lines;
    TFiderTreeNode::CreateSQL(lines, static_cast<TmoxTreeNode*>(tree->Item(0)), tree->Options);
    const QString sql = FidersListStatement(lines);

    // Warm the engine's cache and the prepared statement alike for both.
    if (Fill(*tree) != kFeeders || Fetch(connection, sql, s) != kFeeders) {
        state.SkipWithError("the section does not hold the feeders");
        return;
    }
    const TInTurns t = TimeInTurns(
        state, [&] { benchmark::DoNotOptimize(Fill(*tree)); },
        [&] { benchmark::DoNotOptimize(Fetch(connection, sql, s)); },
        [&] { tree = UnfilledTree(connection, s); }); // the previous tree goes outside the timing
    state.counters["fill_ms"] = t.work * 1e3;
    state.counters["fetch_ms"] = t.baseline * 1e3;
    state.counters["ratio"] = t.Ratio();
}

BENCHMARK(BM_FillSectionOf500Feeders)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

MOX_BENCHMARK_MAIN()
