// Writing and reading the exchange file of a demo network with samples and results, each against a
// baseline in the same run: writing against pugixml building the same elements directly and saving
// them; reading against pugixml parsing the file into a document and walking every node. The read's
// peak memory is measured in a process of its own that does nothing but read the file. Reading files of
// 25,000 and 200,000 owner items shows the time per item staying flat.
#include "BenchNetwork.h"
#include "InTurns.h"
#include "ProcessMemory.h"

#include "common/DecimalSeparator.h"
#include "database/DataModules.h"
#include "exchange/ExchangeFile.h"
#include "exchange/FiderLoading.h"
#include "exchange/FileReader.h"
#include "exchange/FileWriter.h"
#include "exchange/SampleReading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

// A container holding every feeder of the network with samples and results of all dates, read from the
// database once; writing it afterwards touches no database.
TALLFiders& LoadedNetwork(int size)
{
    auto& all = KeptForTheRun<std::map<int, std::unique_ptr<TALLFiders>>>()[size];
    if (!all) {
        BenchNetwork& n = NetworkOf(size);
        all = std::make_unique<TALLFiders>();
        all->FileBD = n.db->database();
        all->SilentMode = true;
        Include(all->Options, flSelectedSamples);
        Include(all->Options, flSelectedResults);
        OpenBD(RefData().SQLConnection, *all, true);
        AddFidersBD(RefData().SQLConnection, *all, n.feeders);
        all->FileXML = Folder().filePath(QStringLiteral("warm-%1.xml").arg(size));
        WriteXML(*all, &RefData().SQLConnection); // reads references, samples and results from the database
        all->FileBD.clear();
        RefData().SQLConnection.close();
    }
    return *all;
}

void Copy(const pugi::xml_node& from, pugi::xml_node to)
{
    for (const pugi::xml_node& child : from.children()) {
        if (child.type() == pugi::node_pcdata) {
            to.text().set(child.value());
            continue;
        }
        pugi::xml_node copy = to.append_child(child.name());
        if (*child.value()) // the loaded document keeps an element's text in the element
            copy.text().set(child.value());
        Copy(child, copy);
    }
}

size_t Walk(const pugi::xml_node& node)
{
    size_t sum = 0;
    for (const pugi::xml_node& child : node.children())
        sum += std::strlen(child.name()) + std::strlen(child.value()) + Walk(child);
    return sum;
}

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

void BM_WriteExchangeFile(benchmark::State& state)
{
    TALLFiders& all = LoadedNetwork(int(state.range(0)));
    const QString ours = Folder().filePath(QStringLiteral("ours.xml"));
    const QString theirs = Folder().filePath(QStringLiteral("baseline.xml"));
    pugi::xml_document source;
    LoadExchangeDocument(source, all.FileXML);
    double writing = 0, baseline = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        all.FileXML = ours;
        WriteXML(all);
        writing += Seconds(t);
        t.restart();
        pugi::xml_document copy;
        Copy(source, copy);
        copy.save_file(theirs.toLocal8Bit().constData(), "  ");
        baseline += Seconds(t);
    }
    const double runs = double(state.iterations());
    state.counters["write_s"] = writing / runs;
    state.counters["baseline_s"] = baseline / runs;
    state.counters["ratio"] = writing / baseline;
    state.counters["file_mb"] = double(QFileInfo(ours).size()) / 1e6;
}

// Reads the file in a process of its own and reports the peak resident memory of that process.
double PeakMemoryOfRead(const QString& file)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-only"), file});
    child.waitForFinished(-1);
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble();
}

void BM_ReadExchangeFile(benchmark::State& state)
{
    TALLFiders& written = LoadedNetwork(int(state.range(0)));
    const QString file = written.FileXML;
    double reading = 0, baseline = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            DecimalSeparatorScope separator;
            TALLFiders all;
            all.SilentMode = true;
            Include(all.Options, flXML_Read);
            ReadXML(all, file);
            benchmark::DoNotOptimize(all.CountFiders());
        }
        reading += Seconds(t);
        t.restart();
        {
            pugi::xml_document document;
            LoadExchangeDocument(document, file);
            benchmark::DoNotOptimize(Walk(document));
        }
        baseline += Seconds(t);
    }
    const double runs = double(state.iterations());
    const double fileMb = double(QFileInfo(file).size()) / 1e6;
    const double peakMb = PeakMemoryOfRead(file);
    state.counters["read_s"] = reading / runs;
    state.counters["baseline_s"] = baseline / runs;
    state.counters["ratio"] = reading / baseline;
    state.counters["file_mb"] = fileMb;
    state.counters["peak_read_mb"] = peakMb;
    state.counters["peak_to_file"] = peakMb / fileMb;
}

BENCHMARK(BM_WriteExchangeFile)->Arg(1000)->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_ReadExchangeFile)->Arg(1000)->Iterations(3)->Unit(benchmark::kSecond);

// A file of `count` owner items: one company and a tree below it, seven children to an owner.
QString OwnersFile(int count)
{
    const QString path = Folder().filePath(QStringLiteral("owners-%1.xml").arg(count));
    if (QFileInfo::exists(path))
        return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<MOXStorage>\n<Owners>\n");
    for (int guid = 1; guid <= count; ++guid)
        file.write(QStringLiteral("<OwnerItem><Name>Владелец %1</Name><GUID>%1</GUID><OwnerGUID>%2</OwnerGUID></OwnerItem>\n")
                       .arg(guid)
                       .arg(guid == 1 ? -1 : guid / 7 + 1)
                       .toUtf8());
    file.write("</Owners>\n</MOXStorage>\n");
    return path;
}

// Reading is linear in the file: the time per owner item is the same for 25,000 and for 200,000 items
// (the container finds an owner by its key in constant time). The baseline is parsing the same file.
void BM_ReadOwnerItems(benchmark::State& state)
{
    static std::map<int, double> perItemOf;
    const int count = int(state.range(0));
    const QString file = OwnersFile(count);
    const TInTurns t = TimeInTurns(
        state,
        [&] {
            DecimalSeparatorScope separator;
            TALLFiders all;
            all.SilentMode = true;
            Include(all.Options, flXML_Read);
            ReadXML(all, file);
            if (all.CountOwnersRead() != count)
                state.SkipWithError("not every owner was read");
        },
        [&] {
            pugi::xml_document document;
            LoadExchangeDocument(document, file);
            benchmark::DoNotOptimize(Walk(document));
        });
    const double perItem = t.work / count * 1e6;
    perItemOf[count] = perItem;
    state.counters["read_s"] = t.work;
    state.counters["baseline_s"] = t.baseline;
    state.counters["ratio"] = t.Ratio();
    state.counters["us_per_item"] = perItem;
    if (count != 25000 && perItemOf.count(25000))
        state.counters["per_item_vs_25000"] = perItem / perItemOf[25000];
}

BENCHMARK(BM_ReadOwnerItems)->Arg(25000)->Arg(200000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--read-only") == 0) {
        // The memory the process needs before reading is part of the figure (it is small).
        TALLFiders all;
        all.SilentMode = true;
        Include(all.Options, flXML_Read);
        ReadXML(all, QString::fromLocal8Bit(argv[2]));
        std::printf("%.1f\n", ProcessStatusMb("VmHWM:"));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndBenchmarks();
    return 0;
}
