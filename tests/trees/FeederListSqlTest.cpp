// Feeder-list queries, run on a demo network to which a second company is added by hand (two
// districts, a centre with sections of 27.5 and 10 kV, another of 35 kV, substations with 0.38 kV
// lines). Every statement runs with its parameters bound; its columns are checked by name and its rows
// against the feeders or 0.38 kV lines read from the tables directly and placed in the hierarchy here.
#include "trees/FeederListSql.h"

#include "database/DbError.h"
#include "demo/DemoNetwork.h"

#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>

namespace {

// Column names of members 1 to 22 of TMainSQLField and 1 to 17 of TMainSQLField038: the field names
// of the feeder-list data sets.
const QStringList kMainNames = {
    "AOEnergoName", "PESName", "RESName", "CenterName", "SectionName", "FiderName", "Unom", "GUID",
    "Dkor", "Rc", "Xc", "WSamples_Wa", "WSamples_Wr", "WSamples_T", "WSamples_U", "WSamples_Imax",
    "WSamples_Kzap", "WSamples_sqrKfg", "PSamples_Uby", "PSamples_Pgy", "PSamples_Qgy", "PSamples_Wa"};
const QStringList k038Names = {
    "AOEnergoName", "PESName", "RESName", "CenterName", "SectionName", "FiderName", "OwnerFiderGUID",
    "OwnerName", "TypeTR", "Snom", "AddStr", "LineName", "Unom", "GUID", "OwnerGUID", "TypeLoad", "Dkor"};

// The columns one member brings: the computed ones bring their inputs, the row number nothing.
QStringList MainColumnsOf(TMainSQLField member)
{
    const QStringList energy = {"Unom", "WSamples_Wa", "WSamples_Wr", "WSamples_T", "WSamples_U",
                                "WSamples_Imax", "WSamples_Kzap", "WSamples_sqrKfg"};
    switch (member) {
    case selectRecNo: return {};
    case selectWSamplesKzap: return energy;
    case selectWSamplesSqrKfg: return energy;
    case selectPSamplesIgy: return {"Unom", "PSamples_Uby", "PSamples_Pgy", "PSamples_Qgy"};
    default: return {kMainNames[member - 1]};
    }
}
QStringList ColumnsOf(TMainSQLField038 member)
{
    return member == select038RecNo ? QStringList() : QStringList{k038Names[member - 1]};
}

// The columns a set selects, in statement order; the key is always among them.
template <typename Member>
QStringList ExpectedColumns(TMemberSet<Member> set, const QStringList& order, int count,
                            const std::function<QStringList(Member)>& columnsOf)
{
    QStringList columns{QStringLiteral("GUID")};
    for (int m = 0; m < count; ++m)
        if (set.contains(Member(m)))
            columns += columnsOf(Member(m));
    QStringList ordered;
    for (const QString& name : order)
        if (columns.contains(name))
            ordered << name;
    return ordered;
}
QStringList ExpectedColumns(TMainSQLFields set)
{
    return ExpectedColumns<TMainSQLField>(set, kMainNames, kMainSQLFieldCount, MainColumnsOf);
}
QStringList ExpectedColumns(TMainSQLFields038 set)
{
    return ExpectedColumns<TMainSQLField038>(set, k038Names, kMainSQLField038Count, ColumnsOf);
}

// The empty set, each member alone, every member, and a set as a feeder window shows it.
std::vector<TMainSQLFields> MainSets()
{
    std::vector<TMainSQLFields> sets{TMainSQLFields{}};
    for (int m = 0; m < kMainSQLFieldCount; ++m)
        sets.push_back(TMainSQLFields{TMainSQLField(m)});
    sets.push_back(TMainSQLFields::fromBits((1u << kMainSQLFieldCount) - 1));
    sets.push_back({selectRecNo, selectFiderName, selectGUID, selectWSamplesKzap, selectPSamplesIgy});
    return sets;
}
std::vector<TMainSQLFields038> Sets038()
{
    std::vector<TMainSQLFields038> sets{TMainSQLFields038{}};
    for (int m = 0; m < kMainSQLField038Count; ++m)
        sets.push_back(TMainSQLFields038{TMainSQLField038(m)});
    sets.push_back(TMainSQLFields038::fromBits((1u << kMainSQLField038Count) - 1));
    sets.push_back({select038RecNo, select038OwnerName, select038TPType, select038TPSnom, select038TPAddStr,
                    select038LineName, select038GUID});
    return sets;
}

// A feeder or a 0.38 kV line, where it hangs, and every column a list of it can show.
struct Listed {
    int company = 0, pes = 0, res = 0, centre = 0, section = 0, feeder = 0, node = 0;
    double unom = 0; // of the section
    std::map<QString, QVariant> columns;
};

QString Text(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// A row as one text of its named values, so that lists compare as sorted texts.
QString RowText(const QStringList& names, const std::function<QVariant(int)>& value)
{
    QStringList parts;
    for (int i = 0; i < names.size(); ++i)
        parts << names[i] + QLatin1Char('=') + Text(value(i));
    return parts.join(QStringLiteral(" | "));
}

bool SameVoltage(double a, double b) { return std::fabs(a - b) < 1e-9; }

// What the test places: a key of the demo network or of the added company.
struct Keys {
    int company = 0, pes = 0, res = 0, centre = 0, section = 0, feeder = 0, tp = 0; // of the demo
    double unom = 0;                                                             // of that section
    int company2 = 0, pes2 = 0, res2a = 0, res2b = 0, centre2a = 0, centre2b = 0, section2a = 0, section2b = 0,
        section2c = 0, feeder2a = 0, feeder2b = 0, feeder2c = 0, tp2a = 0, tp2c = 0;
};

class FeederList : public ::testing::Test {
protected:
    // One network for the whole program: filling it is the slow part, and no test changes it.
    static void SetUpTestSuite()
    {
        db_ = new TestDatabase;
        FillDemoNetwork(db_->connection(), DemoOptions{33, 3});
        AddSecondCompany();
        ReadSampleDates();
        feeders_ = ReadFeeders();
        lines_ = ReadLines();
        ReadDemoKeys();
    }
    static void TearDownTestSuite()
    {
        delete db_;
        db_ = nullptr;
    }

    static DbConnection& Db() { return db_->connection(); }

    static int Insert(const QString& sql, const std::vector<QVariant>& values)
    {
        SqlStatement& s = Db().execute(sql, values);
        EXPECT_TRUE(s.next());
        return IntValue(s.value(0));
    }
    static int Owned(const char* table, const QString& name, int owner)
    {
        return Insert(QStringLiteral(R"(insert into "%1" ("Name", "OwnerGUID") values (?, ?) returning GUID)")
                          .arg(QLatin1String(table)),
                      {name, owner});
    }
    static int Section(const QString& name, int centre, double unom)
    {
        return Insert(QStringLiteral(R"(insert into "Sections" ("Name", "OwnerGUID", "Unom", "Rc", "Xc") )"
                                     R"(values (?, ?, ?, ?, ?) returning GUID)"),
                      {name, centre, unom, 0.1, 1.2});
    }
    static int Feeder(const QString& name, int section)
    {
        return Insert(QStringLiteral(R"(insert into "Fiders" ("Name", "OwnerGUID", "Dkor") values (?, ?, ?) returning GUID)"),
                      {name, section, QDateTime(QDate(2024, 3, 5), QTime(10, 30))});
    }
    // A substation node of a feeder with a two-winding transformer of the references, and its lines.
    static int Substation(int feeder, const QString& info, int lines)
    {
        const int transf = db_->scalar(QStringLiteral(R"(select min("Ident") from "Transforms2")"));
        const int node = Insert(QStringLiteral(R"(insert into "Nodes" ("OwnerGUID", "Name", "Info", "Transf", "TPType") )"
                                               R"(values (?, ?, ?, ?, ?) returning GUID)"),
                                {feeder, info, info, transf, 1});
        for (int i = 1; i <= lines; ++i)
            Insert(QStringLiteral(R"(insert into "LVFiders" ("OwnerGUID", "Name", "Unom", "TypeLoad", "Dkor") )"
                                  R"(values (?, ?, ?, ?, ?) returning GUID)"),
                   {node, QStringLiteral("Ф-%1").arg(i), 0.38, i, QVariant()});
        return node;
    }

    static void AddSecondCompany()
    {
        Keys& k = keys_;
        k.company2 = Insert(QStringLiteral(R"(insert into "AOEnergo" ("Name") values (?) returning GUID)"),
                            {QStringLiteral("Северная энергокомпания")});
        k.pes2 = Owned("PES", QStringLiteral("Северные сети"), k.company2);
        k.res2a = Owned("RES", QStringLiteral("Озёрный РЭС"), k.pes2);
        k.res2b = Owned("RES", QStringLiteral("Лесной РЭС"), k.pes2);
        k.centre2a = Owned("Centers", QStringLiteral("ПС Тяговая"), k.res2a);
        k.centre2b = Owned("Centers", QStringLiteral("ПС Лесная"), k.res2b);
        k.section2a = Section(QStringLiteral("1С"), k.centre2a, 27.5);
        k.section2b = Section(QStringLiteral("2С"), k.centre2a, 10);
        k.section2c = Section(QStringLiteral("1С"), k.centre2b, 35);
        k.feeder2a = Feeder(QStringLiteral("Ф-1 тяговый"), k.section2a);
        k.feeder2b = Feeder(QStringLiteral("Ф-2"), k.section2b);
        k.feeder2c = Feeder(QStringLiteral("Ф-3 лесной"), k.section2c);
        k.tp2a = Substation(k.feeder2a, QStringLiteral("ТП-901"), 2);
        k.tp2c = Substation(k.feeder2c, QStringLiteral("ТП-902"), 1);
    }

    // The energy samples of the last date and the power samples of the one before it, so that each
    // join shows it takes its own date.
    static void ReadSampleDates()
    {
        SqlStatement& s = Db().execute(QStringLiteral(R"(select "Ident" from "SamplesDates" where "Ident">0 order by "Ident" desc)"));
        ASSERT_TRUE(s.next());
        wSample_ = IntValue(s.value(0));
        ASSERT_TRUE(s.next());
        pSample_ = IntValue(s.value(0));
        s.finish();
    }

    static std::vector<Listed> ReadFeeders()
    {
        std::map<int, Listed> byKey;
        SqlStatement& s = Db().execute(QStringLiteral(
            R"(select a.GUID, p.GUID, r.GUID, c.GUID, s.GUID, f.GUID, s."Unom",)"
            R"( a."Name", p."Name", r."Name", c."Name", s."Name", f."Name", s."Unom", f.GUID, f."Dkor", s."Rc", s."Xc")"
            R"( from "AOEnergo" a, "PES" p, "RES" r, "Centers" c, "Sections" s, "Fiders" f)"
            R"( where p."OwnerGUID"=a.GUID and r."OwnerGUID"=p.GUID and c."OwnerGUID"=r.GUID)"
            R"( and s."OwnerGUID"=c.GUID and f."OwnerGUID"=s.GUID)"));
        while (s.next()) {
            Listed f{IntValue(s.value(0)), IntValue(s.value(1)), IntValue(s.value(2)), IntValue(s.value(3)),
                     IntValue(s.value(4)), IntValue(s.value(5)), 0, RealValue(s.value(6)), {}};
            for (int i = 0; i < 11; ++i)
                f.columns[kMainNames[i]] = s.value(7 + i);
            for (int i = 11; i < kMainNames.size(); ++i)
                f.columns[kMainNames[i]] = QVariant();
            byKey[f.feeder] = f;
        }
        auto samples = [&](const QString& sql, int ident, int firstName) {
            SqlStatement& q = Db().execute(sql, {ident});
            while (q.next()) {
                Listed& f = byKey.at(IntValue(q.value(0)));
                EXPECT_TRUE(f.columns[kMainNames[firstName]].isNull()) << "two samples of one feeder and date";
                for (int i = 1; i < q.columnCount(); ++i)
                    f.columns[kMainNames[firstName + i - 1]] = q.value(i);
            }
        };
        samples(QStringLiteral(R"(select GUID, "Wa", "Wr", T, U, "Imax", "Kzap", "sqrKfg" from "WSamples" where "SampleIdent"=?)"),
                wSample_, kMainNames.indexOf("WSamples_Wa"));
        samples(QStringLiteral(R"(select GUID, "Uby", "Pgy", "Qgy", "Wa" from "PSamples" where "SampleIdent"=?)"),
                pSample_, kMainNames.indexOf("PSamples_Uby"));
        std::vector<Listed> all;
        for (auto& [key, f] : byKey)
            all.push_back(f);
        return all;
    }

    static std::vector<Listed> ReadLines()
    {
        std::map<int, std::vector<QVariant>> transformers;
        SqlStatement& t = Db().execute(QStringLiteral(R"(select "Ident", "TypeTR", "Snom", "AddStr" from "Transforms2")"));
        while (t.next())
            transformers[IntValue(t.value(0))] = {t.value(1), t.value(2), t.value(3)};
        std::map<int, Listed> feeders;
        for (const Listed& f : feeders_)
            feeders[f.feeder] = f;

        std::vector<Listed> lines;
        SqlStatement& s = Db().execute(QStringLiteral(
            R"(select n."OwnerGUID", n.GUID, n."Transf", n."Info", l."Name", l."Unom", l.GUID, l."OwnerGUID", l."TypeLoad", l."Dkor")"
            R"( from "LVFiders" l, "Nodes" n where n.GUID=l."OwnerGUID")"));
        while (s.next()) {
            const Listed& f = feeders.at(IntValue(s.value(0)));
            Listed l{f.company, f.pes, f.res, f.centre, f.section, f.feeder, IntValue(s.value(1)), f.unom, {}};
            for (int i = 0; i < 6; ++i)
                l.columns[k038Names[i]] = f.columns.at(kMainNames[i]);
            l.columns["OwnerFiderGUID"] = s.value(0);
            l.columns["OwnerName"] = s.value(3);
            const std::vector<QVariant>& tr = transformers.at(IntValue(s.value(2)));
            l.columns["TypeTR"] = tr[0];
            l.columns["Snom"] = tr[1];
            l.columns["AddStr"] = tr[2];
            for (int i = 0; i < 6; ++i)
                l.columns[k038Names[11 + i]] = s.value(4 + i);
            lines.push_back(l);
        }
        return lines;
    }

    // A 6 kV feeder of the demo with 0.38 kV lines, and the places above it.
    static void ReadDemoKeys()
    {
        Keys& k = keys_;
        for (const Listed& l : lines_) {
            if (l.company != k.company2 && SameVoltage(l.unom, 6) && (k.feeder == 0 || l.feeder < k.feeder)) {
                k.company = l.company, k.pes = l.pes, k.res = l.res, k.centre = l.centre, k.section = l.section;
                k.feeder = l.feeder, k.tp = l.node, k.unom = l.unom;
            }
        }
        ASSERT_NE(k.feeder, 0) << "the demo network has a 6 kV feeder with 0.38 kV lines";
    }

    // Runs a written list with the parameters it holds bound, and compares its columns and its rows.
    static void Check(const QStringList& sql, const QStringList& columns, const std::vector<Listed>& all,
                      const std::function<bool(const Listed&)>& below, int key, int company)
    {
        const QString text = FidersListStatement(sql);
        SCOPED_TRACE(text.toStdString());
        std::unique_ptr<SqlStatement> statement;
        try {
            statement = Db().prepareOnce(text);
            QStringList names;
            PositionalParameters(text, names);
            names.removeDuplicates();
            for (const QString& bare : names) {
                const QString name = QLatin1Char(':') + bare;
                if (bare == QLatin1String("GUID"))
                    statement->bind(name, key);
                else if (bare == QLatin1String("AOEnergo"))
                    statement->bind(name, company);
                else if (bare == QLatin1String("WSampleIdent"))
                    statement->bind(name, wSample_);
                else if (bare == QLatin1String("PSampleIdent"))
                    statement->bind(name, pSample_);
                else
                    ADD_FAILURE() << "unexpected parameter " << bare.toStdString();
            }
            EXPECT_TRUE(key != 0 || !names.contains(QStringLiteral("GUID"))) << "a level without a key takes no :GUID";
            statement->exec();
        } catch (const DbError& error) {
            ADD_FAILURE() << error.message().toStdString();
            return;
        }
        QStringList got;
        for (int i = 0; i < statement->columnCount(); ++i)
            got << statement->columnName(i);
        EXPECT_EQ(got, columns);
        if (got != columns)
            return;

        QStringList rows;
        while (statement->next())
            rows << RowText(columns, [&](int i) { return statement->value(i); });
        QStringList expected;
        for (const Listed& l : all)
            if (below(l))
                expected << RowText(columns, [&](int i) { return l.columns.at(columns[i]); });
        rows.sort();
        expected.sort();
        EXPECT_EQ(rows, expected);
    }

    static TestDatabase* db_;
    static Keys keys_;
    static int wSample_, pSample_;
    static std::vector<Listed> feeders_, lines_;
};

TestDatabase* FeederList::db_ = nullptr;
Keys FeederList::keys_;
int FeederList::wSample_ = 0;
int FeederList::pSample_ = 0;
std::vector<Listed> FeederList::feeders_;
std::vector<Listed> FeederList::lines_;

TEST_F(FeederList, TheNetworkHasWhatTheCasesNeed)
{
    // Samples on both dates for the demo feeders, none for the added ones; lines on both companies.
    auto count = [](const std::vector<Listed>& all, const std::function<bool(const Listed&)>& p) {
        return std::count_if(all.begin(), all.end(), p);
    };
    const Keys& k = keys_;
    EXPECT_GT(count(feeders_, [](const Listed& f) { return !f.columns.at("WSamples_Wa").isNull(); }), 20);
    EXPECT_GT(count(feeders_, [](const Listed& f) { return !f.columns.at("PSamples_Pgy").isNull(); }), 20);
    EXPECT_EQ(count(feeders_, [&](const Listed& f) { return f.company == k.company2; }), 3);
    EXPECT_GT(count(lines_, [&](const Listed& l) { return l.company == k.company; }), 10);
    EXPECT_EQ(count(lines_, [&](const Listed& l) { return l.company == k.company2; }), 3);
}

// Without a condition every level lists every feeder (every 0.38 kV line): the level only keeps joins.
TEST_F(FeederList, WithoutAConditionEveryLevelListsEverythingWithTheChosenColumns)
{
    QStringList sql;
    for (int level = 0; level <= 7; ++level) {
        SCOPED_TRACE(level);
        for (TMainSQLFields set : MainSets()) {
            BuildMainSQL(sql, set, level, QString());
            Check(sql, ExpectedColumns(set), feeders_, [](const Listed&) { return true; }, 0, 0);
        }
        for (TMainSQLFields038 set : Sets038()) {
            BuildMainSQL038(sql, set, level, QString());
            Check(sql, ExpectedColumns(set), lines_, [](const Listed&) { return true; }, 0, 0);
        }
    }
}

TEST_F(FeederList, ComputedColumnsBringTheirInputs)
{
    const struct {
        TMainSQLFields set;
        QStringList columns;
    } cases[] = {
        // The key comes along whatever the set: the list's data set always carries it.
        {{selectPSamplesIgy}, {"Unom", "GUID", "PSamples_Uby", "PSamples_Pgy", "PSamples_Qgy"}},
        {{selectWSamplesKzap},
         {"Unom", "GUID", "WSamples_Wa", "WSamples_Wr", "WSamples_T", "WSamples_U", "WSamples_Imax", "WSamples_Kzap",
          "WSamples_sqrKfg"}},
        {{selectWSamplesSqrKfg},
         {"Unom", "GUID", "WSamples_Wa", "WSamples_Wr", "WSamples_T", "WSamples_U", "WSamples_Imax", "WSamples_Kzap",
          "WSamples_sqrKfg"}},
        {{selectFiderName, selectWSamplesKzap, selectPSamplesIgy},
         {"FiderName", "Unom", "GUID", "WSamples_Wa", "WSamples_Wr", "WSamples_T", "WSamples_U", "WSamples_Imax",
          "WSamples_Kzap", "WSamples_sqrKfg", "PSamples_Uby", "PSamples_Pgy", "PSamples_Qgy"}},
        {{selectRecNo, selectPSamplesWa}, {"GUID", "PSamples_Wa"}},
        {{selectRecNo}, {"GUID"}}, // the client counts the rows
        {{}, {"GUID"}},
    };
    QStringList sql;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns.join(',').toStdString());
        GetFidersListSQL(sql, TTreeLevelKind::Section, c.set, {}, false, {});
        Check(sql, c.columns, feeders_, [&](const Listed& f) { return f.section == keys_.section; }, keys_.section, 0);
    }
}

// Each level of the tree lists what lies below it, whatever the columns.
TEST_F(FeederList, EachLevelListsExactlyWhatLiesBelowIt)
{
    using K = TTreeLevelKind;
    const Keys& k = keys_;
    const struct Case {
        const char* name;
        K kind;
        bool viewLV;
        int key; // ":GUID", or the company that ":AOEnergo" and the tree take
        double unom;
        bool unomHasParent;
    } cases[] = {
        {"whole tree", K::Tree, false, 0, 0, false},
        {"tree of the demo company", K::Tree, false, k.company, 0, false},
        {"second company", K::AOEnergo, false, k.company2, 0, false},
        {"branch with two districts", K::PES, false, k.pes2, 0, false},
        {"demo branch", K::PES, false, k.pes, 0, false},
        {"district", K::RES, false, k.res2a, 0, false},
        {"10 kV everywhere", K::Unom, false, 0, 10, false},
        {"10 kV of a district", K::Unom, false, k.res2a, 10, true},
        {"27.5 kV everywhere", K::Unom, false, 0, 27.5, false},
        {"demo centre", K::Center, false, k.centre, 0, false},
        {"27.5 kV of a centre", K::CenterUnom, false, k.centre2a, 27.5, false},
        {"demo section", K::Section, false, k.section, 0, false},
        {"lines of the whole tree", K::Tree, true, 0, 0, false},
        {"lines of the tree of the second company", K::Tree, true, k.company2, 0, false},
        {"lines of the demo company", K::AOEnergo, true, k.company, 0, false},
        {"lines of a branch", K::PES, true, k.pes2, 0, false},
        {"lines of a district", K::RES, true, k.res, 0, false},
        {"lines at 6 kV", K::Unom, true, 0, 6, false},
        {"lines at 27.5 kV of a district", K::Unom, true, k.res2a, 27.5, true},
        {"lines of a centre", K::Center, true, k.centre, 0, false},
        {"lines at 27.5 kV of a centre", K::CenterUnom, true, k.centre2a, 27.5, false},
        {"lines of a section", K::Section, true, k.section, 0, false},
        {"lines of a demo feeder", K::Fider, false, k.feeder, 0, false},
        {"lines of an added feeder", K::Fider, true, k.feeder2c, 0, false},
        {"lines of a demo substation", K::TP, false, k.tp, 0, false},
        {"lines of an added substation", K::TP, true, k.tp2a, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int key = c.key;
        const std::function<bool(const Listed&)> below = [&](const Listed& l) {
            switch (c.kind) {
            case K::Tree: return key == 0 || l.company == key;
            case K::AOEnergo: return l.company == key;
            case K::PES: return l.pes == key;
            case K::RES: return l.res == key;
            case K::Unom: return SameVoltage(l.unom, c.unom) && (!c.unomHasParent || l.res == key);
            case K::Center: return l.centre == key;
            case K::CenterUnom: return l.centre == key && SameVoltage(l.unom, c.unom);
            case K::Section: return l.section == key;
            case K::Fider: return l.feeder == key;
            case K::TP: return l.node == key;
            default: return false;
            }
        };
        const bool lines = c.viewLV || c.kind == K::Fider || c.kind == K::TP;
        const std::vector<Listed>& all = lines ? lines_ : feeders_;
        const auto listed = std::count_if(all.begin(), all.end(), below);
        EXPECT_GT(listed, 0);
        if (!(c.kind == K::Tree && key == 0)) {
            EXPECT_LT(listed, qsizetype(all.size())) << "the level must leave something out";
        }

        TFidersListLevelArgs args;
        args.company = c.kind == K::Tree ? key : 0;
        args.unom = c.unom;
        args.unomHasParent = c.unomHasParent;
        const int bound = c.kind == K::Tree || (c.kind == K::Unom && !c.unomHasParent) ? 0 : key;
        QStringList sql;
        if (lines) {
            for (TMainSQLFields038 set : Sets038()) {
                GetFidersListSQL(sql, c.kind, {selectGUID}, set, c.viewLV, args);
                Check(sql, ExpectedColumns(set), all, below, bound, key);
            }
        } else {
            for (TMainSQLFields set : MainSets()) {
                GetFidersListSQL(sql, c.kind, set, {select038GUID}, false, args);
                Check(sql, ExpectedColumns(set), all, below, bound, key);
            }
        }
    }
}

TEST_F(FeederList, TheTreeOfASelectedCompanyFiltersOnAFurtherLine)
{
    TFidersListLevelArgs args;
    QStringList whole, selected;
    GetFidersListSQL(whole, TTreeLevelKind::Tree, {selectFiderName}, {}, false, args);
    args.company = keys_.company2;
    GetFidersListSQL(selected, TTreeLevelKind::Tree, {selectFiderName}, {}, false, args);

    ASSERT_EQ(selected.size(), whole.size() + 1);
    EXPECT_EQ(selected.last(), QStringLiteral(R"( where "AOEnergo"."GUID"=%1)").arg(keys_.company2));
    EXPECT_EQ(selected[whole.size() - 1], whole.last()) << "the builder's own condition line stays blank";
    Check(selected, {"FiderName", "GUID"}, feeders_, [](const Listed& f) { return f.company == keys_.company2; }, 0, 0);
}

TEST(FeederListLeaves, LinesConsumersAndBalanceObjectsEmptyTheList)
{
    for (TTreeLevelKind kind : {TTreeLevelKind::LVFider, TTreeLevelKind::Abonent, TTreeLevelKind::BalanceObject}) {
        QStringList sql{QStringLiteral("SELECT 1 FROM RDB$DATABASE")};
        GetFidersListSQL(sql, kind, {selectGUID}, {select038GUID}, true, {});
        EXPECT_TRUE(sql.isEmpty());
    }
}

// Voltages go into the statement as written numbers: to the hundredth the sections keep, never cut to
// an integer (27.5 kV must not list the 27 kV sections).
TEST(FeederListVoltage, IsWrittenToTheHundredthAndRefusedWhenItIsNoVoltage)
{
    const struct {
        double unom;
        const char* text;
    } written[] = {{10, "10"}, {6, "6"}, {35.0, "35"}, {27.5, "27.50"}, {6.3, "6.30"}, {0.38, "0.38"}, {0.4, "0.40"}};
    for (const auto& w : written)
        EXPECT_EQ(VoltageLiteral(w.unom), QLatin1String(w.text)) << w.unom;

    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e8}) {
        QStringList sql;
        TFidersListLevelArgs args;
        args.unom = bad;
        EXPECT_THROW(GetFidersListSQL(sql, TTreeLevelKind::Unom, {selectGUID}, {}, false, args), std::invalid_argument);
        EXPECT_THROW(GetFidersListSQL(sql, TTreeLevelKind::CenterUnom, {selectGUID}, {}, false, args),
                     std::invalid_argument);
    }
}

} // namespace
