// The export window's database tree: the owner table read by one query (all voltages or one), the
// voltages met, the levels built from the table two at a time, and switching to another database.
#include "trees/ACTreeVtew.h"

#include "demo/DemoNetwork.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>

namespace {

// A demo network (20 feeders: three sections, two of 10 kV below the first centre, one of 6 kV below
// the second) and the tree over it.
class ACTree : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last: the tree and the second connection go before the
    // database is dropped and its folder removed.
    TestDatabase db;
    // The connection the tree reads through, apart from db.connection(), which fills and checks;
    // Fill only gives it the parameters.
    DbConnection connection;
    TTreeNodes tree;
    // Collects what would be shown to the user; the database-switching test counts its messages.
    ScriptedInteraction ui;

    void Fill(int feeders)
    {
        // Filled before the second connection gets its parameters, so every test calls Fill before
        // building a TACTreeVtew.
        FillDemoNetwork(db.connection(), DemoOptions{feeders, 5});
        connection.setParams(db.params());
    }
    void execute(const QString& sql, const std::vector<QVariant>& values = {}) { db.connection().execute(sql, values); }
    QString text(const QString& sql)
    {
        SqlStatement& s = db.connection().execute(sql);
        return s.next() ? TextValue(s.value(0)) : QString();
    }

    // "level guid owner name unom" of every entry, or of every row the tables hold (each has a feeder
    // below it in the demo network), sorted.
    static QString Entry(int lvl, qint32 guid, qint32 owner, const QString& name, double unom)
    {
        // E.g. Entry(4, 12, 7, "S", 10.0) gives "4 12 7 S 10" (QString::number drops ".0"); an
        // unset voltage gives "-". The one-voltage test filters rows on that trailing number.
        return QStringLiteral("%1 %2 %3 %4 %5").arg(lvl).arg(guid).arg(owner).arg(name).arg(IsNotSet(unom) ? QStringLiteral("-") : QString::number(unom));
    }
    QStringList Entries(TACTreeVtew& ac)
    {
        QStringList out;
        // Each entry read must come back unselected; the entries are sorted so the order of
        // reading does not matter.
        for (int i = 0; i < ac.CountOwners(); ++i) {
            const TACOwner& e = *ac.Owner(i);
            EXPECT_FALSE(e.Selected);
            out << Entry(e.Lvl, e.GUID, e.OwnerGUID, e.Name, e.Unom);
        }
        out.sort();
        return out;
    }
    QStringList TableRows()
    {
        // The top company gets owner -1, and feeders take their section's voltage by the join, so
        // sections (level 4) and feeders (level 5) both end in their voltage and the owners above
        // end in "-".
        const QString queries[] = {
            QStringLiteral(R"(select 0, GUID, -1, "Name", null from "AOEnergo")"),
            QStringLiteral(R"(select 1, GUID, "OwnerGUID", "Name", null from "PES")"),
            QStringLiteral(R"(select 2, GUID, "OwnerGUID", "Name", null from "RES")"),
            QStringLiteral(R"(select 3, GUID, "OwnerGUID", "Name", null from "Centers")"),
            QStringLiteral(R"(select 4, GUID, "OwnerGUID", "Name", "Unom" from "Sections")"),
            QStringLiteral(R"(select 5, f.GUID, f."OwnerGUID", f."Name", s."Unom" from "Fiders" f join "Sections" s on s.GUID=f."OwnerGUID")"),
        };
        QStringList out;
        for (const QString& sql : queries) {
            SqlStatement& s = db.connection().execute(sql);
            while (s.next())
                out << Entry(IntValue(s.value(0)), IntValue(s.value(1)), IntValue(s.value(2)), TextValue(s.value(3)),
                             s.value(4).isNull() ? kNotSet : RealValue(s.value(4)));
        }
        out.sort();
        return out;
    }
    static QStringList Texts(TTreeNode* parent, TTreeNodes& tree)
    {
        QStringList out;
        const int count = parent ? parent->Count() : tree.Count();
        for (int i = 0; i < count; ++i)
            out << (parent ? parent->Item(i) : tree.Item(i))->Text();
        return out;
    }
};

// Every owner and feeder of the tables is read exactly once; indexes past either end give nullptr.
TEST_F(ACTree, ReadsEveryOwnerAndFeederOnceWithTheVoltagesMet)
{
    Fill(20);
    TACTreeVtew ac(tree, connection);
    ac.ReadBD();
    EXPECT_EQ(Entries(ac), TableRows());
    EXPECT_EQ(ac.Owner(0)->Lvl, kLevelCompany);
    EXPECT_EQ(ac.Owner(ac.CountOwners()), nullptr);
    EXPECT_EQ(ac.Owner(-1), nullptr);

    // The first centre is of 10 kV, the second of 6: in the order met, then sorted.
    ASSERT_EQ(ac.CountUnoms(), 2);
    // Voltages are kept in the order the sections are met (10 kV first), and SortUnom puts them in
    // ascending order.
    EXPECT_EQ(ac.Unom(0), 10.0);
    EXPECT_EQ(ac.Unom(1), 6.0);
    ac.SortUnom();
    EXPECT_EQ(ac.Unom(0), 6.0);
    EXPECT_EQ(ac.Unom(1), 10.0);
    // Reading a voltage outside the list, above or below, gives the not-set value rather than
    // failing.
    EXPECT_TRUE(IsNotSet(ac.Unom(2)));
    EXPECT_TRUE(IsNotSet(ac.Unom(-1)));
    // UnomExists matches within a tolerance: 1e-13 away still counts as 6 kV, while 0.01 away does
    // not.
    EXPECT_TRUE(ac.UnomExists(6.0 + 1e-13));
    EXPECT_FALSE(ac.UnomExists(6.01));
    EXPECT_FALSE(ac.UnomExists(35));
}

TEST_F(ACTree, OneVoltageReadsOnlyTheSectionsOfThatVoltage)
{
    Fill(20);
    TACTreeVtew ac(tree, connection);
    // 35 kV is carried by no section in the demo network, so that round expects no voltages and an
    // empty tree.
    for (double unom : {10.0, 6.0, 35.0}) {
        SCOPED_TRACE(unom);
        ac.ReadBD(unom);
        // Counted so the same check covers the voltages that have sections and the one that has
        // none.
        const int sections = db.scalar(QStringLiteral(R"(select count(*) from "Sections" where "Unom"=?)"), {unom});
        // The sections and feeders of that voltage; above them, only their owners.
        QStringList expected;
        // With unom 10 the suffix is " 10", so only the sections and feeders of 10 kV are kept.
        for (const QString& row : TableRows())
            if (row.endsWith(QLatin1Char(' ') + QString::number(unom)))
                expected << row;
        QStringList read;
        std::set<qint32> guids;
        for (int i = 0; i < ac.CountOwners(); ++i)
            guids.insert(ac.Owner(i)->GUID);
        // Entries of levels 4 and 5 are the sections and feeders; the levels above are checked
        // apart, below.
        for (const QString& row : Entries(ac))
            if (row.startsWith(QLatin1Char('4')) || row.startsWith(QLatin1Char('5')))
                read << row;
        EXPECT_EQ(read, expected);
        // No owner read is left without its own owner in the list, so the tree can hang every
        // entry below its parent.
        for (int i = 0; i < ac.CountOwners(); ++i) {
            if (ac.Owner(i)->Lvl > kLevelCompany) {
                EXPECT_TRUE(guids.count(ac.Owner(i)->OwnerGUID)) << ac.Owner(i)->Name.toStdString();
            }
        }
        // A read of one voltage meets at most that voltage, and the tree then shows the one
        // company or nothing.
        EXPECT_EQ(ac.CountUnoms(), sections > 0 ? 1 : 0);
        ac.OpenNode(nullptr);
        EXPECT_EQ(tree.Count(), sections > 0 ? 1 : 0);
    }
}

TEST_F(ACTree, AVoltageNoSectionHasGivesAnEmptyTree)
{
    Fill(8);
    // With every section at 6 kV, a read of 10 kV finds no section at all.
    execute(QStringLiteral(R"(update "Sections" set "Unom"=6)"));
    TACTreeVtew ac(tree, connection);
    ac.ReadBD();
    ac.OpenNode(nullptr);
    ASSERT_EQ(tree.Count(), 1);
    ac.ReadBD(10);
    EXPECT_EQ(ac.CountOwners(), 0);
    EXPECT_EQ(ac.CountUnoms(), 0);
    // ReadBD itself empties the tree, before any OpenNode; opening afterwards adds nothing.
    EXPECT_EQ(tree.Count(), 0);
    ac.OpenNode(nullptr);
    EXPECT_EQ(tree.Count(), 0);
}

TEST_F(ACTree, TwoFeedersOfOneSectionShowBelowItsCaptionWithTheVoltage)
{
    // Two feeders make one section, so each owner level holds one entry and the feeder level two.
    Fill(2);
    TACTreeVtew ac(tree, connection);
    ac.ReadBD();
    ASSERT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Sections")")), 1);
    std::vector<int> perLevel(6, 0);
    for (int i = 0; i < ac.CountOwners(); ++i)
        ++perLevel[size_t(ac.Owner(i)->Lvl)];
    EXPECT_EQ(perLevel, (std::vector<int>{1, 1, 1, 1, 1, 2}));

    ac.OpenNode(nullptr);
    ASSERT_EQ(tree.Count(), 1);
    TTreeNode* company = tree.Item(0);
    ASSERT_TRUE(tree.CanExpand(company));
    // Expanding the company has already filled the branch and its district, so the district is
    // reached without a further expansion.
    TTreeNode* district = company->Item(0)->Item(0);
    ASSERT_TRUE(tree.CanExpand(district));
    TTreeNode* section = district->Item(0)->Item(0);
    ASSERT_NE(section, nullptr);
    // The voltage is shown after the name with two decimals and kV.
    EXPECT_EQ(section->Text(), text(QStringLiteral(R"(select "Name" from "Sections")")) + QStringLiteral(" [10.00 кВ]"));
    EXPECT_EQ(section->Level(), kLevelSection);
    EXPECT_EQ(section->ImageIndex(), 69);
    EXPECT_EQ(section->SelectedIndex(), 70);
    // Two levels below the district: the section is not filled yet. Its two feeders have nothing below.
    EXPECT_TRUE(section->HasPlaceholder());
    EXPECT_EQ(section->Count(), 0);
    ASSERT_TRUE(tree.CanExpand(section));
    ASSERT_EQ(section->Count(), 2);
    std::set<qint32> feeders;
    for (int i = 0; i < 2; ++i) {
        TTreeNode* fider = section->Item(i);
        EXPECT_EQ(fider->Level(), kLevelFider);
        EXPECT_EQ(fider->ImageIndex(), 56);
        EXPECT_EQ(fider->SelectedIndex(), 57);
        EXPECT_FALSE(fider->HasChildren());
        EXPECT_EQ(fider->Text(), static_cast<TACTreeNode*>(fider)->ACOwner()->Name);
        feeders.insert(fider->Key());
    }
    EXPECT_EQ(int(feeders.size()), 2);
}

TEST_F(ACTree, OneExpansionFillsTwoLevels)
{
    // Sixty feeders give the network at least two branches, which the checks below need.
    Fill(60);
    TACTreeVtew ac(tree, connection);
    ac.ReadBD();
    ac.OpenNode(nullptr);
    ASSERT_EQ(tree.Count(), 1);
    TTreeNode* company = tree.Item(0);
    EXPECT_EQ(company->ImageIndex(), 48);
    EXPECT_EQ(company->SelectedIndex(), 49);
    EXPECT_TRUE(company->HasPlaceholder());
    EXPECT_EQ(company->Count(), 0);

    ASSERT_TRUE(tree.CanExpand(company));
    const int branches = db.scalar(QStringLiteral(R"(select count(*) from "PES")"));
    ASSERT_EQ(company->Count(), branches);
    ASSERT_GE(branches, 2);
    // Branches ascending by key (the order of the query), each filled with its districts.
    for (int i = 0; i < company->Count(); ++i) {
        TTreeNode* branch = company->Item(i);
        if (i > 0) {
            // Keys rise strictly from branch to branch, so no branch is shown twice.
            EXPECT_LT(company->Item(i - 1)->Key(), branch->Key());
        }
        EXPECT_EQ(branch->Level(), kLevelBranch);
        EXPECT_EQ(branch->ImageIndex(), 50);
        // The branches were filled by the company's own expansion; their districts, one level
        // further down, wait with placeholders.
        EXPECT_FALSE(branch->HasPlaceholder());
        EXPECT_EQ(branch->Count(), db.scalar(QStringLiteral(R"(select count(*) from "RES" where "OwnerGUID"=?)"), {branch->Key()}));
        for (int k = 0; k < branch->Count(); ++k) {
            EXPECT_EQ(branch->Item(k)->ImageIndex(), 52);
            EXPECT_TRUE(branch->Item(k)->HasPlaceholder());
            EXPECT_EQ(branch->Item(k)->Count(), 0);
        }
    }
    TTreeNode* district = company->Item(0)->Item(0);
    ASSERT_TRUE(tree.CanExpand(district));
    EXPECT_EQ(district->Item(0)->ImageIndex(), 54);
    EXPECT_EQ(district->Item(0)->SelectedIndex(), 55);

    // A node filled already is not filled again.
    const int count = company->Count();
    // OpenNode on a node already filled leaves its children as they are, with nothing doubled.
    ac.OpenNode(company);
    ac.OpenNode(district);
    EXPECT_EQ(company->Count(), count);
    EXPECT_EQ(district->Count(), db.scalar(QStringLiteral(R"(select count(*) from "Centers" where "OwnerGUID"=?)"), {district->Key()}));
}

TEST_F(ACTree, SwitchingDatabasesShowsTheCompaniesOrTheError)
{
    Fill(8);
    // A company without feeders is not in the tree.
    execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))"), {900001, QStringLiteral("Без фидеров")});
    TACTreeVtew ac(tree, connection);
    ac.SetBaseName(db.database());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Item(0)->Text(), text(QStringLiteral(R"(select first 1 "Name" from "AOEnergo" order by GUID)")));
    EXPECT_TRUE(tree.CanExpand(tree.Item(0)));

    QTemporaryDir folder;
    // A missing file gives one message and clears both the owners read and the tree.
    ac.SetBaseName(folder.filePath(QStringLiteral("missing.fdb")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_FALSE(ui.messages[0].text.isEmpty());
    EXPECT_EQ(ac.CountOwners(), 0);
    EXPECT_EQ(tree.Count(), 0);

    // Going back to the test database rebuilds the tree without any further message.
    ac.SetBaseName(db.database());
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(ui.messages.size(), 1u);
}

} // namespace
