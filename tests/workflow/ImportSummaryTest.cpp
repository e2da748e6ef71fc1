// What an import reports it stored, counted as an export counts what it wrote: a network exported and
// imported into an empty target gives the same numbers on both sides, also with the transformer
// branches that reading adds to the schemes, and for feeders that receive only samples and results.
#include "workflow/ImportSummary.h"

#include "workflow/ExchangeContent.h"
#include "workflow/ExportRun.h"
#include "workflow/ImportRun.h"

#include "exchange/ImportFixture.h"

#include <vector>

namespace {

// The counts that both summaries give, as one line.
QString Counts(int fiders, int nodes, int lines, int lvFiders, int lvNodes, int lvLines, int samples, int results)
{
    return QStringLiteral("фидеры %1, узлы %2, линии %3, линии 0,38 %4 (узлы %5, участки %6), замеры %7, результаты %8")
        .arg(fiders).arg(nodes).arg(lines).arg(lvFiders).arg(lvNodes).arg(lvLines).arg(samples).arg(results);
}
QString Counts(const TExchangeContent& c)
{
    return Counts(c.fiders, c.nodes, c.lines, c.lvFiders, c.lvNodes, c.lvLines, c.samples, c.results);
}
QString Counts(const TImportSummary& s)
{
    return Counts(s.fiders, s.nodes, s.lines, s.lvFiders, s.lvNodes, s.lvLines, s.samples, s.results);
}

class Summaries : public Import {
protected:
    // Exports the feeders (every one when none is named) with samples and results into `name`; the
    // counts the export reports.
    TExchangeContent Export(const QString& name, const std::vector<qint32>& feeders = {})
    {
        TExportRun run;
        run.Container().SilentMode = true;
        EXPECT_TRUE(run.OpenSource(source.database()));
        run.AddFeeders(feeders.empty() ? run.AllFeeders() : feeders);
        run.SetMeasurements(true, true);
        EXPECT_TRUE(run.Write(folder.filePath(name)));
        const TExchangeContent content = ContentOf(run.Container());
        RefData().SQLConnection.close();
        return content;
    }

    // The feeder of the source that the query names; the source is closed again.
    qint32 SourceFeeder(const char* sql)
    {
        const qint32 feeder = source.scalar(QString::fromUtf8(sql));
        source.connection().close();
        return feeder;
    }

    struct Imported {
        TImportSummary summary;
        QStringList lines;
        QStringList skipped; // the feeders and lines not placed, and the rows the store left out
    };

    // Imports `name` as the command line does: placed by the node links of an earlier import when
    // `links` names them, then by names; with the schemes or without; samples and results or none. The
    // node links made are saved into `saveLinks` when named.
    Imported ImportFile(const QString& name, bool topology, bool measurements, const QString& links = {},
                        const QString& saveLinks = {})
    {
        TImportRun run(target.database());
        run.ReadFile(folder.filePath(name), true);
        if (!links.isEmpty())
            run.LoadNodeLinks(folder.filePath(links));
        run.SetTopology(topology);
        run.SetMeasurements(measurements, measurements);
        if (!links.isEmpty()) {
            EXPECT_GT(run.Placement().PlaceByLinks(), 0);
        }
        run.Placement().PlaceByNames();
        const TPlacedCounts placed = run.Placed();
        const QStringList skipped = run.Placement().Skipped();
        const TNotPlaced notPlaced = run.Placement().NotPlaced();
        EXPECT_TRUE(run.Store());
        TALLFiders& all = run.Container();
        if (!saveLinks.isEmpty())
            run.SaveNodeLinks(folder.filePath(saveLinks));
        const TPlacedCounts stored = StoredCounts(all, placed);
        Imported imported{ImportSummaryOf(all, stored), ImportSummaryLines(all, stored, notPlaced, skipped + all.ErrList()),
                          skipped + all.ErrList()};
        RefData().SQLConnection.close();
        return imported;
    }

    int TargetRows(const char* sql) { return target.scalar(QString::fromUtf8(sql)); }
};

// Links between nodes of feeders (ExLines) whose other feeder is not in the file are left out, and are no
// part of the counts compared.
bool OnlyLinksBetweenFeeders(const QStringList& skipped)
{
    for (const QString& line : skipped)
        if (!line.startsWith(QStringLiteral("Связь узлов")))
            return false;
    return true;
}

TEST_F(Summaries, AnExportedNetworkImportedIntoAnEmptyTargetCountsWhatTheExportCounted)
{
    const TExchangeContent exported = Export(QStringLiteral("all.xml"));
    ASSERT_GT(exported.lvFiders, 0);
    ASSERT_GT(exported.samples, 0);
    ASSERT_GT(exported.results, 0);

    const Imported imported = ImportFile(QStringLiteral("all.xml"), true, true);
    EXPECT_EQ(imported.skipped, QStringList());
    EXPECT_EQ(Counts(imported.summary), Counts(exported));
    EXPECT_EQ(imported.summary.newFiders, exported.fiders);
    EXPECT_EQ(imported.summary.samplesOnly, 0);
    // Results are calculations: one head row each, however many balance groups it has.
    EXPECT_EQ(imported.summary.results, TargetRows(R"(select (select count(*) from "MVResults") + (select count(*) from "LVResults") from rdb$database)"));
    EXPECT_GT(imported.summary.resultRows, imported.summary.results);
    EXPECT_EQ(imported.lines.mid(0, 6),
              (QStringList{QStringLiteral("Фидеры: новых %1 (записано %1), только замеры и результаты 0").arg(exported.fiders),
                           QStringLiteral("Узлы: %1").arg(exported.nodes), QStringLiteral("Линии: %1").arg(exported.lines),
                           QStringLiteral("Линии 0,38 кВ: %1 (узлов %2, участков %3)").arg(exported.lvFiders).arg(exported.lvNodes).arg(exported.lvLines),
                           QStringLiteral("Замеры: %1").arg(exported.samples),
                           QStringLiteral("Результаты: %1 (строк по балансам %2)").arg(exported.results).arg(imported.summary.resultRows)}));
    EXPECT_EQ(imported.lines.back(), QStringLiteral("Пропущено: 0"));
}

TEST_F(Summaries, TheTransformerBranchesOfAFeederWithA038kVLineAreNotCountedAsLines)
{
    const qint32 feeder = SourceFeeder(R"(select min(n."OwnerGUID") from "LVFiders" v join "Nodes" n on n.GUID=v."OwnerGUID")");
    ASSERT_GT(feeder, 0);
    const TExchangeContent exported = Export(QStringLiteral("one.xml"), {feeder});
    ASSERT_EQ(exported.fiders, 1);
    ASSERT_GT(exported.lvFiders, 0);

    const Imported imported = ImportFile(QStringLiteral("one.xml"), true, true);
    EXPECT_TRUE(OnlyLinksBetweenFeeders(imported.skipped)) << imported.skipped.join('\n').toStdString();
    EXPECT_EQ(Counts(imported.summary), Counts(exported));
    // The branches were stored, and the lines counted are the others.
    EXPECT_GT(TargetRows(R"(select count(*) from "Lines" where "Provod"=-1)"), 0);
    EXPECT_EQ(imported.summary.lines, TargetRows(R"(select count(*) from "Lines" where "Provod"<>-1)"));
    EXPECT_EQ(imported.summary.lvFiders, TargetRows(R"(select count(*) from "LVFiders")"));
}

TEST_F(Summaries, AFeederThatReceivesOnlySamplesAndResultsCountsThemAsTheExportDid)
{
    // A feeder without 0.38 kV lines: those of an existing feeder are not placed.
    const qint32 feeder = SourceFeeder(R"(select min(f.GUID) from "Fiders" f where not exists (select 1 from "LVFiders" v )"
                                       R"(join "Nodes" n on n.GUID=v."OwnerGUID" where n."OwnerGUID"=f.GUID))");
    ASSERT_GT(feeder, 0);
    const TExchangeContent exported = Export(QStringLiteral("one.xml"), {feeder});
    ASSERT_GT(exported.samples, 0);
    ASSERT_GT(exported.results, 0);

    const Imported schemes = ImportFile(QStringLiteral("one.xml"), true, false, {}, QStringLiteral("links.xml"));
    EXPECT_TRUE(OnlyLinksBetweenFeeders(schemes.skipped)) << schemes.skipped.join('\n').toStdString();
    EXPECT_EQ(Counts(schemes.summary),
              Counts(1, exported.nodes, exported.lines, exported.lvFiders, exported.lvNodes, exported.lvLines, 0, 0));

    const Imported measurements = ImportFile(QStringLiteral("one.xml"), false, true, QStringLiteral("links.xml"));
    EXPECT_EQ(measurements.skipped, QStringList());
    EXPECT_EQ(measurements.summary.newFiders, 0);
    EXPECT_EQ(measurements.summary.samplesOnly, 1);
    EXPECT_EQ(Counts(measurements.summary), Counts(0, 0, 0, 0, 0, 0, exported.samples, exported.results));
}

TEST_F(Summaries, APartialImportCountsWhatWasNotPlacedInOneLineAndSkipsOnlyWhatWasRefused)
{
    Export(QStringLiteral("all.xml"));
    TImportRun run(target.database());
    run.ReadFile(folder.filePath(QStringLiteral("all.xml")), true);
    run.SetMeasurements(true, true);
    ImportPlacement& plan = run.Placement();
    // The file's first branch onto the target's company.
    TTreeNodes& files = plan.FileTree();
    files.ExpandAll();
    TTreeNode* branch = nullptr;
    for (TTreeNode* node : files.AllNodes())
        if (!branch && node->Level() == kLevelBranch)
            branch = node;
    ASSERT_NE(branch, nullptr);
    auto& company = static_cast<TmoxTreeNode&>(*plan.DatabaseTree().Item(0));
    ASSERT_EQ(plan.DropOn(static_cast<TExchangeTreeNode&>(*branch), company).kind, ImportPlacement::Drop::Copied);
    // One feeder with 0.38 kV lines taken back out of it.
    const auto withLines = [](const TTreeNode* fider) {
        for (int i = 0; fider && i < fider->Count(); ++i)
            if (fider->Item(i)->Count() > 0)
                return true;
        return false;
    };
    TTreeNodes& targets = plan.DatabaseTree();
    targets.ExpandAll();
    TmoxTreeNode* takenBack = nullptr;
    for (TTreeNode* node : targets.AllNodes()) {
        auto* copy = static_cast<TmoxTreeNode*>(node);
        if (!takenBack && copy->Level() == kLevelFider && copy->Added() && withLines(copy->FileNode()))
            takenBack = copy;
    }
    ASSERT_NE(takenBack, nullptr);
    ASSERT_TRUE(plan.Remove(*takenBack));

    TALLFiders& all = run.Container();
    int fiders = 0;
    int lvFiders = 0;
    for (int i = 0; i < all.CountFiders(); ++i)
        fiders += all.Fider(i)->selected ? 0 : 1;
    for (int i = 0; i < all.LVFiderCount(); ++i)
        lvFiders += all.LVFider(i)->selected ? 0 : 1;
    ASSERT_GT(fiders, 0);
    ASSERT_GT(lvFiders, 0);
    const TPlacedCounts placed = run.Placed();
    const TNotPlaced notPlaced = plan.NotPlaced();
    const QStringList skipped = plan.Skipped();
    ASSERT_TRUE(run.Store());
    const QStringList lines = ImportSummaryLines(all, StoredCounts(all, placed), notPlaced, skipped + all.ErrList());
    RefData().SQLConnection.close();

    // One line counts them (its wording is the table test's below).
    EXPECT_TRUE(lines.contains(NotPlacedLine(TNotPlaced{fiders, lvFiders}))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Пропущено: %1").arg((skipped + all.ErrList()).size())));
    // Only the links to feeders that were not written are named, no line for each feeder left out.
    EXPECT_TRUE(OnlyLinksBetweenFeeders(skipped + all.ErrList())) << (skipped + all.ErrList()).join('\n').toStdString();
    EXPECT_EQ(TargetRows(R"(select count(*) from "Fiders")"), all.CountFiders() - fiders);
}

TEST(ImportSummaryLines, CountWhatWasNotPlacedAndEndWithTheSkippedRowsIndentedBelowTheirNumber)
{
    TALLFiders all;
    const QStringList lines =
        ImportSummaryLines(all, TPlacedCounts{}, TNotPlaced{856, 3111}, {QStringLiteral("Линия 5"), QStringLiteral("Узел 7")});
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.mid(7), (QStringList{QStringLiteral("Не размещены: 856 фидеров, 3111 линий 0,38 кВ"), QStringLiteral("Пропущено: 2"),
                                         QStringLiteral("  Линия 5"), QStringLiteral("  Узел 7")}));
    // Everything placed: no such line.
    EXPECT_EQ(ImportSummaryLines(all, TPlacedCounts{}, TNotPlaced{}, {}).size(), 8);
}

TEST(ImportSummaryLines, NameTheNotPlacedInTheFormTheirNumberTakes)
{
    const struct {
        TNotPlaced notPlaced;
        const char* line;
    } cases[] = {
        {{1, 1}, "Не размещены: 1 фидер, 1 линия 0,38 кВ"},
        {{2, 4}, "Не размещены: 2 фидера, 4 линии 0,38 кВ"},
        {{11, 14}, "Не размещены: 11 фидеров, 14 линий 0,38 кВ"},
        {{21, 22}, "Не размещены: 21 фидер, 22 линии 0,38 кВ"},
        {{111, 112}, "Не размещены: 111 фидеров, 112 линий 0,38 кВ"},
        {{5, 0}, "Не размещены: 5 фидеров"},
        {{0, 30}, "Не размещены: 30 линий 0,38 кВ"},
        {{0, 0}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotPlacedLine(c.notPlaced), QString::fromUtf8(c.line));
}

} // namespace
