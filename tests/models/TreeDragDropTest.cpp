// Drag and drop between the trees: the drag data carries paths, not pointers; a drop finds the dragged
// nodes again in the tree they came from and hands them to the window's handler, and anything that is not
// a current drag of an accepted model is refused before any work.
#include "models/HierarchyTreeModel.h"

#include "ModelTestSupport.h"
#include "models/TreeDragData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The exchange-file tree of the drags: company > branch > district > centre > section > two feeders, and
// a second company. The database tree: one company.
class TreeDragDrop : public ::testing::Test {
protected:
    // The database tree gets one company with key 1, and the database model takes drops only from
    // the file model.
    TreeDragDrop()
    {
        BuildFileTree();
        // The target company sits at level 0 with key 1, the node every DropOnTarget drops onto.
        target = dbTree.Add(nullptr, PlainNode(QStringLiteral("Целевая"), 0, 1));

        fileModel = std::make_unique<THierarchyTreeModel>(fileTree, QStringLiteral("file"));
        dbModel = std::make_unique<THierarchyTreeModel>(dbTree, QStringLiteral("database"));
        // Without this the database model refuses the file model's drags, as the twin model in
        // OnlyAcceptedLivingModelsCanBeDroppedAndOnlyAsCopies shows before it is accepted.
        dbModel->AcceptDropsFrom(*fileModel);
        // The handler records who sent the drop, the resolved nodes and the target node, then
        // answers with `answer`, which the tests flip to see the model pass the window's verdict
        // on.
        dbModel->SetDropHandler([this](const THierarchyTreeModel& source, const std::vector<TTreeNode*>& nodes,
                                       TTreeNode* onto) {
            drops.push_back({&source, nodes, onto});
            return answer;
        });
    }

    // Lays the file tree out anew.
    void BuildFileTree()
    {
        // Clearing first lets the stale-drag test lay the tree out again for each change, which
        // resets the node pointers below.
        fileTree.Clear();
        // Only the first company gets picture indices (48 and 49). The second company is the decoy
        // that the forged key, forged caption and row past the last cases point at.
        company = fileTree.Add(nullptr, PlainNode(QStringLiteral("АО «Энерго»"), 0, 10, 48, 49));
        TTreeNode* branch = fileTree.Add(company, PlainNode(QStringLiteral("Северные ЭС"), 1, 11));
        TTreeNode* district = fileTree.Add(branch, PlainNode(QStringLiteral("Городской РЭС"), 2, 12));
        TTreeNode* centre = fileTree.Add(district, PlainNode(QStringLiteral("ПС 110 Южная"), 3, 13));
        section = fileTree.Add(centre, PlainNode(QStringLiteral("1 СШ [10.00 кВ]"), 4, 14));
        feeder1 = fileTree.Add(section, PlainNode(QStringLiteral("Ф-1"), 5, 15));
        feeder2 = fileTree.Add(section, PlainNode(QStringLiteral("Ф-2"), 5, 16));
        fileTree.Add(nullptr, PlainNode(QStringLiteral("АО «Другое»"), 0, 20));
    }

    // The drag data comes from the file model's own mimeData, with the indexes kept in the order
    // the nodes are given, duplicates included.
    std::unique_ptr<QMimeData> Drag(std::initializer_list<const TTreeNode*> nodes) const
    {
        QModelIndexList indexes;
        for (const TTreeNode* node : nodes)
            indexes << fileModel->IndexOf(node);
        return std::unique_ptr<QMimeData>(fileModel->mimeData(indexes));
    }

    // True when the database model takes the drop onto its company (and then the handler ran once).
    bool DropOnTarget(const QMimeData* data, Qt::DropAction action = Qt::CopyAction, int column = -1)
    {
        const QModelIndex onto = dbModel->IndexOf(target);
        const bool can = dbModel->canDropMimeData(data, action, -1, column, onto);
        const size_t before = drops.size();
        const bool dropped = dbModel->dropMimeData(data, action, -1, column, onto);
        // Checking and dropping must agree, and the handler count rises only when the drop is
        // taken. So every refusal in these tests is shown to happen before the handler runs.
        EXPECT_EQ(can, dropped);
        EXPECT_EQ(drops.size(), before + (dropped ? 1 : 0));
        return dropped;
    }

    struct Drop {
        const THierarchyTreeModel* source;
        std::vector<TTreeNode*> nodes;
        TTreeNode* target;
    };
    TTreeNodes fileTree, dbTree;
    // These point into fileTree and stay valid only until the next BuildFileTree or change to that
    // tree.
    TTreeNode *company, *section, *feeder1, *feeder2, *target;
    std::unique_ptr<THierarchyTreeModel> fileModel, dbModel;
    std::vector<Drop> drops;
    bool answer = true;
};

TEST_F(TreeDragDrop, ADropFindsTheDraggedNodesInDragOrderAndReturnsTheHandlersAnswer)
{
    // feeder2 appears twice. The drop keeps the first place of each node, so the handler gets
    // feeder2, section, feeder1.
    const auto data = Drag({feeder2, section, feeder2, feeder1});
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList{THierarchyTreeModel::MimeType()});
    EXPECT_EQ(dbModel->mimeTypes(), QStringList{THierarchyTreeModel::MimeType()});

    EXPECT_TRUE(DropOnTarget(data.get()));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].source, fileModel.get());
    EXPECT_EQ(drops[0].nodes, (std::vector<TTreeNode*>{feeder2, section, feeder1}));
    EXPECT_EQ(drops[0].target, target);

    // The data itself is still good; only the handler's false answer makes the drop return false.
    answer = false; // the window refused it (a wrong level, say): so does the drop
    EXPECT_FALSE(dbModel->dropMimeData(data.get(), Qt::CopyAction, -1, -1, dbModel->IndexOf(target)));
    // Onto the empty space of the tree: no target node, the window decides.
    answer = true;
    // Row 0 and column 0 under an invalid parent are taken as a drop onto the tree's empty space,
    // so the handler receives a null target.
    EXPECT_TRUE(dbModel->dropMimeData(data.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_EQ(drops.back().target, nullptr);
    EXPECT_EQ(fileModel->DraggedNodes(data.get()).size(), 3u);
    // The data names the file tree and model, so the database model resolves none of it.
    EXPECT_TRUE(dbModel->DraggedNodes(data.get()).empty()); // not a drag of the database tree
}

TEST_F(TreeDragDrop, NothingToDragMakesNoData)
{
    // An empty selection, or an index that belongs to another model, yields no drag data at all.
    EXPECT_EQ(fileModel->mimeData({}), nullptr);
    EXPECT_EQ(fileModel->mimeData({dbModel->IndexOf(target)}), nullptr);
}

// Drag data of the file model edited as the JSON it is.
std::unique_ptr<QMimeData> Edited(const QMimeData& original, const std::function<void(QJsonObject&)>& edit)
{
    // A payload that is not a JSON object parses to an empty object here, so the edit then works
    // on that.
    QJsonObject object = QJsonDocument::fromJson(original.data(THierarchyTreeModel::MimeType())).object();
    edit(object);
    auto data = std::make_unique<QMimeData>();
    data->setData(THierarchyTreeModel::MimeType(), QJsonDocument(object).toJson());
    return data;
}

std::unique_ptr<QMimeData> Raw(const QByteArray& bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(THierarchyTreeModel::MimeType(), bytes);
    return data;
}

// Sets one value of the first step of the first path.
std::function<void(QJsonObject&)> FirstStep(int field, const QJsonValue& value)
{
    return [field, value](QJsonObject& object) {
        // QJsonArray values are copies. Each level is written back from the step outwards, or the
        // edit would never reach the object.
        QJsonArray nodes = object[QStringLiteral("nodes")].toArray();
        QJsonArray path = nodes[0].toArray();
        QJsonArray step = path[0].toArray();
        step[field] = value;
        path[0] = step;
        nodes[0] = path;
        object[QStringLiteral("nodes")] = nodes;
    };
}

// Each case feeds the file model and the drop an altered payload. Steps are [row, level, key,
// caption]; the first step of the first path is the company's: [0, 0, 10, "АО «Энерго»"].
TEST_F(TreeDragDrop, RefusesEveryDropThatIsNotACurrentDragOfAnAcceptedModel)
{
    auto field = [](const char* key, const QJsonValue& value) {
        return [key, value](QJsonObject& object) { object[QString::fromLatin1(key)] = value; };
    };
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QMimeData>(const QMimeData&)>>> cases = {
        {"text of another program", [](const QMimeData&) {
             auto data = std::make_unique<QMimeData>();
             data->setText(QStringLiteral("Ф-1"));
             return data;
         }},
        {"empty", [](const QMimeData&) { return Raw({}); }},
        {"not JSON", [](const QMimeData&) { return Raw("\x01\x02 0x55aa00ff"); }},
        {"truncated", [](const QMimeData& good) { return Raw(good.data(THierarchyTreeModel::MimeType()).chopped(3)); }},
        {"a JSON array", [](const QMimeData&) { return Raw("[[0,0,10,\"x\"]]"); }},
        {"no nodes", [&](const QMimeData& good) { return Edited(good, [](QJsonObject& o) { o.remove(QStringLiteral("nodes")); }); }},
        {"empty node list", [&](const QMimeData& good) { return Edited(good, field("nodes", QJsonArray())); }},
        {"empty path", [&](const QMimeData& good) { return Edited(good, field("nodes", QJsonArray{QJsonArray()})); }},
        {"node not a path", [&](const QMimeData& good) { return Edited(good, field("nodes", QJsonArray{7})); }},
        {"step too short", [&](const QMimeData& good) {
             // Three fields instead of four.
             return Edited(good, field("nodes", QJsonArray{QJsonArray{QJsonArray{0, 0, 10}}}));
         }},
        {"fractional row", [&](const QMimeData& good) { return Edited(good, FirstStep(0, 0.5)); }},
        {"negative row", [&](const QMimeData& good) { return Edited(good, FirstStep(0, -1)); }},
        {"huge row", [&](const QMimeData& good) { return Edited(good, FirstStep(0, 1e300)); }},
        {"row as text", [&](const QMimeData& good) { return Edited(good, FirstStep(0, QStringLiteral("0"))); }},
        {"key beyond 32 bits", [&](const QMimeData& good) { return Edited(good, FirstStep(2, 4294967306.0)); }},
        {"caption not text", [&](const QMimeData& good) { return Edited(good, FirstStep(3, 1)); }},
        {"row past the last", [&](const QMimeData& good) { return Edited(good, FirstStep(0, 2)); }},
        {"forged key", [&](const QMimeData& good) { return Edited(good, FirstStep(2, 20)); }},
        {"forged level", [&](const QMimeData& good) { return Edited(good, FirstStep(1, 1)); }},
        {"forged caption", [&](const QMimeData& good) { return Edited(good, FirstStep(3, QStringLiteral("АО «Другое»"))); }},
        {"another tree", [&](const QMimeData& good) { return Edited(good, field("tree", QStringLiteral("database"))); }},
        {"another model of the same tree", [&](const QMimeData& good) {
             return Edited(good, field("model", QUuid::createUuid().toString()));
         }},
        {"no model", [&](const QMimeData& good) { return Edited(good, field("model", QStringLiteral("x"))); }},
        {"too large", [](const QMimeData& good) {
             QByteArray bytes = good.data(THierarchyTreeModel::MimeType());
             bytes.append(QByteArray(kMaxTreeDragBytes, ' '));
             return Raw(bytes);
         }},
    };
    // One accepted drop first proves the untouched data works, so each refusal below comes from
    // its edit alone; the final count stays at that one drop.
    const auto good = Drag({company, feeder1});
    ASSERT_TRUE(DropOnTarget(good.get()));
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const auto data = make(*good);
        EXPECT_TRUE(fileModel->DraggedNodes(data.get()).empty());
        EXPECT_FALSE(DropOnTarget(data.get()));
    }
    EXPECT_EQ(drops.size(), 1u);
}

// Each change runs on a freshly built tree and a fresh drag of company and feeder2, checked to
// resolve both before the change.
TEST_F(TreeDragDrop, ADragGoesStaleWhenItsNodesMoveOrGo)
{
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"the node renamed", [&] { feeder2->SetText(QStringLiteral("Ф-2а")); }},
        {"a sibling before it deleted", [&] { fileTree.Delete(feeder1); }},
        {"the node deleted", [&] { fileTree.Delete(feeder2); }},
        {"an owner deleted", [&] { fileTree.Delete(section); }},
        {"the tree cleared", [&] { fileTree.Clear(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        BuildFileTree();
        const auto data = Drag({company, feeder2});
        ASSERT_EQ(fileModel->DraggedNodes(data.get()).size(), 2u);
        change();
        EXPECT_FALSE(DropOnTarget(data.get()));
        // drops starts empty in the fixture, and no refused drop adds to it.
        EXPECT_TRUE(drops.empty());
    }
}

// A drop needs a handler, a source model that is accepted and still alive, a copy action, a column
// within the tree's one column, and a target index of the dropping model itself.
TEST_F(TreeDragDrop, OnlyAcceptedLivingModelsCanBeDroppedAndOnlyAsCopies)
{
    const auto data = Drag({feeder1});
    // The handler is gone: the tree takes no drops.
    auto other = std::make_unique<THierarchyTreeModel>(dbTree, QStringLiteral("database"));
    EXPECT_FALSE(other->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    // A model not accepted, even one of the same tree and id.
    auto twin = std::make_unique<THierarchyTreeModel>(fileTree, QStringLiteral("file"));
    QModelIndexList twinIndexes{twin->IndexOf(feeder1)};
    const std::unique_ptr<QMimeData> twinData(twin->mimeData(twinIndexes));
    EXPECT_FALSE(DropOnTarget(twinData.get()));
    dbModel->AcceptDropsFrom(*twin);
    EXPECT_TRUE(DropOnTarget(twinData.get()));
    // Once destroyed, the twin's drags are refused although it was accepted.
    twin.reset();
    EXPECT_FALSE(DropOnTarget(twinData.get()));
    // A move, or a drop onto a column the tree does not have.
    EXPECT_FALSE(DropOnTarget(data.get(), Qt::MoveAction));
    EXPECT_FALSE(DropOnTarget(data.get(), Qt::CopyAction, 1));
    // The same data dropped plainly is taken, so the two refusals above come from the action and
    // the column alone.
    EXPECT_TRUE(DropOnTarget(data.get()));
    // An index of another model as the target.
    EXPECT_FALSE(dbModel->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, fileModel->IndexOf(feeder1)));
}

// Texts with quotes, backslash, slash, a non-ASCII sign and an empty caption, a kLevelNone level
// and the smallest 32-bit key come back unchanged. That key is written as -2147483647 - 1 because
// the literal 2147483648 does not fit an int.
TEST(TreeDragData, PathsSurviveEncodingWithTheirTexts)
{
    const TTreeDragData data{QStringLiteral("file"), QUuid::createUuid(),
                             {{{0, 0, 10, QStringLiteral("АО «Энерго» \"1\"")}, {3, 1, -1, QString()}},
                              {{1, kLevelNone, -2147483647 - 1, QStringLiteral("\\ / ✓")}}}};
    const auto decoded = DecodeTreeDrag(EncodeTreeDrag(data));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->tree, data.tree);
    EXPECT_EQ(decoded->model, data.model);
    EXPECT_EQ(decoded->nodes, data.nodes);
}

} // namespace
