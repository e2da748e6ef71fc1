// Feeder-list queries, run on a demo network to which a second company is added by hand (two
// districts, a centre with sections of 27.5 and 10 kV, another of 35 kV, substations with 0.38 kV
// lines, a balance object). Every level's list is asked of a node of the database tree that shows it;
// every statement runs with its parameters bound as the tree binds them; its columns are checked by
// name and its rows against the feeders or 0.38 kV lines read from the tables directly and placed in the
// hierarchy here.
#include "trees/FeederListSql.h"

#include "database/DataSetField.h"
#include "database/DbError.h"
#include "database/InitMOX.h"
#include "demo/DemoNetwork.h"
#include "trees/MoxTreeNodes.h"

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
// As in kMainNames, the name of member i + 1 sits at index i. ColumnsOf reads it as member - 1,
// and select038RecNo, which has no column, is the one member it never indexes.
const QStringList k038Names = {
    "AOEnergoName", "PESName", "RESName", "CenterName", "SectionName", "FiderName", "OwnerFiderGUID",
    "OwnerName", "TypeTR", "Snom", "AddStr", "LineName", "Unom", "GUID", "OwnerGUID", "TypeLoad", "Dkor"};

// The columns one member brings: the computed ones bring their inputs, the row number nothing.
QStringList MainColumnsOf(TMainSQLField member)
{
    // Both fill-factor members bring these same eight columns, with the stored WSamples_Kzap and
    // WSamples_sqrKfg among them. Choosing either or both therefore yields one column list.
    const QStringList energy = {"Unom", "WSamples_Wa", "WSamples_Wr", "WSamples_T", "WSamples_U",
                                "WSamples_Imax", "WSamples_Kzap", "WSamples_sqrKfg"};
    switch (member) {
    case selectRecNo: return {};
    case selectWSamplesKzap: return energy;
    case selectWSamplesSqrKfg: return energy;
    case selectPSamplesIgy: return {"Unom", "PSamples_Uby", "PSamples_Pgy", "PSamples_Qgy"};
    // Every other member maps to the single name one index lower. For instance, member 6 reads
    // index 5, "FiderName".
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
    // GUID is added first whatever the set, so even the empty set expects one column. Duplicates
    // brought by several members do not matter, because the loop below walks `order` once and only
    // tests membership.
    QStringList columns{QStringLiteral("GUID")};
    for (int m = 0; m < count; ++m)
        if (set.contains(Member(m)))
            columns += columnsOf(Member(m));
    // Reordering by `order` gives statement order. For {selectPSamplesIgy}, the collected GUID,
    // Unom, PSamples_Uby, PSamples_Pgy, PSamples_Qgy come out as Unom, GUID, PSamples_Uby,
    // PSamples_Pgy, PSamples_Qgy.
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
    // Starts with the empty set, so the smallest list, GUID alone, is checked too.
    std::vector<TMainSQLFields> sets{TMainSQLFields{}};
    for (int m = 0; m < kMainSQLFieldCount; ++m)
        sets.push_back(TMainSQLFields{TMainSQLField(m)});
    // The mask sets bits 0 to count - 1, one per member. It relies on the member count staying
    // below the bit width of unsigned.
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
    // company to feeder are the keys of the places above. node is the substation node of a 0.38 kV
    // line and stays 0 for a feeder.
    int company = 0, pes = 0, res = 0, centre = 0, section = 0, feeder = 0, node = 0;
    double unom = 0; // of the section
    // Holds the expected value of each list column, keyed by its name in kMainNames or k038Names.
    // A null QVariant means the list must return NULL there.
    std::map<QString, QVariant> columns;
};

QString Text(const QVariant& value)
{
    // NULL is spelled out so that a null cell and an empty text make different row texts.
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    // Doubles are written with 15 significant digits. A value read from the list and the same
    // value read from its table then give one text; 27.5 becomes "27.5" either way.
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

// Voltages are compared with a tolerance of 1e-9 rather than ==, since values such as 27.5 and
// 0.38 are read back as doubles.
bool SameVoltage(double a, double b) { return std::fabs(a - b) < 1e-9; }

// What the test places: a key of the demo network or of the added company.
struct Keys {
    int company = 0, pes = 0, res = 0, centre = 0, section = 0, feeder = 0, tp = 0; // of the demo
    double unom = 0;                                                             // of that section
    int company2 = 0, pes2 = 0, res2a = 0, res2b = 0, centre2a = 0, centre2b = 0, section2a = 0, section2b = 0,
        section2c = 0, feeder2a = 0, feeder2b = 0, feeder2c = 0, tp2a = 0, tp2c = 0, balance2 = 0;
};

// A step down the database tree: the child with this key, or the voltage node of this voltage.
struct Step {
    // A key of 0 makes the step look for a voltage node. A key step therefore never matches a
    // voltage node, and a voltage step never matches a keyed node.
    int key = 0;
    double unom = 0;
};
Step Key(int key) { return {key, 0}; }
Step Voltage(double unom) { return {0, unom}; }

class FeederList : public ::testing::Test {
protected:
    // One network for the whole program: filling it is the slow part, and no test changes it.
    static void SetUpTestSuite()
    {
        // Order matters here. The second company is added before the reads so its feeders and
        // lines are included. Sample dates come before ReadFeeders, which binds them. ReadLines
        // copies columns from feeders_, and ReadDemoKeys scans lines_ and needs keys_.company2
        // already set.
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

    // No company selected, as a test starts.
    void SetUp() override
    {
        // Setting the company to 0 leaves none selected. The tree's own list then carries no
        // company line unless a case selects one.
        InitMOX().Reset();
        InitMOX().SetByIndex(smAOEnergoGUID, 0);
    }
    void TearDown() override { InitMOX().Reset(); }

    // The node reached from the roots of `tree` (filled anew with `rootLevel`) through the steps, each
    // expanded on the way; nullptr (with a failure) when a step finds nothing.
    static TmoxTreeNode* Reach(TmoxTreeView& tree, int rootLevel, const std::vector<Step>& path)
    {
        // The roots are refilled on each call, so a reused tree view starts the walk afresh.
        tree.LoadRootLevel(rootLevel);
        TTreeNode* node = nullptr;
        for (const Step& step : path) {
            // A node is expanded only when the walk steps below it. The node returned last is
            // found but not expanded, so callers that need its children expand it themselves.
            if (node)
                tree.CanExpand(node);
            TTreeNode* found = nullptr;
            const int count = node ? node->Count() : tree.Count();
            for (int i = 0; i < count && !found; ++i) {
                TTreeNode* child = node ? node->Item(i) : tree.Item(i);
                const auto* voltage = dynamic_cast<const TUnomTreeNode*>(child);
                // For example, Voltage(27.5) matches only a TUnomTreeNode whose Unom is within
                // 1e-9 of 27.5. Key(k.pes2) matches only a node that is not a voltage node and
                // whose Key() equals pes2.
                if (step.key == 0 ? voltage && SameVoltage(voltage->Unom(), step.unom) : !voltage && child->Key() == step.key)
                    found = child;
            }
            if (!found) {
                ADD_FAILURE() << "no node " << step.key << " / " << step.unom << " below " << (node ? node->Text() : "the root").toStdString();
                return nullptr;
            }
            node = found;
        }
        // Also returns nullptr, without a failure, when the last node reached is not a
        // TmoxTreeNode.
        return dynamic_cast<TmoxTreeNode*>(node);
    }

    static int Insert(const QString& sql, const std::vector<QVariant>& values)
    {
        // Each insert ends with `returning GUID`. One returned row is expected, and its first
        // value is the new key.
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
    // Every added section gets the same Rc and Xc; only the name, centre and voltage differ.
    static int Section(const QString& name, int centre, double unom)
    {
        return Insert(QStringLiteral(R"(insert into "Sections" ("Name", "OwnerGUID", "Unom", "Rc", "Xc") )"
                                     R"(values (?, ?, ?, ?, ?) returning GUID)"),
                      {name, centre, unom, 0.1, 1.2});
    }
    static int Feeder(const QString& name, int section)
    {
        // Each added feeder gets the same fixed Dkor, so that column is never null for the added
        // feeders.
        return Insert(QStringLiteral(R"(insert into "Fiders" ("Name", "OwnerGUID", "Dkor") values (?, ?, ?) returning GUID)"),
                      {name, section, QDateTime(QDate(2024, 3, 5), QTime(10, 30))});
    }
    // A substation node of a feeder with a two-winding transformer of the references, and its lines.
    static int Substation(int feeder, const QString& info, int lines)
    {
        // The lowest Ident of Transforms2 is used, so ReadLines finds TypeTR, Snom and AddStr for
        // it in the same table.
        const int transf = db_->scalar(QStringLiteral(R"(select min("Ident") from "Transforms2")"));
        const int node = Insert(QStringLiteral(R"(insert into "Nodes" ("OwnerGUID", "Name", "Info", "Transf", "TPType") )"
                                               R"(values (?, ?, ?, ?, ?) returning GUID)"),
                                {feeder, info, info, transf, 1});
        // Lines are named Ф-1, Ф-2 and so on, with TypeLoad equal to their number, Unom 0.38 and a
        // null Dkor.
        for (int i = 1; i <= lines; ++i)
            Insert(QStringLiteral(R"(insert into "LVFiders" ("OwnerGUID", "Name", "Unom", "TypeLoad", "Dkor") )"
                                  R"(values (?, ?, ?, ?, ?) returning GUID)"),
                   {node, QStringLiteral("Ф-%1").arg(i), 0.38, i, QVariant()});
        return node;
    }

    static void AddSecondCompany()
    {
        Keys& k = keys_;
        // Builds one company with a branch and two districts, and a centre under each district.
        // The first centre gets sections of 27.5 and 10 kV, the second one of 35 kV, and each
        // section gets one feeder.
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
        // Two lines on the 27.5 kV feeder and one on the 35 kV feeder make three lines in the
        // company. The 10 kV feeder gets no substation.
        k.tp2a = Substation(k.feeder2a, QStringLiteral("ТП-901"), 2);
        k.tp2c = Substation(k.feeder2c, QStringLiteral("ТП-902"), 1);
        // A balance object hangs directly under the company, for the test in which its node must
        // empty the list.
        k.balance2 = Insert(QStringLiteral(R"(insert into "BalanceObjects" ("Name", "OwnerGUID", "Unom") values (?, ?, ?) returning GUID)"),
                            {QStringLiteral("Баланс"), k.company2, 10.0});
    }

    // The energy samples of the last date and the power samples of the one before it, so that each
    // join shows it takes its own date.
    static void ReadSampleDates()
    {
        // Dates are read newest first among positive idents. The first becomes the energy sample
        // and the second the power sample; with fewer than two, the assertion ends this function.
        SqlStatement& s = Db().execute(QStringLiteral(R"(select "Ident" from "SamplesDates" where "Ident">0 order by "Ident" desc)"));
        ASSERT_TRUE(s.next());
        wSample_ = IntValue(s.value(0));
        ASSERT_TRUE(s.next());
        pSample_ = IntValue(s.value(0));
        // The statement is finished before the next query runs on the connection.
        s.finish();
    }

    static std::vector<Listed> ReadFeeders()
    {
        std::map<int, Listed> byKey;
        // s."Unom" is read twice: column 6 fills the Listed voltage and column 13 the Unom column.
        // f.GUID likewise feeds both the key and the GUID column.
        SqlStatement& s = Db().execute(QStringLiteral(
            R"(select a.GUID, p.GUID, r.GUID, c.GUID, s.GUID, f.GUID, s."Unom",)"
            R"( a."Name", p."Name", r."Name", c."Name", s."Name", f."Name", s."Unom", f.GUID, f."Dkor", s."Rc", s."Xc")"
            R"( from "AOEnergo" a, "PES" p, "RES" r, "Centers" c, "Sections" s, "Fiders" f)"
            R"( where p."OwnerGUID"=a.GUID and r."OwnerGUID"=p.GUID and c."OwnerGUID"=r.GUID)"
            R"( and s."OwnerGUID"=c.GUID and f."OwnerGUID"=s.GUID)"));
        while (s.next()) {
            Listed f{IntValue(s.value(0)), IntValue(s.value(1)), IntValue(s.value(2)), IntValue(s.value(3)),
                     IntValue(s.value(4)), IntValue(s.value(5)), 0, RealValue(s.value(6)), {}};
            // Columns 7 to 17 are in the order of kMainNames 0 to 10, AOEnergoName through Xc.
            for (int i = 0; i < 11; ++i)
                f.columns[kMainNames[i]] = s.value(7 + i);
            // Sample columns start null. The sample queries below fill them only for feeders with
            // a row on the chosen date, so the added feeders keep their nulls.
            for (int i = 11; i < kMainNames.size(); ++i)
                f.columns[kMainNames[i]] = QVariant();
            byKey[f.feeder] = f;
        }
        // Copies the columns after GUID into consecutive names starting at firstName. The seven
        // energy values land on WSamples_Wa to WSamples_sqrKfg, and the four power values on
        // PSamples_Uby to PSamples_Wa. at() throws if a sample names a feeder outside the join.
        auto samples = [&](const QString& sql, int ident, int firstName) {
            SqlStatement& q = Db().execute(sql, {ident});
            while (q.next()) {
                Listed& f = byKey.at(IntValue(q.value(0)));
                // The block's first column being still null shows that no earlier row of the same
                // feeder and date filled it.
                EXPECT_TRUE(f.columns[kMainNames[firstName]].isNull()) << "two samples of one feeder and date";
                for (int i = 1; i < q.columnCount(); ++i)
                    f.columns[kMainNames[firstName + i - 1]] = q.value(i);
            }
        };
        samples(QStringLiteral(R"(select GUID, "Wa", "Wr", T, U, "Imax", "Kzap", "sqrKfg" from "WSamples" where "SampleIdent"=?)"),
                wSample_, kMainNames.indexOf("WSamples_Wa"));
        samples(QStringLiteral(R"(select GUID, "Uby", "Pgy", "Qgy", "Wa" from "PSamples" where "SampleIdent"=?)"),
                pSample_, kMainNames.indexOf("PSamples_Uby"));
        // byKey is a std::map, so the result comes out sorted by feeder key.
        std::vector<Listed> all;
        for (auto& [key, f] : byKey)
            all.push_back(f);
        return all;
    }

    static std::vector<Listed> ReadLines()
    {
        // Maps each transformer Ident to its TypeTR, Snom and AddStr, for the substation that each
        // line hangs on.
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
            // The node's owner is a feeder, and the line takes its hierarchy and first six columns
            // from it. at() throws if the owner is not a listed feeder.
            const Listed& f = feeders.at(IntValue(s.value(0)));
            // unom is the section voltage, not the line's 0.38 kV. Voltage filters therefore
            // select lines by the voltage of their feeder's section.
            Listed l{f.company, f.pes, f.res, f.centre, f.section, f.feeder, IntValue(s.value(1)), f.unom, {}};
            // The first six names are the same in both lists, AOEnergoName through FiderName.
            for (int i = 0; i < 6; ++i)
                l.columns[k038Names[i]] = f.columns.at(kMainNames[i]);
            l.columns["OwnerFiderGUID"] = s.value(0);
            l.columns["OwnerName"] = s.value(3);
            const std::vector<QVariant>& tr = transformers.at(IntValue(s.value(2)));
            l.columns["TypeTR"] = tr[0];
            l.columns["Snom"] = tr[1];
            l.columns["AddStr"] = tr[2];
            // Indexes 11 to 16 of k038Names, LineName through Dkor, take the line's Name, Unom,
            // GUID, OwnerGUID, TypeLoad and Dkor in that order.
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
        // Keeps the lowest-keyed 6 kV feeder outside the second company. A later line of the same
        // feeder does not replace it, so tp is the node of the first line read for that feeder.
        for (const Listed& l : lines_) {
            if (l.company != k.company2 && SameVoltage(l.unom, 6) && (k.feeder == 0 || l.feeder < k.feeder)) {
                k.company = l.company, k.pes = l.pes, k.res = l.res, k.centre = l.centre, k.section = l.section;
                k.feeder = l.feeder, k.tp = l.node, k.unom = l.unom;
            }
        }
        ASSERT_NE(k.feeder, 0) << "the demo network has a 6 kV feeder with 0.38 kV lines";
    }

    // Runs a written list with its parameters bound as the tree binds them (SetParams of `node`; the tree's
    // own list and the bare builders take none but the sample dates), and compares its columns and rows.
    static void Check(const QStringList& sql, const QStringList& columns, const std::vector<Listed>& all,
                      const std::function<bool(const Listed&)>& below, const TmoxTreeNode* node = nullptr)
    {
        // The trace prints the whole statement above any failure that follows.
        const QString text = FidersListStatement(sql);
        SCOPED_TRACE(text.toStdString());
        std::unique_ptr<SqlStatement> statement;
        try {
            statement = Db().prepareOnce(text);
            TParams params;
            params.ParseSQL(text);
            // Only a node fills values. Without one, a GUID or AOEnergo parameter counts as a
            // failure, while the sample idents are bound below in either case.
            if (node)
                node->SetParams(params);
            for (const TParam& param : params) {
                if (param.Name == QLatin1String("GUID") || param.Name == QLatin1String("AOEnergo")) {
                    EXPECT_TRUE(node) << "a list without a node takes no " << param.Name.toStdString();
                    statement->bind(param.Name, param.Value);
                } else if (param.Name == QLatin1String("WSampleIdent")) {
                    statement->bind(param.Name, wSample_);
                } else if (param.Name == QLatin1String("PSampleIdent")) {
                    statement->bind(param.Name, pSample_);
                } else {
                    ADD_FAILURE() << "unexpected parameter " << param.Name.toStdString();
                }
            }
            // A node whose GUID is 0 must produce no :GUID parameter.
            EXPECT_TRUE(!node || node->GUID() != 0 || !params.FindParam(QStringLiteral("GUID")))
                << "a level without a key takes no :GUID";
            statement->exec();
        } catch (const DbError& error) {
            // A statement that fails to prepare or run ends the check with the database's message.
            ADD_FAILURE() << error.message().toStdString();
            return;
        }
        QStringList got;
        for (int i = 0; i < statement->columnCount(); ++i)
            got << statement->columnName(i);
        EXPECT_EQ(got, columns);
        // Rows are read by column position, so they are compared only once the names agree.
        if (got != columns)
            return;

        QStringList rows;
        while (statement->next())
            rows << RowText(columns, [&](int i) { return statement->value(i); });
        QStringList expected;
        for (const Listed& l : all)
            if (below(l))
                expected << RowText(columns, [&](int i) { return l.columns.at(columns[i]); });
        // Both lists are sorted before comparing, so row order is ignored, but a row listed twice
        // still counts twice.
        rows.sort();
        expected.sort();
        EXPECT_EQ(rows, expected);
    }

    static TestDatabase* db_;
    static Keys keys_;
    static int wSample_, pSample_;
    static std::vector<Listed> feeders_, lines_;
};

// These statics are filled by SetUpTestSuite and shared by every FeederList test.
TestDatabase* FeederList::db_ = nullptr;
Keys FeederList::keys_;
int FeederList::wSample_ = 0;
int FeederList::pSample_ = 0;
std::vector<Listed> FeederList::feeders_;
std::vector<Listed> FeederList::lines_;

// The levels of the tree down to the substations, 0.38 kV lines and consumers.
const TMOXTreeViewOptions kAllLevels{tvoViewSections, tvoViewTP, tvoViewLVFidera, tvoViewAbonents,
                                     tvoViewBalanceObjects};

TEST_F(FeederList, TheNetworkHasWhatTheCasesNeed)
{
    // Samples on both dates for the demo feeders, none for the added ones; lines on both companies.
    auto count = [](const std::vector<Listed>& all, const std::function<bool(const Listed&)>& p) {
        return std::count_if(all.begin(), all.end(), p);
    };
    const Keys& k = keys_;
    // More than 20 feeders have samples on the chosen dates, so the sample columns are checked
    // against real values and not only nulls.
    EXPECT_GT(count(feeders_, [](const Listed& f) { return !f.columns.at("WSamples_Wa").isNull(); }), 20);
    EXPECT_GT(count(feeders_, [](const Listed& f) { return !f.columns.at("PSamples_Pgy").isNull(); }), 20);
    EXPECT_EQ(count(feeders_, [&](const Listed& f) { return f.company == k.company2; }), 3);
    EXPECT_GT(count(lines_, [&](const Listed& l) { return l.company == k.company; }), 10);
    // The second company has exactly three lines: two under ТП-901 and one under ТП-902.
    EXPECT_EQ(count(lines_, [&](const Listed& l) { return l.company == k.company2; }), 3);
}

// Without a condition every level lists every feeder (every 0.38 kV line): the level only keeps joins.
TEST_F(FeederList, WithoutAConditionEveryLevelListsEverythingWithTheChosenColumns)
{
    QStringList sql;
    // Runs every filter level from none up to the substation level, each with every main set and
    // every 0.38 kV set.
    for (int level = kNoLevelFilter; level <= FilterOnLevel(kLevelSubstation); ++level) {
        SCOPED_TRACE(level);
        for (TMainSQLFields set : MainSets()) {
            BuildMainSQL(sql, set, level, QString());
            // With no condition text, every feeder is expected.
            Check(sql, ExpectedColumns(set), feeders_, [](const Listed&) { return true; });
        }
        for (TMainSQLFields038 set : Sets038()) {
            BuildMainSQL038(sql, set, level, QString());
            Check(sql, ExpectedColumns(set), lines_, [](const Listed&) { return true; });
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
    const Keys& k = keys_;
    // Uses a new tree for this test. Reach loads its roots at level 0 and walks down to the demo
    // section.
    TmoxTreeView tree(Db());
    tree.Options = kAllLevels;
    TmoxTreeNode* section = Reach(tree, 0, {Key(k.company), Key(k.pes), Key(k.res), Key(k.centre), Key(k.section)});
    ASSERT_NE(section, nullptr);
    QStringList sql;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns.join(',').toStdString());
        // The section node's list is expected to follow the tree's Fields, which change per case
        // while the node stays the same.
        tree.Fields = c.set;
        section->GetFidersListSQL(sql);
        // Only feeders of the demo section are expected.
        Check(sql, c.columns, feeders_, [&](const Listed& f) { return f.section == k.section; }, section);
    }
}

// Each level of the tree lists what lies below it, whatever the columns.
TEST_F(FeederList, EachLevelListsExactlyWhatLiesBelowIt)
{
    const Keys& k = keys_;
    using Below = std::function<bool(const Listed&)>;
    const struct Case {
        const char* name;
        bool viewLV;              // the tree lists 0.38 kV lines
        int companySelected;      // the company of the settings
        TMOXTreeViewOptions more; // options besides kAllLevels
        int rootLevel;
        std::vector<Step> path;   // none: the tree's own list
        bool lines;               // the list holds 0.38 kV lines
        Below below;
    } cases[] = {
        {"whole tree", false, 0, {}, 0, {}, false, [](const Listed&) { return true; }},
        {"tree of the demo company", false, k.company, {}, 0, {}, false, [&](const Listed& l) { return l.company == k.company; }},
        {"second company", false, 0, {}, 0, {Key(k.company2)}, false, [&](const Listed& l) { return l.company == k.company2; }},
        {"second company while it is selected", false, k.company2, {}, 0, {Key(k.company2)}, false,
         [&](const Listed& l) { return l.company == k.company2; }},
        {"branch with two districts", false, 0, {}, 0, {Key(k.company2), Key(k.pes2)}, false,
         [&](const Listed& l) { return l.pes == k.pes2; }},
        {"demo branch", false, 0, {}, 0, {Key(k.company), Key(k.pes)}, false, [&](const Listed& l) { return l.pes == k.pes; }},
        {"district", false, 0, {}, 0, {Key(k.company2), Key(k.pes2), Key(k.res2a)}, false,
         [&](const Listed& l) { return l.res == k.res2a; }},
        {"10 kV everywhere", false, 0, {tvoOrderByUnom}, 3, {Voltage(10)}, false,
         [](const Listed& l) { return SameVoltage(l.unom, 10); }},
        {"10 kV of a district", false, 0, {tvoOrderByUnom}, 0, {Key(k.company2), Key(k.pes2), Key(k.res2a), Voltage(10)},
         false, [&](const Listed& l) { return SameVoltage(l.unom, 10) && l.res == k.res2a; }},
        {"27.5 kV everywhere", false, 0, {tvoOrderByUnom}, 3, {Voltage(27.5)}, false,
         [](const Listed& l) { return SameVoltage(l.unom, 27.5); }},
        {"demo centre", false, 0, {}, 0, {Key(k.company), Key(k.pes), Key(k.res), Key(k.centre)}, false,
         [&](const Listed& l) { return l.centre == k.centre; }},
        {"27.5 kV of a centre", false, 0, {tvoOrderByUnom}, 3, {Voltage(27.5), Key(k.centre2a)}, false,
         [&](const Listed& l) { return l.centre == k.centre2a && SameVoltage(l.unom, 27.5); }},
        {"demo section", false, 0, {}, 0, {Key(k.company), Key(k.pes), Key(k.res), Key(k.centre), Key(k.section)}, false,
         [&](const Listed& l) { return l.section == k.section; }},
        {"lines of the whole tree", true, 0, {}, 0, {}, true, [](const Listed&) { return true; }},
        {"lines of the tree of the second company", true, k.company2, {}, 0, {}, true,
         [&](const Listed& l) { return l.company == k.company2; }},
        {"lines of the demo company", true, 0, {}, 0, {Key(k.company)}, true,
         [&](const Listed& l) { return l.company == k.company; }},
        {"lines of a branch", true, 0, {}, 0, {Key(k.company2), Key(k.pes2)}, true,
         [&](const Listed& l) { return l.pes == k.pes2; }},
        {"lines of a district", true, 0, {}, 0, {Key(k.company), Key(k.pes), Key(k.res)}, true,
         [&](const Listed& l) { return l.res == k.res; }},
        {"lines at 6 kV", true, 0, {tvoOrderByUnom}, 3, {Voltage(6)}, true, [](const Listed& l) { return SameVoltage(l.unom, 6); }},
        {"lines at 27.5 kV of a district", true, 0, {tvoOrderByUnom}, 0,
         {Key(k.company2), Key(k.pes2), Key(k.res2a), Voltage(27.5)}, true,
         [&](const Listed& l) { return SameVoltage(l.unom, 27.5) && l.res == k.res2a; }},
        {"lines of a centre", true, 0, {}, 0, {Key(k.company), Key(k.pes), Key(k.res), Key(k.centre)}, true,
         [&](const Listed& l) { return l.centre == k.centre; }},
        {"lines at 27.5 kV of a centre", true, 0, {tvoOrderByUnom}, 3, {Voltage(27.5), Key(k.centre2a)}, true,
         [&](const Listed& l) { return l.centre == k.centre2a && SameVoltage(l.unom, 27.5); }},
        {"lines of a section", true, 0, {}, 0, {Key(k.company), Key(k.pes), Key(k.res), Key(k.centre), Key(k.section)},
         true, [&](const Listed& l) { return l.section == k.section; }},
        {"lines of a demo feeder", false, 0, {}, 0,
         {Key(k.company), Key(k.pes), Key(k.res), Key(k.centre), Key(k.section), Key(k.feeder)}, true,
         [&](const Listed& l) { return l.feeder == k.feeder; }},
        {"lines of an added feeder", true, 0, {}, 4, {Key(k.feeder2c)}, true,
         [&](const Listed& l) { return l.feeder == k.feeder2c; }},
        {"lines of a demo substation", false, 0, {}, 0,
         {Key(k.company), Key(k.pes), Key(k.res), Key(k.centre), Key(k.section), Key(k.feeder), Key(k.tp)}, true,
         [&](const Listed& l) { return l.node == k.tp; }},
        {"lines of an added substation", true, 0, {}, 4, {Key(k.feeder2a), Key(k.tp2a)}, true,
         [&](const Listed& l) { return l.node == k.tp2a; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitMOX().SetByIndex(smAOEnergoGUID, c.companySelected);
        // Cases with viewLV false still list lines when they reach a feeder or substation node.
        const std::vector<Listed>& all = c.lines ? lines_ : feeders_;
        const auto listed = std::count_if(all.begin(), all.end(), c.below);
        EXPECT_GT(listed, 0);
        if (!c.path.empty() || c.companySelected != 0) {
            // Anything narrower than the whole tree must drop some rows; otherwise its filter
            // would go unchecked.
            EXPECT_LT(listed, qsizetype(all.size())) << "the level must leave something out";
        }

        TmoxTreeView tree(Db());
        tree.Options = kAllLevels;
        if (c.viewLV)
            tree.Options.insert(tvoViewLV);
        // Only the options from tvoViewLV to tvoCanEdit found in `more` are copied into the tree.
        for (int m = tvoViewLV; m <= tvoCanEdit; ++m)
            if (c.more.contains(TMOXTreeViewOption(m)))
                tree.Options.insert(TMOXTreeViewOption(m));
        if (c.more.contains(tvoOrderByUnom))
            tree.Options.remove(tvoViewSections); // districts expand into voltages
        TmoxTreeNode* node = nullptr;
        if (!c.path.empty()) {
            node = Reach(tree, c.rootLevel, c.path);
            ASSERT_NE(node, nullptr);
        }
        const auto list = [&](QStringList& sql) {
            if (node)
                node->GetFidersListSQL(sql);
            else
                tree.GetFidersListSQL(sql);
        };
        QStringList sql;
        if (c.lines) {
            // While the 0.38 kV sets vary, the main set stays {selectGUID}; the reverse holds in
            // the branch below.
            tree.Fields = {selectGUID};
            for (TMainSQLFields038 set : Sets038()) {
                tree.Fields038 = set;
                list(sql);
                Check(sql, ExpectedColumns(set), all, c.below, node);
            }
        } else {
            tree.Fields038 = {select038GUID};
            for (TMainSQLFields set : MainSets()) {
                tree.Fields = set;
                list(sql);
                Check(sql, ExpectedColumns(set), all, c.below, node);
            }
        }
    }
}

TEST_F(FeederList, TheTreeOfASelectedCompanyFiltersOnAFurtherLine)
{
    TmoxTreeView tree(Db());
    tree.Fields = {selectFiderName};
    QStringList whole, selected;
    tree.GetFidersListSQL(whole);
    InitMOX().SetByIndex(smAOEnergoGUID, keys_.company2);
    tree.GetFidersListSQL(selected);

    // Selecting a company adds exactly one line, the company condition with the key written in.
    ASSERT_EQ(selected.size(), whole.size() + 1);
    EXPECT_EQ(selected.last(), QStringLiteral(R"( where "AOEnergo"."GUID"=%1)").arg(keys_.company2));
    EXPECT_EQ(selected[whole.size() - 1], whole.last()) << "the builder's own condition line stays blank";
    // No node is given and the key is literal in the text, so neither :GUID nor :AOEnergo may
    // appear.
    Check(selected, {"FiderName", "GUID"}, feeders_, [](const Listed& f) { return f.company == keys_.company2; });
}

TEST_F(FeederList, LinesConsumersAndBalanceObjectsEmptyTheList)
{
    const Keys& k = keys_;
    TmoxTreeView tree(Db());
    tree.Options = kAllLevels;
    tree.Options.insert(tvoViewLV);
    const std::vector<Step> toTP = {Key(k.company), Key(k.pes), Key(k.res), Key(k.centre), Key(k.section),
                                              Key(k.feeder), Key(k.tp)};
    TmoxTreeNode* tp = Reach(tree, 0, toTP);
    ASSERT_NE(tp, nullptr);
    // Reach leaves its last node unexpanded, so the substation and then its first line are
    // expanded here to reach a line and a consumer.
    tree.CanExpand(tp);
    auto* line = dynamic_cast<TLVFiderTreeNode*>(tp->FirstChild());
    ASSERT_NE(line, nullptr);
    tree.CanExpand(line);
    auto* consumer = dynamic_cast<TAbonentTreeNode*>(line->FirstChild());
    ASSERT_NE(consumer, nullptr);
    // A second tree with the same options reaches the balance object from the second company's
    // root.
    TmoxTreeView balances(Db());
    balances.Options = tree.Options;
    TmoxTreeNode* balance = Reach(balances, 0, {Key(k.company2), Key(k.balance2)});
    ASSERT_NE(dynamic_cast<TBalanceObjectTreeNode*>(balance), nullptr);

    for (const TmoxTreeNode* node : {static_cast<TmoxTreeNode*>(line), static_cast<TmoxTreeNode*>(consumer), balance}) {
        SCOPED_TRACE(node->Text().toStdString());
        // The list starts non-empty, so an empty result shows that these nodes cleared it rather
        // than leaving it as it was.
        QStringList sql{QStringLiteral("SELECT 1 FROM RDB$DATABASE")};
        node->GetFidersListSQL(sql);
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

    // Not-a-number, infinity and 1e8 are each refused with std::invalid_argument.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e8})
        EXPECT_THROW(VoltageLiteral(bad), std::invalid_argument);
}

} // namespace
