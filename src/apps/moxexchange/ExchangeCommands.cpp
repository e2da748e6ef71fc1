// export and info: writing an exchange file from a database, and looking into one.
#include "Arguments.h"
#include "Checks.h"
#include "Commands.h"

#include "common/Readable.h"
#include "database/DataModules.h"
#include "workflow/ExchangeContent.h"
#include "workflow/ExportRun.h"
#include "workflow/ImportRun.h"

#include <QFileInfo>

#include <cstdio>
#include <set>

namespace {

// Writes the text as UTF-8 with a newline to stdout; nothing here goes to stderr.
void Print(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); }

// What a container holds, in the counts both commands print.
void PrintContent(TALLFiders& all)
{
    // Both export and info print from the same container, so the counts describe what was written
    // or read, not the database.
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
    // The first list holds options without a value and the second those that take one; --feeder
    // may be given several times and is read with values().
    const Arguments args(list, {QStringLiteral("--no-topology"), QStringLiteral("--samples"), QStringLiteral("--results")},
                         {QStringLiteral("--feeder"), QStringLiteral("--idbd")});
    args.expectPositional({QStringLiteral("база данных"), QStringLiteral("файл обмена")});
    const QString database = args.positional()[0];
    const QString file = args.positional()[1];
    // The suffix is compared in upper case, so "net.Xml" passes, while "net.xml.bak" fails because
    // its suffix is "bak".
    if (QFileInfo(file).suffix().toUpper() != QLatin1String("XML"))
        throw UsageError(QStringLiteral("у файла обмена должно быть расширение .xml: %1").arg(QuotedPath(file)));
    std::vector<qint32> feeders;
    // Each --feeder must parse as an integer: "12a" leaves ok false and stops with a usage error
    // before any database is opened.
    for (const QString& text : args.values(QStringLiteral("--feeder"))) {
        bool ok = false;
        feeders.push_back(text.toInt(&ok));
        if (!ok)
            throw UsageError(QStringLiteral("--feeder принимает ключ фидера (целое число), а не %1").arg(Quoted(text)));
    }
    // Every check that can fail runs here, before the source is opened or anything is written.
    RequireDatabase(database);
    RequireWritable(file, QStringLiteral("файл обмена"));
    RequireOtherFile(file, QStringLiteral("файл обмена"), database, QStringLiteral("база данных"));

    TExportRun run;
    run.Container().SilentMode = true;
    run.SetTopology(!args.has(QStringLiteral("--no-topology")));
    run.SetMeasurements(args.has(QStringLiteral("--samples")), args.has(QStringLiteral("--results")));
    run.SetIdentifier(args.value(QStringLiteral("--idbd")));
    run.OpenSource(database);
    // With no --feeder given, every feeder the database reports is exported.
    const std::vector<qint32> all = run.AllFeeders();
    if (feeders.empty()) {
        feeders = all;
    } else {
        // A key that is no feeder of the database would come out as a feeder without name or scheme.
        const std::set<qint32> known(all.begin(), all.end());
        QStringList missing;
        // A key named twice is listed once among the missing: "--feeder 7 --feeder 7" reports just
        // "7".
        for (qint32 key : feeders)
            if (!known.count(key) && !missing.contains(QString::number(key)))
                missing << QString::number(key);
        // One missing key takes the singular wording and several the plural; the joined list is
        // shortened before printing.
        if (!missing.isEmpty())
            throw CommandError(QStringLiteral("в базе данных %1 нет %2 %3")
                                   .arg(QuotedPath(database),
                                        missing.size() == 1 ? QStringLiteral("фидера с ключом") : QStringLiteral("фидеров с ключами"),
                                        Shortened(missing.join(QStringLiteral(", ")))));
    }
    run.AddFeeders(feeders);
    run.Write(file);
    Print(QStringLiteral("Файл обмена записан: %1").arg(file));
    PrintContent(run.Container());
    return 0;
}

int RunInfo(const QStringList& list)
{
    const Arguments args(list, {}, {});
    args.expectPositional({QStringLiteral("файл обмена")});
    const QString file = args.positional()[0];
    RequireReadable(file, QStringLiteral("файл обмена"));
    // The empty database name makes the run read the file only, without any target to compare
    // against.
    TImportRun run{QString()}; // read as an import reads it, into no database
    run.ReadFile(file, true);
    TALLFiders& all = run.Container();
    PrintContent(all);
    // The left-out lines are printed for information only and do not change the exit code.
    if (!all.ReadLeftOut().isEmpty()) {
        Print(QStringLiteral("Не будет импортировано:"));
        for (const QString& line : all.ReadLeftOut())
            Print(QStringLiteral("  ") + line);
    }
    if (all.ErrList().isEmpty()) {
        Print(QStringLiteral("Все ссылки на справочники и таблицы есть в файле."));
        return 0;
    }
    Print(QStringLiteral("Отсутствуют значения:"));
    for (const QString& line : all.ErrList())
        Print(QStringLiteral("  ") + line);
    // Exit code 3, rather than 1, marks a file that was read but lacks reference values, as main's
    // help describes.
    return 3;
}
