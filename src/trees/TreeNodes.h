#pragma once
// A tree of captioned nodes with pictures, filled lazily: the common ground of the database tree, the
// export window's database tree and the exchange-file tree. It holds no Qt Gui: an item model (models/)
// shows a tree and follows its changes through a listener.
//
// A node that may have children but has not been filled yet carries a placeholder instead of them (the
// tree shows it as expandable). Expanding such a node (CanExpand) fills it once: the placeholder goes and
// the children come, possibly none. Nodes are owned by their parent, roots by the tree; a node's address
// stays the same for its whole life, whatever is added or removed around it.

#include "common/HierarchyLevel.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class TTreeNodes;

class TTreeNode {
public:
    virtual ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const QString& Text() const { return text_; }
    // Picture indices of the program's picture list (models/TreeIcons.h); -1 for none.
    int ImageIndex() const { return image_; }
    int SelectedIndex() const { return selected_; }
    void SetText(const QString& text);
    void SetImages(int image, int selected);

    // The hierarchy level of the object the node shows (THierarchyLevel), or kLevelNone.
    virtual int Level() const { return kLevelNone; }
    // The key of that object in its database or file; -1 when it has none.
    virtual qint32 Key() const { return -1; }

    TTreeNodes* Owner() const { return owner_; }
    TTreeNode* Parent() const { return parent_; }
    // The position among its siblings (the roots for a root node); -1 while detached.
    int Index() const { return index_; }
    int Count() const { return int(children_.size()); }
    // The child at `index`, nullptr outside 0 to Count()-1.
    TTreeNode* Item(int index) const;
    TTreeNode* FirstChild() const { return Item(0); }

    // Unfilled: the placeholder stands for children not loaded yet.
    bool HasPlaceholder() const { return placeholder_; }
    bool HasChildren() const { return placeholder_ || !children_.empty(); }
    // Nesting depth: 0 for a root node.
    int Depth() const;

protected:
    TTreeNode() = default;

private:
    friend class TTreeNodes;
    QString text_;
    int image_ = -1;
    int selected_ = -1;
    TTreeNodes* owner_ = nullptr;
    TTreeNode* parent_ = nullptr;
    int index_ = -1;
    bool placeholder_ = false;
    std::vector<std::unique_ptr<TTreeNode>> children_;
};

// A plain node: a caption, pictures and a level, for trees whose nodes need nothing else.
class TPlainTreeNode : public TTreeNode {
public:
    explicit TPlainTreeNode(int level = kLevelNone, qint32 key = -1) : level_(level), key_(key) {}
    int Level() const override { return level_; }
    qint32 Key() const override { return key_; }

private:
    int level_;
    qint32 key_;
};

// Told of every change of a tree, before and after it happens (rows first to last below a parent,
// nullptr for the roots), as an item model needs to hear it.
class TTreeNodesListener {
public:
    virtual ~TTreeNodesListener() = default;
    virtual void NodesAboutToBeInserted(TTreeNode* parent, int first, int last) = 0;
    virtual void NodesInserted(TTreeNode* parent, int first, int last) = 0;
    virtual void NodesAboutToBeRemoved(TTreeNode* parent, int first, int last) = 0;
    virtual void NodesRemoved(TTreeNode* parent, int first, int last) = 0;
    virtual void TreeAboutToBeCleared() = 0;
    virtual void TreeCleared() = 0;
    // Caption, pictures or the placeholder of one node changed.
    virtual void NodeChanged(TTreeNode* node) = 0;
};

class TTreeNodes {
public:
    TTreeNodes();
    virtual ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    // Root nodes.
    int Count() const { return int(roots_.size()); }
    TTreeNode* Item(int index) const;
    // Every node of the tree that is loaded, in pre-order (roots first to last, each before its children).
    std::vector<TTreeNode*> AllNodes() const;

    // Adds `node` as the last child of `parent` (a root for nullptr) and returns it.
    TTreeNode* Add(TTreeNode* parent, std::unique_ptr<TTreeNode> node);
    // Adds the nodes, in order, as the last children of `parent`, with one notice for all of them.
    void AddAll(TTreeNode* parent, std::vector<std::unique_ptr<TTreeNode>> nodes);
    // Removes the node with everything below it.
    void Delete(TTreeNode* node);
    // Removes the children of a node (its placeholder stays as it is).
    void DeleteChildren(TTreeNode* node);
    // A node that is not in the tree yet (being built, to be added with Add or AddAll) takes or loses
    // its placeholder quietly: nobody has heard of it.
    void AddPlaceholder(TTreeNode* node);
    void DeletePlaceholder(TTreeNode* node);
    // Removes every node.
    void Clear();

    // Called when the user expands a node (before the tree shows its children): fills the node when it
    // still carries its placeholder (OnExpanding, or a tree's own filling), and drops a placeholder that
    // nothing replaced, so that a node is asked once. True when the node has children afterwards.
    virtual bool CanExpand(TTreeNode* node);
    // Opens the node and every node below it (the whole tree for nullptr), as expanding each in turn
    // would; for the windows' "expand fully" and for walking a whole tree.
    void ExpandAll(TTreeNode* node = nullptr);
    // Fills an unfilled node, as the export window's trees do when asked (the database tree fills itself).
    std::function<void(TTreeNode*)> OnExpanding;

    void AddListener(TTreeNodesListener* listener);
    void RemoveListener(TTreeNodesListener* listener);

protected:
    // A tree's own filling of an unfilled node (by default OnExpanding).
    virtual void LoadChildren(TTreeNode* node);

private:
    friend class TTreeNode;
    std::vector<std::unique_ptr<TTreeNode>>& ChildrenOf(TTreeNode* parent);
    void Attach(TTreeNode* parent, TTreeNode* node, int index);
    void Renumber(std::vector<std::unique_ptr<TTreeNode>>& list, int from);
    void Changed(TTreeNode* node);

    std::vector<std::unique_ptr<TTreeNode>> roots_;
    std::vector<TTreeNodesListener*> listeners_;
};
