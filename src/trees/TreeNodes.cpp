/*
 * Keeps a tree of nodes in which each parent owns its children and the tree owns the roots, all
 * held by unique_ptr. Each node's owner, parent and index are kept matching its slot. Every
 * structural change is announced to the listeners both before and after it happens, with row
 * ranges as an item model needs them. Caption, picture and placeholder changes are announced as
 * NodeChanged. A placeholder flag marks an unfilled node, and CanExpand uses it up once.
 */
#include "trees/TreeNodes.h"

#include <algorithm>

TTreeNode::~TTreeNode() = default;

// No notice is sent when nothing changes, nor for a node that is not in a tree.
void TTreeNode::SetText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    if (owner_)
        owner_->Changed(this);
}

void TTreeNode::SetImages(int image, int selected)
{
    if (image_ == image && selected_ == selected)
        return;
    image_ = image;
    selected_ = selected;
    if (owner_)
        owner_->Changed(this);
}

TTreeNode* TTreeNode::Item(int index) const
{
    return index >= 0 && index < Count() ? children_[size_t(index)].get() : nullptr;
}

int TTreeNode::Depth() const
{
    int depth = 0;
    for (const TTreeNode* p = parent_; p; p = p->parent_)
        ++depth;
    return depth;
}

TTreeNodes::TTreeNodes() = default;

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::Item(int index) const
{
    return index >= 0 && index < Count() ? roots_[size_t(index)].get() : nullptr;
}

// An explicit stack avoids recursion. The roots are pushed in reverse so that they pop first to
// last, and children are pushed the same way. Nodes still hidden behind a placeholder are not
// listed.
std::vector<TTreeNode*> TTreeNodes::AllNodes() const
{
    std::vector<TTreeNode*> nodes;
    std::vector<TTreeNode*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TTreeNode* node = stack.back();
        stack.pop_back();
        nodes.push_back(node);
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return nodes;
}

std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::ChildrenOf(TTreeNode* parent)
{
    return parent ? parent->children_ : roots_;
}

// Attach sets only the links; the caller puts the node into the list at the matching position.
void TTreeNodes::Attach(TTreeNode* parent, TTreeNode* node, int index)
{
    node->owner_ = this;
    node->parent_ = parent;
    node->index_ = index;
}

// After an erase, every node from `from` onward moves up by one, so those indices are rewritten.
void TTreeNodes::Renumber(std::vector<std::unique_ptr<TTreeNode>>& list, int from)
{
    for (int i = from; i < int(list.size()); ++i)
        list[size_t(i)]->index_ = i;
}

TTreeNode* TTreeNodes::Add(TTreeNode* parent, std::unique_ptr<TTreeNode> node)
{
    // The pointer is taken before the node is moved into the one-element batch.
    TTreeNode* added = node.get();
    std::vector<std::unique_ptr<TTreeNode>> one;
    one.push_back(std::move(node));
    AddAll(parent, std::move(one));
    return added;
}

void TTreeNodes::AddAll(TTreeNode* parent, std::vector<std::unique_ptr<TTreeNode>> nodes)
{
    if (nodes.empty())
        return;
    auto& list = ChildrenOf(parent);
    // For example, a parent with 3 children given 2 new nodes announces rows 3 to 4. An empty
    // batch sends no notice at all.
    const int first = int(list.size());
    const int last = first + int(nodes.size()) - 1;
    for (TTreeNodesListener* l : listeners_)
        l->NodesAboutToBeInserted(parent, first, last);
    list.reserve(list.size() + nodes.size());
    for (auto& node : nodes) {
        Attach(parent, node.get(), int(list.size()));
        list.push_back(std::move(node));
    }
    for (TTreeNodesListener* l : listeners_)
        l->NodesInserted(parent, first, last);
}

void TTreeNodes::Delete(TTreeNode* node)
{
    // A node that is detached or belongs to another tree is ignored.
    if (!node || node->owner_ != this)
        return;
    TTreeNode* parent = node->parent_;
    auto& list = ChildrenOf(parent);
    const int index = node->index_;
    for (TTreeNodesListener* l : listeners_)
        l->NodesAboutToBeRemoved(parent, index, index);
    std::unique_ptr<TTreeNode> removed = std::move(list[size_t(index)]);
    list.erase(list.begin() + index);
    Renumber(list, index);
    // Only the removed top node is detached, so a second Delete of it is ignored. Its subtree is
    // destroyed along with it.
    removed->owner_ = nullptr;
    for (TTreeNodesListener* l : listeners_)
        l->NodesRemoved(parent, index, index);
    // The node and its subtree go only now, after everyone has heard that they left.
    removed.reset();
}

void TTreeNodes::DeleteChildren(TTreeNode* node)
{
    if (!node || node->children_.empty())
        return;
    const int last = node->Count() - 1;
    for (TTreeNodesListener* l : listeners_)
        l->NodesAboutToBeRemoved(node, 0, last);
    // The children are moved into a local vector, so they still exist while NodesRemoved is sent
    // and are destroyed on return.
    std::vector<std::unique_ptr<TTreeNode>> removed = std::move(node->children_);
    node->children_.clear();
    for (TTreeNodesListener* l : listeners_)
        l->NodesRemoved(node, 0, last);
}

void TTreeNodes::AddPlaceholder(TTreeNode* node)
{
    // A node that already carries a placeholder, or belongs to another tree, is left unchanged.
    if (!node || node->placeholder_ || (node->owner_ && node->owner_ != this))
        return;
    node->placeholder_ = true;
    // A node not added yet is heard of with its placeholder when it is added.
    if (node->owner_)
        Changed(node);
}

void TTreeNodes::DeletePlaceholder(TTreeNode* node)
{
    if (!node || !node->placeholder_ || (node->owner_ && node->owner_ != this))
        return;
    node->placeholder_ = false;
    if (node->owner_)
        Changed(node);
}

void TTreeNodes::Clear()
{
    for (TTreeNodesListener* l : listeners_)
        l->TreeAboutToBeCleared();
    // The roots move out first and are destroyed on return, after TreeCleared has been sent.
    std::vector<std::unique_ptr<TTreeNode>> removed = std::move(roots_);
    roots_.clear();
    for (TTreeNodesListener* l : listeners_)
        l->TreeCleared();
}

bool TTreeNodes::CanExpand(TTreeNode* node)
{
    if (!node)
        return false;
    if (node->HasPlaceholder()) {
        // However the filling ends, the node is not asked again.
        struct DropPlaceholder {
            TTreeNodes* tree;
            TTreeNode* node;
            ~DropPlaceholder() { tree->DeletePlaceholder(node); }
        } drop{this, node};
        LoadChildren(node);
    }
    return node->HasChildren();
}

void TTreeNodes::ExpandAll(TTreeNode* node)
{
    std::vector<TTreeNode*> stack;
    if (node)
        stack.push_back(node);
    else
        for (const auto& root : roots_)
            stack.push_back(root.get());
    // CanExpand runs before a node's children are pushed, so children loaded just now are visited
    // too. Siblings are visited last to first.
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        CanExpand(n);
        for (const auto& child : n->children_)
            stack.push_back(child.get());
    }
}

void TTreeNodes::LoadChildren(TTreeNode* node)
{
    // Without OnExpanding nothing is filled, and CanExpand then leaves the node with no children.
    if (OnExpanding)
        OnExpanding(node);
}

void TTreeNodes::AddListener(TTreeNodesListener* listener)
{
    // Null listeners and ones already registered are ignored, so each listener is told once.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TTreeNodes::RemoveListener(TTreeNodesListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TTreeNodes::Changed(TTreeNode* node)
{
    for (TTreeNodesListener* l : listeners_)
        l->NodeChanged(node);
}
