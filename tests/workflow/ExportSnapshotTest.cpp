// An export reads its source as of one moment: what another connection commits while the export runs
// (a new feeder with its nodes and samples, a new sample date, samples added to the exported feeders)
// is in none of the file, wherever the export stands when it comes.
#include "support/ExportFixture.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// A file's text without the time it was written.
QString Text(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    static const QRegularExpression written(QStringLiteral("<modification>[^<]*</modification>"));
    return QString::fromUtf8(f.readAll()).remove(written);
}

// Where two texts part: the first line that differs in each, empty when they are the same.
QString Difference(const QString& a, const QString& b)
{
    const QStringList x = a.split(QLatin1Char('\n'));
    const QStringList y = b.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
        if (x.value(i) != y.value(i))
            return QStringLiteral("line %1: %2 | %3").arg(i + 1).arg(x.value(i).trimmed(), y.value(i).trimmed());
    return {};
}

class ExportSnapshot : public ExportFixture {
protected:
    // What an import committed by another user adds, in one transaction: a sample date, a feeder with
    // two nodes and its samples, a substation with a new transformer in the network's first feeder, and
    // samples of that feeder and its head node for the new date.
    void CommitAnotherImport()
    {
        DbConnection other;
        other.setParams(source.params());
        other.startTransaction();
        const auto key = [&](const QString& sql, const std::vector<QVariant>& values) {
            SqlStatement& s = other.execute(sql, values);
            EXPECT_TRUE(s.next());
            const int value = s.value(0).toInt();
            s.finish();
            return value;
        };
        const int date = key(QStringLiteral(R"(insert into "SamplesDates" ("Ident","Name","Period","SampleDate1","SampleDate2")
            values (next value for "SamplesDateIdent", ?, (select min("Ident") from "Periods"), ?, ?) returning "Ident")"),
                             {QStringLiteral("Новая дата"), QDateTime(QDate(2030, 1, 1), QTime(0, 0)),
                              QDateTime(QDate(2030, 2, 1), QTime(0, 0))});
        const int feeder = key(QStringLiteral(R"(insert into "Fiders" (GUID,"Name","OwnerGUID")
            values (next value for "GUIDIdent", ?, (select min(GUID) from "Sections")) returning GUID)"),
                               {QStringLiteral("Новый фидер")});
        other.execute(QStringLiteral(R"(insert into "Nodes" (GUID,"OwnerGUID","Name") values (?, ?, ?))"),
                      {feeder, feeder, QStringLiteral("Голова")});
        const int node = key(QStringLiteral(R"(insert into "Nodes" (GUID,"OwnerGUID","Name")
            values (next value for "GUIDIdent", ?, ?) returning GUID)"), {feeder, QStringLiteral("ТП-1")});
        const int first = key(QStringLiteral(R"(select min(GUID) from "Fiders" where GUID<>?)"), {feeder});
        const QString sample = QStringLiteral(R"(insert into "PSamples" ("SampleIdent",GUID,"Uby","Pgy","Qgy") values (?, ?, 10.5, 1, 0.5))");
        const QString load = QStringLiteral(R"(insert into "PLoads" ("SampleIdent",GUID,"LoadType","Param1","Param2") values (?, ?, 1, 0.1, 0.05))");
        // A substation node of the first feeder with a transformer new to the database.
        const int transformer = key(QStringLiteral(R"(insert into "Transforms2" ("Unom","TypeTR","Snom","Uk","Pxx","Pkz","Ixx","UnomB","UnomH")
            values (10, ?, 400, 4.5, 0.9, 5.5, 2, 10, 0.4) returning "Ident")"), {QStringLiteral("ТМ-НОВ")});
        other.execute(QStringLiteral(R"(insert into "Nodes" (GUID,"OwnerGUID","Name","Transf") values (next value for "GUIDIdent", ?, ?, ?))"),
                      {first, QStringLiteral("ТП-новая"), transformer});
        other.execute(sample, {date, feeder});
        other.execute(load, {date, node});
        other.execute(sample, {date, first});
        other.execute(load, {date, first});
        other.commit();
    }

    // The whole road of the command-line export: all feeders with samples and results, with
    // `meanwhile` run after the step it names.
    enum class Step { None, Opened, Listed, Loaded };
    void Export(const QString& file, Step meanwhile)
    {
        TExportRun run;
        run.Container().SilentMode = true;
        run.SetMeasurements(true, true);
        ASSERT_TRUE(run.OpenSource(source.database()));
        if (meanwhile == Step::Opened)
            CommitAnotherImport();
        const std::vector<qint32> feeders = run.AllFeeders();
        if (meanwhile == Step::Listed)
            CommitAnotherImport();
        run.AddFeeders(feeders);
        if (meanwhile == Step::Loaded)
            CommitAnotherImport();
        ASSERT_TRUE(run.Write(file));
    }
};

TEST_F(ExportSnapshot, AnImportCommittedWhileTheExportRunsIsInNoneOfItsFile)
{
    const QString before = FilePath(QStringLiteral("before.xml"));
    Export(before, Step::None);
    const QString expected = Text(before);
    ASSERT_FALSE(expected.isEmpty());

    struct Case {
        const char* when;
        Step step;
    };
    for (const Case& c : {Case{"after the sample dates were read", Step::Opened},
                          Case{"after the feeders were listed", Step::Listed},
                          Case{"after the schemes were loaded", Step::Loaded}}) {
        SCOPED_TRACE(c.when);
        const QString during = FilePath(QStringLiteral("during.xml"));
        Export(during, c.step);
        EXPECT_EQ(Difference(Text(during), expected), QString()) << "the file holds the database as the export found it";

        // The import did commit: the next export has it.
        const QString after = FilePath(QStringLiteral("after.xml"));
        Export(after, Step::None);
        EXPECT_NE(ContentOfFile(after), ContentOfFile(before));
        // Back to the network the export started from.
        DbConnection undo;
        undo.setParams(source.params());
        undo.execute(QStringLiteral(R"(delete from "Fiders" where "Name"=?)"), {QStringLiteral("Новый фидер")});
        undo.execute(QStringLiteral(R"(delete from "Nodes" where "Name"=?)"), {QStringLiteral("ТП-новая")});
        undo.execute(QStringLiteral(R"(delete from "Transforms2" where "TypeTR"=?)"), {QStringLiteral("ТМ-НОВ")});
        undo.execute(QStringLiteral(R"(delete from "PLoads" where "SampleIdent"=(select "Ident" from "SamplesDates" where "Name"=?))"),
                     {QStringLiteral("Новая дата")});
        undo.execute(QStringLiteral(R"(delete from "PSamples" where "SampleIdent"=(select "Ident" from "SamplesDates" where "Name"=?))"),
                     {QStringLiteral("Новая дата")});
        undo.execute(QStringLiteral(R"(delete from "SamplesDates" where "Name"=?)"), {QStringLiteral("Новая дата")});
        const QString again = FilePath(QStringLiteral("again.xml"));
        Export(again, Step::None);
        ASSERT_EQ(Difference(Text(again), expected), QString()) << "the source is as it was";
    }
}

} // namespace
