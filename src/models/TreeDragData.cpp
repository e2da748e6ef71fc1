/*
 * Turns drag data into compact JSON and back, and a node into its path and back. EncodeTreeDrag
 * writes one object of tree id, model UUID and one array of steps per node. DecodeTreeDrag reads
 * it all or nothing through StepOf and IntegerOf. TreeDragPathOf records a node from the root
 * down, and FindTreeDragPath walks those steps through a tree, demanding that each node it finds
 * match its recorded level, key and caption.
 */
#include "models/TreeDragData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace {

const QString kTree = QStringLiteral("tree");
const QString kModel = QStringLiteral("model");
const QString kNodes = QStringLiteral("nodes");

// An integer of the range of T, or nothing (a fraction, a text, a number out of range).
template <typename T>
std::optional<T> IntegerOf(const QJsonValue& value)
{
    // QJsonValue::toInteger returns this default when the number is not a whole one that fits in
    // qint64, so here it marks failure; as the least qint64 it also lies outside the int and
    // qint32 ranges used here.
    constexpr qint64 invalid = std::numeric_limits<qint64>::min();
    // JSON keeps every number as a double, so a text or a bool is refused here; 2.5 fails
    // toInteger and 3e9 exceeds int, and both give nothing.
    if (!value.isDouble())
        return std::nullopt;
    const qint64 number = value.toInteger(invalid);
    if (number == invalid || number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max())
        return std::nullopt;
    return T(number);
}

std::optional<TTreeDragStep> StepOf(const QJsonValue& value)
{
    const QJsonArray step = value.toArray();
    // toArray gives an empty array for a non-array, so isArray is checked too; a step is exactly
    // [row, level, key, caption].
    if (!value.isArray() || step.size() != 4 || !step[3].isString())
        return std::nullopt;
    const auto row = IntegerOf<int>(step[0]);
    const auto level = IntegerOf<int>(step[1]);
    const auto key = IntegerOf<qint32>(step[2]);
    // Only the row must be non-negative; level and key may be negative, as their defaults are.
    if (!row || !level || !key || *row < 0)
        return std::nullopt;
    return TTreeDragStep{*row, *level, *key, step[3].toString()};
}

} // namespace

QByteArray EncodeTreeDrag(const TTreeDragData& data)
{
    QJsonArray nodes;
    for (const TTreeDragPath& path : data.nodes) {
        QJsonArray steps;
        for (const TTreeDragStep& s : path)
            steps.append(QJsonArray{s.row, s.level, s.key, s.text});
        nodes.append(steps);
    }
    // The UUID is written without braces, a form QUuid::fromString in DecodeTreeDrag accepts.
    const QJsonObject object{{kTree, data.tree}, {kModel, data.model.toString(QUuid::WithoutBraces)}, {kNodes, nodes}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TTreeDragData> DecodeTreeDrag(const QByteArray& bytes)
{
    // The size is checked before parsing, so oversized data is never parsed.
    if (bytes.isEmpty() || bytes.size() > kMaxTreeDragBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue tree = object.value(kTree);
    const QJsonValue model = object.value(kModel);
    const QJsonValue nodes = object.value(kNodes);
    if (!tree.isString() || !model.isString() || !nodes.isArray())
        return std::nullopt;
    TTreeDragData data;
    data.tree = tree.toString();
    data.model = QUuid::fromString(model.toString());
    if (data.model.isNull())
        return std::nullopt;
    const QJsonArray nodeList = nodes.toArray();
    if (nodeList.isEmpty())
        return std::nullopt;
    // Any node or step that fails makes the whole result nothing, never a partial list.
    for (const QJsonValue& node : nodeList) {
        const QJsonArray steps = node.toArray();
        if (!node.isArray() || steps.isEmpty())
            return std::nullopt;
        TTreeDragPath path;
        for (const QJsonValue& value : steps) {
            const auto step = StepOf(value);
            if (!step)
                return std::nullopt;
            path.push_back(*step);
        }
        data.nodes.push_back(std::move(path));
    }
    return data;
}

TTreeDragPath TreeDragPathOf(const TTreeNode& node)
{
    TTreeDragPath path;
    for (const TTreeNode* n = &node; n; n = n->Parent())
        path.push_back({n->Index(), n->Level(), n->Key(), n->Text()});
    // The steps were collected from the node up to its root; reversing puts the root's step first,
    // the order FindTreeDragPath walks.
    std::reverse(path.begin(), path.end());
    return path;
}

TTreeNode* FindTreeDragPath(const TTreeNodes& tree, const TTreeDragPath& path)
{
    TTreeNode* node = nullptr;
    for (const TTreeDragStep& step : path) {
        // The first step indexes the tree's roots and each later one the children of the node
        // found so far; an empty path gives nullptr.
        TTreeNode* next = node ? node->Item(step.row) : tree.Item(step.row);
        if (!next || next->Level() != step.level || next->Key() != step.key || next->Text() != step.text)
            return nullptr;
        node = next;
    }
    return node;
}
