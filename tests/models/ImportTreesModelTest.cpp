// The item models over the real trees of the windows: the target's database tree and the exchange file's
// tree of an import, the export window's database tree. Opened level by level as a view opens them, with
// QAbstractItemModelTester watching, and a file section dragged onto a target centre through the models'
// own drag data.
#include "models/HierarchyTreeModel.h"

#include "ModelTestSupport.h"
#include "exchange/ImportFixture.h"
#include "trees/ACTreeVtew.h"

#include <QFont>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Opens every node of the model below `parent` as a view does, through canFetchMore and fetchMore.
int FetchAll(QAbstractItemModel& model, const QModelIndex& parent = {})
{
    if (model.canFetchMore(parent))
        model.fetchMore(parent);
    int rows = model.rowCount(parent);
    for (int row = 0, count = rows; row < count; ++row)
        rows += FetchAll(model, model.index(row, 0, parent));
    return rows;
}

// The first index of a level, in tree order.
QModelIndex FirstOfLevel(const THierarchyTreeModel& model, int level, const QModelIndex& parent = {})
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (model.NodeAt(index)->Level() == level)
            return index;
        if (const QModelIndex found = FirstOfLevel(model, level, index); found.isValid())
            return found;
    }
    return {};
}

class ImportTreesModel : public Import {};

TEST_F(ImportTreesModel, BothTreesOpenWholeAndADroppedSectionArrivesAsRowsOfTheDatabaseTree)
{
    ModelTesterComplaints complaints;
    const QString file = Exported();
    TALLFiders all;
    ReadForImport(all, file);
    ImportPlacement placement(all, RefData().SQLConnection);
    THierarchyTreeModel fileModel(placement.FileTree(), QStringLiteral("file"));
    THierarchyTreeModel dbModel(placement.DatabaseTree(), QStringLiteral("database"));
    const auto fileTester = TestModel(&fileModel);
    const auto dbTester = TestModel(&dbModel);

    // The file holds every feeder and its 0.38 kV lines; the target only its company.
    EXPECT_GT(FetchAll(fileModel), all.CountFiders() + all.LVFiderCount());
    EXPECT_EQ(dbModel.rowCount(), 1);
    const QModelIndex company = dbModel.index(0, 0);
    EXPECT_EQ(dbModel.data(company).toString(), QStringLiteral("Целевая компания"));

    // A new branch, district and centre are dropped first, then a section onto that centre: the
    // window's handler hands each node to the placement and draws what takes part in bold.
    std::vector<ImportPlacement::TDropResult> results;
    dbModel.AcceptDropsFrom(fileModel);
    dbModel.SetDropHandler([&](const THierarchyTreeModel&, const std::vector<TTreeNode*>& nodes, TTreeNode* onto) {
        auto* target = dynamic_cast<TmoxTreeNode*>(onto);
        for (TTreeNode* node : nodes)
            if (target)
                results.push_back(placement.DropOn(static_cast<TExchangeTreeNode&>(*node), *target));
        dbModel.RepaintAll();
        return !results.empty() && results.back().Placed();
    });
    dbModel.SetStyle([&](const TTreeNode& node) {
        return THierarchyTreeModel::TNodeStyle{placement.TakesPart(node), {}};
    });
    const auto drop = [&](const QModelIndex& dragged, const QModelIndex& onto) {
        std::unique_ptr<QMimeData> data(fileModel.mimeData({dragged}));
        EXPECT_TRUE(dbModel.canDropMimeData(data.get(), Qt::CopyAction, -1, 0, onto));
        return dbModel.dropMimeData(data.get(), Qt::CopyAction, -1, 0, onto);
    };

    const QModelIndex fileSection = FirstOfLevel(fileModel, kLevelSection);
    EXPECT_FALSE(drop(fileSection, company)); // two levels apart
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].message, QStringLiteral("Ошибка в выборе уровня"));
    EXPECT_EQ(dbModel.rowCount(company), 0);

    const QModelIndex fileBranch = FirstOfLevel(fileModel, kLevelBranch);
    EXPECT_TRUE(drop(fileBranch, company));
    ASSERT_EQ(dbModel.rowCount(company), 1);
    const QModelIndex branchCopy = dbModel.index(0, 0, company);
    EXPECT_EQ(dbModel.data(branchCopy).toString(), fileModel.data(fileBranch).toString());
    EXPECT_TRUE(dbModel.data(branchCopy, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(dbModel.data(company, Qt::FontRole).value<QFont>().bold());
    // Everything the branch holds came along, level by level, as rows a view can open.
    const QModelIndex sectionCopy = FirstOfLevel(dbModel, kLevelSection, branchCopy);
    ASSERT_TRUE(sectionCopy.isValid());
    EXPECT_EQ(dbModel.data(sectionCopy).toString(), fileModel.data(FirstOfLevel(fileModel, kLevelSection, fileBranch)).toString());
    EXPECT_GT(dbModel.rowCount(sectionCopy), 0);
    EXPECT_FALSE(dbModel.canFetchMore(sectionCopy));

    EXPECT_TRUE(complaints.List().isEmpty()) << complaints.List().join('\n').toStdString();
}

TEST_F(ImportTreesModel, TheExportDatabaseTreeOpensTwoLevelsPerExpansion)
{
    ModelTesterComplaints complaints;
    RefData().setDatabase(source.database());
    TTreeNodes tree;
    TACTreeVtew loader(tree, RefData().SQLConnection);
    loader.ReadBD();
    loader.OpenNode(nullptr);
    THierarchyTreeModel model(tree, QStringLiteral("database"));

    const QModelIndex company = model.index(0, 0);
    ASSERT_TRUE(model.canFetchMore(company));
    model.fetchMore(company);
    // The branches are there, and each of them is filled already: their districts are rows now.
    ASSERT_GT(model.rowCount(company), 0);
    const QModelIndex branch = model.index(0, 0, company);
    EXPECT_FALSE(model.canFetchMore(branch));
    EXPECT_GT(model.rowCount(branch), 0);

    // Opened whole, under the tester's eyes (it opens nodes too), the tree shows every feeder of the
    // database once.
    const auto tester = TestModel(&model);
    FetchAll(model);
    int feeders = 0;
    for (TTreeNode* node : tree.AllNodes())
        feeders += node->Level() == kLevelFider ? 1 : 0;
    RefData().SQLConnection.close();
    EXPECT_EQ(feeders, source.scalar(QStringLiteral(R"(select count(*) from "Fiders")")));
    EXPECT_TRUE(complaints.List().isEmpty()) << complaints.List().join('\n').toStdString();
}

} // namespace
