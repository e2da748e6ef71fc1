// The export window's database tree: reading the owner table of a demo network (all voltages) and
// showing its top level, against a baseline that runs the same statement and reads every value of every
// row into nothing. Counters: both times and their ratio.
//
// Also the exchange-file tree opened completely over a large container made in memory (feeders with
// substations and 0.38 kV lines): the time per feeder stays the same as the container grows tenfold.
#include "trees/ACTreeVtew.h"
#include "trees/ExchangeFileTree.h"

#include "BenchNetwork.h"
#include "InTurns.h"

namespace {

void Baseline(DbConnection& connection)
{
    SqlStatement& s = connection.statement(TACTreeVtew::SelectStatement(false));
    s.exec();
    while (s.next())
        for (int i = 0; i < s.columnCount(); ++i)
            benchmark::DoNotOptimize(s.value(i));
}

void BM_ACTreeReadBD(benchmark::State& state)
{
    const BenchNetwork& n = NetworkOf(int(state.range(0)));
    DbConnection connection;
    connection.setParams(n.db->params());
    TTreeNodes tree;
    TACTreeVtew ac(tree, connection);
    ac.ReadBD(); // warm the engine's cache alike for both
    Baseline(connection);
    const TInTurns t = TimeInTurns(
        state,
        [&] {
            ac.ReadBD();
            ac.OpenNode(nullptr);
        },
        [&] { Baseline(connection); });
    state.counters["readbd_s"] = t.work;
    state.counters["baseline_s"] = t.baseline;
    state.counters["ratio"] = t.Ratio();
    state.counters["entries"] = ac.CountOwners();
}

BENCHMARK(BM_ACTreeReadBD)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond);

// A container of `feeders` feeders, eight to a section, each with twelve scheme nodes of which every
// third feeds two 0.38 kV lines.
void FillContainer(TALLFiders& all, int feeders)
{
    Include(all.Options, flXML_Read);
    qint32 key = 1;
    const auto owner = [&](qint32 parent, int lvl) {
        TOwnerItem item;
        item.GUID = key++;
        item.OwnerGUID = parent;
        item.Lvl = lvl;
        item.Name = QStringLiteral("Владелец %1").arg(item.GUID);
        all.AddOwner(item, true);
        return item.GUID;
    };
    const qint32 company = owner(-1, kLevelCompany);
    qint32 branch = 0, district = 0, centre = 0, section = 0;
    for (int f = 0; f < feeders; ++f) {
        if (f % 8 == 0) {
            const int s = f / 8;
            if (s % 54 == 0)
                branch = owner(company, kLevelBranch);
            if (s % 18 == 0)
                district = owner(branch, kLevelDistrict);
            if (s % 2 == 0)
                centre = owner(district, kLevelCentre);
            section = owner(centre, kLevelSection);
        }
        TFiderClass* fider = all.NewFider(key++);
        fider->OwnerGUID = section;
        fider->Unom = 10;
        fider->Name = QStringLiteral("Ф-%1").arg(f);
        for (int n = 0; n < 12; ++n) {
            auto node = std::make_unique<TACNodeLoadInfo>();
            node->si.GUID = key++;
            node->si.Name = QStringLiteral("ТП-%1").arg(node->si.GUID);
            const qint32 nodeGUID = node->si.GUID;
            fider->AddNode(std::move(node));
            if (n % 3 == 0)
                for (int l = 0; l < 2; ++l) {
                    TLVFider* line = all.NewLVFider();
                    line->GUID = key++;
                    line->OwnerGUID = nodeGUID;
                    line->Name = QStringLiteral("Л-%1").arg(line->GUID);
                }
        }
    }
}

void BM_ExchangeTreeOpenEverything(benchmark::State& state)
{
    const int feeders = int(state.range(0));
    TALLFiders all;
    FillContainer(all, feeders);
    TExchangeFileTree tree(all);
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        tree.OpenNode(nullptr);
        tree.ExpandAll();
        total += double(t.nsecsElapsed()) / 1e9;
    }
    const double runs = double(state.iterations());
    state.counters["open_s"] = total / runs;
    state.counters["us_per_feeder"] = total / runs * 1e6 / feeders;
    state.counters["nodes"] = double(tree.AllNodes().size());
}

BENCHMARK(BM_ExchangeTreeOpenEverything)->Arg(1000)->Arg(10000)->Arg(40000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

MOX_BENCHMARK_MAIN()
