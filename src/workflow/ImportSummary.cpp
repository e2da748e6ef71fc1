#include "workflow/ImportSummary.h"

namespace {

int Sum(std::map<QString, int>& rows, std::initializer_list<const char*> tables)
{
    int sum = 0;
    for (const char* table : tables)
        sum += rows[QString::fromLatin1(table)];
    return sum;
}

} // namespace

QStringList ImportSummaryLines(TALLFiders& all, const TPlacedCounts& stored, const QStringList& skipped)
{
    std::map<QString, int>& rows = all.StoredRows();
    QStringList lines;
    lines << QStringLiteral("Фидеры: новых %1 (записано %2), только замеры и результаты %3")
                 .arg(stored.newFiders).arg(rows[QStringLiteral("Fiders")]).arg(stored.samplesOnly);
    lines << QStringLiteral("Узлы: %1").arg(rows[QStringLiteral("Nodes")]);
    lines << QStringLiteral("Линии: %1").arg(rows[QStringLiteral("Lines")]);
    lines << QStringLiteral("Линии 0,38 кВ: %1 (узлов %2, участков %3)")
                 .arg(rows[QStringLiteral("LVFiders")]).arg(rows[QStringLiteral("LVNodes")]).arg(rows[QStringLiteral("LVLines")]);
    lines << QStringLiteral("Замеры: %1").arg(Sum(rows, {"PSamples", "WSamples", "PLoads", "WLoads", "PLoadsGenerators",
                                                         "WLoadsGenerators", "LVPLoads", "LVWSamples"}));
    lines << QStringLiteral("Результаты: %1 (строк по балансам %2)")
                 .arg(Sum(rows, {"MVResults", "LVResults"}))
                 .arg(Sum(rows, {"PResultsAdd", "WResultsAdd", "LVPResultsAdd", "LVWResultsAdd"}));
    lines << QStringLiteral("Записи справочников: добавлено %1, обновлено %2, совпадает %3")
                 .arg(all.SyncCounts.added).arg(all.SyncCounts.updated).arg(all.SyncCounts.matched);
    lines << QStringLiteral("Пропущено: %1").arg(skipped.size());
    for (const QString& line : skipped)
        lines << QStringLiteral("  ") + line;
    return lines;
}
