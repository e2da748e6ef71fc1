/*
 * Turns the per-table row counts of the container's last store into the import summary and its
 * text lines. Rows looks up tables by name and counts a missing table as zero. StoredCounts moves
 * feeders that another import had already committed from new to samples-only before the summary
 * uses them.
 */
#include "workflow/ImportSummary.h"

#include "common/Readable.h"
#include "exchange/StoreRows.h"

#include <initializer_list>
#include <map>

namespace {

// The rows stored into the tables named.
int Rows(const std::map<QString, int>& rows, std::initializer_list<const char*> tables)
{
    // Tables absent from the map add zero, so a store that wrote none of the named tables gives 0.
    int sum = 0;
    for (const char* table : tables) {
        const auto found = rows.find(QString::fromLatin1(table));
        sum += found == rows.end() ? 0 : found->second;
    }
    return sum;
}

int Rows(const std::map<QString, int>& rows, const QString& name)
{
    const auto found = rows.find(name);
    return found == rows.end() ? 0 : found->second;
}

} // namespace

TImportSummary ImportSummaryOf(TALLFiders& all, const TPlacedCounts& stored)
{
    const std::map<QString, int>& rows = all.StoredRows();
    TImportSummary s;
    s.newFiders = stored.newFiders;
    s.samplesOnly = stored.samplesOnly;
    s.fiders = Rows(rows, {"Fiders"});
    s.nodes = Rows(rows, {"Nodes"});
    // Scheme lines leave out the transformer branches that reading added, which are counted under
    // kStoredBranchLines. For example, 120 Lines rows with 8 branch rows report 112.
    s.lines = Rows(rows, {"Lines"}) - Rows(rows, kStoredBranchLines);
    s.lvFiders = Rows(rows, {"LVFiders"});
    s.lvNodes = Rows(rows, {"LVNodes"});
    s.lvLines = Rows(rows, {"LVLines"});
    s.samples = Rows(rows, {"PSamples", "WSamples", "PLoads", "WLoads", "PLoadsGenerators", "WLoadsGenerators",
                            "LVPLoads", "LVWSamples"});
    s.results = Rows(rows, {"MVResults", "LVResults"});
    s.resultRows = Rows(rows, {"PResultsAdd", "WResultsAdd", "LVPResultsAdd", "LVWResultsAdd"});
    return s;
}

TPlacedCounts StoredCounts(const TALLFiders& all, const TPlacedCounts& placed)
{
    TPlacedCounts stored = placed;
    // Each rechecked feeder moves from new to samples-only. Placed counts of 5 new and 2
    // samples-only with 1 rechecked give 4 and 3, so the total is unchanged.
    stored.newFiders -= all.Rechecked.fiders;
    stored.samplesOnly += all.Rechecked.fiders;
    stored.lvFiders -= all.Rechecked.lvFiders;
    return stored;
}

QString NotPlacedLine(const TNotPlaced& notPlaced)
{
    QStringList kinds;
    if (notPlaced.fiders > 0)
        kinds << CountOf(notPlaced.fiders, QStringLiteral("фидер"), QStringLiteral("фидера"), QStringLiteral("фидеров"));
    if (notPlaced.lvFiders > 0)
        kinds << CountOf(notPlaced.lvFiders, QStringLiteral("линия 0,38 кВ"), QStringLiteral("линии 0,38 кВ"),
                         QStringLiteral("линий 0,38 кВ"));
    // Only kinds with a positive count appear; with none, the result is empty and
    // ImportSummaryLines leaves the line out.
    return kinds.isEmpty() ? QString() : QStringLiteral("Не размещены: ") + kinds.join(QStringLiteral(", "));
}

QStringList ImportSummaryLines(TALLFiders& all, const TPlacedCounts& stored, const TNotPlaced& notPlaced,
                               const QStringList& skipped)
{
    const TImportSummary s = ImportSummaryOf(all, stored);
    QStringList lines;
    lines << QStringLiteral("Фидеры: новых %1 (записано %2), только замеры и результаты %3")
                 .arg(s.newFiders).arg(s.fiders).arg(s.samplesOnly)
          << QStringLiteral("Узлы: %1").arg(s.nodes)
          << QStringLiteral("Линии: %1").arg(s.lines)
          << QStringLiteral("Линии 0,38 кВ: %1 (узлов %2, участков %3)").arg(s.lvFiders).arg(s.lvNodes).arg(s.lvLines)
          << QStringLiteral("Замеры: %1").arg(s.samples)
          << QStringLiteral("Результаты: %1 (строк по балансам %2)").arg(s.results).arg(s.resultRows)
          << QStringLiteral("Записи справочников: добавлено %1, обновлено %2, совпадает %3")
                 .arg(all.SyncCounts.added).arg(all.SyncCounts.updated).arg(all.SyncCounts.matched);
    if (const QString line = NotPlacedLine(notPlaced); !line.isEmpty())
        lines << line;
    // The skipped count is written even when it is zero.
    lines << QStringLiteral("Пропущено: %1").arg(skipped.size());
    for (const QString& line : skipped)
        lines << QStringLiteral("  ") + line;
    return lines;
}
