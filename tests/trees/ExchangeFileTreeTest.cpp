// The exchange-file tree over a container: the levels of a file read from a demo network against the
// network itself (owners, feeders, substations once per 0.38 kV line), pictures and captions, two levels
// per expansion, a section without feeders, and nodes that keep pointing at the right objects while the
// export window keeps adding feeders.
#include "trees/ExchangeFileTree.h"

#include "common/DecimalSeparator.h"
#include "database/DataModules.h"
#include "demo/DemoNetwork.h"
#include "exchange/FiderLoading.h"
#include "exchange/FileReader.h"
#include "exchange/FileWriter.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

class FileTree : public ::testing::Test {
protected:
    TestDatabase source;
    ScriptedInteraction ui;
    QTemporaryDir folder;
    DecimalSeparatorScope separator;

    void SetUp() override
    {
        FillDemoNetwork(source.connection(), DemoOptions{24, 7});
        source.connection().close();
    }
    void TearDown() override
    {
        RefData().SQLConnection.close();
        ReleaseDataModules();
    }

    std::vector<qint32> Keys(const QString& sql, const std::vector<QVariant>& values = {})
    {
        std::vector<qint32> keys;
        SqlStatement& s = source.connection().execute(sql, values);
        while (s.next())
            keys.push_back(IntValue(s.value(0)));
        return keys;
    }
    std::vector<qint32> Feeders() { return Keys(QStringLiteral(R"(select GUID from "Fiders" order by GUID)")); }

    // Feeders loaded from the network as the export window adds them.
    void Load(TALLFiders& all, const std::vector<qint32>& feeders)
    {
        all.FileBD = source.database();
        all.SilentMode = true;
        ASSERT_TRUE(OpenBD(RefData().SQLConnection, all, true));
        AddFidersBD(RefData().SQLConnection, all, feeders);
    }
    // The whole network written to a file and read back as the import window reads it.
    void ReadExported(TALLFiders& all)
    {
        {
            TALLFiders exported;
            Load(exported, Feeders());
            exported.FileXML = folder.filePath(QStringLiteral("exchange.xml"));
            ASSERT_TRUE(WriteXML(exported, &RefData().SQLConnection));
            RefData().SQLConnection.close();
        }
        all.SilentMode = true;
        Include(all.Options, flXML_Read);
        ASSERT_TRUE(ReadXML(all, folder.filePath(QStringLiteral("exchange.xml"))));
    }

    // Expands every node below `node` (the whole tree for nullptr), as a user opening everything does.
    static void ExpandAll(TTreeNodes& tree, TTreeNode* node = nullptr)
    {
        if (node)
            tree.CanExpand(node);
        const int count = node ? node->Count() : tree.Count();
        for (int i = 0; i < count; ++i)
            ExpandAll(tree, node ? node->Item(i) : tree.Item(i));
    }
    static TExchangeTreeNode* Node(TTreeNode* node) { return dynamic_cast<TExchangeTreeNode*>(node); }
};

TEST_F(FileTree, ShowsTheOwnersAndFeedersOfTheFileAndEachSubstationOncePerLine)
{
    // The network has a substation feeding two 0.38 kV lines and substations feeding none.
    const std::vector<qint32> twoLines = Keys(QStringLiteral(
        R"(select n.GUID from "Nodes" n where (select count(*) from "LVFiders" v where v."OwnerGUID"=n.GUID)=2)"));
    const std::vector<qint32> noLines = Keys(QStringLiteral(
        R"(select n.GUID from "Nodes" n where n."Transf">0 and not exists (select 1 from "LVFiders" v where v."OwnerGUID"=n.GUID))"));
    ASSERT_FALSE(twoLines.empty());
    ASSERT_FALSE(noLines.empty());

    TALLFiders all;
    ReadExported(all);
    TExchangeFileTree tree(all);
    tree.OpenNode(nullptr);
    ExpandAll(tree);

    // Pictures by level; every node's level is its depth and nothing is left unfilled.
    const std::map<int, int> pictures = {{kLevelCompany, 48}, {kLevelBranch, 50}, {kLevelDistrict, 52}, {kLevelCentre, 54},
                                         {kLevelSection, 69}, {kLevelFider, 56}, {kLevelSubstation, 58}, {kLevelLVFider, 60}};
    const char* const childTables[] = {"PES", "RES", "Centers", "Sections", "Fiders"};
    std::map<qint32, int> substationShown;
    int feeders = 0;
    for (TTreeNode* n : tree.AllNodes()) {
        TExchangeTreeNode* node = Node(n);
        ASSERT_NE(node, nullptr);
        SCOPED_TRACE(node->Text().toStdString());
        EXPECT_EQ(node->Level(), node->Depth());
        EXPECT_EQ(node->ImageIndex(), pictures.at(node->Level()));
        EXPECT_EQ(node->SelectedIndex(), pictures.at(node->Level()) + 1);
        EXPECT_FALSE(node->HasPlaceholder());
        const int level = node->Level();
        if (IsOwnerLevel(level)) {
            ASSERT_NE(node->OwnerRecord(), nullptr);
            EXPECT_EQ(node->Key(), node->OwnerRecord()->GUID);
            // The children are the network's, each once.
            std::multiset<qint32> shown;
            for (int i = 0; i < node->Count(); ++i)
                shown.insert(node->Item(i)->Key());
            const std::vector<qint32> below = Keys(QStringLiteral(R"(select GUID from "%1" where "OwnerGUID"=?)")
                                                       .arg(QLatin1String(childTables[level])), {node->Key()});
            EXPECT_EQ(shown, std::multiset<qint32>(below.begin(), below.end()));
        }
        if (level == kLevelSection) {
            const double unom = all.GetUnomSection(node->Key());
            ASSERT_TRUE(unom == 10.0 || unom == 6.0) << unom;
            EXPECT_EQ(node->Text(), node->OwnerRecord()->Name + (unom == 10.0 ? QStringLiteral(" [10.00 кВ]") : QStringLiteral(" [6.00 кВ]")));
        } else if (IsOwnerLevel(level)) {
            EXPECT_EQ(node->Text(), node->OwnerRecord()->Name);
        }
        if (level == kLevelFider) {
            ++feeders;
            ASSERT_NE(node->Fider(), nullptr);
            EXPECT_EQ(node->Text(), node->Fider()->Name);
            // One substation node per 0.38 kV line of the feeder, that line below it.
            std::multiset<std::pair<qint32, qint32>> shown, expected;
            for (int i = 0; i < node->Count(); ++i) {
                TExchangeTreeNode* substation = Node(node->Item(i));
                ASSERT_EQ(substation->Count(), 1);
                TExchangeTreeNode* line = Node(substation->Item(0));
                ASSERT_NE(substation->Substation(), nullptr);
                ASSERT_NE(line->Line(), nullptr);
                EXPECT_EQ(substation->Text(), substation->Substation()->Node().si.Name);
                EXPECT_EQ(line->Text(), line->Line()->Name);
                EXPECT_EQ(line->Line()->OwnerGUID, substation->Key());
                shown.insert({substation->Key(), line->Key()});
                ++substationShown[substation->Key()];
            }
            SqlStatement& s = source.connection().execute(
                QStringLiteral(R"(select v."OwnerGUID", v.GUID from "LVFiders" v join "Nodes" n on n.GUID=v."OwnerGUID" where n."OwnerGUID"=?)"),
                {node->Key()});
            while (s.next())
                expected.insert({IntValue(s.value(0)), IntValue(s.value(1))});
            EXPECT_EQ(shown, expected);
        }
    }
    EXPECT_EQ(feeders, all.CountFiders());
    EXPECT_EQ(substationShown.at(twoLines.front()), 2);
    for (qint32 guid : noLines)
        EXPECT_EQ(substationShown.count(guid), 0u) << guid;
}

TEST_F(FileTree, OneExpansionFillsTwoLevelsAndAFilledNodeStaysAsItIs)
{
    TALLFiders all;
    ReadExported(all);
    TExchangeFileTree tree(all);
    tree.OpenNode(nullptr);
    ASSERT_EQ(tree.Count(), 1);
    TTreeNode* company = tree.Item(0);
    EXPECT_TRUE(company->HasPlaceholder());
    EXPECT_EQ(company->Count(), 0);

    ASSERT_TRUE(tree.CanExpand(company));
    ASSERT_GE(company->Count(), 2);
    for (int i = 0; i < company->Count(); ++i) {
        TTreeNode* branch = company->Item(i);
        EXPECT_FALSE(branch->HasPlaceholder());
        ASSERT_GE(branch->Count(), 1);
        for (int k = 0; k < branch->Count(); ++k) {
            EXPECT_TRUE(branch->Item(k)->HasPlaceholder());
            EXPECT_EQ(branch->Item(k)->Count(), 0);
        }
    }
    const int branches = company->Count();
    const int districts = company->Item(0)->Count();
    tree.OpenNode(company);
    tree.ExpandNode(company);
    tree.ExpandNode(company->Item(0));
    EXPECT_EQ(company->Count(), branches);
    EXPECT_EQ(company->Item(0)->Count(), districts);

    // Building the top level again starts from scratch.
    tree.OpenNode(nullptr);
    ASSERT_EQ(tree.Count(), 1);
    EXPECT_TRUE(tree.Item(0)->HasPlaceholder());
}

TEST_F(FileTree, ASectionWithoutFeedersShowsSixKilovolts)
{
    TALLFiders all;
    ReadExported(all);
    const qint32 centre = Keys(QStringLiteral(R"(select first 1 GUID from "Centers" order by GUID)")).front();
    ASSERT_EQ(all.GetUnomSection(Keys(QStringLiteral(R"(select first 1 GUID from "Sections" where "OwnerGUID"=? order by GUID)"), {centre}).front()), 10.0);
    TOwnerItem empty;
    empty.GUID = 990001;
    empty.OwnerGUID = centre;
    empty.Name = QStringLiteral("Резервная секция");
    empty.Lvl = kLevelSection;
    all.AddOwner(empty, true);
    EXPECT_EQ(all.GetUnomSection(empty.GUID), 6.0);

    TExchangeFileTree tree(all);
    tree.OpenNode(nullptr);
    ExpandAll(tree);
    TExchangeTreeNode* shown = nullptr;
    for (TTreeNode* node : tree.AllNodes())
        if (node->Level() == kLevelSection && node->Key() == empty.GUID)
            shown = Node(node);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Parent()->Key(), centre);
    EXPECT_EQ(shown->Text(), QStringLiteral("Резервная секция [6.00 кВ]"));
    EXPECT_FALSE(shown->HasChildren());
}

TEST_F(FileTree, NodesKeepTheirObjectsWhileTheExportAddsFeeders)
{
    // Three sections: the first two below the first branch, the third below the second. Every other
    // feeder of the first and the third come first, the rest later.
    const std::vector<qint32> sections = Keys(QStringLiteral(R"(select GUID from "Sections" order by GUID)"));
    ASSERT_EQ(sections.size(), 3u);
    std::vector<qint32> first, later;
    for (size_t s = 0; s < sections.size(); ++s) {
        const std::vector<qint32> below = Keys(QStringLiteral(R"(select GUID from "Fiders" where "OwnerGUID"=? order by GUID)"), {sections[s]});
        for (size_t i = 0; i < below.size(); ++i)
            (s != 1 && i % 2 == 0 ? first : later).push_back(below[i]);
    }
    TALLFiders all;
    Load(all, first);
    TExchangeFileTree tree(all);
    tree.OpenNode(nullptr);
    ASSERT_EQ(tree.Count(), 1);
    TTreeNode* company = tree.Item(0);
    ASSERT_TRUE(tree.CanExpand(company));
    ASSERT_GE(company->Count(), 2);
    // Only the last branch is opened: the owners of the first branch's centres and sections have rows
    // in the table (before the shown rows of the last branch) but no node.
    TTreeNode* lastBranch = company->Item(company->Count() - 1);
    ExpandAll(tree, lastBranch);

    struct Shown {
        TExchangeTreeNode* node;
        qint32 key;
        QString text;
    };
    std::vector<Shown> before;
    std::set<qint32> shownOwners;
    for (TTreeNode* n : tree.AllNodes()) {
        before.push_back({Node(n), n->Key(), n->Text()});
        if (IsOwnerLevel(n->Level()))
            shownOwners.insert(n->Key());
    }
    const int feederNodes = int(std::count_if(before.begin(), before.end(), [](const Shown& s) { return s.node->Fider(); }));
    ASSERT_GT(feederNodes, 0);

    // The export goes on: the other feeders arrive with their owners and 0.38 kV lines ...
    const int ownersBefore = all.CountOwnersRead();
    AddFidersBD(RefData().SQLConnection, all, later);
    ASSERT_GT(all.CountOwnersRead(), ownersBefore);
    // ... and a section row that no node shows, ahead of shown rows, is removed.
    int removed = -1;
    int lastShownRow = -1;
    for (int i = 0; i < all.CountOwnersRead(); ++i) {
        if (shownOwners.count(all.OwnerRead(i)->GUID))
            lastShownRow = i;
        else if (removed < 0 && all.OwnerRead(i)->Lvl == kLevelSection)
            removed = i;
    }
    ASSERT_GE(removed, 0);
    ASSERT_LT(removed, lastShownRow);
    all.DeleteOwner(removed, true);

    for (const Shown& s : before) {
        SCOPED_TRACE(s.text.toStdString());
        TExchangeTreeNode* node = s.node;
        EXPECT_EQ(node->Key(), s.key);
        EXPECT_EQ(node->Text(), s.text);
        int row = -1;
        if (node->OwnerRecord()) {
            EXPECT_EQ(node->OwnerRecord(), all.FindOwnerRecord(s.key, row, true));
        }
        if (node->Fider()) {
            EXPECT_EQ(node->Fider(), all.FindFiderGuid(s.key));
        }
        if (node->Line()) {
            EXPECT_EQ(node->Line()->GUID, s.key);
        }
    }

    // A node opened after the growth shows what was added below it, and the tree built again shows
    // everything; neither shows the feeders below the removed owner.
    const auto feedersShownBelow = [&](qint32 owner) {
        int n = 0;
        for (TTreeNode* node : tree.AllNodes())
            n += node->Level() == kLevelFider && all.IsUnderOwner(owner, Node(node)->Fider()->OwnerGUID) ? 1 : 0;
        return n;
    };
    const auto feedersBelow = [&](qint32 owner) {
        int n = 0;
        for (int i = 0; i < all.CountFiders(); ++i)
            n += all.IsUnderOwner(owner, all.Fider(i)->OwnerGUID) ? 1 : 0;
        return n;
    };
    TTreeNode* firstBranch = company->Item(0);
    ExpandAll(tree, firstBranch);
    EXPECT_EQ(feedersShownBelow(firstBranch->Key()), feedersBelow(firstBranch->Key()));
    EXPECT_GT(feedersBelow(firstBranch->Key()), 0);

    tree.OpenNode(nullptr);
    ExpandAll(tree);
    const qint32 companyKey = tree.Item(0)->Key();
    EXPECT_EQ(feedersShownBelow(companyKey), feedersBelow(companyKey));
    EXPECT_LT(feedersBelow(companyKey), all.CountFiders()); // those below the removed owner
}

} // namespace
