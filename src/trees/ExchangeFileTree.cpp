/*
 * Shows an exchange container's contents as a tree that is filled as it is opened. Owner records
 * are added level by level; at a section come its feeders, and each feeder's substations and 0.38
 * kV lines are built at once. Lookups of what hangs below a key go through a cached Index, which
 * groups the container's read owners, feeders and lines by owner key. The Index is rebuilt when
 * the container's revision changes and whenever the top level is rebuilt. OpenNode is the entry
 * for expansions (LoadChildren forwards to it), ExpandNode fills one level, and NewNode, which can
 * be overridden, makes every node.
 */
#include "trees/ExchangeFileTree.h"

#include "trees/TreePictures.h"

#include <unordered_map>
#include <vector>

// The container's objects by the key of what they hang on, each list in the container's order.
struct TExchangeFileTree::Index {
    // The container revision this index was built from; Current compares it to decide whether to
    // rebuild.
    quint64 revision = 0;
    // Companies are also filed under their owner key in owners, like every other read owner.
    std::vector<TOwnerItem*> companies;                             // read owners with an owner below 1
    std::unordered_map<qint32, std::vector<TOwnerItem*>> owners;    // read owners by their owner
    std::unordered_map<qint32, std::vector<TFiderClass*>> fiders;   // feeders by section
    std::unordered_map<qint32, std::vector<TLVFider*>> lines;       // 0.38 kV lines by scheme node

    // Returns the list for the key, or a shared empty list when the key has none, without
    // inserting into the map.
    template <class T>
    static const std::vector<T*>& Below(const std::unordered_map<qint32, std::vector<T*>>& map, qint32 key)
    {
        static const std::vector<T*> none;
        const auto it = map.find(key);
        return it == map.end() ? none : it->second;
    }
};

qint32 TExchangeTreeNode::Key() const
{
    // The first non-null pointer, in the order feeder, line, substation, owner, gives the key; -1
    // when none is set.
    if (fider_)
        return fider_->GUID();
    if (line_)
        return line_->GUID;
    if (substation_)
        return substation_->Node().si.GUID;
    return owner_ ? owner_->GUID : -1;
}

const void* TExchangeTreeNode::Object() const
{
    if (fider_)
        return fider_;
    if (line_)
        return line_;
    // Several nodes show the same scheme node, one per line, so the node's own address tells them
    // apart.
    if (substation_)
        return this;
    return owner_;
}

TExchangeFileTree::TExchangeFileTree(TALLFiders& all) : all_(all) {}

TExchangeFileTree::~TExchangeFileTree() = default;

std::unique_ptr<TExchangeTreeNode> TExchangeFileTree::NewNode(int level, TOwnerItem* owner, TFiderClass* fider,
                                                              TNodeClass* substation, TLVFider* line) const
{
    return std::make_unique<TExchangeTreeNode>(level, owner, fider, substation, line);
}

const TExchangeFileTree::Index& TExchangeFileTree::Current(bool rebuild)
{
    // The index is reused while the container's revision is the one it was built from, unless a
    // rebuild is forced.
    if (index_ && !rebuild && index_->revision == all_.Revision())
        return *index_;
    // The new index is built in full before it replaces the old one; a reference returned by an
    // earlier call is invalid after the replacement.
    auto index = std::make_unique<Index>();
    index->revision = all_.Revision();
    for (int i = 0; i < all_.CountOwnersRead(); ++i) {
        TOwnerItem* owner = all_.OwnerRead(i);
        if (owner->OwnerGUID < 1)
            index->companies.push_back(owner);
        index->owners[owner->OwnerGUID].push_back(owner);
    }
    // Each list keeps the container's order, so children appear in that order.
    for (int i = 0; i < all_.CountFiders(); ++i)
        index->fiders[all_.Fider(i)->OwnerGUID].push_back(all_.Fider(i));
    for (int i = 0; i < all_.LVFiderCount(); ++i)
        index->lines[all_.LVFider(i)->OwnerGUID].push_back(all_.LVFider(i));
    index_ = std::move(index);
    return *index_;
}

void TExchangeFileTree::OpenNode(TTreeNode* node)
{
    if (!node) {
        ExpandNode(nullptr);
        return;
    }
    // Nodes of another tree and nodes already filled are left alone.
    if (node->Owner() != this || !node->HasPlaceholder())
        return;
    ExpandNode(node);
    for (int i = 0; i < node->Count(); ++i)
        if (node->Item(i)->HasPlaceholder())
            ExpandNode(node->Item(i));
}

void TExchangeFileTree::ExpandNode(TTreeNode* node)
{
    std::vector<std::unique_ptr<TTreeNode>> children;
    if (!node) {
        // Clearing drops every node, and with them every opened branch.
        Clear();
        // Keys may have been rewritten in place since the last time (storing does): index afresh.
        for (TOwnerItem* owner : Current(true).companies) {
            auto root = NewNode(kLevelCompany, owner, nullptr, nullptr, nullptr);
            root->SetText(owner->Name);
            root->SetImages(kPictureCompany, kPictureCompany + 1);
            AddPlaceholder(root.get());
            children.push_back(std::move(root));
        }
        AddAll(nullptr, std::move(children));
        return;
    }
    auto* parent = dynamic_cast<TExchangeTreeNode*>(node);
    // Only unfilled owner-record nodes of this tree are filled; feeder, substation and line nodes
    // have no owner record and are ignored.
    if (!parent || node->Owner() != this || !node->HasPlaceholder() || !parent->OwnerRecord())
        return;
    // The placeholder is removed first, marking the node as filled.
    DeletePlaceholder(node);
    const Index& index = Current();
    const int level = parent->Level();
    const qint32 guid = parent->OwnerRecord()->GUID;

    // Above section level the children are owner records one level down, each added unfilled.
    if (level < kLevelSection) {
        const int picture = ChildPicture(level);
        for (TOwnerItem* owner : Index::Below(index.owners, guid)) {
            auto child = NewNode(level + 1, owner, nullptr, nullptr, nullptr);
            if (level == kLevelCentre) {
                // The section's voltage is its first feeder's, 6 kV without feeders.
                const auto& fiders = Index::Below(index.fiders, owner->GUID);
                child->SetText(SectionCaption(owner->Name, fiders.empty() ? 6.0 : fiders.front()->Unom));
            } else {
                child->SetText(owner->Name);
            }
            child->SetImages(picture, picture + 1);
            // Sections get a placeholder as well; their feeders are loaded when the section is
            // filled.
            AddPlaceholder(child.get());
            children.push_back(std::move(child));
        }
        AddAll(node, std::move(children));
        return;
    }

    // The feeders, then below each feeder its substations, then below each substation its line: every
    // node is added to the tree before anything is added below it.
    const std::vector<TFiderClass*>& fiders = Index::Below(index.fiders, guid);
    // Counted after the placeholder is gone, so feeder i is found again as child first + i.
    const int first = node->Count();
    for (TFiderClass* f : fiders) {
        auto fider = NewNode(kLevelFider, nullptr, f, nullptr, nullptr);
        fider->SetText(f->Name);
        fider->SetImages(kPictureFider, kPictureFider + 1);
        children.push_back(std::move(fider));
    }
    AddAll(node, std::move(children));
    // Substations and lines are built now for each feeder, not on demand, which is why feeders
    // carry no placeholder.
    for (size_t i = 0; i < fiders.size(); ++i) {
        TFiderClass* f = fiders[i];
        TTreeNode* fiderNode = node->Item(first + int(i));
        std::vector<std::unique_ptr<TTreeNode>> substations;
        // lines[k] is the line shown under substations[k]; the two lists grow together.
        std::vector<TLVFider*> lines;
        for (int n = 0; n < f->CountNodes(); ++n) {
            TNodeClass* scheme = f->NodeAt(n);
            // One substation node per line that the scheme node feeds. A scheme node feeding lines
            // A and B gives two nodes with the same caption, one above A and one above B; a scheme
            // node feeding none gives no node.
            for (TLVFider* lv : Index::Below(index.lines, scheme->Node().si.GUID)) {
                auto substation = NewNode(kLevelSubstation, nullptr, nullptr, scheme, nullptr);
                substation->SetText(scheme->Node().si.Name);
                substation->SetImages(kPictureSubstation, kPictureSubstation + 1);
                substations.push_back(std::move(substation));
                lines.push_back(lv);
            }
        }
        AddAll(fiderNode, std::move(substations));
        for (size_t k = 0; k < lines.size(); ++k) {
            auto line = NewNode(kLevelLVFider, nullptr, nullptr, nullptr, lines[k]);
            line->SetText(lines[k]->Name);
            line->SetImages(kPictureLVFider, kPictureLVFider + 1);
            // The feeder node was just created, so its k-th child is the k-th substation added
            // above.
            Add(fiderNode->Item(int(k)), std::move(line));
        }
    }
}
