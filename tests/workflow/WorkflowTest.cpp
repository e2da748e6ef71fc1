// The export and import roads that the windows and the command-line tool both walk: what the choices
// of the check boxes reach, and the import launched from the main window or the command line.
#include "workflow/ExportRun.h"
#include "workflow/ImportRun.h"
#include "workflow/ExchangeContent.h"

#include "exchange/ExchangeFile.h"
#include "exchange/ImportFixture.h"
#include "support/ExportFixture.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

// The import tests' source and target; the source exported here through the export road.
class Roads : public Import {
protected:
    QString Export()
    {
        TExportRun run;
        run.Container().SilentMode = true;
        EXPECT_TRUE(run.OpenSource(source.database()));
        run.AddFeeders(run.AllFeeders());
        run.SetMeasurements(true, true);
        const QString file = folder.filePath(QStringLiteral("exchange.xml"));
        EXPECT_TRUE(run.Write(file));
        RefData().SQLConnection.close();
        return file;
    }
};

TEST_F(Roads, TheChoicesOfWhatGoesAlongReachEveryFeederAndLine)
{
    const QString file = Export();
    TImportRun run(target.database());
    run.ReadFile(file, true);
    TALLFiders& all = run.Container();
    ASSERT_GT(all.CountFiders(), 0);
    ASSERT_GT(all.LVFiderCount(), 0);
    struct Case {
        bool topology, samples, results;
    };
    for (const Case c : {Case{true, true, false}, Case{false, false, true}, Case{true, false, false}}) {
        run.SetTopology(c.topology);
        run.SetMeasurements(c.samples, c.results);
        for (const flOption options : {all.Options, all.Fider(0)->Options, all.Fider(all.CountFiders() - 1)->Options,
                                       all.LVFider(0)->Options}) {
            EXPECT_EQ(Has(options, flTopology), c.topology);
            EXPECT_EQ(Has(options, flSelectedSamples), c.samples);
            EXPECT_EQ(Has(options, flSelectedResults), c.results);
        }
    }
}

TEST_F(Roads, AnImportWithoutSchemesStoresTheFeedersAloneAndWithoutSamplesNoSamples)
{
    const QString file = Export();
    TImportRun run(target.database());
    run.ReadFile(file, true);
    run.SetTopology(false);
    run.SetMeasurements(false, false);
    run.Placement().PlaceByNames();
    const TPlacedCounts placed = run.Placed();
    EXPECT_EQ(placed.newFiders, 3);
    run.Container().SilentMode = true;
    ASSERT_TRUE(run.Store());
    RefData().SQLConnection.close();
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Fiders")")), 3);
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Nodes")")), 0);
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "LVNodes")")), 0);
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "PSamples")")), 0);
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "MVResults")")), 0);
}

TEST_F(Roads, AnExportWhoseFileChoiceIsCancelledWritesNothing)
{
    TExportRun run;
    run.Container().SilentMode = true;
    ASSERT_TRUE(run.OpenSource(source.database()));
    run.AddFeeders(run.AllFeeders());
    ui.fileAnswers.push_back(QString());
    EXPECT_FALSE(run.Write());
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_TRUE(ui.fileDialogs[0].save);
}

TEST_F(Roads, TheLaunchedImportAsksForAMissingDatabaseAndEndsWhenThatIsCancelled)
{
    ui.fileAnswers.push_back(QString());
    const QStringList errors = RunImport(folder.filePath(QStringLiteral("missing.fdb")),
                                         folder.filePath(QStringLiteral("missing.xml")), true);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.merges, 0);
}

TEST_F(Roads, TheLaunchedImportHandsTheNamedFilesToTheImportWindowAndPutsTheSeparatorBack)
{
    const QString file = Export();
    SetDecimalSeparator(QLatin1Char(','));
    ui.mergeAnswers.push_back([&](TALLFiders& shown) {
        EXPECT_EQ(shown.FileBD, target.database());
        EXPECT_EQ(shown.FileXML, file);
        EXPECT_TRUE(shown.SilentMode);
        SetDecimalSeparator(QLatin1Char('.')); // as reading a file of another machine does
        shown.AddError(QStringLiteral("ошибка"));
        return false; // closed without importing
    });
    EXPECT_EQ(RunImport(target.database(), file, true), QStringList{QStringLiteral("ошибка")});
    EXPECT_EQ(ui.merges, 1);
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));

    ui.mergeAnswers.push_back([](TALLFiders&) -> bool {
        SetDecimalSeparator(QLatin1Char('.'));
        throw std::runtime_error("the window failed");
    });
    EXPECT_THROW(RunImport(target.database(), file, false), std::runtime_error);
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
}

// The launched import is silent (no window of the reference check), but a file that lacks entries its
// lines name is not stored: the rows would name entries of the target that are not theirs.
TEST_F(Roads, TheLaunchedSilentImportStoresNoFileThatLacksReferences)
{
    pugi::xml_document document;
    LoadExchangeDocument(document, Export());
    pugi::xml_node conductors = document.document_element().child("Reference").child("Provods");
    const QString missing = QString::fromUtf8(conductors.first_child().child_value("Ident"));
    conductors.remove_child(conductors.first_child());
    const QString file = folder.filePath(QStringLiteral("lacking.xml"));
    SaveExchangeDocument(document, file);

    ui.mergeAnswers.push_back([&](TALLFiders& shown) {
        // The window reads the named file and everything is placed.
        Include(shown.Options, flXML_Read);
        EXPECT_TRUE(ReadXML(shown, file));
        EXPECT_EQ(shown.ErrList().filter(QRegularExpression(QStringLiteral("^Провод.*=%1$").arg(missing))).size(), 1)
            << shown.ErrList().join('\n').toStdString();
        EXPECT_TRUE(ui.errorLists.empty());
        RefData().setDatabase(shown.FileBD); // the window's connection, as the import window points it
        ImportPlacement(shown, RefData().SQLConnection).PlaceByNames();
        return true;
    });
    const QStringList errors = RunImport(target.database(), file, true);
    EXPECT_EQ(errors.filter(QRegularExpression(QStringLiteral("^Провод.*=%1$").arg(missing))).size(), 1) << errors.join('\n').toStdString();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_TRUE(ui.messages.back().text.startsWith(QStringLiteral("Данные не сохранены"))) << ui.messages.back().text.toStdString();
    EXPECT_EQ(ui.beeps, 0);
    RefData().SQLConnection.close();
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Fiders")")), 0);
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Provods")")), 0);
}

// What an import reads into a container that held another file: nothing of that file stays, nothing
// of the new one is placed, and a file that cannot be read leaves the container empty.
TEST_F(Roads, AFileReadForImportReplacesTheOneReadBeforeWhollyAndABrokenOneLeavesNothing)
{
    const QString file = Export();
    TALLFiders once;
    ReadImportFile(once, file);
    const TExchangeContent content = ContentOf(once);
    ASSERT_GT(content.lvFiders, 0);
    // Read under a progress window that follows the feeders and 0.38 kV lines.
    const int items = content.fiders + content.lvFiders;
    ASSERT_GE(ui.progress.size(), 3u);
    EXPECT_EQ(ui.progress.front(), -items - 1);
    EXPECT_EQ(ui.progress[ui.progress.size() - 2], items);
    EXPECT_EQ(ui.progress.back(), -1);

    TALLFiders all;
    ReadImportFile(all, file);
    all.Fider(0)->selected = true;
    all.LVFider(0)->selected = true;
    ReadImportFile(all, file);
    EXPECT_EQ(ContentSummary(ContentOf(all)), ContentSummary(content));
    EXPECT_EQ(PlacedCounts(all).newFiders + PlacedCounts(all).lvFiders, 0);

    const QString broken = folder.filePath(QStringLiteral("broken.xml"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<MOX><Fiders><Fider>");
    out.close();
    EXPECT_ANY_THROW(ReadImportFile(all, broken));
    EXPECT_EQ(all.CountFiders(), 0);
    EXPECT_EQ(all.LVFiderCount(), 0);
    EXPECT_TRUE(all.FileXML.isEmpty());
}

// A source database named in the exchange file's place: everything it holds is read as from a file
// exported of it, the container names the source, and the target is the connection's database again.
TEST_F(Roads, ASourceDatabaseIsReadAsTheFileExportedOfIt)
{
    const QString file = Export();
    TALLFiders fromFile;
    ReadImportFile(fromFile, file);

    TALLFiders all;
    all.FileBD = target.database();
    RefData().setDatabase(all.FileBD);
    std::unique_ptr<DbConnection> sourceConnection;
    ReadImportSource(all, source.database(), sourceConnection);
    EXPECT_EQ(ContentSummary(ContentOf(all)), ContentSummary(ContentOf(fromFile)));
    EXPECT_EQ(all.FileXML, source.database());
    ASSERT_TRUE(sourceConnection) << "the store reads the source again through a connection of its own";
    EXPECT_EQ(sourceConnection->params().database, source.database());
    EXPECT_EQ(RefData().SQLConnection.params().database, target.database());
    EXPECT_EQ(Lines(RefData().SQLConnection, QStringLiteral(R"(select "Name" from "AOEnergo")")),
              QStringList{QStringLiteral("Целевая компания")});
}

} // namespace
