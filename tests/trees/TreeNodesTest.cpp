// The lazily filled tree under every hierarchy tree: placeholders, filling once, the notices a listener
// hears and the positions of nodes as siblings come and go.
#include "trees/TreeNodes.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a plain node with only a caption and a level (kLevelNone unless given). The caller owns
// it until Add or AddAll takes it.
std::unique_ptr<TTreeNode> Node(const QString& text, int level = kLevelNone)
{
    auto node = std::make_unique<TPlainTreeNode>(level);
    node->SetText(text);
    return node;
}

// Records the notices as text: "+parent:first-last", "-parent:first-last", "*node", "clear".
class Recorder : public TTreeNodesListener {
public:
    // Notices in the order they arrived. The about-to notices record nothing, so only finished
    // changes show here.
    QStringList heard;
    // A null parent stands for the top level of the tree.
    static QString Name(TTreeNode* n) { return n ? n->Text() : QStringLiteral("root"); }
    void NodesAboutToBeInserted(TTreeNode*, int, int) override {}
    void NodesInserted(TTreeNode* p, int f, int l) override { heard << QStringLiteral("+%1:%2-%3").arg(Name(p)).arg(f).arg(l); }
    void NodesAboutToBeRemoved(TTreeNode*, int, int) override {}
    void NodesRemoved(TTreeNode* p, int f, int l) override { heard << QStringLiteral("-%1:%2-%3").arg(Name(p)).arg(f).arg(l); }
    void TreeAboutToBeCleared() override {}
    void TreeCleared() override { heard << QStringLiteral("clear"); }
    void NodeChanged(TTreeNode* n) override { heard << QStringLiteral("*") + Name(n); }
};

TEST(TreeNodes, AnUnfilledNodeIsFilledOnceWhenExpanded)
{
    TTreeNodes tree;
    int fills = 0;
    // Runs whenever the tree fills a node that still has its placeholder. Only "full" gets a
    // child, so "empty" shows the case where a fill adds nothing.
    tree.OnExpanding = [&](TTreeNode* node) {
        ++fills;
        if (node->Text() == QStringLiteral("full"))
            tree.Add(node, Node(QStringLiteral("child")));
    };
    TTreeNode* full = tree.Add(nullptr, Node(QStringLiteral("full")));
    TTreeNode* empty = tree.Add(nullptr, Node(QStringLiteral("empty")));
    tree.AddPlaceholder(full);
    tree.AddPlaceholder(empty);
    // The placeholder alone makes the node claim children while it holds none.
    EXPECT_TRUE(empty->HasChildren());
    EXPECT_EQ(empty->Count(), 0);

    EXPECT_TRUE(tree.CanExpand(full));
    // This call runs the fill. Since the fill added no child, the node loses its placeholder and
    // stops being expandable.
    EXPECT_FALSE(tree.CanExpand(empty)); // nothing below: no longer expandable
    EXPECT_FALSE(empty->HasChildren());
    EXPECT_TRUE(tree.CanExpand(full));
    EXPECT_FALSE(tree.CanExpand(empty));
    // The repeated CanExpand calls did not fill again: one fill per node.
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(full->Count(), 1);
    EXPECT_EQ(full->FirstChild()->Parent(), full);
}

TEST(TreeNodes, AFillThatFailsLeavesTheNodeFilledAndEmpty)
{
    TTreeNodes tree;
    tree.OnExpanding = [](TTreeNode*) { throw std::runtime_error("lost connection"); };
    TTreeNode* node = tree.Add(nullptr, Node(QStringLiteral("n")));
    tree.AddPlaceholder(node);
    // The exception leaves CanExpand, but the placeholder is already gone. The second call
    // therefore does not run the throwing fill, and it answers false.
    EXPECT_THROW(tree.CanExpand(node), std::runtime_error);
    EXPECT_FALSE(node->HasPlaceholder());
    EXPECT_FALSE(tree.CanExpand(node));
}

TEST(TreeNodes, ListenersHearEveryChangeAndPositionsFollowRemovals)
{
    TTreeNodes tree;
    Recorder recorder;
    tree.AddListener(&recorder);
    TTreeNode* a = tree.Add(nullptr, Node(QStringLiteral("a")));
    std::vector<std::unique_ptr<TTreeNode>> three;
    for (const char* name : {"x", "y", "z"})
        three.push_back(Node(QString::fromLatin1(name)));
    tree.AddAll(a, std::move(three));
    // z is kept by pointer; deleting x moves it from index 2 to 1.
    TTreeNode* z = a->Item(2);
    tree.Delete(a->Item(0));
    EXPECT_EQ(z->Index(), 1);
    EXPECT_EQ(a->Item(0)->Text(), QStringLiteral("y"));
    z->SetText(QStringLiteral("zz"));
    tree.AddPlaceholder(z);
    tree.DeleteChildren(a);
    tree.Clear();
    // Traced: adding a gives "+root:0-0". AddAll gives a single "+a:0-2" for all three nodes.
    // Deleting x gives "-a:0-0". SetText and AddPlaceholder on a node already in the tree each
    // give "*zz". DeleteChildren removes y and zz as "-a:0-1". Clear gives "clear".
    EXPECT_EQ(recorder.heard, (QStringList{"+root:0-0", "+a:0-2", "-a:0-0", "*zz", "*zz", "-a:0-1", "clear"}));
    EXPECT_EQ(tree.Count(), 0);
}

// Nodes are built whole (caption, pictures, placeholder) before a batch of them is added: a listener
// hears of them once, when they arrive, and they arrive unfilled.
TEST(TreeNodes, ANodeBuiltBeforeItIsAddedTakesItsPlaceholderQuietly)
{
    TTreeNodes tree;
    Recorder recorder;
    tree.AddListener(&recorder);
    std::vector<std::unique_ptr<TTreeNode>> built;
    built.push_back(Node(QStringLiteral("a")));
    // The node is not in any tree yet, so marking it and giving it pictures sends no notice.
    tree.AddPlaceholder(built.back().get());
    built.back()->SetImages(1, 2);
    TTreeNode* a = built.back().get();
    tree.AddAll(nullptr, std::move(built));
    EXPECT_TRUE(a->HasPlaceholder());
    // Once the node is in the tree, taking the placeholder away is heard as a change.
    tree.DeletePlaceholder(a);
    EXPECT_EQ(recorder.heard, (QStringList{"+root:0-0", "*a"}));
}

TEST(TreeNodes, ExpandAllFillsEveryLevelBelowTheNode)
{
    TTreeNodes tree;
    // Each node fills two children, until the third level.
    tree.OnExpanding = [&](TTreeNode* node) {
        for (const char* name : {"1", "2"}) {
            TTreeNode* child = tree.Add(node, Node(node->Text() + QString::fromLatin1(name)));
            // Top-level nodes have depth 0, so only children at depths 1 and 2 get placeholders.
            // The nodes filled at depth 3 stay leaves.
            if (child->Depth() < 3)
                tree.AddPlaceholder(child);
        }
    };
    tree.AddPlaceholder(tree.Add(nullptr, Node(QStringLiteral("a"))));
    tree.AddPlaceholder(tree.Add(nullptr, Node(QStringLiteral("b"))));
    tree.ExpandAll(tree.Item(0));
    // Filling everything below a gives a, 2, 4 and 8 nodes, which is 15. The unexpanded b adds 1,
    // for 16.
    EXPECT_EQ(tree.AllNodes().size(), 1u + 2 + 4 + 8 + 1);
    EXPECT_TRUE(tree.Item(1)->HasPlaceholder());
    // With no node given, every top-level node is filled.
    tree.ExpandAll();
    EXPECT_EQ(tree.AllNodes().size(), 2u * (1 + 2 + 4 + 8));
}

TEST(TreeNodes, AllNodesListsTheLoadedTreeInPreOrder)
{
    TTreeNodes tree;
    TTreeNode* a = tree.Add(nullptr, Node(QStringLiteral("a")));
    tree.Add(a, Node(QStringLiteral("a1")));
    tree.Add(a->Item(0), Node(QStringLiteral("a11")));
    tree.Add(a, Node(QStringLiteral("a2")));
    tree.Add(nullptr, Node(QStringLiteral("b")));
    QStringList order;
    for (TTreeNode* n : tree.AllNodes())
        order << n->Text();
    EXPECT_EQ(order, (QStringList{"a", "a1", "a11", "a2", "b"}));
    EXPECT_EQ(a->Item(0)->Item(0)->Depth(), 2);
}

TEST(TreeNodes, ANodeMarkedUnfilledBeforeItIsAddedArrivesUnfilled)
{
    TTreeNodes tree;
    TTreeNodes other;
    Recorder recorder;
    tree.AddListener(&recorder);
    auto node = Node(QStringLiteral("n"));
    tree.AddPlaceholder(node.get());
    // The node marked before Add keeps its placeholder, and Add gives only the insertion notice.
    TTreeNode* added = tree.Add(nullptr, std::move(node));
    EXPECT_EQ(recorder.heard, QStringList{"+root:0-0"});
    EXPECT_TRUE(added->HasPlaceholder());
    // A node of another tree is not this tree's to mark.
    TTreeNode* foreign = other.Add(nullptr, Node(QStringLiteral("f")));
    // AddPlaceholder leaves a node owned by another tree as it was.
    tree.AddPlaceholder(foreign);
    EXPECT_FALSE(foreign->HasPlaceholder());
}

} // namespace
