// Bad exchange files imported: every key an import stores names a row it stored or chose in the target.
// Each case edits the demo export (a reference entry, balance group, structure or sample date taken out,
// a node taken out, a value the target refuses) and imports it, by names, into a target; the case says
// whether the import is refused or which rows are left out and named, and the target is then checked
// row by row (ImportedRows). The "twin" target holds the same demo network under other feeder names:
// every key of the file names a real but unrelated row there, so a key stored as it came shows.
#include "ImportFixture.h"

#include "common/ExchangeDate.h"
#include "exchange/ExchangeFile.h"

#include "support/ImportedRows.h"

#include <QRegularExpression>

#include <functional>
#include <ostream>

namespace {

// The file's reference entry, section item or feeder part, found by its child's text.
pugi::xml_node ChildWith(pugi::xml_node parent, const char* child, const QString& text)
{
    for (pugi::xml_node item : parent.children())
        if (QString::fromUtf8(item.child_value(child)) == text)
            return item;
    return {};
}

QString Text(pugi::xml_node node, const char* child) { return QString::fromUtf8(node.child_value(child)); }
void SetText(pugi::xml_node node, const char* child, const QString& text)
{
    pugi::xml_node c = node.child(child);
    if (!c)
        c = node.append_child(child);
    c.text().set(text.toUtf8().constData());
}

// Takes the entry with that key out of whichever book holds it.
void RemoveEntry(pugi::xml_node root, const QString& ident)
{
    for (pugi::xml_node book : root.child("Reference").children())
        if (pugi::xml_node entry = ChildWith(book, "Ident", ident))
            book.remove_child(entry);
}

// The first line of any feeder that `match` accepts, with its feeder.
std::pair<pugi::xml_node, pugi::xml_node> FirstLine(pugi::xml_node root, const std::function<bool(pugi::xml_node)>& match)
{
    for (pugi::xml_node fider : root.child("Fiders").children("Fider"))
        for (pugi::xml_node line : fider.child("Lines").children())
            if (match(line))
                return {fider, line};
    return {};
}

// The lines of all feeders that name `provod` (themselves or in a section), as "Линия G фидера «F»".
QStringList LinesNaming(pugi::xml_node root, const QString& provod)
{
    QStringList lines;
    for (pugi::xml_node fider : root.child("Fiders").children("Fider"))
        for (pugi::xml_node line : fider.child("Lines").children()) {
            bool names = Text(line, "Provod") == provod;
            for (pugi::xml_node section : line.child("onDoubleLines").children())
                names |= Text(section, "ProvodDbl") == provod;
            if (names)
                lines << QStringLiteral("Линия %1 фидера «%2»").arg(Text(line, "GUID"), Text(fider, "Name"));
        }
    return lines;
}

enum class Target { Fresh, Twin };

struct BadFile {
    const char* name;
    Target target;
    bool allowMissing;
    // Edits the demo export and returns what the import must say: with `refused`, parts of the message
    // that refuses it; otherwise the beginnings of the rows it must name as left out.
    std::function<QStringList(pugi::xml_node root)> edit;
    bool refused = false;
    // What the target must hold besides (none: nothing).
    std::function<void(TestDatabase& target)> holds = {};
};
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

class StoredKeys : public Import, public ::testing::WithParamInterface<BadFile> {
protected:
    TestDatabase twin;

    // The same network as the source, each feeder under another name, so that the file's feeders are new
    // there while every key of the file is the key of some row.
    void MakeTwin()
    {
        FillDemoNetwork(twin.connection(), DemoOptions{3, 11});
        twin.connection().execute(QStringLiteral(R"(update "Fiders" set "Name"='Старый '||"Name")"));
        twin.connection().close();
    }
};

TEST_P(StoredKeys, AreTheImportsOwnOrChosenAndWhatIsLeftOutIsNamed)
{
    const BadFile& c = GetParam();
    pugi::xml_document document;
    LoadExchangeDocument(document, Exported());
    const QStringList expected = c.edit(document.document_element());
    const QString file = folder.filePath(QStringLiteral("bad.xml"));
    SaveExchangeDocument(document, file);

    TestDatabase& db = c.target == Target::Twin ? twin : target;
    if (c.target == Target::Twin)
        MakeTwin();
    ImportedRows rows(db.connection());
    if (c.target == Target::Twin) {
        for (const char* level : {"AOEnergo", "PES", "RES", "Centers", "Sections", "SamplesDates", "Periods"})
            rows.ChooseAll(QString::fromLatin1(level)); // the levels by names, the dates by their intervals
    } else {
        rows.Choose(QStringLiteral("AOEnergo"), company);
    }
    db.connection().close();

    TALLFiders all;
    all.SilentMode = true;
    Include(all.Options, flXML_Read);
    ASSERT_TRUE(ReadXML(all, file));
    Include(all.Options, flSelectedSamples);
    Include(all.Options, flSelectedResults);
    all.CopyMeasurementChoice(true, true);
    all.AllowMissingReferences = c.allowMissing;
    all.FileBD = db.database();
    RefData().setDatabase(all.FileBD);
    ChooseCompared(rows, all);
    ImportPlacement plan(all, RefData().SQLConnection);
    plan.PlaceByNames();
    const bool stored = WriteBD_2(RefData().SQLConnection, all);
    RefData().SQLConnection.close();

    if (c.refused) {
        EXPECT_FALSE(stored);
        ASSERT_FALSE(ui.messages.empty());
        for (const QString& part : expected)
            EXPECT_TRUE(ui.messages.back().text.contains(part)) << ui.messages.back().text.toStdString() << " lacks " << part.toStdString();
        EXPECT_EQ(rows.Added(db.connection(), QStringLiteral("Fiders")), 0);
        EXPECT_EQ(rows.Added(db.connection(), QStringLiteral("References")), 0);
        return;
    }
    ASSERT_TRUE(stored) << (ui.messages.empty() ? std::string() : ui.messages.back().text.toStdString());
    const QStringList named = plan.Skipped() + all.ErrList();
    for (const QString& beginning : expected) {
        bool found = false;
        for (const QString& line : named)
            found |= line.startsWith(beginning);
        EXPECT_TRUE(found) << beginning.toStdString() << " is not named in:\n" << named.join('\n').toStdString();
    }
    EXPECT_GT(rows.Added(db.connection(), QStringLiteral("Fiders")), 0);
    const QStringList faults = rows.Faults(db.connection());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    if (c.holds)
        c.holds(db);
}

// A line that names a switching device (such lines carry no kind in files) whose entry is not in the file.
QStringList SwitchMissing(pugi::xml_node root)
{
    const auto [fider, line] = FirstLine(root, [](pugi::xml_node l) {
        return Text(l, "ReferenceType").isEmpty() && Text(l, "Provod").toInt() > 0;
    });
    const QString entry = Text(line, "Provod");
    RemoveEntry(root, entry);
    return LinesNaming(root, entry);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoredKeys,
    ::testing::Values(
        BadFile{"SwitchMissingRefusesTheImport", Target::Twin, false,
                [](pugi::xml_node root) {
                    const QString entry = Text(FirstLine(root, [](pugi::xml_node l) {
                                                  return Text(l, "ReferenceType").isEmpty() && Text(l, "Provod").toInt() > 0;
                                              }).second, "Provod");
                    RemoveEntry(root, entry);
                    return QStringList{QStringLiteral("Провод/Выключатель=") + entry};
                },
                true},
        BadFile{"SwitchMissingLeavesItsLinesOut", Target::Twin, true,
                [](pugi::xml_node root) {
                    QStringList named;
                    for (const QString& line : SwitchMissing(root))
                        named << line + QStringLiteral(" не записана");
                    return named;
                }},
        BadFile{"ConductorMissingLeavesItsLinesAndSectionsOut", Target::Twin, true,
                [](pugi::xml_node root) {
                    // The conductor of a section of a line of several sections.
                    const auto [fider, line] = FirstLine(root, [](pugi::xml_node l) { return Text(l, "Provod") == QLatin1String("-2"); });
                    const QString entry = Text(line.child("onDoubleLines").first_child(), "ProvodDbl");
                    RemoveEntry(root, entry);
                    QStringList named;
                    for (const QString& l : LinesNaming(root, entry))
                        named << l + QStringLiteral(" не записана");
                    return named;
                }},
        BadFile{"LowVoltageConductorMissingRefusesTheImport", Target::Twin, false,
                [](pugi::xml_node root) {
                    const QString entry = Text(root.child("LVFiders").first_child().child("LVLines").first_child(), "RefID");
                    RemoveEntry(root, entry);
                    return QStringList{QStringLiteral("Провод 0,38 кВ=") + entry};
                },
                true},
        BadFile{"LowVoltageConductorMissingLeavesItsSegmentsOut", Target::Twin, true,
                [](pugi::xml_node root) {
                    pugi::xml_node lv = root.child("LVFiders").first_child();
                    const QString entry = Text(lv.child("LVLines").first_child(), "RefID");
                    RemoveEntry(root, entry);
                    return QStringList{QStringLiteral("Участок %1 линии 0,38 кВ «%2» не записан")
                                           .arg(Text(lv.child("LVLines").first_child(), "GUID"), Text(lv, "Name"))};
                }},
        BadFile{"TransformerMissingLeavesItsNodesWithoutIt", Target::Twin, true,
                [](pugi::xml_node root) {
                    pugi::xml_node fider = root.child("Fiders").first_child();
                    pugi::xml_node node = ChildWith(fider.child("Nodes"), "ReferenceType", QStringLiteral("4"));
                    RemoveEntry(root, Text(node, "Transf"));
                    return QStringList{QStringLiteral("Узел %1 фидера «%2» записан без трансформатора")
                                           .arg(Text(node, "GUID"), Text(fider, "Name"))};
                }},
        BadFile{"ReactorMissingRefusesTheImport", Target::Twin, false,
                [](pugi::xml_node root) {
                    pugi::xml_node reactor = root.child("Reference").child("MOXCurrentLimitReactorsRefs").first_child();
                    const QString entry = Text(reactor, "Ident");
                    RemoveEntry(root, entry);
                    return QStringList{QStringLiteral("Реактор=") + entry};
                },
                true},
        BadFile{"BalanceMissingLeavesItsNodesAndLinesWithoutIt", Target::Twin, true,
                [](pugi::xml_node root) {
                    pugi::xml_node balances = root.child("Balances");
                    balances.remove_child(ChildWith(balances, "Ident", QStringLiteral("2")));
                    pugi::xml_node fider = root.child("Fiders").first_child();
                    pugi::xml_node node = ChildWith(fider.child("Nodes"), "onBalance", QStringLiteral("2"));
                    return QStringList{QStringLiteral("Узел %1 фидера «%2» записан без балансовой принадлежности")
                                           .arg(Text(node, "GUID"), Text(fider, "Name"))};
                }},
        BadFile{"StructureMissingLeavesItsLinesWithoutIt", Target::Twin, true,
                [](pugi::xml_node root) {
                    pugi::xml_node structures = root.child("Structures");
                    structures.remove_child(ChildWith(structures, "Ident", QStringLiteral("3")));
                    const auto [fider, line] = FirstLine(root, [](pugi::xml_node l) { return Text(l, "Structure") == QLatin1String("3"); });
                    return QStringList{QStringLiteral("Линия %1 фидера «%2» записана без структуры")
                                           .arg(Text(line, "GUID"), Text(fider, "Name"))};
                }},
        BadFile{"ANodeMissingFromTheFileLeavesItsLinesAndLoadsOut", Target::Twin, true,
                [](pugi::xml_node root) {
                    // An ordinary node (no 0.38 kV line on it) at the end of a line, with loads.
                    pugi::xml_node fider = root.child("Fiders").first_child();
                    pugi::xml_node gone;
                    for (pugi::xml_node sample : fider.child("Samples").children()) {
                        pugi::xml_node node = ChildWith(fider.child("Nodes"), "GUID", Text(sample, "GUID"));
                        if (node && Text(node, "GUID") != Text(fider, "GUID") && Text(node, "LVNode").isEmpty()) {
                            gone = node;
                            break;
                        }
                    }
                    EXPECT_TRUE(gone);
                    const QString key = Text(gone, "GUID");
                    fider.child("Nodes").remove_child(gone);
                    QStringList named;
                    for (pugi::xml_node line : fider.child("Lines").children())
                        if (Text(line, "node1") == key || Text(line, "node2") == key)
                            named << QStringLiteral("Линия %1 фидера «%2» не записана").arg(Text(line, "GUID"), Text(fider, "Name"));
                    named << QStringLiteral("Замер узла %1 фидера «%2»").arg(key, Text(fider, "Name"));
                    return named;
                }},
        BadFile{"AFeederTheTargetRefusesTakesItsLowVoltageLinesAlong", Target::Twin, true,
                [](pugi::xml_node root) {
                    pugi::xml_node fider = root.child("Fiders").first_child();
                    const QString name = Text(fider, "Name");
                    SetText(fider, "Name", name + QStringLiteral(" — имя длиннее, чем принимает база данных"));
                    QStringList named{QStringLiteral("Не записан фидер «%1").arg(name)};
                    for (pugi::xml_node lv : root.child("LVFiders").children()) {
                        const QString owner = Text(lv, "OwnerGUID");
                        if (ChildWith(fider.child("Nodes"), "GUID", owner) || ChildWith(fider.child("Nodes"), "LVNode", owner))
                            named << QStringLiteral("Линия 0,38 кВ «%1» не записана").arg(Text(lv, "Name"));
                    }
                    EXPECT_GT(named.size(), 1);
                    return named;
                }},
        BadFile{"ANodeTheTargetRefusesTakesItsLinesAndLoadsAlong", Target::Twin, false,
                [](pugi::xml_node root) {
                    // A node with loads, at the end of lines, whose text is longer than the target takes.
                    pugi::xml_node fider = root.child("Fiders").first_child();
                    pugi::xml_node node;
                    for (pugi::xml_node sample : fider.child("Samples").children()) {
                        node = ChildWith(fider.child("Nodes"), "GUID", Text(sample, "GUID"));
                        if (node && Text(node, "GUID") != Text(fider, "GUID") && Text(node, "LVNode").isEmpty())
                            break;
                    }
                    const QString key = Text(node, "GUID");
                    SetText(node, "INFO", QString(60, QLatin1Char('x')));
                    QStringList named{QStringLiteral("Не записан узел %1 фидера «%2»").arg(key, Text(fider, "Name"))};
                    for (pugi::xml_node line : fider.child("Lines").children())
                        if (Text(line, "node1") == key || Text(line, "node2") == key)
                            named << QStringLiteral("Линия %1 фидера «%2» не записана: узел %3 не записан")
                                         .arg(Text(line, "GUID"), Text(fider, "Name"), key);
                    named << QStringLiteral("Замер узла %1 фидера «%2»").arg(key, Text(fider, "Name"));
                    return named;
                }},
        BadFile{"ALowVoltageNodeTheTargetRefusesTakesItsSegmentsAlong", Target::Twin, false,
                [](pugi::xml_node root) {
                    pugi::xml_node lv = root.child("LVFiders").first_child();
                    pugi::xml_node node = lv.child("LVNodes").first_child().next_sibling();
                    const QString key = Text(node, "GUID");
                    SetText(node, "INFO", QString(120, QLatin1Char('x')));
                    QStringList named{QStringLiteral("Не записан узел %1 линии 0,38 кВ «%2»").arg(key, Text(lv, "Name"))};
                    for (pugi::xml_node segment : lv.child("LVLines").children())
                        if (Text(segment, "node1") == key || Text(segment, "node2") == key)
                            named << QStringLiteral("Участок %1 линии 0,38 кВ «%2» не записан: узел %3 не записан")
                                         .arg(Text(segment, "GUID"), Text(lv, "Name"), key);
                    EXPECT_GT(named.size(), 1);
                    return named;
                }},
        BadFile{"ADateOnlyALowVoltageLineHasDataOfIsStoredToo", Target::Fresh, false,
                [](pugi::xml_node root) {
                    pugi::xml_node date = root.child("SampleDates").append_child("SampleDate");
                    SetText(date, "Ident", QStringLiteral("777"));
                    SetText(date, "Name", QStringLiteral("Только 0,38 кВ"));
                    SetText(date, "SampleDate1", QStringLiteral("01.06.2030"));
                    SetText(date, "SampleDate2", QStringLiteral("01.07.2030"));
                    SetText(date, "PeriodIdent", Text(root.child("Periods").first_child(), "Ident"));
                    pugi::xml_node result = root.child("LVFiders").first_child().child("LVWResults").first_child();
                    EXPECT_TRUE(result);
                    SetText(result, "SampleIdent", QStringLiteral("777"));
                    return QStringList();
                },
                false,
                [](TestDatabase& db) {
                    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "LVResults" r join "SamplesDates" d on d."Ident"=r."SampleIdent" )"
                                                       R"(where d."SampleDate1"='2030-06-01')")),
                              1);
                }},
        BadFile{"ASampleOfAnUnknownObjectIsNamed", Target::Fresh, true,
                [](pugi::xml_node root) {
                    pugi::xml_node fider = root.child("Fiders").first_child();
                    pugi::xml_node sample = fider.child("Samples").first_child();
                    while (sample && Text(sample, "GUID") == Text(fider, "GUID"))
                        sample = sample.next_sibling();
                    SetText(sample, "GUID", QStringLiteral("987654"));
                    return QStringList{QStringLiteral("Замер узла 987654 фидера «%1»").arg(Text(fider, "Name"))};
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// A sample date missing from the file: its samples and results are named, and none of them lands on
// the date that another date of the file became in the target (the fresh target gives the file's
// second date the key of the first).
TEST_F(StoredKeys, SamplesOfADateTheFileLacksAreNamedAndNeverStoredUnderAnotherDate)
{
    pugi::xml_document document;
    LoadExchangeDocument(document, Exported());
    pugi::xml_node dates = document.document_element().child("SampleDates");
    pugi::xml_node first = dates.first_child();
    const QString ident = Text(first, "Ident");
    const QString interval = Text(first, "SampleDate1");
    dates.remove_child(first);
    const QString file = folder.filePath(QStringLiteral("bad.xml"));
    SaveExchangeDocument(document, file);
    ImportedRows rows(target.connection());
    rows.Choose(QStringLiteral("AOEnergo"), company);
    target.connection().close();

    TALLFiders all;
    ReadForImport(all, file);
    ChooseCompared(rows, all);
    ImportPlacement(all, RefData().SQLConnection).PlaceByNames();
    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, all));
    RefData().SQLConnection.close();

    bool named = false;
    for (const QString& line : all.ErrList())
        named |= line.contains(QStringLiteral("даты замера %1 нет в файле обмена").arg(ident));
    EXPECT_TRUE(named) << all.ErrList().join('\n').toStdString();
    const QStringList faults = rows.Faults(target.connection());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    // What the target holds by interval is the source's, without the interval the file lacks.
    QDateTime from;
    ASSERT_TRUE(TextToDateTime(interval, from));
    const QString day = from.toString(Qt::ISODate);
    QStringList expected;
    for (const QString& line : Content(source.connection()))
        if (!line.contains(day))
            expected << line;
    EXPECT_EQ(Content(target.connection()).join('\n').toStdString(), expected.join('\n').toStdString());
}

// Without schemes the feeders are stored bare: their results (which belong to the feeder) go along,
// their node loads and 0.38 kV lines have nothing to hang on and are named.
TEST_F(StoredKeys, WithoutSchemesTheFeedersKeepTheirResultsAndWhatHangsOnNodesIsNamed)
{
    const QString file = Exported();
    ImportedRows rows(target.connection());
    rows.Choose(QStringLiteral("AOEnergo"), company);
    target.connection().close();
    TALLFiders all;
    ReadForImport(all, file);
    Exclude(all.Options, flTopology);
    for (int i = 0; i < all.CountFiders(); ++i)
        Exclude(all.Fider(i)->Options, flTopology);
    ChooseCompared(rows, all);
    ImportPlacement(all, RefData().SQLConnection).PlaceByNames();
    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, all));
    RefData().SQLConnection.close();

    const QString results = QStringLiteral(R"(select count(*) from "MVResults")");
    EXPECT_EQ(target.scalar(results), source.scalar(results));
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Nodes")")), 0);
    EXPECT_FALSE(all.ErrList().filter(QStringLiteral("не записан: узлы фидера не записываются без схемы")).isEmpty())
        << all.ErrList().join('\n').toStdString();
    EXPECT_EQ(all.ErrList().filter(QRegularExpression(QStringLiteral("^Линия 0,38 кВ «.*» не записана: узел"))).size(),
              all.LVFiderCount());
    const QStringList faults = rows.Faults(target.connection());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

} // namespace
