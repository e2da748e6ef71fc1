// The item model of the hierarchy trees without a window: lazy levels filled through fetchMore, every
// change of the tree reaching the views as begin/end notices, failing fills, pictures and the window's
// style.
#include "models/HierarchyTreeModel.h"

#include "ModelTestSupport.h"
#include "database/DbError.h"
#include "models/TreeIcons.h"
#include "support/ScriptedInteraction.h"

#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

// Levels 0 to 3, two children per node; a node whose caption ends in "2" below level 1 has nothing below.
void GrowNetwork(LazyTree& tree)
{
    // Example: root А gets А.1 and А.2; А.2 ends in 2 at level 1 and gets nothing; А.1 gets А.1.1
    // and А.1.2; only А.1.1 gets children at level 3. That is six nodes under each root, so two
    // roots give 2 + 4 + 4 + 4 = 14.
    tree.children = [](const TTreeNode& node) -> QStringList {
        if (node.Level() >= 3 || (node.Level() >= 1 && node.Text().endsWith(QLatin1Char('2'))))
            return {};
        return {node.Text() + QStringLiteral(".1"), node.Text() + QStringLiteral(".2")};
    };
    // Levels 0 to 2 count as unfilled below; level 3 does not.
    tree.unfilledBelow = [](const TTreeNode& node) { return node.Level() < 3; };
}

// Searches all nodes in order and returns the index of the first node with this caption, or an
// invalid index if none matches.
QModelIndex IndexByText(const THierarchyTreeModel& model, const QString& text)
{
    for (TTreeNode* node : model.Tree().AllNodes())
        if (node->Text() == text)
            return model.IndexOf(node);
    return {};
}

TEST(HierarchyTreeModel, StaysConsistentWhileTheTreeFillsAndChanges)
{
    LazyTree tree;
    GrowNetwork(tree);
    for (const char* name : {"А", "Б"})
        tree.AddPlaceholder(tree.Add(nullptr, PlainNode(QString::fromUtf8(name), 0, 1)));
    THierarchyTreeModel model(tree, QStringLiteral("database"));
    ModelTesterComplaints complaints;
    auto tester = TestModel(&model); // walks the whole model, expanding every level through fetchMore

    // After the tester's walk, every node has been filled, so no placeholder is left.
    for (TTreeNode* node : tree.AllNodes())
        EXPECT_FALSE(node->HasPlaceholder()) << node->Text().toStdString();
    EXPECT_EQ(tree.AllNodes().size(), 2u + 4 + 4 + 4);
    // А.1.2 ends in 2 below level 1, so its fill gave nothing and it shows no children.
    EXPECT_FALSE(model.hasChildren(IndexByText(model, QStringLiteral("А.1.2"))));

    TTreeNode* a1 = model.NodeAt(IndexByText(model, QStringLiteral("А.1")));
    ASSERT_NE(a1, nullptr);
    // Each edit below must reach the views with matching begin and end notices, or the tester
    // records a complaint.
    tree.AddPlaceholder(tree.Add(nullptr, PlainNode(QStringLiteral("В"), 0, 3))); // a new root, filled by the tester
    tree.Add(a1, PlainNode(QStringLiteral("А.1.3"), 2));
    tree.Delete(a1->Item(0)); // the rows after it move up
    tree.AddPlaceholder(a1->Item(0));
    tree.DeletePlaceholder(a1->Item(0));
    a1->SetText(QStringLiteral("А.1*"));
    a1->SetImages(50, 51);
    // This removes everything under the second root, Б.
    tree.DeleteChildren(tree.Item(1));
    tree.Clear();
    // The tester fills Г, a level 0 root, with Г.1 and Г.2, hence the two rows checked below.
    tree.AddPlaceholder(tree.Add(nullptr, PlainNode(QStringLiteral("Г"), 0, 4)));

    EXPECT_EQ(complaints.List(), QStringList());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 2);
}

TEST(HierarchyTreeModel, ExpandingFillsOneLevelOnceWithOneInsertNotice)
{
    LazyTree tree;
    // Only the node "full" has children; "empty" fills to nothing.
    tree.children = [](const TTreeNode& node) {
        return node.Text() == QStringLiteral("full") ? QStringList{"a", "b", "c"} : QStringList{};
    };
    for (const char* name : {"full", "empty"})
        tree.AddPlaceholder(tree.Add(nullptr, PlainNode(QString::fromLatin1(name), 0)));
    THierarchyTreeModel model(tree, QStringLiteral("database"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const QModelIndex full = model.index(0, 0);
    const QModelIndex empty = model.index(1, 0);

    for (const QModelIndex& node : {full, empty}) {
        EXPECT_TRUE(model.hasChildren(node));
        EXPECT_EQ(model.rowCount(node), 0);
        // A placeholder makes a node report children while it still has zero rows and can be
        // fetched.
        EXPECT_TRUE(model.canFetchMore(node));
    }
    model.fetchMore(full);
    model.fetchMore(empty);
    // The repeated fetches do nothing: the fill count stays at two, one fill per node.
    model.fetchMore(full);
    model.fetchMore(empty);

    EXPECT_EQ(tree.fills, 2);
    ASSERT_EQ(inserted.count(), 1);
    // The one rowsInserted is under "full" and covers rows 0 to 2; the fill of "empty" inserts
    // nothing.
    EXPECT_EQ(inserted[0][0].value<QModelIndex>(), full);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model.rowCount(full), 3);
    EXPECT_EQ(model.data(model.index(2, 0, full)).toString(), QStringLiteral("c"));
    // The empty node loses its children: the views hear it as a change of its row.
    EXPECT_FALSE(model.hasChildren(empty));
    EXPECT_FALSE(model.canFetchMore(empty));
    bool emptyChanged = false;
    for (const auto& signal : changed)
        emptyChanged = emptyChanged || signal[0].value<QModelIndex>() == empty;
    EXPECT_TRUE(emptyChanged);
}

struct FailingFill {
    const char* name;
    // The fill that runs when the node is expanded; each case's fill throws.
    std::function<void(TTreeNodes&, TTreeNode*)> fill;
    QString message; // what the user is shown
    int children;    // what the node keeps
};

class FailingFillTest : public ::testing::TestWithParam<FailingFill> {};

TEST_P(FailingFillTest, IsReportedAndLeavesTheNodeAsFarAsItGot)
{
    const FailingFill& c = GetParam();
    ScriptedInteraction interaction;
    TTreeNodes tree;
    // fetchMore runs this handler, so each case's exception comes up through the model.
    tree.OnExpanding = [&](TTreeNode* node) { c.fill(tree, node); };
    TTreeNode* node = tree.Add(nullptr, PlainNode(QStringLiteral("РЭС-1"), 2));
    tree.AddPlaceholder(node);
    THierarchyTreeModel model(tree, QStringLiteral("database"));
    const QModelIndex index = model.IndexOf(node);

    // Every kind of exception is caught inside fetchMore, even a thrown int.
    EXPECT_NO_THROW(model.fetchMore(index));

    ASSERT_EQ(interaction.messages.size(), 1u);
    EXPECT_EQ(interaction.messages[0].kind, MessageKind::Error);
    // DbError and std::exception messages are shown as they are; anything else gets a message
    // naming the node.
    EXPECT_EQ(interaction.messages[0].text, c.message);
    // Children added before the throw are kept: one in the last case, none in the others.
    EXPECT_EQ(model.rowCount(index), c.children);
    EXPECT_EQ(model.hasChildren(index), c.children > 0);
    // A failed fill is not tried again, so the tester's walk below raises no second message.
    EXPECT_FALSE(model.canFetchMore(index));
    ModelTesterComplaints complaints;
    auto tester = TestModel(&model);
    EXPECT_EQ(complaints.List(), QStringList());
    EXPECT_EQ(interaction.messages.size(), 1u); // not asked again
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FailingFillTest,
    ::testing::Values(
        FailingFill{"DatabaseError",
                    [](TTreeNodes&, TTreeNode*) { throw DbError(QStringLiteral("Нет связи с сервером"), QStringLiteral("select 1")); },
                    QStringLiteral("Нет связи с сервером"), 0},
        FailingFill{"OtherError", [](TTreeNodes&, TTreeNode*) { throw std::runtime_error("Ошибка чтения"); },
                    QStringLiteral("Ошибка чтения"), 0},
        FailingFill{"UnknownError", [](TTreeNodes&, TTreeNode*) { throw 42; },
                    QStringLiteral("Не удалось раскрыть узел «РЭС-1»."), 0},
        FailingFill{"AfterTheFirstChildren",
                    [](TTreeNodes& tree, TTreeNode* node) {
                        tree.Add(node, PlainNode(QStringLiteral("ЦП"), 3));
                        throw DbError(QStringLiteral("Объекты баланса не прочитаны"));
                    },
                    QStringLiteral("Объекты баланса не прочитаны"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

QImage Picture(const QIcon& icon, QIcon::Mode mode)
{
    // Renders one icon mode at 16 by 16 and scale 1 in a fixed format, so two icons can be
    // compared pixel for pixel.
    return icon.pixmap(QSize(16, 16), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(HierarchyTreeModel, ShowsCaptionAndPicturesWithTheSelectedOneForASelectedNode)
{
    TTreeNodes tree;
    // Per the checks below, the last two numbers are the pictures for the normal and the selected
    // state. The node below, with only two numbers, shows no picture.
    TTreeNode* feeder = tree.Add(nullptr, PlainNode(QStringLiteral("Ф-12 «Заречная»"), 5, 7, 56, 57));
    TTreeNode* bare = tree.Add(nullptr, PlainNode(QStringLiteral("без картинки"), 5, 8));
    THierarchyTreeModel model(tree, QStringLiteral("file"));

    EXPECT_EQ(model.data(model.IndexOf(feeder)).toString(), QStringLiteral("Ф-12 «Заречная»"));
    const QIcon icon = model.data(model.IndexOf(feeder), Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(Picture(icon, QIcon::Normal), Picture(TreeIcon(56, 56), QIcon::Normal));
    EXPECT_EQ(Picture(icon, QIcon::Selected), Picture(TreeIcon(57, 57), QIcon::Normal));
    EXPECT_NE(Picture(icon, QIcon::Normal), Picture(icon, QIcon::Selected));
    EXPECT_FALSE(model.data(model.IndexOf(bare), Qt::DecorationRole).isValid());

    // The new pictures show on the next data call.
    feeder->SetImages(58, 59);
    const QIcon changed = model.data(model.IndexOf(feeder), Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(Picture(changed, QIcon::Normal), Picture(TreeIcon(58, 58), QIcon::Normal));
}

TEST(HierarchyTreeModel, NodesAreDraggableAndTakeDropsOnlyWithAHandler)
{
    TTreeNodes tree;
    TTreeNode* node = tree.Add(nullptr, PlainNode(QStringLiteral("ПЭС"), 1));
    THierarchyTreeModel model(tree, QStringLiteral("database"));
    const Qt::ItemFlags flags = model.flags(model.IndexOf(node));
    EXPECT_TRUE(flags & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(flags & Qt::ItemIsSelectable);
    EXPECT_FALSE(flags & Qt::ItemIsEditable);
    // Without a drop handler no node accepts drops.
    EXPECT_FALSE(flags & Qt::ItemIsDropEnabled);

    // With a handler set, every node and the root accept drops; the handler's result is not
    // examined here.
    model.SetDropHandler([](const THierarchyTreeModel&, const std::vector<TTreeNode*>&, TTreeNode*) { return true; });
    EXPECT_TRUE(model.flags(model.IndexOf(node)) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
}

// The window's lists: which nodes are drawn bold green, blue or red.
struct Marks {
    std::set<QString> green, blue, red;
};

// Green is tested first, then blue, then red. A default style means the model gives neither a font
// nor a colour.
THierarchyTreeModel::TNodeStyle StyleOf(const Marks& marks, const TTreeNode& node)
{
    if (marks.green.count(node.Text()))
        return {true, QColor(Qt::darkGreen)};
    if (marks.blue.count(node.Text()))
        return {false, QColor(Qt::blue)};
    if (marks.red.count(node.Text()))
        return {false, QColor(Qt::red)};
    return {};
}

TEST(HierarchyTreeModel, TheWindowsStyleGivesFontAndColourAndARepaintReachesEveryLoadedNode)
{
    LazyTree tree;
    GrowNetwork(tree);
    tree.AddPlaceholder(tree.Add(nullptr, PlainNode(QStringLiteral("А"), 0)));
    tree.Add(nullptr, PlainNode(QStringLiteral("Б"), 0));
    THierarchyTreeModel model(tree, QStringLiteral("file"));
    // Fetching А and then А.1 loads А.1.1. Б has no placeholder and stays without children.
    model.fetchMore(model.index(0, 0));
    model.fetchMore(IndexByText(model, QStringLiteral("А.1")));

    const QModelIndex a11 = IndexByText(model, QStringLiteral("А.1.1"));
    EXPECT_FALSE(model.data(a11, Qt::FontRole).isValid());
    EXPECT_FALSE(model.data(a11, Qt::ForegroundRole).isValid());

    Marks marks;
    marks.green = {QStringLiteral("А.1.1")};
    marks.red = {QStringLiteral("Б")};
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The style is applied on the next data call, so no reset is needed.
    model.SetStyle([&](const TTreeNode& node) { return StyleOf(marks, node); });

    EXPECT_TRUE(model.data(a11, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model.data(a11, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    // The red style is not bold, so no font is given for Б.
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::FontRole).isValid());
    EXPECT_FALSE(model.data(IndexByText(model, QStringLiteral("А.2")), Qt::ForegroundRole).isValid());

    // The list changes: one repaint tells the views about every loaded node, for font and colour.
    marks.green.clear();
    marks.blue = {QStringLiteral("А.1.1")};
    changed.clear();
    // RepaintAll sends dataChanged ranges. Each range lies within one parent and names both roles,
    // and together they must cover every node of the tree.
    model.RepaintAll();
    std::set<const TTreeNode*> repainted;
    for (const auto& signal : changed) {
        const QModelIndex top = signal[0].value<QModelIndex>();
        const QModelIndex bottom = signal[1].value<QModelIndex>();
        ASSERT_EQ(top.parent(), bottom.parent());
        const QList<int> roles = signal[2].value<QList<int>>();
        EXPECT_TRUE(roles.contains(Qt::FontRole) && roles.contains(Qt::ForegroundRole));
        for (int row = top.row(); row <= bottom.row(); ++row)
            repainted.insert(model.NodeAt(model.index(row, 0, top.parent())));
    }
    const auto all = tree.AllNodes();
    EXPECT_EQ(repainted, std::set<const TTreeNode*>(all.begin(), all.end()));
    EXPECT_FALSE(model.data(a11, Qt::FontRole).isValid());
    EXPECT_EQ(model.data(a11, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
}

} // namespace
