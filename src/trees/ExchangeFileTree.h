#pragma once
// The exchange-file tree of the export and import windows, built from an exchange container's own
// tables: its read owners (company to section), its feeders below their sections, and below each feeder
// the substations that feed 0.38 kV lines, each shown once per line with that line below it (a
// substation without lines is not shown). Levels are filled as the user opens them, two per expansion.
//
// The container's tables grow while the tree shows them (the export window adds feeders and owners);
// the nodes point at the container's objects, which keep their addresses. The lookups by parent are
// indexed and rebuilt whenever the container's lists have changed.

#include "exchange/AllFiders.h"
#include "trees/TreeNodes.h"

#include <memory>

// A node of the exchange-file tree: an owner record (levels 0 to 4), a feeder, a substation (a scheme
// node of a feeder, shown once per 0.38 kV line it feeds) or a 0.38 kV line.
class TExchangeTreeNode : public TTreeNode {
public:
    TExchangeTreeNode(int level, TOwnerItem* owner, TFiderClass* fider, TNodeClass* substation, TLVFider* line)
        : level_(level), owner_(owner), fider_(fider), substation_(substation), line_(line)
    {
    }

    int Level() const override { return level_; }
    // The key of the object in the file (the scheme node's key for a substation).
    qint32 Key() const override;

    // What the node stands for; the others are nullptr.
    TOwnerItem* OwnerRecord() const { return owner_; }
    TFiderClass* Fider() const { return fider_; }
    TNodeClass* Substation() const { return substation_; }
    TLVFider* Line() const { return line_; }
    // The container object the node stands for; for a substation the node itself, as each showing of a
    // substation (one per line) is an object of its own.
    const void* Object() const;

private:
    int level_;
    TOwnerItem* owner_;
    TFiderClass* fider_;
    TNodeClass* substation_;
    TLVFider* line_;
};

class TExchangeFileTree : public TTreeNodes {
public:
    explicit TExchangeFileTree(TALLFiders& all);
    ~TExchangeFileTree() override;

    TALLFiders& Fiders() const { return all_; }

    // nullptr: builds the top level anew (the companies). A node that is unfilled: fills it, then each
    // of its children that is unfilled. Any other node: nothing.
    void OpenNode(TTreeNode* node);
    // Fills one level: the top level for nullptr (the tree is emptied first), else an unfilled node of
    // this tree (a filled one is left as it is).
    void ExpandNode(TTreeNode* node);

protected:
    void LoadChildren(TTreeNode* node) override { OpenNode(node); }
    // Makes each node the tree builds; a tree of a window may make nodes of its own kind.
    virtual std::unique_ptr<TExchangeTreeNode> NewNode(int level, TOwnerItem* owner, TFiderClass* fider,
                                                       TNodeClass* substation, TLVFider* line) const;

private:
    struct Index;
    // The index of the container's lists as they are now.
    const Index& Current(bool rebuild = false);

    TALLFiders& all_;
    std::unique_ptr<Index> index_;
};
