#pragma once
// The drag data of the hierarchy trees: which tree and which model a drag comes from and, per dragged
// node, its path from the root. Every step of a path gives the row, the level, the key and the caption
// of the node there, so that the path finds the node again only while the tree still holds it where it
// was. Nothing of the data is trusted: decoding refuses anything malformed, and a path leads to a node
// only when every step matches.

#include "trees/TreeNodes.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

struct TTreeDragStep {
    int row = -1;
    int level = kLevelNone;
    qint32 key = -1;
    QString text;
    bool operator==(const TTreeDragStep&) const = default;
};
using TTreeDragPath = std::vector<TTreeDragStep>;

struct TTreeDragData {
    QString tree;                     // the id of the tree the drag comes from
    QUuid model;                      // the model instance the drag comes from
    std::vector<TTreeDragPath> nodes; // the dragged nodes, in the order they were dragged
};

// Drag data larger than this is refused unread.
inline constexpr qsizetype kMaxTreeDragBytes = 8 * 1024 * 1024;

QByteArray EncodeTreeDrag(const TTreeDragData& data);
// The data, or nothing when `bytes` is not well-formed drag data (at least one node, each with a path of
// at least one step, every value of its type and range).
std::optional<TTreeDragData> DecodeTreeDrag(const QByteArray& bytes);

// The path from the root to a node of a tree.
TTreeDragPath TreeDragPathOf(const TTreeNode& node);
// The node of `tree` the path leads to; nullptr unless every step matches the node found there.
TTreeNode* FindTreeDragPath(const TTreeNodes& tree, const TTreeDragPath& path);
