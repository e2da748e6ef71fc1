// export and info: writing an exchange file from a database, and looking into one.
#include "Arguments.h"
#include "Commands.h"

#include "database/DataModules.h"
#include "database/DbError.h"
#include "workflow/ExchangeContent.h"
#include "workflow/ExportRun.h"
#include "workflow/ImportRun.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

void Print(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); }

// What a container holds, in the counts both commands print.
void PrintContent(TALLFiders& all)
{
    const TExchangeContent c = ContentOf(all);
    Print(QStringLiteral("Фидеры: %1").arg(c.fiders));
    Print(QStringLiteral("Узлы: %1").arg(c.nodes));
    Print(QStringLiteral("Линии: %1").arg(c.lines));
    Print(QStringLiteral("Линии 0,38 кВ: %1 (узлов %2, участков %3)").arg(c.lvFiders).arg(c.lvNodes).arg(c.lvLines));
    Print(QStringLiteral("Замеры: %1").arg(c.samples));
    Print(QStringLiteral("Результаты: %1").arg(c.results));
    Print(QStringLiteral("Записи справочников: %1").arg(c.referenceEntries));
    Print(QStringLiteral("Даты замеров: %1, периоды: %2").arg(c.sampleDates).arg(c.periods));
}

} // namespace

int RunExport(const QStringList& list)
{
    const Arguments args(list, {QStringLiteral("--no-topology"), QStringLiteral("--samples"), QStringLiteral("--results")},
                         {QStringLiteral("--feeder"), QStringLiteral("--idbd")});
    args.expectPositional(2);
    const QString database = args.positional()[0];
    const QString file = args.positional()[1];
    if (QFileInfo(file).suffix().toUpper() != QLatin1String("XML"))
        throw UsageError(QStringLiteral("the exchange file must have the extension .xml"));
    std::vector<qint32> feeders;
    for (const QString& text : args.values(QStringLiteral("--feeder"))) {
        bool ok = false;
        feeders.push_back(text.toInt(&ok));
        if (!ok)
            throw UsageError(QStringLiteral("--feeder needs a feeder key, not \"%1\"").arg(text));
    }
    if (!IsServerDatabaseString(database) && !QFileInfo::exists(database))
        throw DbError(QStringLiteral("нет файла базы данных %1").arg(database));
    if (!QFileInfo(file).absoluteDir().exists())
        throw DbError(QStringLiteral("нет папки для файла %1").arg(file));

    TExportRun run;
    run.Container().SilentMode = true;
    run.SetTopology(!args.has(QStringLiteral("--no-topology")));
    run.SetMeasurements(args.has(QStringLiteral("--samples")), args.has(QStringLiteral("--results")));
    run.SetIdentifier(args.value(QStringLiteral("--idbd")));
    run.OpenSource(database);
    if (feeders.empty())
        feeders = run.AllFeeders();
    run.AddFeeders(feeders);
    run.Write(file);
    Print(QStringLiteral("Файл обмена записан: %1").arg(file));
    PrintContent(run.Container());
    return 0;
}

int RunInfo(const QStringList& list)
{
    const Arguments args(list, {}, {});
    args.expectPositional(1);
    const QString file = args.positional()[0];
    if (!QFileInfo::exists(file))
        throw DbError(QStringLiteral("нет файла %1").arg(file));
    TImportRun run{QString()}; // read as an import reads it, into no database
    run.ReadFile(file, true);
    TALLFiders& all = run.Container();
    PrintContent(all);
    if (all.ErrList().isEmpty()) {
        Print(QStringLiteral("Все ссылки на справочники и таблицы есть в файле."));
        return 0;
    }
    Print(QStringLiteral("Отсутствуют значения:"));
    for (const QString& line : all.ErrList())
        Print(QStringLiteral("  ") + line);
    return 3;
}
