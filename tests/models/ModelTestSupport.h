#pragma once
// Helpers of the model tests: plain nodes, a tree that fills its levels lazily by a rule, and a record of
// what QAbstractItemModelTester found wrong.

#include "support/QtPrinters.h"
#include "trees/TreeNodes.h"

#include <QAbstractItemModelTester>
#include <QStringList>

#include <functional>
#include <memory>

inline std::unique_ptr<TTreeNode> PlainNode(const QString& text, int level = kLevelNone, qint32 key = -1,
                                            int image = -1, int selected = -1)
{
    auto node = std::make_unique<TPlainTreeNode>(level, key);
    node->SetText(text);
    node->SetImages(image, selected);
    return node;
}

// A tree whose unfilled nodes are filled by `children(node)`: the captions of the children to add (each
// with a placeholder while `unfilledBelow(child)` says so). Counts the fills.
class LazyTree : public TTreeNodes {
public:
    std::function<QStringList(const TTreeNode&)> children;
    std::function<bool(const TTreeNode&)> unfilledBelow = [](const TTreeNode&) { return false; };
    int fills = 0;

protected:
    void LoadChildren(TTreeNode* node) override
    {
        ++fills;
        std::vector<std::unique_ptr<TTreeNode>> nodes;
        for (const QString& text : children(*node))
            nodes.push_back(PlainNode(text, node->Level() + 1, qint32(fills * 100 + int(nodes.size()))));
        std::vector<TTreeNode*> added;
        for (auto& n : nodes)
            added.push_back(n.get());
        AddAll(node, std::move(nodes));
        for (TTreeNode* n : added)
            if (unfilledBelow(*n))
                AddPlaceholder(n);
    }
};

// Collects the complaints of QAbstractItemModelTester (reporting by warnings) for its lifetime.
class ModelTesterComplaints {
public:
    ModelTesterComplaints();
    ~ModelTesterComplaints();
    ModelTesterComplaints(const ModelTesterComplaints&) = delete;
    ModelTesterComplaints& operator=(const ModelTesterComplaints&) = delete;
    const QStringList& List() const;
};

// A tester that reports through warnings, so that ModelTesterComplaints sees every complaint.
inline std::unique_ptr<QAbstractItemModelTester> TestModel(QAbstractItemModel* model)
{
    return std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
}
