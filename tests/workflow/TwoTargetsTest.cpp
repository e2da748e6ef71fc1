// One process, several databases: every run works on connections of its own, so an import into one
// target, an export from another database and an import into a second target each reach their own
// database and no other.
#include "workflow/ExchangeContent.h"
#include "workflow/ExportRun.h"
#include "workflow/ImportRun.h"

#include "exchange/ImportFixture.h"

namespace {

class TwoTargets : public ::testing::Test {
protected:
    TestDatabase source;  // the network the first file carries
    TestDatabase third;   // "C": exported from between the two imports
    TestDatabase targetA;
    TestDatabase targetB;
    ScriptedInteraction ui;
    QTemporaryDir folder;
    DecimalSeparatorScope separator;

    void SetUp() override
    {
        // Networks of different sizes: what lands where shows in every count.
        FillDemoNetwork(source.connection(), DemoOptions{3, 11});
        FillDemoNetwork(third.connection(), DemoOptions{5, 23});
        for (TestDatabase* target : {&targetA, &targetB})
            target->connection().execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))"),
                                         {QVariant(77), QVariant(QStringLiteral("Целевая компания"))});
        CloseAll();
    }
    void TearDown() override { ReleaseDataModules(); }

    // The tests' own connections let go, so that only the runs' connections are attached meanwhile.
    void CloseAll()
    {
        for (TestDatabase* db : {&source, &third, &targetA, &targetB})
            db->connection().close();
    }

    // Every feeder of `db` with samples and results into `name`; what the file carries.
    TExchangeContent Export(TestDatabase& db, const QString& name)
    {
        TExportRun run;
        run.Container().SilentMode = true;
        EXPECT_TRUE(run.OpenSource(db.database()));
        run.AddFeeders(run.AllFeeders());
        run.SetMeasurements(true, true);
        EXPECT_TRUE(run.Write(folder.filePath(name)));
        return ContentOf(run.Container());
    }

    // The file into `target`, placed by names, with samples and results.
    void ImportInto(TestDatabase& target, const QString& name)
    {
        TImportRun run(target.database());
        run.ReadFile(folder.filePath(name), true);
        run.SetMeasurements(true, true);
        run.Placement().PlaceByNames();
        ASSERT_TRUE(run.Store());
    }

    // What a database holds of the tables an exchange fills, the names of its feeders last.
    static QStringList Held(TestDatabase& db)
    {
        QStringList held = TableCounts(db.connection());
        held << Lines(db.connection(), QStringLiteral(R"(select "Name" from "Fiders" order by "Name")")).join(QLatin1Char(','));
        db.connection().close();
        return held;
    }

    static int Rows(TestDatabase& db, const char* table)
    {
        const int rows = db.scalar(QStringLiteral(R"(select count(*) from "%1")").arg(QLatin1String(table)));
        db.connection().close();
        return rows;
    }

    // The counts of a database that an exchange file gives exactly, against those the file carried.
    static void ExpectCarried(TestDatabase& db, const TExchangeContent& file)
    {
        EXPECT_EQ(Rows(db, "Fiders"), file.fiders);
        EXPECT_EQ(Rows(db, "Nodes"), file.nodes);
        EXPECT_EQ(Rows(db, "LVFiders"), file.lvFiders);
        EXPECT_EQ(Rows(db, "LVNodes"), file.lvNodes);
        EXPECT_EQ(Rows(db, "LVLines"), file.lvLines);
    }
};

TEST_F(TwoTargets, EachRunReachesItsOwnDatabasesOnly)
{
    const QStringList emptyTarget = Held(targetB);
    const QStringList thirdBefore = Held(third);
    const QString sourceFeeders = Held(source).constLast();
    const QString thirdFeeders = thirdBefore.constLast();
    ASSERT_NE(sourceFeeders, thirdFeeders);

    const TExchangeContent first = Export(source, QStringLiteral("first.xml"));
    ASSERT_GT(first.fiders, 0);
    ASSERT_GT(first.lvFiders, 0);
    ImportInto(targetA, QStringLiteral("first.xml"));
    const QStringList aAfterItsImport = Held(targetA);
    EXPECT_EQ(Held(targetB), emptyTarget) << "the first import reached only its target";

    const TExchangeContent second = Export(third, QStringLiteral("second.xml"));
    ASSERT_GT(second.fiders, first.fiders);
    ImportInto(targetB, QStringLiteral("second.xml"));

    ExpectCarried(targetA, first);
    ExpectCarried(targetB, second);
    EXPECT_EQ(Held(targetA), aAfterItsImport) << "the export and the second import left A alone";
    EXPECT_EQ(Held(targetA).constLast(), sourceFeeders);
    EXPECT_EQ(Held(targetB).constLast(), thirdFeeders);
    EXPECT_EQ(Held(third), thirdBefore) << "an export writes nothing";

    // The runs' connections went with the runs; the process-wide ones were never needed.
    EXPECT_EQ(OpenAttachmentCount(), 0);
    EXPECT_FALSE(IsConnected());
}

} // namespace
