// Exporting every feeder of a demo network with samples and results as `moxexchange export` does
// (sample dates, feeders, then the file: reference entries, samples and results read again, the file
// written), against two baselines in the same run: loading the same feeders with their samples and
// results (as bench_loading loads them) and writing the file from the loaded container without a
// database (as bench_exchange_file writes it). Counters: the export's time, the baselines', the ratio
// of the export to their sum, the export's time per feeder (and its growth from 1,000 to 5,000
// feeders), and the peak resident memory of an export in a process of its own against the file's size.
#include "BenchNetwork.h"
#include "InTurns.h"
#include "ProcessMemory.h"

#include "database/DataModules.h"
#include "exchange/FiderLoading.h"
#include "exchange/FileWriter.h"
#include "exchange/SampleReading.h"
#include "workflow/ExportRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// What `moxexchange export DB FILE --samples --results` does; `loaded` (if given) runs after loading.
void Export(const QString& database, const std::vector<qint32>& feeders, const QString& file,
            const std::function<void()>& loaded = {})
{
    TExportRun run;
    run.Container().SilentMode = true;
    run.SetTopology(true);
    run.SetMeasurements(true, true);
    run.OpenSource(database);
    run.AddFeeders(feeders);
    if (loaded)
        loaded();
    run.Write(file);
}

// The loading baseline: the feeders with samples, loads and results of all dates and 0.38 kV results.
std::unique_ptr<TALLFiders> Load(const BenchNetwork& n)
{
    auto all = std::make_unique<TALLFiders>();
    all->FileBD = n.db->database();
    all->SilentMode = true;
    OpenBD(RefData().SQLConnection, *all, true);
    Include(all->Options, flTopology);
    Include(all->Options, flSelectedSamples);
    Include(all->Options, flSelectedResults);
    all->CopyMeasurementChoice(true, true);
    AddFidersBD(RefData().SQLConnection, *all, n.feeders);
    RefreshMeasurements(RefData().SQLConnection, *all);
    std::vector<TLVFider*> lines;
    for (int i = 0; i < all->LVFiderCount(); ++i)
        lines.push_back(all->LVFider(i));
    ReadLVResultsOf(RefData().SQLConnection, lines, false);
    return all;
}

struct Peak {
    double loadedMb = 0; // resident after loading
    double peakMb = 0;   // the most the export held at once
};

// Exports in a process of its own (no database attached here meanwhile: the embedded engine keeps a
// database to one process).
Peak PeakOfExport(const BenchNetwork& n, const QString& file)
{
    ReleaseDataModules();
    n.db->connection().close();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--export-only"), n.db->database(), file});
    child.waitForFinished(-1);
    const QStringList figures = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    return figures.size() == 2 ? Peak{figures[0].toDouble(), figures[1].toDouble()} : Peak{};
}

void BM_Export(benchmark::State& state)
{
    static std::map<int, double> perFeederOf;
    const int size = int(state.range(0));
    const BenchNetwork& n = NetworkOf(size);
    const QString exported = Folder().filePath(QStringLiteral("export-%1.xml").arg(size));
    const QString written = Folder().filePath(QStringLiteral("written-%1.xml").arg(size));
    double exporting = 0, loading = 0, writing = 0, refreshAndWrite = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QElapsedTimer afterLoading;
        Export(n.db->database(), n.feeders, exported, [&] { afterLoading.start(); });
        refreshAndWrite += Seconds(afterLoading);
        exporting += Seconds(t);
        t.restart();
        std::unique_ptr<TALLFiders> all = Load(n);
        loading += Seconds(t);
        all->FileBD.clear(); // nothing is read again: the file from the container as loaded
        all->FileXML = written;
        t.restart();
        WriteXML(*all);
        writing += Seconds(t);
        RefData().SQLConnection.close();
    }
    const double runs = double(state.iterations());
    exporting /= runs;
    loading /= runs;
    writing /= runs;
    refreshAndWrite /= runs;
    const double perFeeder = exporting * 1000.0 / double(n.feeders.size());
    perFeederOf[size] = perFeeder;
    const double fileMb = double(QFileInfo(exported).size()) / (1024.0 * 1024.0); // MB as the kernel counts memory
    const Peak peak = PeakOfExport(n, Folder().filePath(QStringLiteral("peak-%1.xml").arg(size)));
    state.counters["export_s"] = exporting;
    state.counters["refresh_write_s"] = refreshAndWrite;
    state.counters["load_s"] = loading;
    state.counters["write_s"] = writing;
    state.counters["ratio"] = exporting / (loading + writing);
    state.counters["ms_per_feeder"] = perFeeder;
    if (size != 1000 && perFeederOf.count(1000))
        state.counters["per_feeder_vs_1000"] = perFeeder / perFeederOf[1000];
    state.counters["file_mb"] = fileMb;
    state.counters["loaded_mb"] = peak.loadedMb;
    state.counters["peak_mb"] = peak.peakMb;
    state.counters["peak_to_file"] = fileMb > 0 ? peak.peakMb / fileMb : 0;
}

BENCHMARK(BM_Export)->Arg(1000)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_Export)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--export-only") == 0) {
        // The export alone, as the command line runs it: prints the resident memory after loading and the
        // peak (MB).
        const QString database = QString::fromLocal8Bit(argv[2]);
        double loadedMb = 0;
        {
            TExportRun run; // for the feeders' keys
            run.OpenSource(database);
            const std::vector<qint32> feeders = run.AllFeeders();
            ReleaseDataModules();
            Export(database, feeders, QString::fromLocal8Bit(argv[3]), [&] { loadedMb = ProcessStatusMb("VmRSS:"); });
        }
        std::printf("%.1f %.1f\n", loadedMb, ProcessStatusMb("VmHWM:"));
        ReleaseDataModules();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndBenchmarks();
    return 0;
}
