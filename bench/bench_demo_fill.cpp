// Filling a fresh schema database with the demo network of 100 and of 1,000 feeders: the time of the
// fill alone (making the database and counting its rows afterwards are not timed), with the rows
// written per second and the time per feeder as counters.
#include "BenchRun.h"

#include "demo/DemoNetwork.h"

#include "support/TestDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The tables the fill writes.
const char* const kTables[] = {
    "AOEnergo", "PES", "RES", "Centers", "Sections", "Fiders", "Nodes", "Coors", "Generators", "Lines",
    "DoubleLines", "ExLines", "LVFiders", "LVNodes", "LVConsumers", "LVConsumersA", "LVLines", "Periods",
    "SamplesDates", "PSamples", "WSamples", "PLoads", "WLoads", "PLoadsGenerators", "WLoadsGenerators", "LVPLoads",
    "LVWSamples", "MVResults", "PResultsAdd", "WResultsAdd", "LVResults", "LVPResultsAdd", "LVWResultsAdd",
    "ProvodTypes", "Provods", "Cables", "SwitchGN", "SwitchGR", "Transforms2", "TransformsSS", "Transforms3",
    "TransformsA", "SynchronousMotors", "AsynchronousMotors", "SynchronousCondensers", "CapacitorBanks",
    "TiristorCondensers", "ShuntReactorsRef", "CurrentLimitReactorsRef", "Busbars", "ValveArresters",
    "ExcessVoltageSuppressors", "MetersRef", "TransformsIRef", "TransformsVRef"};

double CountRows(TestDatabase& db)
{
    double rows = 0;
    for (const char* table : kTables)
        rows += db.scalar(QStringLiteral(R"(select count(*) from "%1")").arg(QLatin1String(table)));
    return rows;
}

void BM_FillDemoNetwork(benchmark::State& state)
{
    const int feeders = int(state.range(0));
    double rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<TestDatabase>();
        db->connection();
        state.ResumeTiming();

        FillDemoNetwork(db->connection(), {feeders, 1});

        state.PauseTiming();
        rows += CountRows(*db);
        db.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows / double(state.iterations());
    state.counters["rows_per_s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
    state.counters["s_per_feeder"] =
        benchmark::Counter(double(feeders) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_FillDemoNetwork)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndBenchmarks();
    return 0;
}
