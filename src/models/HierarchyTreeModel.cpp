/*
 * Presents a TTreeNodes tree as a one-column Qt tree model, using each node itself as its index's
 * internal pointer, so the model keeps no copy of the structure. The tree's listener calls come in
 * pairs and are forwarded as matching begin/end insert, remove and reset signals. A node that
 * still has a placeholder is filled only when a view asks through fetchMore. A drag encodes each
 * node's path together with the tree id and this model's own uuid. A drop is accepted only from a
 * model registered with AcceptDropsFrom whose paths still resolve, and the drop handler then does
 * the work.
 */
#include "common/Readable.h"
#include "models/HierarchyTreeModel.h"

#include "common/UserInteraction.h"
#include "database/DbError.h"
#include "database/DbMessage.h"
#include "models/TreeDragData.h"
#include "models/TreeIcons.h"

#include <QBrush>
#include <QFont>
#include <QMimeData>

#include <algorithm>
#include <exception>
#include <unordered_set>

THierarchyTreeModel::THierarchyTreeModel(TTreeNodes& tree, const QString& treeId, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree), treeId_(treeId), instance_(QUuid::createUuid())
{
    tree_.AddListener(this);
}

THierarchyTreeModel::~THierarchyTreeModel()
{
    tree_.RemoveListener(this);
}

TTreeNode* THierarchyTreeModel::NodeAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // The pointer is the node that index() or IndexOf stored with createIndex.
    return static_cast<TTreeNode*>(index.internalPointer());
}

QModelIndex THierarchyTreeModel::IndexOf(const TTreeNode* node) const
{
    // A null node, or a node of another tree, gives the invalid index, which stands for the root
    // when used as a parent.
    if (!node || node->Owner() != &tree_)
        return {};
    // The row is the node's position among its siblings.
    return createIndex(node->Index(), 0, const_cast<TTreeNode*>(node));
}

// ---- look

void THierarchyTreeModel::SetStyle(TStyleFunction style)
{
    style_ = std::move(style);
    // The style decides the font and colour of every node, so all rows are repainted.
    RepaintAll();
}

void THierarchyTreeModel::RepaintAll()
{
    const QList<int> roles{Qt::FontRole, Qt::ForegroundRole};
    auto repaintChildren = [&](const TTreeNode* parent, int count) {
        if (count == 0)
            return;
        const QModelIndex parentIndex = IndexOf(parent);
        emit dataChanged(index(0, 0, parentIndex), index(count - 1, 0, parentIndex), roles);
    };
    // This covers the top level under the root, then each node's children; the lambda skips nodes
    // without children.
    repaintChildren(nullptr, tree_.Count());
    for (const TTreeNode* node : tree_.AllNodes())
        repaintChildren(node, node->Count());
}

QIcon THierarchyTreeModel::IconOf(const TTreeNode& node) const
{
    // The image index fills the high 32 bits and the selected index the low ones; image 3 with
    // selected 5 gives 0x0000000300000005. Each pair's icon is built once and cached.
    const quint64 key = (quint64(quint32(node.ImageIndex())) << 32) | quint32(node.SelectedIndex());
    auto it = icons_.constFind(key);
    if (it == icons_.constEnd())
        it = icons_.insert(key, TreeIcon(node.ImageIndex(), node.SelectedIndex()));
    return *it;
}

// ---- structure

QModelIndex THierarchyTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || (parent.isValid() && parent.model() != this))
        return {};
    const TTreeNode* parentNode = NodeAt(parent);
    TTreeNode* node = parentNode ? parentNode->Item(row) : tree_.Item(row);
    // No node at that row gives the invalid index.
    return node ? createIndex(row, 0, node) : QModelIndex();
}

QModelIndex THierarchyTreeModel::parent(const QModelIndex& child) const
{
    const TTreeNode* node = NodeAt(child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int THierarchyTreeModel::rowCount(const QModelIndex& parent) const
{
    // Indexes in columns beyond the first have no children in a one-column model.
    if (parent.column() > 0)
        return 0;
    const TTreeNode* node = NodeAt(parent);
    // A valid index that holds no node has no rows; only the invalid root index counts the top
    // level.
    return node ? node->Count() : parent.isValid() ? 0 : tree_.Count();
}

int THierarchyTreeModel::columnCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : 1;
}

bool THierarchyTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    const TTreeNode* node = NodeAt(parent);
    return node ? node->HasChildren() : !parent.isValid() && tree_.Count() > 0;
}

QVariant THierarchyTreeModel::data(const QModelIndex& index, int role) const
{
    const TTreeNode* node = NodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->Text();
    case Qt::DecorationRole: {
        const QIcon icon = IconOf(*node);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::FontRole:
        // Bold is set on a default font, so the view's own font is otherwise unchanged.
        if (style_ && style_(*node).bold) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (style_) {
            const QColor color = style_(*node).color;
            if (color.isValid())
                return QBrush(color);
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags THierarchyTreeModel::flags(const QModelIndex& index) const
{
    // With a handler set, even the invalid root index takes drops, so a drop on empty space
    // reaches the handler with no target node.
    const Qt::ItemFlags drop = dropHandler_ ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    if (!NodeAt(index))
        return drop;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | drop;
}

// ---- lazy levels

bool THierarchyTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const TTreeNode* node = NodeAt(parent);
    // A placeholder marks a node whose children have not been loaded yet.
    return node && node->HasPlaceholder();
}

void THierarchyTreeModel::fetchMore(const QModelIndex& parent)
{
    TTreeNode* node = NodeAt(parent);
    if (!node || !node->HasPlaceholder())
        return;
    // The tree drops the placeholder however the fill ends, so the node is asked once; the children
    // and the placeholder's going reach the views through the listener.
    try {
        tree_.CanExpand(node);
    } catch (const std::exception& error) {
        Interaction().showMessage(MessageKind::Error, ReadableMessage(error));
    } catch (...) {
        Interaction().showMessage(MessageKind::Error,
                                  QStringLiteral("Не удалось раскрыть узел %1.").arg(Quoted(node->Text())));
    }
}

// ---- listener: every change of the tree reaches the views as it happens

void THierarchyTreeModel::NodesAboutToBeInserted(TTreeNode* parent, int first, int last)
{
    // IndexOf(nullptr) is the root, so top-level insertions work. Each begin call needs the
    // matching end call from the tree's next listener call.
    beginInsertRows(IndexOf(parent), first, last);
}

void THierarchyTreeModel::NodesInserted(TTreeNode*, int, int)
{
    endInsertRows();
}

void THierarchyTreeModel::NodesAboutToBeRemoved(TTreeNode* parent, int first, int last)
{
    beginRemoveRows(IndexOf(parent), first, last);
}

void THierarchyTreeModel::NodesRemoved(TTreeNode*, int, int)
{
    endRemoveRows();
}

void THierarchyTreeModel::TreeAboutToBeCleared()
{
    beginResetModel();
}

void THierarchyTreeModel::TreeCleared()
{
    endResetModel();
}

void THierarchyTreeModel::NodeChanged(TTreeNode* node)
{
    // All roles: the caption, the pictures, or the placeholder (whether the node has children; a tree
    // view takes that anew from a change of the node's row).
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

// ---- drag and drop

QString THierarchyTreeModel::MimeType()
{
    return QStringLiteral("application/x-mox3-tree-nodes");
}

void THierarchyTreeModel::SetDropHandler(TDropHandler handler)
{
    dropHandler_ = std::move(handler);
}

void THierarchyTreeModel::AcceptDropsFrom(const THierarchyTreeModel& source)
{
    // Entries that have gone null are pruned before the new source is added.
    dropSources_.erase(std::remove(dropSources_.begin(), dropSources_.end(), nullptr), dropSources_.end());
    // A source already in the list is not added a second time.
    if (std::find(dropSources_.begin(), dropSources_.end(), &source) == dropSources_.end())
        dropSources_.emplace_back(&source);
}

QStringList THierarchyTreeModel::mimeTypes() const
{
    return {MimeType()};
}

QMimeData* THierarchyTreeModel::mimeData(const QModelIndexList& indexes) const
{
    TTreeDragData drag{treeId_, instance_, {}};
    std::unordered_set<const TTreeNode*> seen;
    for (const QModelIndex& index : indexes) {
        const TTreeNode* node = NodeAt(index);
        // A node selected through several indexes is encoded once.
        if (node && seen.insert(node).second)
            drag.nodes.push_back(TreeDragPathOf(*node));
    }
    // Returning nullptr means no drag starts.
    if (drag.nodes.empty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(MimeType(), EncodeTreeDrag(drag));
    return data;
}

std::vector<TTreeNode*> THierarchyTreeModel::DraggedNodes(const QMimeData* data) const
{
    if (!data || !data->hasFormat(MimeType()))
        return {};
    const auto drag = DecodeTreeDrag(data->data(MimeType()));
    // Drags from another tree or another model instance, and data that fails to decode, give no
    // nodes.
    if (!drag || drag->tree != treeId_ || drag->model != instance_)
        return {};
    std::vector<TTreeNode*> nodes;
    std::unordered_set<const TTreeNode*> seen;
    for (const TTreeDragPath& path : drag->nodes) {
        TTreeNode* node = FindTreeDragPath(tree_, path);
        if (!node)
            return {}; // one node moved or gone: the tree is no longer the one the drag was taken from
        if (seen.insert(node).second)
            nodes.push_back(node);
    }
    return nodes;
}

Qt::DropActions THierarchyTreeModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

Qt::DropActions THierarchyTreeModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

const THierarchyTreeModel* THierarchyTreeModel::DropSource(const QMimeData* data, std::vector<TTreeNode*>& nodes) const
{
    // The first source in registration order that resolves the data wins, and its nodes are
    // returned through the nodes parameter.
    for (const auto& source : dropSources_) {
        if (!source)
            continue;
        nodes = source->DraggedNodes(data);
        if (!nodes.empty())
            return source.data();
    }
    return nullptr;
}

bool THierarchyTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int column,
                                          const QModelIndex& parent) const
{
    // Only copies are accepted, and only into the first column.
    if (!dropHandler_ || action != Qt::CopyAction || column > 0)
        return false;
    if (parent.isValid() && !NodeAt(parent))
        return false;
    std::vector<TTreeNode*> nodes;
    return DropSource(data, nodes) != nullptr;
}

bool THierarchyTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                       const QModelIndex& parent)
{
    // An ignored drop counts as handled without running anything.
    if (action == Qt::IgnoreAction)
        return true;
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    std::vector<TTreeNode*> nodes;
    const THierarchyTreeModel* source = DropSource(data, nodes);
    // Keep the handler alive while it runs, whatever it does to this model.
    const TDropHandler handler = dropHandler_;
    // The handler gets the source model, the resolved nodes and the target node (null for the top
    // level), and its answer is the drop's result.
    return source && handler(*source, nodes, NodeAt(parent));
}
