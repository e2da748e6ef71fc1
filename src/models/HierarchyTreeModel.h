#pragma once
// The item model of a hierarchy tree (the database tree, the export window's database tree, the
// exchange-file tree): one column over a TTreeNodes, following its changes as a listener, so that a
// QTreeView shows the tree, fills it lazily and lets the user drag its nodes.
//
// - Display: the caption; decoration: the node's pictures (TreeIcon), the selected picture shown for a
//   selected node; font and foreground: what the window's style function says (bold green, blue, red).
// - Lazy levels: a node with its placeholder has children to the view; expanding it (fetchMore) fills it
//   once through TTreeNodes::CanExpand. A failing fill is reported to the user and leaves the node empty.
// - Drag and drop: the drag data names the tree and the model it comes from and, per node, the path from
//   the root by (row, level, key, caption). A drop resolves that path back to the nodes of the source
//   model, checking every step, and hands the nodes to the window's drop handler; data from another
//   program, another model or an older state of the tree resolves to nothing and is refused.
//
// The tree must outlive the model. The model holds no rule of its own: what a drop does, and which nodes
// are drawn how, is the window's.

#include "trees/TreeNodes.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <vector>

class QMimeData;

class THierarchyTreeModel : public QAbstractItemModel, private TTreeNodesListener {
    Q_OBJECT
public:
    // `treeId` names the tree in drag data ("database", "file").
    THierarchyTreeModel(TTreeNodes& tree, const QString& treeId, QObject* parent = nullptr);
    ~THierarchyTreeModel() override;

    TTreeNodes& Tree() const { return tree_; }
    const QString& TreeId() const { return treeId_; }

    // The node of an index of this model; nullptr for the invisible root or an index of another model.
    TTreeNode* NodeAt(const QModelIndex& index) const;
    // The index of a node of this model's tree; invalid for nullptr or a node of another tree.
    QModelIndex IndexOf(const TTreeNode* node) const;

    // How the window draws a node: bold or not, and a text colour (invalid: the view's own).
    struct TNodeStyle {
        bool bold = false;
        QColor color;
    };
    using TStyleFunction = std::function<TNodeStyle(const TTreeNode& node)>;
    // Sets the style function (none: every node plain) and repaints.
    void SetStyle(TStyleFunction style);
    // Tells the views that the look of every loaded node may have changed (the window's lists changed).
    void RepaintAll();

    // The drop handler: the nodes dropped (found in `source`'s tree, in the order they were dragged) and
    // the node they were dropped on (nullptr: the empty space below the roots). Its answer is the drop's.
    // A drop between two rows counts as a drop on their parent; a view that is to drop on the node under
    // the pointer, as the windows' trees do, sets setDragDropOverwriteMode(true).
    using TDropHandler = std::function<bool(const THierarchyTreeModel& source, const std::vector<TTreeNode*>& nodes,
                                            TTreeNode* target)>;
    // Drops are enabled while a handler is set.
    void SetDropHandler(TDropHandler handler);
    // Drags of `source` (this model too) may be dropped here; drags of any other model are refused.
    void AcceptDropsFrom(const THierarchyTreeModel& source);

    // The MIME type of the drag data of the trees.
    static QString MimeType();
    // The nodes of this model's tree that `data` carries, when `data` is a drag of this model and every
    // node is still where it was; otherwise none.
    std::vector<TTreeNode*> DraggedNodes(const QMimeData* data) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    // TTreeNodesListener
    void NodesAboutToBeInserted(TTreeNode* parent, int first, int last) override;
    void NodesInserted(TTreeNode* parent, int first, int last) override;
    void NodesAboutToBeRemoved(TTreeNode* parent, int first, int last) override;
    void NodesRemoved(TTreeNode* parent, int first, int last) override;
    void TreeAboutToBeCleared() override;
    void TreeCleared() override;
    void NodeChanged(TTreeNode* node) override;

    QIcon IconOf(const TTreeNode& node) const;
    // The source model a drop comes from, with the nodes it carries; nullptr when it is to be refused.
    const THierarchyTreeModel* DropSource(const QMimeData* data, std::vector<TTreeNode*>& nodes) const;

    TTreeNodes& tree_;
    QString treeId_;
    QUuid instance_; // tells this model's drags from those of any other model or process
    TStyleFunction style_;
    TDropHandler dropHandler_;
    std::vector<QPointer<const THierarchyTreeModel>> dropSources_;
    mutable QHash<quint64, QIcon> icons_;
};
