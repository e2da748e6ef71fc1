// Scheme coordinate generation: feeders that arrive without usable drawing coordinates are laid out as
// a tree grown from their root node (the node carrying the feeder's own key), in straight steps of a
// fixed length and a few fixed directions.
//
// The layout is a depth-first walk: a node is placed one step from its parent, then each of its
// children in turn with everything below it. Schemes can hold chains of thousands of nodes, so the walk
// keeps its own stack of frames instead of recursing; it places the nodes in the same order, at the
// same moments, as the recursive walk would.
#include "exchange/FiderClass.h"
#include "exchange/LVFider.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr qint32 kStep = 150;                // length of a step
constexpr qint32 kRootFromX = -50;           // the root's step starts here, so the root lands at (100, 0)
constexpr qint32 kRootFromY = 0;
constexpr qint32 kLVPlacementLimit = 50;     // an LV line stops placing once more nodes than this are placed
constexpr std::size_t kComparisonsPerItem = 10; // bound of the children ordering

// What the layout needs of one family of nodes:
//   Node               the node type
//   kLastMatch         which node a key finds when several carry it (as the family's FindNode)
//   Key(node)          the node's key
//   IsChild(node)      whether the node may still be listed as somebody's child
//   MayPlace()         whether placing goes on at all
//   Place(node, x, y)  stores the coordinates and records the placement

struct MediumVoltage {
    using Node = TNodeClass;
    static constexpr bool kLastMatch = false;

    static qint32 Key(const TNodeClass& node) { return node.Node().si.GUID; }
    // A node placed already is not descended into again: this is what ends a cycle.
    static bool IsChild(const TNodeClass& node) { return !node.CoorAssnd; }
    static bool MayPlace() { return true; }
    static void Place(TNodeClass& node, qint32 x, qint32 y)
    {
        node.Node().si.X = x;
        node.Node().si.Y = y;
        node.CoorAssnd = true;
    }
};

struct LowVoltage {
    using Node = TLVNode;
    static constexpr bool kLastMatch = true;

    qint32& placed; // the line's LVGlobalCounter

    static qint32 Key(const TLVNode& node) { return node.GUID; }
    // LV lines keep no per-node mark: the placement limit is what ends a cycle.
    static bool IsChild(const TLVNode&) { return true; }
    bool MayPlace() const { return placed <= kLVPlacementLimit; }
    void Place(TLVNode& node, qint32 x, qint32 y) const
    {
        node.X = x;
        node.Y = y;
        ++placed;
    }
};

// The nodes by key and the children of each key, built once per walk: the scheme's nodes and lines do
// not change while it is laid out, only the placement marks do, and those are looked at per query.
template <typename Family>
class SchemeIndex {
public:
    using Node = typename Family::Node;

    // `nodes` and `lines` (node1, node2) in feeder order.
    SchemeIndex(const std::vector<Node*>& nodes, const std::vector<std::pair<qint32, qint32>>& lines)
    {
        for (Node* node : nodes) {
            if constexpr (Family::kLastMatch)
                FNodeByKey[Family::Key(*node)] = node;
            else
                FNodeByKey.try_emplace(Family::Key(*node), node);
        }
        for (const auto& [node1, node2] : lines) {
            Node* child = Find(node2);
            if (child && Find(node1))
                FChildren[node1].push_back(child);
        }
    }

    Node* Find(qint32 key) const
    {
        const auto it = FNodeByKey.find(key);
        return it == FNodeByKey.end() ? nullptr : it->second;
    }

    std::vector<Node*> Children(qint32 key) const
    {
        std::vector<Node*> result;
        if (const auto it = FChildren.find(key); it != FChildren.end())
            for (Node* child : it->second)
                if (Family::IsChild(*child))
                    result.push_back(child);
        return result;
    }

    std::size_t ChildCount(qint32 key) const
    {
        std::size_t count = 0;
        if (const auto it = FChildren.find(key); it != FChildren.end())
            for (const Node* child : it->second)
                count += Family::IsChild(*child) ? 1 : 0;
        return count;
    }

    // Nodes with more children first: passes of adjacent swaps while a pass swaps, but never more than
    // ten comparisons per element, so a long list may stay partly unordered. Nothing is placed while
    // sorting, so the counts are taken once.
    void SortByChildQty(std::vector<Node*>& list) const
    {
        std::vector<std::size_t> counts;
        counts.reserve(list.size());
        for (const Node* node : list)
            counts.push_back(ChildCount(Family::Key(*node)));

        const std::size_t budget = kComparisonsPerItem * list.size();
        std::size_t made = 0;
        for (bool swapped = true; swapped && made < budget;) {
            swapped = false;
            for (std::size_t i = 0; i + 1 < list.size() && made < budget; ++i) {
                ++made;
                if (counts[i] < counts[i + 1]) {
                    std::swap(counts[i], counts[i + 1]);
                    std::swap(list[i], list[i + 1]);
                    swapped = true;
                }
            }
        }
    }

private:
    std::unordered_map<qint32, Node*> FNodeByKey;
    // For each key, the node at node2 of every line leaving it whose two ends exist, in line order.
    std::unordered_map<qint32, std::vector<Node*>> FChildren;
};

// The direction (degrees) of the k-th child (k from 1) of a node placed in direction `delta`: the first
// child goes on along 0, the next two turn left and right of the parent's direction, the fourth half
// left, and every further one points at 30 degrees.
qint32 ChildDirection(qint32 delta, std::size_t k)
{
    switch (k) {
    case 1: return 0;
    case 2: return delta + 90;
    case 3: return delta - 90;
    case 4: return delta + 45;
    default: return 30;
    }
}

// Perpendicular steps are longer, and the longer the deeper the level, so that branches that turn off
// at different depths do not land on each other.
qint32 StepLength(qint32 step, qint32 level, qint32 delta)
{
    return std::abs(delta) == 90 ? step + 10 + 5 * level : step;
}

// One step of length r from p in direction delta, the fraction dropped towards zero.
qint32 Along(qint32 p, double unit, qint32 r) { return p + qint32(std::trunc(unit * r)); }

template <typename Family>
class TreeLayout {
public:
    using Node = typename Family::Node;

    TreeLayout(Family& family, const SchemeIndex<Family>& index, qint32 step)
        : FFamily(family), FIndex(index), FStep(step)
    {
    }

    // Places node `key` from (px, py), then its descendants, depth first.
    void Run(qint32 px, qint32 py, qint32 level, qint32 key, qint32 delta)
    {
        std::vector<Frame> stack;
        if (auto frame = Place(px, py, level, key, delta))
            stack.push_back(std::move(*frame));
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.children.size()) {
                stack.pop_back();
                continue;
            }
            const qint32 childKey = Family::Key(*top.children[top.next]);
            ++top.next;
            const qint32 direction = ChildDirection(top.delta, top.next);
            // A perpendicular branch that forks again goes one level deeper.
            const qint32 childLevel = std::abs(direction) == 90 && FIndex.ChildCount(childKey) >= 2
                                          ? top.level + 1
                                          : top.level;
            auto frame = Place(top.x, top.y, childLevel, childKey, direction);
            if (frame)
                stack.push_back(std::move(*frame)); // `top` is not used past this point
        }
    }

private:
    // A placed node whose children are still to be walked.
    struct Frame {
        qint32 x;
        qint32 y;
        qint32 level;
        qint32 delta;
        std::vector<Node*> children; // in placing order
        std::size_t next = 0;        // children placed so far
    };

    std::optional<Frame> Place(qint32 px, qint32 py, qint32 level, qint32 key, qint32 delta)
    {
        if (!FFamily.MayPlace())
            return std::nullopt;
        Node* node = FIndex.Find(key);
        if (!node)
            return std::nullopt;
        const qint32 r = StepLength(FStep, level, delta);
        const double angle = delta * std::numbers::pi / 180;
        const qint32 x = Along(px, std::cos(angle), r);
        const qint32 y = Along(py, std::sin(angle), r);
        FFamily.Place(*node, x, y);
        Frame frame{x, y, level, delta, FIndex.Children(key)};
        FIndex.SortByChildQty(frame.children);
        return frame;
    }

    Family& FFamily;
    const SchemeIndex<Family>& FIndex;
    qint32 FStep;
};

SchemeIndex<MediumVoltage> IndexOf(const TFiderClass& fider)
{
    std::vector<TNodeClass*> nodes;
    nodes.reserve(size_t(fider.CountNodes()));
    for (int i = 0; i < fider.CountNodes(); ++i)
        nodes.push_back(fider.NodeAt(i));
    std::vector<std::pair<qint32, qint32>> lines;
    lines.reserve(size_t(fider.CountLines()));
    for (int i = 0; i < fider.CountLines(); ++i) {
        const TACLineSaveInfo& si = fider.LineAt(i)->Line().si;
        lines.emplace_back(si.node1, si.node2);
    }
    return {nodes, lines};
}

SchemeIndex<LowVoltage> IndexOf(const TLVFider& fider)
{
    std::vector<TLVNode*> nodes;
    nodes.reserve(size_t(fider.CountNodes()));
    for (int i = 0; i < fider.CountNodes(); ++i)
        nodes.push_back(fider.Node(i));
    std::vector<std::pair<qint32, qint32>> lines;
    lines.reserve(size_t(fider.CountLines()));
    for (int i = 0; i < fider.CountLines(); ++i)
        lines.emplace_back(fider.Line(i)->node1, fider.Line(i)->node2);
    return {nodes, lines};
}

} // namespace

// Medium voltage ----------------------------------------------------------------------------------------

void TFiderClass::GenerateCoors()
{
    Fdelta = kStep;
    if (FNodes.empty())
        return;
    MergeParallelLines();
    GenChildCoors(kRootFromX, kRootFromY, 0, GUID(), 0);
}

void TFiderClass::MergeParallelLines()
{
    // A line is kept only when no kept line joins its two nodes, so every later line between the same
    // pair finds exactly one kept line: the first of them, in either direction.
    std::map<std::pair<qint32, qint32>, TACLineLoadInfo*> keptByEnds;
    std::vector<std::unique_ptr<TLineClass>> kept;
    kept.reserve(FLines.size());
    for (auto& holder : FLines) {
        const TACLineSaveInfo& si = holder->Line().si;
        const auto ends = si.node1 <= si.node2 ? std::pair(si.node1, si.node2) : std::pair(si.node2, si.node1);
        const auto [it, first] = keptByEnds.try_emplace(ends, &holder->Line());
        if (first) {
            kept.push_back(std::move(holder));
            continue;
        }
        // The later line becomes a section of the kept one, which keeps its own conductor.
        TDoubleLine* section = it->second->AddDLine();
        section->Provod = si.Provod;
        section->LineLength = si.LineLength;
        section->ReferenceType = -1;
    }
    FLines = std::move(kept); // frees the merged lines
}

void TFiderClass::GenChildCoors(qint32 px, qint32 py, qint32 level, qint32 nodeId, qint32 delta)
{
    MediumVoltage family;
    const auto index = IndexOf(*this);
    TreeLayout<MediumVoltage>(family, index, Fdelta).Run(px, py, level, nodeId, delta);
}

std::vector<TNodeClass*> TFiderClass::GetChildLines(qint32 nodeKey) const { return IndexOf(*this).Children(nodeKey); }

void TFiderClass::SortByChildQty(std::vector<TNodeClass*>& list) const { IndexOf(*this).SortByChildQty(list); }

// Low voltage ---------------------------------------------------------------------------------------------

void TLVFider::GenerateCoors()
{
    // The step is set here as for medium voltage: a line read from a file or a database carries none.
    Fdelta = kStep;
    LVGlobalCounter = 0;
    GenChildCoors(kRootFromX, kRootFromY, 0, GUID, 0);
}

void TLVFider::GenChildCoors(qint32 px, qint32 py, qint32 level, qint32 nodeId, qint32 delta)
{
    LowVoltage family{LVGlobalCounter};
    const auto index = IndexOf(*this);
    TreeLayout<LowVoltage>(family, index, Fdelta).Run(px, py, level, nodeId, delta);
}

std::vector<TLVNode*> TLVFider::GetChildLines(qint32 nodeKey) const { return IndexOf(*this).Children(nodeKey); }

void TLVFider::SortByChildQty(std::vector<TLVNode*>& list) const { IndexOf(*this).SortByChildQty(list); }
