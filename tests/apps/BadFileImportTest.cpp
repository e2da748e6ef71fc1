// Bad exchange files as the command-line tool meets them: each fault of an exported file, made by hand,
// is either stored exactly as the file means it, left out and named among the skipped rows, or refused
// by `info` and `import` alike (exit 1, one line naming the element and the key or value) with the target
// as it was, row for row.
#include "ToolRuns.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}
QString Path(const QString& name) { return Folder().filePath(name); }

// Embedded databases: the engine's own account.
QProcessEnvironment Environment()
{
    return ToolEnvironment(Path(QStringLiteral("config")), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
}
ToolRun Tool(const QStringList& arguments) { return RunTool(arguments, Environment()); }

// The rows of every table an import writes.
using Counts = std::map<std::string, int>; // by table
Counts CountsOf(const QString& database)
{
    static const char* const tables[] = {
        "PES", "RES", "Centers", "Sections", "Fiders", "Nodes", "Lines", "DoubleLines", "ExLines", "Coors", "Generators",
        "LVFiders", "LVNodes", "LVConsumers", "LVLines", "PSamples", "WSamples", "PLoads", "WLoads", "PLoadsGenerators",
        "WLoadsGenerators", "LVPLoads", "LVWSamples", "MVResults", "PResultsAdd", "WResultsAdd", "LVResults", "Owners",
        "Structures", "Periods", "SamplesDates", "Provods", "SwitchGR", "Transforms2"};
    Counts counts;
    for (const char* table : tables)
        counts[table] = DatabaseValue(database, QStringLiteral(R"(select count(*) from "%1")").arg(QLatin1String(table))).toInt();
    return counts;
}

// The exported file of a small demo network, an empty target holding one company, and that target
// after the file went in unchanged: made once for the suite.
struct Start {
    QByteArray file;
    QString emptyTarget;
    Counts empty;
    Counts full;
};

const Start& TheStart()
{
    static const Start start = [] {
        Start s;
        const QString file = Path(QStringLiteral("exported.xml"));
        MakeDemoExchangeFile(Path(QStringLiteral("source.fdb")), file, 3, 4, true, Environment());
        QFile read(file);
        EXPECT_TRUE(read.open(QIODevice::ReadOnly));
        s.file = read.readAll();
        s.emptyTarget = Path(QStringLiteral("empty.fdb"));
        EXPECT_EQ(Tool({QStringLiteral("create-db"), s.emptyTarget, QStringLiteral("--company"), QStringLiteral("Приёмник")}).code, 0);
        s.empty = CountsOf(s.emptyTarget);
        const QString full = Path(QStringLiteral("full.fdb"));
        EXPECT_TRUE(QFile::copy(s.emptyTarget, full));
        const ToolRun imported = Tool({QStringLiteral("import"), full, file, QStringLiteral("--samples"), QStringLiteral("--results")});
        EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
        s.full = CountsOf(full);
        return s;
    }();
    return start;
}

// Where an element of the file starts and ends (its start tag to the end of its end tag).
struct Span {
    qsizetype from = -1;
    qsizetype to = -1;
};

// The `nth` element of that name in document order (elements of one name do not nest in these files).
Span ElementOf(const QByteArray& xml, const char* name, int nth = 0)
{
    const QByteArray open = QByteArray("<") + name + ">";
    const QByteArray close = QByteArray("</") + name + ">";
    qsizetype at = -1;
    for (int i = 0; i <= nth; ++i) {
        at = xml.indexOf(open, at + 1);
        if (at < 0)
            return {};
    }
    const qsizetype end = xml.indexOf(close, at);
    return end < 0 ? Span{} : Span{at, end + close.size()};
}

// The text of the first element of that name.
QByteArray TextOf(const QByteArray& xml, const char* name, int nth = 0)
{
    const Span span = ElementOf(xml, name, nth);
    const qsizetype from = span.from + qsizetype(strlen(name)) + 2;
    return span.from < 0 ? QByteArray() : xml.mid(from, span.to - from - qsizetype(strlen(name)) - 3);
}

// Replaces the text of the `nth` element of that name.
void SetText(QByteArray& xml, const char* name, const QByteArray& text, int nth = 0)
{
    const Span span = ElementOf(xml, name, nth);
    ASSERT_GE(span.from, 0) << "the exported file has no element " << name;
    const QByteArray whole = QByteArray("<") + name + ">" + text + "</" + name + ">";
    xml.replace(span.from, span.to - span.from, whole);
}

// Writes the `nth` element of that name a second time right after it, changed by `change`.
void Repeat(QByteArray& xml, const char* name, const std::function<void(QByteArray&)>& change = {}, int nth = 0)
{
    const Span span = ElementOf(xml, name, nth);
    ASSERT_GE(span.from, 0) << "the exported file has no element " << name;
    QByteArray copy = xml.mid(span.from, span.to - span.from);
    if (change)
        change(copy);
    xml.insert(span.to, copy);
}

// Changes the first element of that name, and nothing outside it.
void Within(QByteArray& xml, const char* name, const std::function<void(QByteArray&)>& change)
{
    const Span span = ElementOf(xml, name);
    ASSERT_GE(span.from, 0) << "the exported file has no element " << name;
    QByteArray element = xml.mid(span.from, span.to - span.from);
    change(element);
    xml.replace(span.from, span.to - span.from, element);
}

// The first feeder's name.
QString FirstName(const QByteArray& xml)
{
    QByteArray fider = xml.mid(ElementOf(xml, "Fider").from);
    return QString::fromUtf8(TextOf(fider, "Name"));
}

enum class Outcome { Stored, Named, Refused };

struct BadFile {
    const char* name;
    std::function<void(QByteArray&)> make;
    Outcome outcome;
    QStringList said; // what the refusal or the list of skipped rows says
    // What the target holds afterwards, given the target after the unchanged file; empty for a refusal.
    std::function<void(const QString& target, const Start& start)> check = {};
};
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

// The target holds what the unchanged file gives, but `fewer` rows of these tables.
std::function<void(const QString&, const Start&)> AllBut(std::map<std::string, int> fewer)
{
    return [fewer](const QString& target, const Start& start) {
        Counts expected = start.full;
        for (const auto& [table, n] : fewer)
            expected[table] -= n;
        EXPECT_EQ(CountsOf(target), expected);
    };
}

// The target holds the first feeder under its name, and everything the unchanged file gives.
void FirstFeederNamedAsExported(const QString& target, const Start& start)
{
    const QString name = FirstName(start.file);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(DatabaseValue(target, QStringLiteral(R"(select count(*) from "Fiders" where "Name"=?)"), {QVariant(name)}).toInt(), 1)
        << name.toStdString();
    EXPECT_EQ(CountsOf(target), start.full);
}

// Rows of every table of samples and loads.
int Samples(const Counts& counts)
{
    int n = 0;
    for (const char* table : {"PSamples", "WSamples", "PLoads", "WLoads", "PLoadsGenerators", "WLoadsGenerators"})
        n += counts.at(table);
    return n;
}

class BadFileImport : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileImport, IsStoredExactlyNamedOrRefusedWithTheTargetAsItWas)
{
    const BadFile& c = GetParam();
    const Start& start = TheStart();
    QByteArray xml = start.file;
    c.make(xml);
    if (HasFatalFailure())
        return;
    const QString file = Path(QStringLiteral("%1.xml").arg(QLatin1String(c.name)));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml);
    }
    const QString target = Path(QStringLiteral("%1.fdb").arg(QLatin1String(c.name)));
    ASSERT_TRUE(QFile::copy(start.emptyTarget, target));

    const ToolRun info = Tool({QStringLiteral("info"), file});
    const ToolRun imported = Tool({QStringLiteral("import"), target, file, QStringLiteral("--samples"), QStringLiteral("--results")});
    if (c.outcome == Outcome::Refused) {
        for (const ToolRun& run : {info, imported}) {
            EXPECT_EQ(run.code, 1) << run.out.toStdString() << run.err.toStdString();
            EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
            for (const QString& part : c.said)
                EXPECT_TRUE(run.err.contains(part)) << run.err.toStdString() << "\nlacks: " << part.toStdString();
        }
        EXPECT_EQ(CountsOf(target), start.empty) << "the target is as it was";
        return;
    }
    EXPECT_EQ(info.code, 0) << info.out.toStdString() << info.err.toStdString();
    ASSERT_EQ(imported.code, 0) << imported.out.toStdString() << imported.err.toStdString();
    for (const QString& part : c.said) {
        EXPECT_TRUE(info.out.contains(part)) << info.out.toStdString() << "\nlacks: " << part.toStdString();
        EXPECT_TRUE(imported.out.contains(part)) << imported.out.toStdString() << "\nlacks: " << part.toStdString();
    }
    if (c.outcome == Outcome::Stored) {
        EXPECT_FALSE(imported.out.contains(QStringLiteral("не прочитан"))) << imported.out.toStdString();
    }
    c.check(target, start);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadFileImport,
    ::testing::Values(
        // Values that cannot be read or do not fit their field.
        BadFile{"LineLengthThatIsNoNumber",
                [](QByteArray& x) { Within(x, "Fiders", [](QByteArray& f) { SetText(f, "LineLength", "nan"); }); },
                Outcome::Refused, {QStringLiteral("Line/LineLength"), QStringLiteral("«nan»"), QStringLiteral("запись Line с GUID")}},
        BadFile{"ConductorThatIsNoInteger",
                [](QByteArray& x) { Within(x, "Fiders", [](QByteArray& f) { SetText(f, "Provod", "abc"); }); },
                Outcome::Refused, {QStringLiteral("Line/Provod"), QStringLiteral("«abc»"), QStringLiteral("запись Line с GUID")}},
        BadFile{"SectionLengthWithAForeignSeparator", [](QByteArray& x) { SetText(x, "LineLengthDbl", "0,5"); },
                Outcome::Refused, {QStringLiteral("DoubleLine/LineLengthDbl"), QStringLiteral("«0,5»")}},
        BadFile{"RuleOutOfItsField", [](QByteArray& x) { Within(x, "Fiders", [](QByteArray& f) { SetText(f, "Rule", "70000"); }); },
                Outcome::Refused, {QStringLiteral("Node/Rule"), QStringLiteral("«70000»"), QStringLiteral("от -32768 до 32767")}},
        BadFile{"BalanceNameLongerThanItsField",
                [](QByteArray& x) { SetText(x, "TEXT", QStringLiteral("Ж").repeated(61).toUtf8()); }, Outcome::Refused,
                {QStringLiteral("BalanceItem/TEXT"), QStringLiteral("длиннее 60 знаков")}},
        // Not well-formed.
        BadFile{"UndefinedEntity", [](QByteArray& x) { Within(x, "Fider", [](QByteArray& f) { SetText(f, "Name", "Ф&nope;"); }); },
                Outcome::Refused, {QStringLiteral("необъявленную сущность «&nope;»"), QStringLiteral("строка")}},
        BadFile{"ContentAfterTheRoot", [](QByteArray& x) { x += "<Fiders/>"; }, Outcome::Refused,
                {QStringLiteral("ещё один элемент «Fiders»")}},
        // Two different rows under one key.
        BadFile{"TwoNodesOfOneKey", [](QByteArray& x) { Repeat(x, "Node", {}, 1); }, Outcome::Refused,
                {QStringLiteral("два узла с одним ключом")}},
        BadFile{"TwoLinesOfOneKey", [](QByteArray& x) { Repeat(x, "Line"); }, Outcome::Refused,
                {QStringLiteral("две линии с одним ключом")}},
        BadFile{"TwoBalanceGroupsOfOneKey",
                [](QByteArray& x) { Repeat(x, "BalanceItem", [](QByteArray& item) { SetText(item, "TEXT", "Другая"); }); },
                Outcome::Refused, {QStringLiteral("разные балансовые группы с одним ключом")}},
        BadFile{"TwoSampleDatesOfOneKey",
                [](QByteArray& x) { Repeat(x, "SampleDate", [](QByteArray& item) { SetText(item, "Name", "Другая"); }); },
                Outcome::Refused, {QStringLiteral("разные даты замеров с одним ключом")}},
        BadFile{"TwoConductorsOfOneKey",
                [](QByteArray& x) { Repeat(x, "ProvodRef", [](QByteArray& item) { SetText(item, "R0", "9.99"); }); },
                Outcome::Refused, {QStringLiteral("разные записи справочника Provods с одним ключом")}},
        // Left out and named: the rest goes in.
        BadFile{"RepeatedFeeder", [](QByteArray& x) { Repeat(x, "Fider"); }, Outcome::Named,
                {QStringLiteral("не прочитан: в файле обмена уже есть фидер с этим ключом")}, AllBut({})},
        BadFile{"SampleOfAnUnknownKind",
                [](QByteArray& x) { Within(x, "Samples", [](QByteArray& s) { SetText(s, "SampleType", "9"); }); },
                Outcome::Named, {QStringLiteral("неизвестный вид замера 9")},
                [](const QString& target, const Start& start) {
                    const Counts counts = CountsOf(target);
                    EXPECT_EQ(Samples(counts), Samples(start.full) - 1);
                    EXPECT_EQ(counts.at("Nodes"), start.full.at("Nodes"));
                }},
        BadFile{"LowVoltageSampleOfANodeTheLineLacks",
                [](QByteArray& x) { Within(x, "LVSample", [](QByteArray& s) { SetText(s, "GUID", "999999"); }); },
                Outcome::Named, {QStringLiteral("Замер узла 999999 линии 0,38 кВ")}, AllBut({{"LVWSamples", 1}})},
        // Stored exactly as the file means it.
        BadFile{"NameSplitByAComment",
                [](QByteArray& x) {
                    const QString name = FirstName(x);
                    Within(x, "Fider", [&](QByteArray& f) {
                        SetText(f, "Name", name.left(2).toUtf8() + "<!-- a comment -->" + name.mid(2).toUtf8());
                    });
                },
                Outcome::Stored, {}, FirstFeederNamedAsExported},
        BadFile{"NameInACdataSection",
                [](QByteArray& x) {
                    const QString name = FirstName(x);
                    Within(x, "Fider", [&](QByteArray& f) { SetText(f, "Name", "<![CDATA[" + name.toUtf8() + "]]>"); });
                },
                Outcome::Stored, {}, FirstFeederNamedAsExported},
        BadFile{"NameFromAnEntityOfTheDocument",
                [](QByteArray& x) {
                    const QString name = FirstName(x);
                    Within(x, "Fider", [](QByteArray& f) { SetText(f, "Name", "&name;"); });
                    x.insert(x.indexOf("<MOXStorage>"), "<!DOCTYPE MOXStorage [<!ENTITY name \"" + name.toUtf8() + "\">]>\n");
                },
                Outcome::Stored, {}, FirstFeederNamedAsExported},
        BadFile{"TheSameConductorTwice", [](QByteArray& x) { Repeat(x, "ProvodRef"); }, Outcome::Stored, {}, AllBut({})}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
