// Importing an exchange file into an empty target database, against a baseline of the bare statements
// the import executed. For 100, 300 and 1,000 demo feeders the network is exported once with samples
// and results. Each iteration of the import reads the file into a fresh target holding one company,
// places it by names (into an empty target, everything arrives as new below that company) and stores
// it with WriteBD_2, which alone is timed. The baselines replay the changes one untimed import made
// (every insert, update and delete with its values, recorded through SetChangeRecorder) into another
// fresh target with the same content, so the generators hand out the same keys: once in one
// transaction committed at the end, once with every statement committing on its own. Opening the
// connection is timed in neither. Each run is timed by the clock and by the CPU time of the process
// (the embedded engine works in it): on a machine busy with other work the clock also counts the time
// the process waited, the CPU time does not (the benchmark's Time column is the clock's, its CPU
// column the process's, both of the timed part only). After the run two tables set the import against
// the baselines, one for each.
#include "BenchNetwork.h"

#include "common/DecimalSeparator.h"
#include "database/DataModules.h"
#include "exchange/FiderLoading.h"
#include "exchange/FiderStoring.h"
#include "exchange/FileReader.h"
#include "exchange/FileWriter.h"
#include "workflow/ImportPlacement.h"

#include "support/ScriptedInteraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kSizes[] = {100, 300, 1000};
constexpr qint32 kCompany = 77;

// The tables an import can write; a replay must leave each with as many rows as the import did.
const char* const kTables[] = {
    "AOEnergo", "PES", "RES", "Centers", "Sections", "Fiders", "BalanceObjects", "References", "ProvodTypes",
    "Cables", "SwitchGN", "Provods", "SwitchGR", "Transforms2", "TransformsSS", "Transforms3", "TransformsA",
    "SynchronousMotors", "AsynchronousMotors", "SynchronousCondensers", "CapacitorBanks", "TiristorCondensers",
    "ShuntReactorsRef", "CurrentLimitReactorsRef", "Busbars", "ValveArresters", "ExcessVoltageSuppressors",
    "MetersRef", "TransformsIRef", "TransformsVRef", "Owners", "Structures", "Nodes", "Coors", "Generators",
    "Lines", "DoubleLines", "ExLines", "LVFiders", "LVNodes", "LVConsumers", "LVConsumersA", "LVLines", "Periods",
    "SamplesDates", "PSamples", "WSamples", "PLoads", "WLoads", "PLoadsGenerators", "WLoadsGenerators", "LVPLoads",
    "LVWSamples", "MVResults", "PResultsAdd", "WResultsAdd", "LVResults", "LVPResultsAdd", "LVWResultsAdd"};

struct Change {
    QString sql; // shared with the statement's own text
    std::vector<QVariant> values;
};

// What the benchmarks of one size work on.
struct Workload {
    int feeders = 0;
    QString file;                 // the exported network
    std::vector<Change> changes;  // the statements one import executed, in order
    std::vector<int> rows;        // rows per table of kTables after that import
};

// The time of one run, by the clock and in CPU of this process; seconds.
struct Timing {
    double wall = 0;
    double cpu = 0;
    Timing& operator+=(const Timing& other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class Stopwatch {
public:
    Stopwatch() : cpu_(ProcessCpuSeconds()) { clock_.start(); }
    Timing elapsed() const { return {double(clock_.nsecsElapsed()) / 1e9, ProcessCpuSeconds() - cpu_}; }

private:
    QElapsedTimer clock_;
    double cpu_;
};

// Times the work by the stopwatch; the benchmark's own timing (given a state) runs only for it too, so
// that its CPU column counts the same work.
template <class Work>
Timing Timed(benchmark::State* state, Work&& work)
{
    if (state)
        state->ResumeTiming();
    const Stopwatch watch;
    work();
    const Timing time = watch.elapsed();
    if (state)
        state->PauseTiming();
    return time;
}

// The mean time per kind of run and size, for the tables after the run.
enum Kind { kModel, kOneTransaction, kPerStatement, kServer };
std::map<int, std::map<Kind, Timing>> g_timings;

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

// The server named when the benchmark started (taken out of the environment, so that the test databases
// are made on the embedded engine unless a benchmark asks for the server).
QByteArray& Server()
{
    static QByteArray server;
    return server;
}

// An empty target: the schema's fixed rows and one company, the same in every target so that keys match.
std::unique_ptr<TestDatabase> EmptyTarget(bool onServer = false)
{
    if (onServer)
        qputenv("MOX_TEST_SERVER", Server());
    std::unique_ptr<TestDatabase> target;
    try {
        target = std::make_unique<TestDatabase>();
    } catch (...) {
        qunsetenv("MOX_TEST_SERVER");
        throw;
    }
    qunsetenv("MOX_TEST_SERVER");
    target->connection().execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))"),
                                 {QVariant(kCompany), QVariant(QStringLiteral("Целевая компания"))});
    target->connection().close();
    return target;
}

std::vector<int> CountRows(TestDatabase& db)
{
    std::vector<int> rows;
    for (const char* table : kTables)
        rows.push_back(db.scalar(QStringLiteral(R"(select count(*) from "%1")").arg(QLatin1String(table))));
    db.connection().close();
    return rows;
}

// Every feeder of the network with samples and results of all dates, written to a file.
QString Export(int size)
{
    BenchNetwork& n = NetworkOf(size);
    TALLFiders all;
    all.FileBD = n.db->database();
    all.SilentMode = true;
    Include(all.Options, flSelectedSamples);
    Include(all.Options, flSelectedResults);
    if (!OpenBD(RefData().SQLConnection, all, true))
        throw std::runtime_error("the demo network cannot be opened");
    AddFidersBD(RefData().SQLConnection, all, n.feeders);
    all.FileXML = Folder().filePath(QStringLiteral("network-%1.xml").arg(size));
    if (!WriteXML(all, &RefData().SQLConnection))
        throw std::runtime_error("the demo network cannot be exported");
    RefData().SQLConnection.close();
    return all.FileXML;
}

// The file read as the import window reads it and placed by names: into an empty target, everything
// arrives as new below its company.
void ReadForImport(TALLFiders& all, const QString& file, const QString& target)
{
    all.SilentMode = true;
    Include(all.Options, flXML_Read);
    if (!ReadXML(all, file))
        throw std::runtime_error("the exchange file cannot be read");
    Include(all.Options, flSelectedSamples);
    Include(all.Options, flSelectedResults);
    all.CopyMeasurementChoice(true, true);
    all.FileBD = target;
    RefData().setDatabase(target);
    ImportPlacement(all, RefData().SQLConnection).PlaceByNames();
}

// Imports the file into the target; the time WriteBD_2 took. Throws when the import did not store
// everything.
Timing Import(TestDatabase& target, const Workload& w, benchmark::State* state)
{
    DecimalSeparatorScope separator;
    ScriptedInteraction ui;
    TALLFiders all;
    ReadForImport(all, w.file, target.database());
    if (all.CountFiders() != w.feeders)
        throw std::runtime_error("the file holds another number of feeders");
    ui.beeps = 0; // the drops beep; the store beeps once more
    RefData().SQLConnection.open();

    bool stored = false;
    const Timing time = Timed(state, [&] { stored = WriteBD_2(RefData().SQLConnection, all); });

    RefData().SQLConnection.close();
    if (!stored || !all.ErrList().isEmpty() || ui.beeps != 1) {
        QString why = all.ErrList().join(QLatin1Char('\n'));
        for (const ScriptedInteraction::Message& m : ui.messages)
            why += QLatin1Char('\n') + m.text;
        throw std::runtime_error("the import failed: " + why.toStdString());
    }
    return time;
}

// Replays the changes into the target, in one transaction or each committing on its own; the time it
// took.
Timing Replay(TestDatabase& target, const std::vector<Change>& changes, bool oneTransaction, benchmark::State& state)
{
    DbConnection c;
    c.setParams(target.params());
    c.open();

    const Timing time = Timed(&state, [&] {
        if (oneTransaction)
            c.startTransaction();
        for (const Change& change : changes) {
            SqlStatement& s = c.statement(change.sql);
            for (size_t i = 0; i < change.values.size(); ++i)
                s.bind(int(i), change.values[i]);
            s.exec();
            s.finish();
        }
        if (oneTransaction)
            c.commit();
    });

    c.close();
    return time;
}

// The workload of a size: exported, and recorded during one untimed import. One size is kept at a time
// (the benchmarks run size by size; a recording of 1,000 feeders is large).
Workload& WorkloadOf(int size)
{
    static Workload w;
    if (w.feeders == size)
        return w;
    w = Workload{};
    w.file = Export(size);
    w.feeders = size;
    auto target = EmptyTarget();
    SetChangeRecorder([&](const QString& sql, const std::vector<QVariant>& values) {
        w.changes.push_back({sql, values});
    });
    try {
        Import(*target, w, nullptr);
    } catch (...) {
        SetChangeRecorder({});
        w.feeders = 0;
        throw;
    }
    SetChangeRecorder({});
    w.rows = CountRows(*target);
    return w;
}

// Counters: milliseconds per feeder by the clock and in CPU, the statements of the workload, and for a
// baseline the import's time divided by its own (by the clock) when the import ran before it.
void Report(benchmark::State& state, Kind kind, const Workload& w, const Timing& total)
{
    const double runs = double(state.iterations());
    const Timing mean{total.wall / runs, total.cpu / runs};
    auto& row = g_timings[w.feeders];
    row[kind] = mean;
    state.counters["ms_per_feeder"] = mean.wall / w.feeders * 1e3;
    state.counters["cpu_ms_per_feeder"] = mean.cpu / w.feeders * 1e3;
    state.counters["statements"] = double(w.changes.size());
    if (kind != kModel && row.count(kModel))
        state.counters["model_ratio"] = row[kModel].wall / mean.wall;
}

void BM_ModelImport(benchmark::State& state, int size, bool onServer)
{
    try {
        Workload& w = WorkloadOf(size);
        Timing total;
        for (auto _ : state) {
            state.PauseTiming();
            auto target = EmptyTarget(onServer);
            const Timing time = Import(*target, w, &state);
            target.reset();
            state.SetIterationTime(time.wall);
            total += time;
            state.ResumeTiming();
        }
        Report(state, onServer ? kServer : kModel, w, total);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void BM_Baseline(benchmark::State& state, int size, bool oneTransaction)
{
    try {
        Workload& w = WorkloadOf(size);
        Timing total;
        bool checked = false;
        for (auto _ : state) {
            state.PauseTiming();
            auto target = EmptyTarget();
            const Timing time = Replay(*target, w.changes, oneTransaction, state);
            if (!checked && CountRows(*target) != w.rows)
                throw std::runtime_error("the replay left other row counts than the import");
            checked = true;
            target.reset();
            state.SetIterationTime(time.wall);
            total += time;
            state.ResumeTiming();
        }
        Report(state, oneTransaction ? kOneTransaction : kPerStatement, w, total);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// Iterations per size: the largest runs once (an import of 1,000 feeders takes a while).
int IterationsOf(int size) { return size >= 1000 ? 1 : 3; }

void Register()
{
    for (const int size : kSizes) {
        const int runs = IterationsOf(size);
        benchmark::RegisterBenchmark(("import/model/" + std::to_string(size)).c_str(),
                                     [size](benchmark::State& s) { BM_ModelImport(s, size, false); })
            ->UseManualTime()->MeasureProcessCPUTime()->Iterations(runs)->Unit(benchmark::kSecond);
        if (!Server().isEmpty() && size == 1000)
            benchmark::RegisterBenchmark(("import/server/" + std::to_string(size)).c_str(),
                                         [size](benchmark::State& s) { BM_ModelImport(s, size, true); })
                ->UseManualTime()->MeasureProcessCPUTime()->Iterations(runs)->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("import/baseline_one_transaction/" + std::to_string(size)).c_str(),
                                     [size](benchmark::State& s) { BM_Baseline(s, size, true); })
            ->UseManualTime()->MeasureProcessCPUTime()->Iterations(runs)->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("import/baseline_per_statement/" + std::to_string(size)).c_str(),
                                     [size](benchmark::State& s) { BM_Baseline(s, size, false); })
            ->UseManualTime()->MeasureProcessCPUTime()->Iterations(runs)->Unit(benchmark::kSecond);
    }
}

void PrintTable(const char* title, double Timing::*part)
{
    auto cell = [part](const std::map<Kind, Timing>& row, Kind kind, double scale) {
        char text[32];
        const auto found = row.find(kind);
        if (found == row.end())
            std::snprintf(text, sizeof text, "%10s", "-");
        else
            std::snprintf(text, sizeof text, "%10.3f", found->second.*part * scale);
        return std::string(text);
    };
    std::printf("\n%s: seconds; ms per feeder; ratio = import / baseline in one transaction\n", title);
    std::printf("%8s %10s %10s %10s %7s | %10s %10s %10s\n", "feeders", "import", "one_tx", "per_stmt", "ratio",
                "import/f", "one_tx/f", "per_stmt/f");
    for (const auto& [size, row] : g_timings) {
        const double perFeeder = 1e3 / size;
        char ratio[16] = "      -";
        if (row.count(kModel) && row.count(kOneTransaction))
            std::snprintf(ratio, sizeof ratio, "%7.2f", row.at(kModel).*part / (row.at(kOneTransaction).*part));
        std::printf("%8d %s %s %s %s | %s %s %s\n", size, cell(row, kModel, 1).c_str(),
                    cell(row, kOneTransaction, 1).c_str(), cell(row, kPerStatement, 1).c_str(), ratio,
                    cell(row, kModel, perFeeder).c_str(), cell(row, kOneTransaction, perFeeder).c_str(),
                    cell(row, kPerStatement, perFeeder).c_str());
    }
}

void PrintSummary()
{
    if (g_timings.empty())
        return;
    PrintTable("By the clock", &Timing::wall);
    PrintTable("In CPU of the process", &Timing::cpu);
    for (const auto& [size, row] : g_timings)
        if (row.count(kModel) && row.count(kServer))
            std::printf("\nServer import of %d feeders: %.3f s against %.3f s embedded (ratio %.2f); CPU of this process "
                        "%.3f s against %.3f s\n",
                        size, row.at(kServer).wall, row.at(kModel).wall, row.at(kServer).wall / row.at(kModel).wall,
                        row.at(kServer).cpu, row.at(kModel).cpu);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Server() = qgetenv("MOX_TEST_SERVER");
    qunsetenv("MOX_TEST_SERVER");
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    EndBenchmarks();
    return 0;
}
