// The command-line tool as a user runs it: its exit codes and messages for wrong arguments and bad
// input (one Russian line each, found before anything is changed: the files and rows it would touch are
// checked to be as they were), and an export of a demo database whose file, read back by `info`, holds
// what the export said it wrote.
#include "database/DbConnection.h"
#include "exchange/ExchangeFile.h"

#include "support/ImportedRows.h"

#include "ToolRuns.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <unistd.h>

namespace {

// Fixture whose static helpers are shared by every test in the process: tools run with the same
// settings, scratch files go into one folder, and the demo database is built on first use and then
// reused.
class CommandLine : public ::testing::Test {
protected:
    static QTemporaryDir& Folder()
    {
        // A function-local static is created on the first call and removed only at program exit,
        // so every test writes into the same folder; each test therefore uses file names no other
        // test uses (all.xml, two.xml, round.xml and so on).
        static QTemporaryDir folder;
        return folder;
    }
    static QString Path(const QString& name) { return Folder().filePath(name); }

    // Embedded databases: the engine's own account.
    static ToolRun Tool(const QStringList& arguments)
    {
        // Each run is handed a settings path named config inside the scratch folder, plus the user
        // name and password shown, so all runs share one environment.
        return RunTool(arguments, ToolEnvironment(Path(QStringLiteral("config")), QStringLiteral("SYSDBA"), QStringLiteral("masterkey")));
    }

    // A small demo database, made once for the whole suite.
    static QString DemoDatabase()
    {
        // The lambda runs only on the first call. It uses EXPECT rather than ASSERT because ASSERT
        // cannot be used in a function that returns a value. If creation fails, the path is still
        // returned, and each caller then fails on its own call.
        static const QString db = [] {
            const QString path = Path(QStringLiteral("demo.fdb"));
            // Later expectations depend on these arguments: six feeders give the "Фидеры: 6",
            // "новых 6" and 6/5 stored-feeder numbers checked below.
            const ToolRun made = Tool({QStringLiteral("create-db"), path, QStringLiteral("--demo"), QStringLiteral("--feeders"),
                                   QStringLiteral("6"), QStringLiteral("--seed"), QStringLiteral("3")});
            EXPECT_EQ(made.code, 0) << made.err.toStdString();
            return path;
        }();
        return db;
    }
};

// The counts both commands print, without the line that names the file written.
QString Counts(const QString& output)
{
    // Keeps the lines from the first one starting with the feeders caption through the last one
    // containing the measurement-dates caption. For lines "A", "Фидеры: 6", "B", "Даты замеров:
    // 2", "C" it returns those three middle lines. If neither output has the block, both sides
    // come back empty and compare equal, which is why the export's own feeder line is checked
    // separately.
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (!lines.isEmpty() && !lines.front().startsWith(QStringLiteral("Фидеры:")))
        lines.removeFirst();
    while (!lines.isEmpty() && !lines.back().contains(QStringLiteral("Даты замеров")))
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

TEST_F(CommandLine, ExportedFileReadsBackWithTheCountsTheExportPrinted)
{
    // An export with samples and results, then `info` on the file it wrote; both must print the
    // same block of counts.
    const QString file = Path(QStringLiteral("all.xml"));
    const ToolRun exported = Tool({QStringLiteral("export"), DemoDatabase(), file, QStringLiteral("--samples"),
                               QStringLiteral("--results"), QStringLiteral("--idbd"), QStringLiteral("demo")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.contains(QStringLiteral("Фидеры: 6"))) << exported.out.toStdString();
    // Zero measurement or result counts would mean --samples or --results had no effect, and an
    // equal comparison below would then prove little.
    EXPECT_FALSE(exported.out.contains(QStringLiteral("Замеры: 0"))) << exported.out.toStdString();
    EXPECT_FALSE(exported.out.contains(QStringLiteral("Результаты: 0"))) << exported.out.toStdString();

    const ToolRun info = Tool({QStringLiteral("info"), file});
    EXPECT_EQ(info.code, 0) << info.out.toStdString() << info.err.toStdString();
    EXPECT_EQ(Counts(info.out), Counts(exported.out));
    // A file written whole by the tool must report all of its references as present.
    EXPECT_TRUE(info.out.contains(QStringLiteral("Все ссылки"))) << info.out.toStdString();
}

TEST_F(CommandLine, ExportOfNamedFeedersWithoutMeasurements)
{
    const QString file = Path(QStringLiteral("two.xml"));
    // Feeder keys of the demo network are not known here: take two from a full export's file.
    const ToolRun all = Tool({QStringLiteral("export"), DemoDatabase(), file});
    ASSERT_EQ(all.code, 0) << all.err.toStdString();
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(text.readAll());
    QStringList keys;
    // Walks the feeder elements in file order and stops after two keys.
    for (qsizetype at = xml.indexOf(QStringLiteral("<Fider>")); at >= 0 && keys.size() < 2;
         at = xml.indexOf(QStringLiteral("<Fider>"), at + 1)) {
        // Adding 6 skips the six characters of the opening GUID tag. The key runs up to the next
        // '<', so "<Fider><GUID>12</GUID>" yields "12". The first GUID after a feeder tag is taken
        // as that feeder's own.
        const qsizetype from = xml.indexOf(QStringLiteral("<GUID>"), at) + 6;
        keys << xml.mid(from, xml.indexOf(QLatin1Char('<'), from) - from);
    }
    ASSERT_EQ(keys.size(), 2);

    // No --samples or --results are passed, so the measurement and result counts must both be zero
    // while exactly the two named feeders are written.
    const ToolRun two = Tool({QStringLiteral("export"), DemoDatabase(), file, QStringLiteral("--feeder"), keys[0],
                          QStringLiteral("--feeder"), keys[1]});
    ASSERT_EQ(two.code, 0) << two.err.toStdString();
    EXPECT_TRUE(two.out.contains(QStringLiteral("Фидеры: 2"))) << two.out.toStdString();
    EXPECT_TRUE(two.out.contains(QStringLiteral("Замеры: 0"))) << two.out.toStdString();
    EXPECT_TRUE(two.out.contains(QStringLiteral("Результаты: 0"))) << two.out.toStdString();
}

TEST_F(CommandLine, InfoOfAFileLackingReferencesListsThemAndExitsWith3)
{
    const QString file = Path(QStringLiteral("lacking.xml"));
    // A minimal file: one balance item and one feeder whose node points at transformer 55. The
    // file has no reference section, so that entry is missing.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MOXStorage><Balances><BalanceItem><Ident>1</Ident>"
              "<TEXT>Б</TEXT></BalanceItem></Balances><Fiders><Fider><GUID>5</GUID><Nodes><Node><GUID>7</GUID>"
              "<onBalance>1</onBalance><ReferenceType>4</ReferenceType><Transf>55</Transf></Node></Nodes>"
              "</Fider></Fiders></MOXStorage>");
    out.close();
    const ToolRun info = Tool({QStringLiteral("info"), file});
    // Exit code 3 is the one this suite expects when entries are missing; the missing entry is
    // listed by kind and key.
    EXPECT_EQ(info.code, 3);
    EXPECT_TRUE(info.out.contains(QStringLiteral("Трансформатор=55"))) << info.out.toStdString();
}

// Runs one statement on a database the tool wrote: the first value it returns, -1 when none.
int Sql(const QString& database, const QString& sql)
{
    // An invalid value (no row came back) becomes -1, so a failed query cannot be mistaken for a
    // count of 0.
    const QVariant value = DatabaseValue(database, sql);
    return value.isValid() ? IntValue(value) : -1;
}

// Rows of one table.
int Count(const QString& database, const char* table)
{
    // The table name is double-quoted so the mixed-case identifier is matched exactly. It is
    // inserted unescaped, so callers pass only fixed literal names.
    return Sql(database, QStringLiteral(R"(select count(*) from "%1")").arg(QLatin1String(table)));
}

// Three imports in sequence into one target, each relying on the state the previous one left: a
// dry run, a real import that saves node links, and a samples-only import that reads those links
// back.
TEST_F(CommandLine, ImportIntoAnEmptyTargetThenAgainAsSamplesOnly)
{
    const QString file = Path(QStringLiteral("round.xml"));
    ASSERT_EQ(Tool({QStringLiteral("export"), DemoDatabase(), file, QStringLiteral("--samples"), QStringLiteral("--results")}).code, 0);
    const QString target = Path(QStringLiteral("round-target.fdb"));
    const ToolRun made = Tool({QStringLiteral("create-db"), target, QStringLiteral("--company"), QStringLiteral("Приёмник")});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const QString links = Path(QStringLiteral("round-links.xml"));
    const QStringList import{QStringLiteral("import"), target, file, QStringLiteral("--samples"), QStringLiteral("--results")};

    // A freshly created target may already hold conductor rows, so the dry run is checked against
    // this count rather than against zero.
    const int seeded = Count(target, "Provods");
    // A dry run must report what it would write, yet store no rows and not write the links file,
    // even though --save-links was given.
    const ToolRun trial = Tool(import + QStringList{QStringLiteral("--dry-run"), QStringLiteral("--save-links"), links});
    ASSERT_EQ(trial.code, 0) << trial.err.toStdString();
    EXPECT_TRUE(trial.out.contains(QStringLiteral("Фидеры: новых 6 (записано 6)"))) << trial.out.toStdString();
    EXPECT_TRUE(trial.out.contains(QStringLiteral("Пробный импорт"))) << trial.out.toStdString();
    EXPECT_EQ(Count(target, "Fiders"), 0);
    EXPECT_EQ(Count(target, "Provods"), seeded);
    EXPECT_FALSE(QFile::exists(links));

    const ToolRun first = Tool(import + QStringList{QStringLiteral("--save-links"), links});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    // On an empty target all six feeders are new and none is treated as samples-only.
    EXPECT_TRUE(first.out.contains(QStringLiteral("Фидеры: новых 6 (записано 6), только замеры и результаты 0"))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Пропущено: 0"))) << first.out.toStdString();
    EXPECT_FALSE(first.out.contains(QStringLiteral("Замеры: 0"))) << first.out.toStdString();
    EXPECT_EQ(Count(target, "Fiders"), 6);
    // The schemes' nodes and loads must arrive whole, matching the demo database's row counts.
    EXPECT_EQ(Count(target, "Nodes"), Count(DemoDatabase(), "Nodes"));
    EXPECT_EQ(Count(target, "PLoads"), Count(DemoDatabase(), "PLoads"));
    ASSERT_TRUE(QFile::exists(links));

    // Counts taken before the second import, which must add no rows to these tables.
    const int nodes = Count(target, "Nodes"), loads = Count(target, "PLoads"), results = Count(target, "MVResults");
    // With the saved links, every feeder is recognised as already imported, so only samples and
    // results are loaded. The results table keeps its count, so results are not stored twice.
    const ToolRun second = Tool(import + QStringList{QStringLiteral("--links"), links});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains(QStringLiteral("Фидеры: новых 0 (записано 0), только замеры и результаты 6"))) << second.out.toStdString();
    EXPECT_EQ(Count(target, "Fiders"), 6);
    EXPECT_EQ(Count(target, "Nodes"), nodes);
    EXPECT_EQ(Count(target, "PLoads"), loads);
    EXPECT_EQ(Count(target, "MVResults"), results);
}

// The counts an export and an import print alike, each as "caption: numbers": of the import's feeders
// those written, of its results the calculations (without the rows by balance group it adds).
QStringList SharedCounts(const QString& output)
{
    // Captures the number in "(записано N)". The import line "Фидеры: новых 6 (записано 6), …"
    // reduces to "Фидеры: 6", which is the form an export prints; an export line has no match and
    // stays as it is.
    static const QRegularExpression written(QStringLiteral("\\(записано (\\d+)\\)"));
    static const QStringList plain{QStringLiteral("Узлы"), QStringLiteral("Линии"), QStringLiteral("Линии 0,38 кВ"),
                                   QStringLiteral("Замеры")};
    // Lines are kept in output order, so two lists compare equal only if the captions also come in
    // the same order.
    QStringList counts;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        // Lines without ": " carry no count and are skipped. The caption is the text before the
        // first ": ", so "Линии 0,38 кВ: 40" has the caption "Линии 0,38 кВ".
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon < 0)
            continue;
        const QString caption = line.left(colon);
        QString value = line.mid(colon + 2);
        if (caption == QStringLiteral("Фидеры")) {
            const QRegularExpressionMatch match = written.match(value);
            if (match.hasMatch())
                value = match.captured(1);
        } else if (caption == QStringLiteral("Результаты")) {
            // Only the first space-separated word is kept, so "12 (…)" becomes "12", dropping the
            // part the import adds.
            value = value.section(QLatin1Char(' '), 0, 0);
        } else if (!plain.contains(caption)) {
            continue;
        }
        counts << caption + QStringLiteral(": ") + value;
    }
    return counts;
}

TEST_F(CommandLine, AnExportImportedIntoAnEmptyTargetPrintsTheCountsTheExportPrinted)
{
    const QString file = Path(QStringLiteral("same.xml"));
    const ToolRun exported = Tool({QStringLiteral("export"), DemoDatabase(), file, QStringLiteral("--samples"), QStringLiteral("--results")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    const QString target = Path(QStringLiteral("same-target.fdb"));
    ASSERT_EQ(Tool({QStringLiteral("create-db"), target, QStringLiteral("--company"), QStringLiteral("Приёмник")}).code, 0);
    const ToolRun imported = Tool({QStringLiteral("import"), target, file, QStringLiteral("--samples"), QStringLiteral("--results")});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Пропущено: 0"))) << imported.out.toStdString();

    const QStringList counts = SharedCounts(exported.out);
    // Six captions are expected: feeders, nodes, both line kinds, measurements and results. A
    // missing one means a format change that the comparison alone would hide.
    EXPECT_EQ(counts.size(), 6) << exported.out.toStdString();
    EXPECT_EQ(SharedCounts(imported.out), counts) << exported.out.toStdString() << imported.out.toStdString();
    // Lines are those of the schemes, without the transformer branches the target holds besides.
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Линии: %1\n").arg(Sql(target, QStringLiteral(R"(select count(*) from "Lines" where "Provod"<>-1)")))))
        << imported.out.toStdString();
    EXPECT_GT(Sql(target, QStringLiteral(R"(select count(*) from "Lines" where "Provod"=-1)")), 0);
}

// Steps run in order on one target: each expectation depends on the rows the previous import left.
TEST_F(CommandLine, ImportRefusesEntriesThatExistWithOtherDataUnlessTold)
{
    const QString file = Path(QStringLiteral("exists.xml"));
    ASSERT_EQ(Tool({QStringLiteral("export"), DemoDatabase(), file}).code, 0);
    const QString target = Path(QStringLiteral("exists-target.fdb"));
    ASSERT_EQ(Tool({QStringLiteral("create-db"), target, QStringLiteral("--company"), QStringLiteral("Приёмник")}).code, 0);
    const QStringList import{QStringLiteral("import"), target, file};
    ASSERT_EQ(Tool(import).code, 0);
    // Raising every conductor's R0 by 1 makes the target's entries differ from the file's, so the
    // same keys now exist with other data. The -1 returned by this non-select statement is
    // ignored.
    Sql(target, QStringLiteral(R"(update "Provods" set "R0"="R0"+1)"));
    const int fiders = Count(target, "Fiders"), conductors = Count(target, "Provods");

    // Placed by hand: a feeder cannot go onto a company.
    const ToolRun wrong = Tool(import + QStringList{QStringLiteral("--place"), QStringLiteral("1:1")});
    // Only a non-zero exit is required here.
    EXPECT_NE(wrong.code, 0);

    // Without an --on-exists choice the import is refused with code 3, names the clash, and stores
    // no feeder.
    const ToolRun refused = Tool(import);
    EXPECT_EQ(refused.code, 3) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.contains(QStringLiteral("существует"))) << refused.out.toStdString();
    EXPECT_EQ(Count(target, "Fiders"), fiders);

    // "add:" with nothing after the colon is rejected as a usage error (code 2).
    const ToolRun taken = Tool(import + QStringList{QStringLiteral("--on-exists"), QStringLiteral("add:")});
    EXPECT_EQ(taken.code, 2);

    // Adding each clashing conductor as a new entry doubles the table: N conductors become 2N.
    const ToolRun added = Tool(import + QStringList{QStringLiteral("--on-exists"), QStringLiteral("add:из файла")});
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    EXPECT_EQ(Count(target, "Provods"), 2 * conductors) << added.out.toStdString();

    // A second add with the same text fails with code 1, names that text on stderr, and adds
    // nothing, so the count stays 2N.
    const ToolRun again = Tool(import + QStringList{QStringLiteral("--on-exists"), QStringLiteral("add:из файла")});
    EXPECT_EQ(again.code, 1) << again.out.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("из файла"))) << again.err.toStdString();
    EXPECT_EQ(Count(target, "Provods"), 2 * conductors);

    // Update rewrites the existing entries in place, reports them as updated, and adds no rows.
    const ToolRun updated = Tool(import + QStringList{QStringLiteral("--on-exists"), QStringLiteral("update")});
    ASSERT_EQ(updated.code, 0) << updated.err.toStdString();
    EXPECT_TRUE(updated.out.contains(QStringLiteral("обновлено"))) << updated.out.toStdString();
    EXPECT_EQ(Count(target, "Provods"), 2 * conductors);
}

// Rows of the tables a failed call must leave as they were.
QString RowsOf(const QString& database)
{
    // Counts of six tables joined by spaces, for example "1 1 0 0 12 0", so a single string
    // comparison covers every table. A table that cannot be read shows as -1.
    QStringList counts;
    for (const char* table : {"AOEnergo", "PES", "Fiders", "Nodes", "Provods", "SamplesDates"})
        counts << QString::number(Count(database, table));
    return counts.join(QLatin1Char(' '));
}

QByteArray BytesOf(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file becomes the marker "(none)". A file that is absent before and
    // after therefore compares equal, while one that appears, vanishes or changes does not.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Bad exchange files imported from the command line: refused with an exit code and a message that
// names what is wrong, or imported with the rows that cannot be stored left out and listed. After each
// import the target is checked row by row: no stored row names a row the import did not store or choose.
struct BadFile {
    const char* name;
    // Edits the demo export; returns a part of the output that names what is wrong.
    std::function<QString(pugi::xml_node root)> edit;
    // Arguments added after the fixed "--samples --results" of the import.
    QStringList options;
    // Exit code the import must return.
    int code;
    int fiders; // feeders stored
};
// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

class CommandLineBadFiles : public CommandLine, public ::testing::WithParamInterface<BadFile> {};

// A line naming a switching device (such lines carry no kind in files) whose entry the file lacks.
QString TakeOutASwitch(pugi::xml_node root)
{
    // Looks for a line with no ReferenceType child whose Provod value is a positive key; toInt()
    // gives 0 for text that is not a number, so such values are skipped along with -1. If that key
    // has an item in the switch book, the item is removed and the key returned. Keys found only
    // among conductors leave the search going on to the next line. If nothing is removed, the test
    // fails and an empty key is returned.
    for (pugi::xml_node fider : root.child("Fiders").children())
        for (pugi::xml_node line : fider.child("Lines").children())
            if (!line.child("ReferenceType") && QString::fromUtf8(line.child_value("Provod")).toInt() > 0) {
                const QString entry = QString::fromUtf8(line.child_value("Provod"));
                pugi::xml_node book = root.child("Reference").child("MOXSwitchGRs");
                for (pugi::xml_node item : book.children())
                    if (QString::fromUtf8(item.child_value("Ident")) == entry) {
                        book.remove_child(item);
                        return entry;
                    }
            }
    ADD_FAILURE() << "no line of a switching device";
    return {};
}

TEST_P(CommandLineBadFiles, AreRefusedOrImportedWithoutTheRowsTheyBreakNamed)
{
    const BadFile& c = GetParam();
    // Each case writes its own file and target, named after the case, so cases do not share state.
    const QString file = Path(QStringLiteral("bad-%1.xml").arg(QLatin1String(c.name)));
    ASSERT_EQ(Tool({QStringLiteral("export"), DemoDatabase(), file, QStringLiteral("--samples"), QStringLiteral("--results")}).code, 0);
    pugi::xml_document document;
    LoadExchangeDocument(document, file);
    // The edit runs before saving and returns the text the output must contain, built from the
    // very element it changed.
    const QString named = c.edit(document.document_element());
    SaveExchangeDocument(document, file);
    const QString target = Path(QStringLiteral("bad-%1.fdb").arg(QLatin1String(c.name)));
    ASSERT_EQ(Tool({QStringLiteral("create-db"), target, QStringLiteral("--company"), QStringLiteral("Приёмник")}).code, 0);

    DbConnection db;
    db.setParams(EmbeddedParams(target));
    // Rows are recorded before the import so that Faults can judge what the import added. The
    // company, owners and structures already in the target count as chosen, so rows pointing at
    // them are not reported.
    ImportedRows rows(db);
    for (const char* table : {"AOEnergo", "Owners", "Structures"})
        rows.ChooseAll(QString::fromLatin1(table)); // the company, and the groups and structures every database holds
    // The connection is closed before the tool runs; it is handed back to Faults afterwards.
    db.close();

    const ToolRun run = Tool(QStringList{QStringLiteral("import"), target, file, QStringLiteral("--samples"), QStringLiteral("--results")} + c.options);
    EXPECT_EQ(run.code, c.code) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(named)) << named.toStdString() << " is not in:\n" << run.out.toStdString();
    EXPECT_EQ(Count(target, "Fiders"), c.fiders);
    const QStringList faults = rows.Faults(db);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    db.close();
}

// Three cases. A missing switch entry refuses the whole import (code 3, no feeders). With
// --allow-missing-references the same file imports all six feeders and names the line left out. A
// feeder given another voltage is left out with a message, storing five feeders.
INSTANTIATE_TEST_SUITE_P(
    Files, CommandLineBadFiles,
    ::testing::Values(
        BadFile{"MissingSwitch",
                [](pugi::xml_node root) { return QStringLiteral("Провод/Выключатель=") + TakeOutASwitch(root); }, {}, 3, 0},
        BadFile{"MissingSwitchAllowed",
                [](pugi::xml_node root) {
                    return QStringLiteral("не записана: провода или выключателя %1 нет в файле обмена").arg(TakeOutASwitch(root));
                },
                {QStringLiteral("--allow-missing-references")}, 0, 6},
        BadFile{"FeederOfAnotherVoltage",
                [](pugi::xml_node root) {
                    // All feeders of the demo hang on one section; one of them is given another voltage.
                    pugi::xml_node fider = root.child("Fiders").last_child();
                    // The demo's feeders all hang on one section, so changing one feeder's Unom
                    // makes it the only mismatch.
                    fider.child("Unom").text().set("6");
                    return QStringLiteral("Фидер «%1»: Несоответствие Uном !").arg(QString::fromUtf8(fider.child_value("Name")));
                },
                {}, 0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// One failing command-line call. Placeholders in braces in arguments and lists are expanded by
// CommandLineErrors::Expand.
struct BadCall {
    const char* name;
    // Arguments before expansion; an empty list runs the tool with no command at all.
    QStringList arguments;
    // Expected exit code: 2 for usage errors, which also print a usage line, and 1 for other
    // failures.
    int code;
    const char* message;          // a part of the one line on stderr
    QStringList untouched = {};   // files whose bytes the call leaves as they were
    QStringList sameRows = {};    // databases whose rows the call leaves as they were
    QStringList absent = {};      // names (patterns) in the scratch folder that must not exist afterwards
};
void PrintTo(const BadCall& c, std::ostream* out) { *out << c.name; }

// Fixture for the failing calls. Its scratch databases and exchange file are built once and shared
// by all cases, which works only because every case must leave them unchanged.
class CommandLineErrors : public CommandLine, public ::testing::WithParamInterface<BadCall> {
protected:
    // The scratch files a call names: "{db}" the demo database, "{xml}" its exchange file, "{target}" an
    // empty target with one company, "{old}" an existing database, "{dir}" the scratch folder holding
    // text.xml (no XML), folder.xml (a folder), copy.xml (a copy of the demo database), link.xml (a
    // symbolic link to it) and hard.xml (a hard link to it).
    static QString Expand(QString text)
    {
        // Each placeholder is checked before it is replaced, so a database or file is only built
        // when some case names it. {dir} costs nothing and is replaced always. Expanded paths
        // contain no braces, so the order of the replacements does not matter.
        if (text.contains(QStringLiteral("{xml}")))
            text.replace(QStringLiteral("{xml}"), ExchangeFile());
        if (text.contains(QStringLiteral("{target}")))
            text.replace(QStringLiteral("{target}"), Target());
        if (text.contains(QStringLiteral("{old}")))
            text.replace(QStringLiteral("{old}"), Old());
        if (text.contains(QStringLiteral("{db}")))
            text.replace(QStringLiteral("{db}"), DemoDatabase());
        text.replace(QStringLiteral("{dir}"), Folder().path());
        return text;
    }
    static QStringList Expand(const QStringList& list)
    {
        QStringList result;
        for (const QString& text : list)
            result << Expand(text);
        return result;
    }
    // Runs before every case. mkdir on an existing folder and copy or link onto an existing name
    // fail quietly, leaving the files from the first run in place; text.xml is rewritten each
    // time.
    static void MakeScratch()
    {
        QFile text(Path(QStringLiteral("text.xml")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("this is no XML");
        text.close();
        QDir(Folder().path()).mkdir(QStringLiteral("folder.xml"));
        QFile::copy(DemoDatabase(), Path(QStringLiteral("copy.xml")));
        QFile::link(DemoDatabase(), Path(QStringLiteral("link.xml")));
        // link() fails when the name already exists, so the old hard link is removed first.
        QFile::remove(Path(QStringLiteral("hard.xml")));
        // A hard link shares the database file itself under another name, so only a check on the
        // file, not on its path, can tell the two are one.
        ASSERT_EQ(::link(QFile::encodeName(DemoDatabase()).constData(), QFile::encodeName(Path(QStringLiteral("hard.xml"))).constData()), 0);
    }
    static QString ExchangeFile()
    {
        // A plain export without samples, made on first use and shared by the import cases.
        static const QString file = [] {
            const QString path = Path(QStringLiteral("demo.xml"));
            EXPECT_EQ(Tool({QStringLiteral("export"), DemoDatabase(), path}).code, 0);
            return path;
        }();
        return file;
    }
    static QString Target()
    {
        // The empty import target. Every case naming it lists it as untouched, so it still holds
        // only its one company when the next case uses it.
        static const QString db = [] {
            const QString path = Path(QStringLiteral("target.fdb"));
            EXPECT_EQ(Tool({QStringLiteral("create-db"), path, QStringLiteral("--company"), QStringLiteral("Приёмник")}).code, 0);
            return path;
        }();
        return db;
    }
    static QString Old()
    {
        // An existing database that the create-db cases must fail to replace; they check its bytes
        // and look for side files named after it.
        static const QString db = [] {
            const QString path = Path(QStringLiteral("old.fdb"));
            EXPECT_EQ(Tool({QStringLiteral("create-db"), path, QStringLiteral("--company"), QStringLiteral("Прежняя")}).code, 0);
            return path;
        }();
        return db;
    }
};

TEST_P(CommandLineErrors, ExitWithTheirCodeAndOneClearRussianMessageAndChangeNothing)
{
    const BadCall& c = GetParam();
    // Scratch files are remade before expansion and before the snapshots below, so every case
    // starts from the same folder.
    MakeScratch();
    // Bytes and row counts are taken before the call. The lists are expanded again after it and
    // give the same paths, because every placeholder resolves to a fixed static.
    const QStringList arguments = Expand(c.arguments);
    std::vector<QByteArray> bytes;
    for (const QString& file : Expand(c.untouched))
        bytes.push_back(BytesOf(file));
    std::vector<QString> rows;
    for (const QString& database : Expand(c.sameRows))
        rows.push_back(RowsOf(database));

    const ToolRun run = Tool(arguments);
    EXPECT_EQ(run.code, c.code) << run.err.toStdString();
    // Empty lines are dropped, so a trailing newline does not count as a second line.
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("moxexchange: "))) << run.err.toStdString();
    EXPECT_TRUE(lines.front().contains(Expand(QString::fromUtf8(c.message)))) << run.err.toStdString();
    // At least one Cyrillic letter is required, so a raw English library error passed through
    // would fail.
    EXPECT_TRUE(lines.front().contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]")))) << "Russian: " << run.err.toStdString();
    // 300 characters is the bound the long-key case relies on when it expects the tool to cut the
    // echoed value.
    EXPECT_LT(lines.front().size(), 300) << "readable: " << run.err.toStdString();
    // Usage errors print exactly two lines: the message, then a usage line. Every other failure
    // prints just the one line.
    if (c.code == 2) {
        ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
        EXPECT_TRUE(lines.back().startsWith(QStringLiteral("использование: moxexchange "))) << run.err.toStdString();
    } else {
        EXPECT_EQ(lines.size(), 1) << run.err.toStdString();
    }
    // A failed call must print nothing on stdout, not even partial counts.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

    const QStringList untouched = Expand(c.untouched);
    for (qsizetype i = 0; i < untouched.size(); ++i)
        EXPECT_TRUE(BytesOf(untouched[i]) == bytes[size_t(i)]) << untouched[i].toStdString() << " changed";
    const QStringList databases = Expand(c.sameRows);
    for (qsizetype i = 0; i < databases.size(); ++i)
        EXPECT_EQ(RowsOf(databases[i]), rows[size_t(i)]) << databases[i].toStdString();
    // A pattern such as "new.fdb*" matches the file and any side file beginning with its name.
    // Hidden entries are included so dot-files are caught too.
    for (const QString& pattern : c.absent)
        EXPECT_TRUE(QDir(Folder().path()).entryList({pattern}, QDir::AllEntries | QDir::Hidden).isEmpty())
            << pattern.toStdString() << " left behind";
}

// 70 copies of one character, longer than the column length of 50 that the expected message names.
const QString kLongCompany = QString(70, QChar(0x042F));
// A key long enough that the tool must echo only a prefix ending in an ellipsis to keep its line
// readable.
const QString kLongKey = QString(200, QLatin1Char('x'));
// A 254-character file name, which the tool rejects as too long for its folder.
const QString kLongName = QString(250, QLatin1Char('n')) + QStringLiteral(".xml");

// Every case below is checked by the test above: exit code, one message line containing the given
// text, and the listed files, rows and side files left as they were.
INSTANTIATE_TEST_SUITE_P(
    Calls, CommandLineErrors,
    ::testing::Values(
        BadCall{"NoCommand", {}, 2, "не указана команда"},
        BadCall{"UnknownCommand", {"frobnicate"}, 2, "неизвестная команда «frobnicate»"},
        BadCall{"CreateDbFeedersWithoutDemo", {"create-db", "{dir}/new.fdb", "--feeders", "3"}, 2, "--demo", {}, {}, {"new.fdb*"}},
        BadCall{"CreateDbFeedersNotANumber", {"create-db", "{dir}/new.fdb", "--demo", "--feeders", "many"}, 2,
                "--feeders принимает целое число от 1 до 100000, а не «many»", {}, {}, {"new.fdb*"}},
        BadCall{"CreateDbOptionWithoutValue", {"create-db", "{dir}/new.fdb", "--company"}, 2, "после --company нужно значение"},
        BadCall{"CreateDbCompanyLongerThanItsColumn", {"create-db", "{old}", "--force", "--company", kLongCompany}, 2,
                "длиннее, чем допускает поле «Name» таблицы «AOEnergo» (допустимая длина 50)", {"{old}"}, {}, {"old.fdb.*"}},
        BadCall{"CreateDbOverAnExistingFileWithoutForce", {"create-db", "{old}", "--demo"}, 1, "уже существует (--force",
                {"{old}"}},
        BadCall{"CreateDbInAMissingFolder", {"create-db", "{dir}/no/such/new.fdb"}, 1, "нет папки «{dir}/no/such»"},
        BadCall{"CreateDbOverAFolder", {"create-db", "{dir}/folder.xml", "--force"}, 1, "это папка, а не файл"},
        BadCall{"DbInfoOfAMissingDatabase", {"db-info", "{dir}/none.fdb"}, 1, "«{dir}/none.fdb» нельзя открыть: нет такого файла"},
        BadCall{"DbInfoOfAFileThatIsNoDatabase", {"db-info", "{dir}/text.xml"}, 1, "не является базой данных Firebird",
                {"{dir}/text.xml"}},
        BadCall{"ExportWithoutFile", {"export", "{db}"}, 2, "не указано: файл обмена"},
        BadCall{"ExportExtraArgument", {"export", "{db}", "{dir}/x.xml", "more"}, 2, "лишний аргумент «more»"},
        BadCall{"ExportUnknownOption", {"export", "{db}", "{dir}/x.xml", "--everything"}, 2, "неизвестный параметр «--everything»"},
        BadCall{"ExportFeederNotAKey", {"export", "{db}", "{dir}/x.xml", "--feeder", "abc"}, 2, "«abc»"},
        BadCall{"ExportFeederValueCutToAReadableLength", {"export", "{db}", "{dir}/x.xml", "--feeder", kLongKey}, 2,
                "«xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…»"},
        BadCall{"ExportNotAnXmlName", {"export", "{db}", "{dir}/x.txt"}, 2, ".xml"},
        BadCall{"ExportFeederThatIsNoFeeder", {"export", "{db}", "{dir}/nofeeder.xml", "--feeder", "999999"}, 1,
                "нет фидера с ключом 999999", {}, {}, {"nofeeder.xml*"}},
        BadCall{"ExportMissingDatabase", {"export", "{dir}/none.fdb", "{dir}/x.xml"}, 1, "none.fdb", {}, {}, {"x.xml*"}},
        BadCall{"ExportNotADatabase", {"export", "{dir}/text.xml", "{dir}/x.xml"}, 1, "не является базой данных", {}, {},
                {"x.xml*"}},
        BadCall{"ExportIntoMissingFolder", {"export", "{db}", "{dir}/no/such/x.xml"}, 1, "нет папки «{dir}/no/such»"},
        BadCall{"ExportIntoAFolder", {"export", "{db}", "{dir}/folder.xml"}, 1, "нельзя записать: это папка, а не файл"},
        BadCall{"ExportBelowAFile", {"export", "{db}", "{dir}/text.xml/x.xml"}, 1, "«{dir}/text.xml» не папка", {"{dir}/text.xml"}},
        BadCall{"ExportUnderANameTooLongForItsFolder", {"export", "{db}", "{dir}/" + kLongName}, 1, "слишком длинное имя файла"},
        BadCall{"ExportOverTheDatabaseItReads", {"export", "{dir}/copy.xml", "{dir}/copy.xml"}, 1,
                "файл обмена «{dir}/copy.xml» — это тот же файл, что база данных", {"{dir}/copy.xml"}},
        BadCall{"ExportOverASymbolicLinkToTheDatabase", {"export", "{db}", "{dir}/link.xml"}, 1, "тот же файл, что база данных",
                {"{db}"}},
        BadCall{"ExportOverAHardLinkOfTheDatabase", {"export", "{db}", "{dir}/hard.xml"}, 1, "тот же файл, что база данных",
                {"{db}"}},
        BadCall{"InfoMissingFile", {"info", "{dir}/none.xml"}, 1, "none.xml"},
        BadCall{"InfoOfAFolder", {"info", "{dir}/folder.xml"}, 1, "это папка, а не файл"},
        BadCall{"InfoNotXml", {"info", "{dir}/text.xml"}, 1, "XML"},
        BadCall{"InfoTwoFiles", {"info", "{dir}/a.xml", "{dir}/b.xml"}, 2, "лишний аргумент"},
        BadCall{"ImportPlaceNotAPair", {"import", "{db}", "{dir}/x.xml", "--place", "12"}, 2, "--place"},
        BadCall{"ImportUnknownOnExists", {"import", "{db}", "{dir}/x.xml", "--on-exists", "skip"}, 2, "--on-exists"},
        BadCall{"ImportMissingDatabase", {"import", "{dir}/none.fdb", "{xml}"}, 1, "none.fdb", {"{xml}"}},
        BadCall{"ImportMissingFile", {"import", "{target}", "{dir}/none.xml"}, 1, "none.xml", {"{target}"}},
        BadCall{"ImportMissingLinks", {"import", "{target}", "{xml}", "--links", "{dir}/none.xml"}, 1, "none.xml", {"{target}"}},
        BadCall{"ImportLinksThatAreAnExchangeFile", {"import", "{target}", "{xml}", "--links", "{xml}"}, 1,
                "не является файлом связей узлов", {"{target}", "{xml}"}},
        BadCall{"ImportLinksThatAreNoXml", {"import", "{target}", "{xml}", "--links", "{dir}/text.xml"}, 1,
                "не является файлом связей узлов (его пишет импорт с --save-links): это не документ XML", {"{target}"}},
        BadCall{"ImportSavingLinksIntoAMissingFolder", {"import", "{target}", "{xml}", "--save-links", "{dir}/no/such/links.xml"},
                1, "файл связей узлов «{dir}/no/such/links.xml» нельзя записать: нет папки", {"{target}"}},
        BadCall{"ImportSavingLinksOverTheTarget", {"import", "{target}", "{xml}", "--save-links", "{target}"}, 1,
                "тот же файл, что база данных", {"{target}"}},
        BadCall{"ImportSavingLinksOverTheExchangeFile", {"import", "{target}", "{xml}", "--save-links", "{xml}"}, 1,
                "тот же файл, что файл обмена", {"{target}", "{xml}"}},
        BadCall{"ImportPlacingAnObjectTheFileLacks", {"import", "{target}", "{xml}", "--place", "999999:1"}, 1,
                "в файле обмена нет объекта с ключом 999999 (--place 999999:1)", {}, {"{target}"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A forced creation must leave exactly one company, the new one, and no side files named after the
// database. The old file is replaced only by a database that was completed.
TEST_F(CommandLine, ForcedCreationReplacesTheOldDatabaseOnlyWithACompleteNewOne)
{
    const QString db = Path(QStringLiteral("replaced.fdb"));
    ASSERT_EQ(Tool({QStringLiteral("create-db"), db, QStringLiteral("--company"), QStringLiteral("Прежняя")}).code, 0);
    const ToolRun replaced = Tool({QStringLiteral("create-db"), db, QStringLiteral("--force"), QStringLiteral("--company"),
                                   QStringLiteral("Новая")});
    ASSERT_EQ(replaced.code, 0) << replaced.err.toStdString();
    EXPECT_EQ(Sql(db, QStringLiteral(R"(select count(*) from "AOEnergo" where "Name" = 'Новая')")), 1);
    EXPECT_EQ(Count(db, "AOEnergo"), 1);
    EXPECT_TRUE(QDir(Folder().path()).entryList({QStringLiteral("replaced.fdb.*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(CommandLine, HelpIsRussian)
{
    // Help exits with 0. Every non-empty line except the usage lines must contain a Cyrillic
    // letter.
    const ToolRun help = Tool({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    for (const QString& line : help.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.trimmed().startsWith(QStringLiteral("moxexchange ")))
            continue; // the usage lines name the options as they are typed
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]")))) << line.toStdString();
    }
}

} // namespace
