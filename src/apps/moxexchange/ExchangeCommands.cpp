// export and info: writing an exchange file from a database, and looking into one.
#include "Arguments.h"
#include "Commands.h"

#include "common/DecimalSeparator.h"
#include "database/DataModules.h"
#include "database/DbError.h"
#include "exchange/FiderLoading.h"
#include "exchange/FileReader.h"
#include "exchange/FileWriter.h"
#include "exchange/LoadRows.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

void Print(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); }

// What a container holds, in the counts both commands print.
void PrintContent(TALLFiders& all)
{
    int nodes = 0, lines = 0, samples = 0, results = 0;
    for (int i = 0; i < all.CountFiders(); ++i) {
        TFiderClass& f = *all.Fider(i);
        nodes += f.CountNodes();
        for (int l = 0; l < f.CountLines(); ++l)
            lines += f.LineAt(l)->Line().si.Provod == -1 ? 0 : 1;
        samples += f.CountSamples();
        results += f.Rezults().PResultsCount() + f.Rezults().WResultsCount();
    }
    int lvNodes = 0, lvLines = 0;
    for (int i = 0; i < all.LVFiderCount(); ++i) {
        const TLVFider& lv = *all.LVFider(i);
        lvNodes += lv.CountNodes();
        lvLines += lv.CountLines();
        results += lv.Results.WResultsCount();
        for (int n = 0; n < lv.CountNodes(); ++n)
            samples += lv.Node(n)->Samples.Count() + lv.Node(n)->PLoads.Count();
    }
    int entries = 0;
    for (const RefClasses::TXMLCustomClass* book : all.Reference.Books())
        entries += book->Count();
    Print(QStringLiteral("Фидеры: %1").arg(all.CountFiders()));
    Print(QStringLiteral("Узлы: %1").arg(nodes));
    Print(QStringLiteral("Линии: %1").arg(lines));
    Print(QStringLiteral("Линии 0,38 кВ: %1 (узлов %2, участков %3)").arg(all.LVFiderCount()).arg(lvNodes).arg(lvLines));
    Print(QStringLiteral("Замеры: %1").arg(samples));
    Print(QStringLiteral("Результаты: %1").arg(results));
    Print(QStringLiteral("Записи справочников: %1").arg(entries));
    Print(QStringLiteral("Даты замеров: %1, периоды: %2").arg(all.CountSampleDates()).arg(all.CountPeriods()));
}

std::vector<qint32> AllFeeders()
{
    std::vector<qint32> keys;
    Rows r(QStringLiteral(R"(select GUID from "Fiders" order by GUID)"), std::vector<QVariant>{});
    while (r.next())
        keys.push_back(r.i32(0));
    return keys;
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

    TALLFiders all;
    all.SilentMode = true;
    all.FileBD = database;
    if (args.has(QStringLiteral("--no-topology")))
        Exclude(all.Options, flTopology);
    if (args.has(QStringLiteral("--samples")))
        Include(all.Options, flSelectedSamples);
    if (args.has(QStringLiteral("--results")))
        Include(all.Options, flSelectedResults);
    all.IDBD = args.value(QStringLiteral("--idbd"));
    OpenBD(all, true);
    if (feeders.empty())
        feeders = AllFeeders();
    AddFidersBD(all, feeders);
    all.FileXML = file;
    WriteXML(all);
    Print(QStringLiteral("Файл обмена записан: %1").arg(file));
    PrintContent(all);
    return 0;
}

int RunInfo(const QStringList& list)
{
    const Arguments args(list, {}, {});
    args.expectPositional(1);
    const QString file = args.positional()[0];
    if (!QFileInfo::exists(file))
        throw DbError(QStringLiteral("нет файла %1").arg(file));
    DecimalSeparatorScope separator; // the file's separator is in force only while it is read
    TALLFiders all;
    all.SilentMode = true;
    Include(all.Options, flXML_Read);
    ReadXML(all, file);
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
