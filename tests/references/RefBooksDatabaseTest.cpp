// The reference books against real databases: every book through a file section and back, the
// feeder-mode reads, and storing into a target database.
#include "references/RefContainer.h"

#include "common/DecimalSeparator.h"
#include "database/DataModules.h"
#include "demo/DemoNetwork.h"

#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace RefClasses;

namespace {

// A test database that the reference connection works on.
class RefDatabase : public ::testing::Test {
protected:
    // Each test gets its own database through this member; it is built before SetUp runs and
    // destroyed after TearDown.
    TestDatabase db;

    // Every book reads and writes through the shared RefData() connection, so it is pointed at
    // this test's database. Derived fixtures fill the database first and only then call this.
    void SetUp() override { RefData().setDatabase(db.database()); }
    // Closes the shared connection before the fixture's members, db among them, are destroyed. The
    // next test's SetUp then attaches it to a new database.
    void TearDown() override { RefData().SQLConnection.close(); }

    // Runs a query and collects its first column as integers. The set sorts the keys and merges
    // duplicates, and a query that returns no rows gives an empty set.
    std::set<int> Idents(const QString& sql)
    {
        std::set<int> result;
        SqlStatement& s = db.connection().execute(sql);
        while (s.next())
            result.insert(IntValue(s.value(0)));
        return result;
    }
};

class RefBooksOnDemo : public RefDatabase {
protected:
    void SetUp() override
    {
        // Fills the demo network through the test's own connection before RefDatabase::SetUp
        // attaches the shared one.
        FillDemoNetwork(db.connection(), DemoOptions{6, 11});
        RefDatabase::SetUp();
    }
};

// The parameter is the decimal separator, '.' or ','.
class RoundTrip : public RefBooksOnDemo, public ::testing::WithParamInterface<char> {};

TEST_P(RoundTrip, EveryBookComesBackFieldByFieldThroughItsSection)
{
    DecimalSeparatorScope scope;
    // The separator governs how the numbers are written into the section text and read back out of
    // it.
    SetDecimalSeparator(QLatin1Char(GetParam()));
    TReference source;
    for (TXMLCustomClass* book : source.Books()) {
        // rReadAll with no owner lists reads each book's whole table.
        book->ReadBD(RefData().SQLConnection, rReadAll, nullptr);
        EXPECT_GT(book->Count(), 0) << book->SectionName() << ": the demo database fills every book";
    }
    pugi::xml_document written;
    pugi::xml_node reference = written.append_child("MOXStorage").append_child("Reference");
    // The sections go under MOXStorage/Reference. The text is saved and parsed again, so the
    // numbers really pass through their written form.
    source.CreateXML(reference);
    std::ostringstream text;
    written.save(text);

    pugi::xml_document read;
    ASSERT_TRUE(read.load_string(text.str().c_str()));
    TReference copy;
    copy.ReadXML(read.child("MOXStorage").child("Reference"));
    // Books are matched by position, so both containers must return Books() in the same order.
    for (size_t b = 0; b < source.Books().size(); ++b) {
        const TXMLCustomClass& from = *source.Books()[b];
        const TXMLCustomClass& back = *copy.Books()[b];
        // The counts are asserted first, because the loop below indexes back.Item(i) with the
        // source's range.
        ASSERT_EQ(back.Count(), from.Count()) << from.SectionName();
        for (int i = 0; i < from.Count(); ++i)
            EXPECT_TRUE(from.SameFields(*from.Item(i), *back.Item(i))) << from.SectionName() << " entry " << i;
    }
}

// Test names must be identifiers, so the separator characters are turned into the words point and
// comma.
INSTANTIATE_TEST_SUITE_P(Separators, RoundTrip, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "point" : "comma"; });

// A set lets the comparison ignore the order of entries within a book.
std::set<int> Guids(const TXMLCustomClass& book)
{
    std::set<int> result;
    for (int i = 0; i < book.Count(); ++i)
        result.insert(book.Item(i)->GUID());
    return result;
}

// Joins keys[from, to) with commas and stops at the end of keys. For keys {5, 8, 9}, (1, 4) gives
// "8,9", and a from at or past the end gives "".
QString JoinKeys(const std::vector<int>& keys, size_t from, size_t to)
{
    QStringList parts;
    for (size_t i = from; i < to && i < keys.size(); ++i)
        parts << QString::number(keys[i]);
    return parts.join(QLatin1Char(','));
}

TEST_F(RefBooksOnDemo, FeederModeReadsExactlyWhatTheOwnersUse)
{
    // Three of the six feeders, with their 0.38 kV lines, as owner lists of several texts.
    std::vector<int> owners;
    // Idents returns a sorted set, so owners starts with the three smallest feeder identifiers.
    for (int guid : Idents(R"(select first 3 GUID from "Fiders" order by GUID)"))
        owners.push_back(guid);
    const QString feeders = JoinKeys(owners, 0, owners.size());
    // Appends the 0.38 kV lines whose owning node belongs to one of those feeders, so owners holds
    // the feeders first and the lines after them.
    for (int guid : Idents(QStringLiteral(R"(select lv.GUID from "LVFiders" lv join "Nodes" n on n.GUID=lv."OwnerGUID" )"
                                          R"(where n."OwnerGUID" in (%1))").arg(feeders)))
        owners.push_back(guid);
    const QString all = JoinKeys(owners, 0, owners.size());
    // The same keys are split into three lists: the first feeder, the next three keys, and the
    // rest. With 3 feeders and 5 lines these are 1, 3 and 4 keys. With fewer than 5 keys in all,
    // the last list is "".
    const QStringList lists{JoinKeys(owners, 0, 1), JoinKeys(owners, 1, 4), JoinKeys(owners, 4, owners.size())};

    // A subquery text, not a result. It names the conductor of every line of the owners and of
    // every section in DoubleLines that belongs to those lines. It is put into the statements
    // below as (%1).
    const QString lineConductors = QStringLiteral(
        R"(select "Provod" from "Lines" where "OwnerGUID" in (%1) union )"
        R"(select d."Provod" from "DoubleLines" d join "Lines" l on l.GUID=d.GUID where l."OwnerGUID" in (%1))").arg(all);
    // mv holds the Provods entries named by lines or line sections.
    const std::set<int> mv = Idents(QStringLiteral(R"(select "Ident" from "Provods" where "Ident" in (%1))").arg(lineConductors));
    // lv holds the entries used as a phase or a neutral conductor by the owners' 0.38 kV lines.
    const std::set<int> lv = Idents(QStringLiteral(
        R"(select "Ident" from "Provods" where "Ident" in (select "ProvodPhase" from "LVLines" where "OwnerGUID" in (%1) )"
        R"(union select "ProvodNull" from "LVLines" where "OwnerGUID" in (%1)))").arg(all));
    // Switching devices are found through the same Provod columns of lines and sections.
    const std::set<int> switches =
        Idents(QStringLiteral(R"(select "Ident" from "SwitchGR" where "Ident" in (%1))").arg(lineConductors));
    // The identifiers in the given table that a node of the owners names in its Transf column.
    auto named = [&](const char* table) {
        return Idents(QStringLiteral(R"(select "Ident" from "%1" where "Ident" in (select "Transf" from "Nodes" )"
                                     R"(where "OwnerGUID" in (%2)))").arg(QLatin1String(table), all));
    };
    // Without demo rows in these books, the comparisons below would pass on empty sets.
    ASSERT_FALSE(mv.empty());
    ASSERT_FALSE(lv.empty());
    ASSERT_FALSE(switches.empty());

    // First all keys in one list, then the same keys in three lists. Both forms must read the same
    // books.
    for (const QStringList& where : {QStringList{all}, lists}) {
        TReference container;
        container.OpenBD(RefData().SQLConnection, rReadFider, &where);
        // The expected conductors are the union of both kinds. An entry in mv and in lv is counted
        // once.
        std::set<int> conductors = mv;
        conductors.insert(lv.begin(), lv.end());
        EXPECT_EQ(Guids(container.Provods()), conductors);
        EXPECT_EQ(container.Provods().Count(), int(conductors.size())) << "a conductor of both kinds of line is one entry";
        EXPECT_EQ(Guids(container.SwitchGRs()), switches);
        EXPECT_EQ(Guids(container.Transforms()), named("Transforms2"));
        EXPECT_EQ(Guids(container.Transforms3()), named("Transforms3"));
        EXPECT_EQ(Guids(container.TransformsSS()), named("TransformsSS"));
        EXPECT_EQ(Guids(container.TransformsA()), named("TransformsA"));
        EXPECT_EQ(Guids(container.CurrentLimitReactorsRefs()), named("CurrentLimitReactorsRef"));
        EXPECT_EQ(container.Busbars().Count(), 0) << "books that feeders do not name read nothing";
    }

    TReference none;
    // Without owner lists, feeder mode reads nothing.
    none.OpenBD(RefData().SQLConnection, rReadFider, nullptr);
    EXPECT_EQ(none.Provods().Count(), 0);
    // An owner list that is not a list of keys makes the read throw instead of returning entries.
    const QStringList unsafe{QStringLiteral("1) or (1=1")};
    EXPECT_THROW(none.Provods().ReadBD(RefData().SQLConnection, rReadFider, &unsafe), std::exception);
}

// The statements feeder mode ran when they carried the owner lists themselves: the first list in "%S",
// every further one appended as `more` + list + ")", then `closing`.
struct ListStatement {
    // The statement text. Its owner list goes where "%S" stands.
    const char* sql;
    // Opens the clause for each list after the first. ListStatementText appends the list and a ")"
    // after it.
    const char* more;
    // Appended once, after every list.
    const char* closing;
};

// lists must not be empty, because front() is read. For sql "... IN (%S) ", more " or x IN (",
// closing "" and lists {"-1", "0,5"}, the result is "... IN (-1)  or x IN (0,5)".
QString ListStatementText(const ListStatement& s, const QStringList& lists)
{
    QString text = QString::fromUtf8(s.sql).replace(QLatin1String("%S"), lists.front());
    for (qsizetype i = 1; i < lists.size(); ++i)
        text += QString::fromUtf8(s.more) + lists[i] + QLatin1Char(')');
    return text + QString::fromUtf8(s.closing);
}

// Reads the statement to its end. Each row becomes "column=value" texts with NULL spelled out, so
// rows compare by column names, values and order.
std::vector<QStringList> RowsOf(SqlStatement& s)
{
    std::vector<QStringList> rows;
    while (s.next()) {
        QStringList row;
        for (int i = 0; i < s.columnCount(); ++i)
            row << s.columnName(i) + QLatin1Char('=') + (s.value(i).isNull() ? QStringLiteral("NULL") : s.value(i).toString());
        rows.push_back(row);
    }
    return rows;
}

TEST_F(RefBooksOnDemo, FeederModeStatementsReturnTheRowsTheOwnerListsSelected)
{
    // Every book's feeder-mode statements, reading their owners from the key table, return the rows, in
    // the order, that the statements carrying the owner lists returned.
    const ListStatement conductors{
        "Select distinct p.\"Ident\", p.\"ProvodType\", p.\"Marka\", p.F, p.\"AddStr\", p.R0, p.X0, p.B0, "
        "p.\"Idop\", p.G0, p.\"TgDelta\", p.\"Hide\", t.\"Unom\", t.\"Name\",t.\"CableFlags\" from \"Lines\" "
        "ln  left outer join  \"DoubleLines\" dln on (ln.\"GUID\" = dln.\"GUID\")  inner join \"Provods\" p "
        "on ((ln.\"Provod\"=p.\"Ident\") or (dln.\"Provod\"=p.\"Ident\") )  inner join \"ProvodTypes\" t on "
        "(t.\"Ident\"=p.\"ProvodType\")  where ln.\"OwnerGUID\" IN (%S) ",
        " or ln.\"OwnerGUID\" IN (", ""};
    // Like conductors, but the rows come from the phase and neutral conductors of LVLines.
    const ListStatement lvConductors{
        " Select distinct p.\"Ident\", p.\"ProvodType\", p.\"Marka\", p.F, p.\"AddStr\", p.R0, p.X0, p.B0,  "
        "p.\"Idop\", p.G0, p.\"TgDelta\", p.\"Hide\", t.\"Unom\", t.\"Name\",t.\"CableFlags\"  from "
        "\"LVLines\" ln  inner join \"Provods\" p on ((ln.\"ProvodPhase\"=p.\"Ident\") or "
        "(ln.\"ProvodNull\"=p.\"Ident\") )  inner join \"ProvodTypes\" t on (t.\"Ident\"=p.\"ProvodType\")  "
        "where ln.\"OwnerGUID\" IN (%S) ",
        " or ln.\"OwnerGUID\" IN (", ""};
    const ListStatement switches{
        " select distinct gr.*,gn.\"Name\"  from \"Lines\" ln  left outer join  \"DoubleLines\" dln "
        "on (ln.\"GUID\" = dln.\"GUID\")  inner join \"SwitchGR\" gr on ((ln.\"Provod\"=gr.\"Ident\") "
        "or (dln.\"Provod\"=gr.\"Ident\") )  inner join \"SwitchGN\" gn on "
        "(gn.\"Ident\"=gr.\"SwitchGType\") where ln.\"OwnerGUID\" IN (%S) ",
        " or ln.\"OwnerGUID\" IN (", ""};
    // ListStatement holds only raw pointers, so the built text is kept in the static vector rather
    // than in a temporary. The closing ")" ends the "AND (" group that the text opens.
    auto equipment = [](const char* table) {
        static std::vector<QByteArray> texts;
        texts.push_back(QStringLiteral("select distinct tr.* from \"Nodes\" nod  inner join \"%1\" tr on "
                                       "(nod.\"Transf\"=tr.\"Ident\")  AND ( nod.\"OwnerGUID\" IN (%S)")
                            .arg(QLatin1String(table))
                            .toUtf8());
        return ListStatement{texts.back().constData(), " or nod.\"OwnerGUID\" IN (", ")"};
    };
    // The container is used only to get each book's layout and identity. It is never read.
    TReference books;
    // For each book, its feeder-mode statements and the list-carrying statements they must match,
    // paired by index.
    const struct {
        const TXMLCustomClass* book;
        std::vector<QString> statements;
        std::vector<ListStatement> before;
    } cases[] = {
        {&books.Provods(), books.Provods().Layout().readFider, {conductors, lvConductors}},
        {&books.SwitchGRs(), books.SwitchGRs().Layout().readFider, {switches}},
        {&books.Transforms(), books.Transforms().Layout().readFider, {equipment("Transforms2")}},
        {&books.Transforms3(), books.Transforms3().Layout().readFider, {equipment("Transforms3")}},
        {&books.TransformsSS(), books.TransformsSS().Layout().readFider, {equipment("TransformsSS")}},
        {&books.TransformsA(), books.TransformsA().Layout().readFider, {equipment("TransformsA")}},
        {&books.CurrentLimitReactorsRefs(), books.CurrentLimitReactorsRefs().Layout().readFider,
         {equipment("CurrentLimitReactorsRef")}},
    };

    // Owner lists as a container makes them: "-1", then lists of feeders and of 0.38 kV lines; one of the
    // six feeders stays out.
    std::vector<int> feeders;
    // Five feeders, so one stays out of the lists and its rows must not appear.
    for (int guid : Idents(R"(select first 5 GUID from "Fiders" order by GUID)"))
        feeders.push_back(guid);
    std::vector<int> lines;
    for (int guid : Idents(QStringLiteral(R"(select lv.GUID from "LVFiders" lv join "Nodes" n on n.GUID=lv."OwnerGUID" )"
                                          R"(where n."OwnerGUID" in (%1))").arg(JoinKeys(feeders, 0, feeders.size()))))
        lines.push_back(guid);
    ASSERT_FALSE(lines.empty());
    // Entries that only one branch of a statement finds: a conductor and a switching device that only a
    // section of a multi-section line names, a conductor that only a neutral wire uses.
    auto unused = [&](const char* table) {
        // Entries that no line, line section, phase or neutral wire names yet. A row added for one
        // of them is found by only one branch of a statement.
        const std::set<int> keys = Idents(QStringLiteral(
            R"(select "Ident" from "%1" where "Ident" not in (select "Provod" from "Lines" where "Provod" is not null) )"
            R"(and "Ident" not in (select "Provod" from "DoubleLines" where "Provod" is not null) )"
            R"(and "Ident" not in (select "ProvodPhase" from "LVLines" where "ProvodPhase" is not null) )"
            R"(and "Ident" not in (select "ProvodNull" from "LVLines" where "ProvodNull" is not null))").arg(QLatin1String(table)));
        return std::vector<int>(keys.begin(), keys.end());
    };
    // Two spare conductors are needed, one for a line section and one for a neutral wire. One
    // switching device is needed for a section.
    const std::vector<int> spare = unused("Provods"), devices = unused("SwitchGR");
    ASSERT_GE(spare.size(), 2u);
    ASSERT_FALSE(devices.empty());
    // The lowest line of feeders[1]. That feeder falls into the second list, "0," plus feeders 0
    // and 1.
    const int line = *Idents(QStringLiteral(R"(select GUID from "Lines" where "OwnerGUID"=%1)").arg(feeders[1])).begin();
    // Only the DoubleLines branch of the conductor statement finds spare[0].
    db.connection().execute(QStringLiteral(R"(insert into "DoubleLines" (GUID, "Provod", "LineLength") values (?, ?, 1))"),
                            {line, spare[0]});
    // The same line gets a section naming the device, which only the dln branch of the switches
    // statement reaches.
    db.connection().execute(QStringLiteral(R"(insert into "DoubleLines" (GUID, "Provod", "LineLength") values (?, ?, 1))"),
                            {line, devices[0]});
    // The lowest LVLine of the last 0.38 kV line gets spare[1] as its neutral wire. Only the
    // ProvodNull branch finds it.
    db.connection().execute(QStringLiteral(R"(update "LVLines" set "ProvodNull"=? where GUID=(select min(GUID) from "LVLines" )"
                                           R"(where "OwnerGUID"=?))"),
                            {spare[1], lines.back()});
    // With feeders {a, b, c, d, e} the lists are "-1", "0,a,b", "0,c,d,e" and "0," followed by the
    // lines.
    const QStringList lists{QStringLiteral("-1"), QStringLiteral("0,") + JoinKeys(feeders, 0, 2),
                            QStringLiteral("0,") + JoinKeys(feeders, 2, feeders.size()),
                            QStringLiteral("0,") + JoinKeys(lines, 0, lines.size())};

    for (const auto& c : cases) {
        // Each feeder-mode statement needs its list-carrying counterpart.
        ASSERT_EQ(c.statements.size(), c.before.size()) << c.book->SectionName();
        for (size_t i = 0; i < c.statements.size(); ++i) {
            // The expected rows come from running the list-carrying text directly on the test's
            // connection.
            const std::vector<QStringList> expected = RowsOf(db.connection().execute(ListStatementText(c.before[i], lists)));
            // An empty expectation would let an empty result pass.
            EXPECT_FALSE(expected.empty()) << c.book->SectionName() << " statement " << i;
            // owners is built from the same lists and exists while the statement below runs. It is
            // destroyed at the end of the iteration.
            const OwnerKeys owners(RefData().SQLConnection, lists);
            // The rows must match in order too, not only as a set.
            EXPECT_EQ(RowsOf(RefData().SQLConnection.execute(c.statements[i])), expected)
                << c.book->SectionName() << " statement " << i;
        }
    }
}

// A key table that cannot take the owners' keys must not give a file without the entries its feeders use.
TEST_F(RefBooksOnDemo, FeederModeFailsWhenTheOwnersKeysCannotBeHandedOver)
{
    db.connection().close();
    db.connection().executeOnce(QStringLiteral(R"(drop table "tmpGUIDs")"));
    // The new tmpGUIDs has only a text column of width 10, so it cannot take the integer owner
    // keys the feeder read hands over.
    db.connection().executeOnce(QStringLiteral(R"(create table "tmpGUIDs" (NAME varchar(10)))"));
    db.connection().close();
    const std::set<int> feeders = Idents(R"(select first 3 GUID from "Fiders")");
    const QStringList owners{JoinKeys(std::vector<int>(feeders.begin(), feeders.end()), 0, feeders.size())};
    TReference container;
    // Returning normally fails the test. A DbError must name the table, and any other exception
    // leaves the test as an error.
    try {
        container.OpenBD(RefData().SQLConnection, rReadFider, &owners);
        FAIL() << "the books were read without the owners' keys";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("tmpGUIDs"))) << error.message().toStdString();
    }
}

TEST_F(RefBooksOnDemo, OpenBDFillsTheOtherBooksWhenOneTableIsMissing)
{
    db.connection().close(); // its statements of the fill still use the table
    // Only TransformsSS is removed. Every other book's table stays.
    db.connection().executeOnce(QStringLiteral(R"(drop table "TransformsSS")"));
    db.connection().close();
    TReference container;
    // rReadAll must still return, with the missing table's book left empty.
    container.OpenBD(RefData().SQLConnection, rReadAll, nullptr);
    EXPECT_EQ(container.TransformsSS().Count(), 0);
    // Every book but TransformsSS must still be filled.
    for (TXMLCustomClass* book : std::initializer_list<TXMLCustomClass*>{
             &container.Provods(), &container.Transforms(), &container.Transforms3(), &container.TransformsA(),
             &container.CurrentLimitReactorsRefs(), &container.SwitchGRs()})
        EXPECT_GT(book->Count(), 0) << book->SectionName();
}

TEST_F(RefBooksOnDemo, LowVoltageCablesReadTheirNeutralData)
{
    TProvods book;
    book.ReadBD(RefData().SQLConnection, rReadAll, nullptr);
    // The identifiers that have a row in Cables.
    const std::set<int> withNeutral = Idents(R"(select "Ident" from "Cables")");
    ASSERT_FALSE(withNeutral.empty());
    int checked = 0;
    for (int i = 0; i < book.Count(); ++i) {
        const TProvod* p = book.At(i);
        // Checks only entries that have a Cables row, have bit 2 set in CableFlag and have Unom
        // below 1. All others are skipped.
        if (!withNeutral.count(p->GUID()) || (p->CableFlag & 2) == 0 || p->Unom >= 1)
            continue;
        SqlStatement& s = db.connection().execute(R"(select "PhaseNull_F", "NumberPhases" from "Cables" where "Ident"=?)", {p->GUID()});
        ASSERT_TRUE(s.next());
        EXPECT_DOUBLE_EQ(p->CabF, RealValue(s.value(0)));
        // A NULL NumberPhases is expected to read as 3.
        EXPECT_EQ(p->CabNumberPhases, s.value(1).isNull() ? 3 : IntValue(s.value(1)));
        // The statement is finished before the loop's next execute on the same connection.
        s.finish();
        ++checked;
    }
    // At least one entry must be checked, or the loop would pass without checking anything.
    EXPECT_GT(checked, 0);
}

// ---------------------------------------------------------------------------------------------------
// Storing into a target database

class Storing : public RefDatabase {
protected:
    // Records what saving shows to the user. The tests read its errorLists.
    ScriptedInteraction ui;
    // SaveBD adds its messages here. The list is shared by every save in a test.
    QStringList errors;

    // Builds a conductor with fixed electrical values and Edited set, so SaveBD writes it. Its
    // identifier keeps the default of -1, so the first save inserts it.
    TProvod conductor(const char* name, double unom, qint16 flags)
    {
        TProvod p;
        p.Marka = QStringLiteral("АСБ");
        p.F = 95;
        p.R0 = 0.32;
        p.X0 = 0.08;
        p.Idop = 240;
        p.Unom = unom;
        p.CableFlag = flags;
        p.strName = QString::fromUtf8(name);
        p.Edited = true;
        return p;
    }

    int scalar(const QString& sql) { return db.scalar(sql); }
};

TEST_F(Storing, NewEntriesTakeTheIdentifierTheInsertHandsBack)
{
    TProvod p = conductor("Провод", 10, 0);
    p.SaveBD(RefData().SQLConnection, errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The identifier handed back by the insert becomes both GUID and OldGUID, and Edited is
    // cleared.
    EXPECT_GT(p.GUID(), 0);
    EXPECT_EQ(p.OldGUID(), p.GUID());
    EXPECT_FALSE(p.Edited);
    EXPECT_EQ(scalar(QStringLiteral(R"(select count(*) from "Provods" where "Ident"=%1 and "Marka"='АСБ' and F=95)").arg(p.GUID())), 1);
    EXPECT_EQ(scalar(QStringLiteral(R"(select count(*) from "References" where "Ident"=%1 and "ReferenceType"=1)").arg(p.GUID())), 1);

    // The same SaveBD updates the row when Edited is set again, and deletes it when Deleted is
    // set.
    p.R0 = 0.5;
    p.Edited = true;
    p.SaveBD(RefData().SQLConnection, errors);
    EXPECT_EQ(scalar(QStringLiteral(R"(select count(*) from "Provods" where "Ident"=%1 and R0=0.5)").arg(p.GUID())), 1);
    p.Deleted = true;
    p.SaveBD(RefData().SQLConnection, errors);
    EXPECT_EQ(scalar(QStringLiteral(R"(select count(*) from "Provods" where "Ident"=%1)").arg(p.GUID())), 0);
}

// storedFlags is the CableFlags value expected on the type row. flags is the entry's own value.
struct TypeCase {
    const char* name;
    double unom;
    qint16 flags;
    int storedFlags;
};

class ConductorTypes : public Storing, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ConductorTypes, TypeRowIsFoundOrCreatedWithTheCableRule)
{
    const TypeCase& c = GetParam();
    // Exactly one type row must be added, however many conductors share the same name, voltage and
    // flags.
    const int typesBefore = scalar(R"(select count(*) from "ProvodTypes")");
    TProvod first = conductor(c.name, c.unom, c.flags);
    first.SaveBD(RefData().SQLConnection, errors);
    TProvod second = conductor(c.name, c.unom, c.flags);
    second.Marka = QStringLiteral("другой");
    second.SaveBD(RefData().SQLConnection, errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(first.ProvodType, second.ProvodType);
    EXPECT_EQ(scalar(R"(select count(*) from "ProvodTypes")"), typesBefore + 1) << "one type row for both";
    EXPECT_EQ(scalar(QStringLiteral(R"(select "CableFlags" from "ProvodTypes" where "Ident"=%1)").arg(first.ProvodType)),
              c.storedFlags);
    EXPECT_EQ(first.CableFlag, c.flags) << "the entry's own flags stay";
    // The voltage must appear exactly once in Unom after both saves.
    EXPECT_EQ(scalar(QStringLiteral(R"(select count(*) from "Unom" where "Unom"=%1)").arg(c.unom)), 1);
}

// The names are taken from the case index, because the Cyrillic names cannot be test names.
INSTANTIATE_TEST_SUITE_P(Rules, ConductorTypes,
                         ::testing::Values(TypeCase{"кабель", 0.4, 0, 3}, TypeCase{"Кабель", 10, 0, 2},
                                           TypeCase{"КАБЕЛЬ", 0.4, 1, 1}, TypeCase{"Провод", 0.4, 2, 2}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Storing, CableNeutralDataIsKeptReplacedOrDropped)
{
    TProvod p = conductor("кабель", 0.4, 2);
    p.CabF = 50;
    p.CabR0 = 0.6;
    p.CabIdop = 150;
    p.CabNumberPhases = 4;
    p.SaveBD(RefData().SQLConnection, errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const QString row = QStringLiteral(R"(select count(*) from "Cables" where "Ident"=%1)").arg(p.GUID());
    // The first save writes the neutral data to a Cables row under the conductor's identifier.
    EXPECT_EQ(scalar(row + QStringLiteral(R"( and "PhaseNull_F"=50 and "NumberPhases"=4)")), 1);

    p.CabR0 = 0.7;
    p.Edited = true;
    p.SaveBD(RefData().SQLConnection, errors);
    // An edited save replaces the values of that row.
    EXPECT_EQ(scalar(row + QStringLiteral(R"( and "PhaseNull_R0"=0.7)")), 1);

    p.CabF = 0; // no neutral data: the row is left alone
    p.Edited = true;
    p.SaveBD(RefData().SQLConnection, errors);
    EXPECT_EQ(scalar(row), 1);

    p.CabF = p.F; // neutral repeats the phases: no row is kept
    p.CabR0 = p.R0;
    p.CabX0 = p.X0;
    p.CabB0 = p.B0;
    p.CabIdop = p.Idop;
    p.Edited = true;
    p.SaveBD(RefData().SQLConnection, errors);
    EXPECT_EQ(scalar(row), 0);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Storing, SwitchingDeviceTypesAreFoundByNameOrCreated)
{
    // A target type named "Выключатель" exists under identifier 77.
    db.connection().execute(R"(insert into "SwitchGN" ("Ident","Name") values (77, 'Выключатель'))");
    TSwitchGR known;
    known.Marka = QStringLiteral("ВВ/TEL-10");
    known.Unom = 10;
    known.sName = QStringLiteral("Выключатель");
    known.SwitchGType = 5; // the source's type identifier
    known.Inom = 630;
    known.Edited = true;
    known.SaveBD(RefData().SQLConnection, errors);
    // The source's type 5 is replaced by the target type that has the same name.
    EXPECT_EQ(known.SwitchGType, 77);
    TSwitchGR fresh = known;
    fresh.sName = QStringLiteral("Разъединитель");
    // -1 makes the copy save as a new entry rather than as an update of known.
    fresh.ReplaceGUID(-1);
    fresh.Edited = true;
    fresh.SaveBD(RefData().SQLConnection, errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // No target type is named "Разъединитель", so a new SwitchGN row is created and its identifier
    // is taken.
    EXPECT_NE(fresh.SwitchGType, 77);
    EXPECT_EQ(scalar(QStringLiteral(R"(select count(*) from "SwitchGN" where "Ident"=%1 and "Name"='Разъединитель')")
                         .arg(fresh.SwitchGType)),
              1);
    // Zero ratings are stored as NULL.
    EXPECT_EQ(scalar(QStringLiteral(R"(select count(*) from "SwitchGR" where "Ident"=%1 and "Inom"=630 and "Ioff" is null )"
                                    R"(and "Ton" is null)").arg(known.GUID())),
              1);
}

TEST_F(Storing, OptionalColumnsAreNullWhenZero)
{
    TTransform t;
    t.Marka = QStringLiteral("ТМ");
    t.Unom = 10;
    t.Snom = 400;
    t.Edited = true;
    t.SaveBD(RefData().SQLConnection, errors);
    EXPECT_EQ(scalar(QStringLiteral(R"(select count(*) from "Transforms2" where "Ident"=%1 and "NumberOtp" is null )"
                                    R"(and "DeltaUotp" is null and "Snom"=400)").arg(t.GUID())),
              1);
    // Read back, the NULL columns give 0 in Notv and DeltaOtv.
    TTransforms book;
    book.ReadBD(RefData().SQLConnection, rReadAll, nullptr);
    ASSERT_EQ(book.Count(), 1);
    EXPECT_EQ(book.At(0)->Notv, 0);
    EXPECT_EQ(book.At(0)->DeltaOtv, 0);

    TCurrentLimitReactorsRef reactor;
    reactor.Marka = QStringLiteral("РБ-10-630");
    reactor.Unom = 10;
    reactor.Snom = QStringLiteral("630");
    reactor.X = 0.45;
    reactor.Edited = true;
    reactor.SaveBD(RefData().SQLConnection, errors);
    const QString byIdent = QStringLiteral(R"(select count(*) from "CurrentLimitReactorsRef" where "Ident"=%1 and )").arg(reactor.GUID());
    EXPECT_EQ(scalar(byIdent + QStringLiteral(R"("Ksv" is null)")), 1);
    // Ksv is set in the table directly. The entry's own Ksv stays 0.
    db.connection().execute(R"(update "CurrentLimitReactorsRef" set "Ksv"=0.5 where "Ident"=?)", {reactor.GUID()});
    reactor.X = 0.5;
    reactor.Edited = true;
    reactor.SaveBD(RefData().SQLConnection, errors);
    EXPECT_EQ(scalar(byIdent + QStringLiteral(R"("Ksv"=0.5 and "X"=0.5)")), 1) << "the update leaves Ksv alone";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Storing, AFailingEntryAddsItsLineAndTheOthersAreStored)
{
    TTransforms book;
    TTransform* tooLong = book.Add();
    tooLong->Marka = QStringLiteral("ТМГ-1000/10"); // longer than the type column
    tooLong->Unom = 10;
    tooLong->Snom = 1000;
    tooLong->Edited = true;
    TTransform* fine = book.Add();
    fine->Marka = QStringLiteral("ТМ");
    fine->Unom = 10;
    fine->Snom = 250;
    fine->Edited = true;
    // WriteBD goes on after the failing entry, so fine is still stored.
    book.WriteBD(RefData().SQLConnection);
    // The entry's line says which field of which table refused which value.
    EXPECT_EQ(book.ErrList(), QStringList{QStringLiteral("ТМГ-1000/10-1000 (10 кВ): значение «ТМГ-1000/10» длиннее, чем "
                                                         "допускает поле «TypeTR» таблицы «Transforms2» (допустимая длина 8)")});
    // The collected lines are shown once, as one list with this caption.
    ASSERT_EQ(ui.errorLists.size(), 1u);
    EXPECT_EQ(ui.errorLists[0].caption, QStringLiteral("Ошибки при сохранении"));
    EXPECT_EQ(ui.errorLists[0].lines, book.ErrList());
    EXPECT_GT(fine->GUID(), 0);

    TShuntReactors reactors;
    TShuntReactor* r = reactors.Add();
    r->Marka = QString(200, QLatin1Char('x'));
    r->Unom = 35;
    r->Edited = true;
    reactors.WriteBD(RefData().SQLConnection);
    // A long mark is cut in the line as in the value it quotes.
    const QString cut = QString(59, QLatin1Char('x')) + QStringLiteral("…");
    EXPECT_EQ(reactors.ErrList(), QStringList{cut + QStringLiteral(" (35 кВ): значение «") + cut +
                                              QStringLiteral("» длиннее, чем допускает поле «Marka» таблицы "
                                                             "«ShuntReactorsRef» (допустимая длина 100)")});
}

TEST_F(Storing, InlineBooksInsertUpdateAndDeleteTheirRows)
{
    TMetersRefs meters;
    TMetersRef* m = meters.Add();
    m->Marka = QStringLiteral("Меркурий 230");
    m->Unom = QStringLiteral("3x230/400");
    m->PrefailureLife = 150000;
    m->Edited = true;
    meters.WriteBD(RefData().SQLConnection);
    // The book's error list must be empty before the row checks mean anything.
    ASSERT_TRUE(meters.ErrList().isEmpty()) << meters.ErrList().join(QLatin1Char('\n')).toStdString();
    const int ident = m->GUID();
    const QString row = QStringLiteral(R"(select count(*) from "MetersRef" where "Ident"=%1)").arg(ident);
    // The meter's Marka is stored in the Indication column.
    EXPECT_EQ(scalar(row + QStringLiteral(R"( and "Indication"='Меркурий 230' and "Unom"='3x230/400')")), 1);

    m->PrefailureLife = 200000;
    m->Edited = true;
    meters.WriteBD(RefData().SQLConnection);
    EXPECT_EQ(scalar(row + QStringLiteral(R"( and "PrefailureLife"=200000)")), 1);

    // MarkDelete followed by WriteBD removes the entry from the book and its row from the table.
    meters.MarkDelete(m);
    meters.WriteBD(RefData().SQLConnection);
    EXPECT_EQ(meters.Count(), 0);
    EXPECT_EQ(scalar(row), 0);
    // No error list was shown during the three writes.
    EXPECT_TRUE(ui.errorLists.empty());
}

} // namespace
