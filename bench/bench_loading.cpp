// Loading every feeder of a demo network as an export does (sample dates of the database; feeders with
// scheme, 0.38 kV lines and their own sample dates; samples, loads and results of all dates; 0.38 kV
// results) against a baseline of plain queries that fetch the same rows and build nothing. Counters:
// the loading time, the baseline's, their ratio and the loading time per feeder.
#include "database/DataModules.h"
#include "demo/DemoNetwork.h"
#include "exchange/FiderLoading.h"
#include "exchange/LoadRows.h"
#include "exchange/SampleReading.h"

#include "BenchNetwork.h"
#include "InTurns.h"


namespace {

void Load(const BenchNetwork& n)
{
    // FileBD is set before OpenBD, which receives the whole structure.
    TALLFiders all;
    all.FileBD = n.db->database();
    OpenBD(RefData().SQLConnection, all, true);
    // Both options are included before AddFidersBD, so they are in force when the feeders are
    // read.
    Include(all.Options, flSelectedSamples);
    Include(all.Options, flSelectedResults);
    AddFidersBD(RefData().SQLConnection, all, n.feeders);
    RefreshMeasurements(RefData().SQLConnection, all);
    // The 0.38 kV feeders are gathered only after every feeder has been added, so one
    // ReadLVResultsOf call covers them all.
    std::vector<TLVFider*> lines;
    for (int i = 0; i < all.LVFiderCount(); ++i)
        lines.push_back(all.LVFider(i));
    ReadLVResultsOf(RefData().SQLConnection, lines, false);
    // Using the count keeps the compiler from discarding the loading.
    benchmark::DoNotOptimize(all.CountFiders());
}

// Fetches every row of a statement (over a slice of keys) into nothing.
void Drain(const QString& sql, const Keys& slice = {})
{
    DbConnection& source = RefData().SQLConnection;
    // An empty slice picks the constructor with no parameters, for statements without {keys};
    // otherwise the slice is passed for them.
    Rows r = slice.empty() ? Rows(source, sql, std::vector<QVariant>{}) : Rows(source, sql, slice);
    // Every column of every row goes through DoNotOptimize, so the fetch cost is paid in full
    // without anything being built.
    while (r.next())
        for (int i = 0; i < r.columnCount(); ++i)
            benchmark::DoNotOptimize(r.value(i));
}

// The same rows by plain queries per table.
void Baseline(const BenchNetwork& n)
{
    // The connection is closed at the start and again at the end, so each baseline turn starts and
    // ends on a closed connection whatever the previous turn left.
    RefData().SQLConnection.close();
    Drain(QStringLiteral(R"(select * from "SamplesDates" sd join "Periods" p on p."Ident"=sd."Period")"));
    // The GUIDs of the 0.38 kV feeders found in the first pass, because their nodes, lines and
    // results are keyed by those feeders, not by the feeders in n.
    std::vector<qint32> lv;
    // The feeders go in slices of kKeysPerStatement, so with 1000 feeders each statement runs
    // ceil(1000 / kKeysPerStatement) times.
    ForEachSlice(n.feeders, kKeysPerStatement, [&](const Keys& keys) {
        // One statement per table group: each feeder with its chain of owners up to "AOEnergo",
        // nodes with coordinates and generators, lines, ex-lines, both sample tables, the four
        // load tables, and MV results with each add table.
        const QString byFeeder[] = {
            QStringLiteral(R"(select f.*, s.*, c.*, r.*, p.*, e.* from "Fiders" f join "Sections" s on s.GUID=f."OwnerGUID" )"
                           R"(join "Centers" c on c.GUID=s."OwnerGUID" join "RES" r on r.GUID=c."OwnerGUID" )"
                           R"(join "PES" p on p.GUID=r."OwnerGUID" join "AOEnergo" e on e.GUID=p."OwnerGUID" where f.GUID in ({keys}))"),
            QStringLiteral(R"(select n.*, c.*, g.* from "Nodes" n left join "Coors" c on c.GUID=n.GUID )"
                           R"(left join "Generators" g on g.GUID=n.GUID where n."OwnerGUID" in ({keys}))"),
            QStringLiteral(R"(select l.*, d.* from "Lines" l left join "DoubleLines" d on d.GUID=l.GUID where l."OwnerGUID" in ({keys}))"),
            QStringLiteral(R"(select e.* from "ExLines" e join "Nodes" n on n.GUID=e.GUID1 where n."OwnerGUID" in ({keys}))"),
            QStringLiteral(R"(select * from "PSamples" where GUID in ({keys}))"),
            QStringLiteral(R"(select * from "WSamples" where GUID in ({keys}))"),
            QStringLiteral(R"(select t.* from "PLoads" t join "Nodes" n on n.GUID=t.GUID where n."OwnerGUID" in ({keys}))"),
            QStringLiteral(R"(select t.* from "PLoadsGenerators" t join "Nodes" n on n.GUID=t.GUID where n."OwnerGUID" in ({keys}))"),
            QStringLiteral(R"(select t.* from "WLoads" t join "Nodes" n on n.GUID=t.GUID where n."OwnerGUID" in ({keys}))"),
            QStringLiteral(R"(select t.* from "WLoadsGenerators" t join "Nodes" n on n.GUID=t.GUID where n."OwnerGUID" in ({keys}))"),
            QStringLiteral(R"(select m.*, a.* from "MVResults" m join "PResultsAdd" a on a."Ident"=m."Ident" where m.GUID in ({keys}))"),
            QStringLiteral(R"(select m.*, a.* from "MVResults" m join "WResultsAdd" a on a."Ident"=m."Ident" where m.GUID in ({keys}))"),
        };
        for (const QString& sql : byFeeder)
            Drain(sql, keys);
        // These rows are read rather than drained, because their GUIDs feed the second pass.
        Rows lines(RefData().SQLConnection, QStringLiteral(R"(select lv.* from "LVFiders" lv join "Nodes" n on n.GUID=lv."OwnerGUID" where n."OwnerGUID" in ({keys}))"), keys);
        while (lines.next())
            lv.push_back(lines.i32(lines.column("GUID")));
    });
    // The second pass slices the collected 0.38 kV keys the same way.
    ForEachSlice(lv, kKeysPerStatement, [&](const Keys& keys) {
        Drain(QStringLiteral(R"(select n.*, c.*, k.* from "LVNodes" n join "Coors" c on c.GUID=n.GUID )"
                             R"(left join "LVConsumers" k on k.GUID=n.GUID where n."OwnerGUID" in ({keys}))"), keys);
        Drain(QStringLiteral(R"(select * from "LVLines" where "OwnerGUID" in ({keys}))"), keys);
        // Both add tables must match on "Ident", and the P table also on "Balance".
        Drain(QStringLiteral(R"(select r.*, w.*, p.* from "LVResults" r join "LVWResultsAdd" w on w."Ident"=r."Ident" )"
                             R"(join "LVPResultsAdd" p on p."Ident"=r."Ident" and p."Balance"=w."Balance" where r.GUID in ({keys}))"), keys);
    });
    RefData().SQLConnection.close();
}

void BM_LoadAllFeeders(benchmark::State& state)
{
    // range(0) is the feeder count from the BENCHMARK line, 100 or 1000.
    const BenchNetwork& n = NetworkOf(int(state.range(0)));
    // This is set before either side runs, because Load and Baseline both work through
    // RefData().SQLConnection.
    RefData().setDatabase(n.db->database());
    Load(n); // warm the engine's cache alike for both
    Baseline(n);
    // Load and Baseline are timed in turns; t.work is Load's time and t.baseline is Baseline's.
    const TInTurns t = TimeInTurns(state, [&] { Load(n); }, [&] { Baseline(n); });
    state.counters["load_s"] = t.work;
    state.counters["baseline_s"] = t.baseline;
    state.counters["ratio"] = t.Ratio();
    // For example, 2.5 s for 1000 feeders gives 2.5 * 1000 / 1000 = 2.5 ms per feeder.
    state.counters["ms_per_feeder"] = t.work * 1000.0 / double(n.feeders.size());
    // The connection is left closed when the benchmark ends.
    RefData().SQLConnection.close();
}

// Each feeder count runs 3 iterations and is reported in seconds.
BENCHMARK(BM_LoadAllFeeders)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace

MOX_BENCHMARK_MAIN()
