// Generated scheme coordinates: the tree layout of medium-voltage feeders and LV lines, the merging of
// parallel lines before it, the ordering of children and the LV placement limit.
#include "exchange/FiderClass.h"
#include "exchange/LVFider.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<qint32, qint32>;
using Layout = std::map<qint32, Point>; // node key -> (X, Y)

// Coordinates a node had before generation; every node starts there.
constexpr Point kOld{-7, -7};
constexpr qint32 kRoot = 1; // the feeder's key, carried by its root node

std::unique_ptr<TFiderClass> MakeFider(qint32 guid)
{
    return std::make_unique<TFiderClass>(guid, nullptr, nullptr, TFindSampleDate{}, TAddStructure{},
                                         TAddBalance{}, TAddOwner{});
}

void AddNode(TFiderClass& fider, qint32 key)
{
    auto node = std::make_unique<TACNodeLoadInfo>();
    node->si.GUID = key;
    node->si.X = kOld.first;
    node->si.Y = kOld.second;
    fider.AddNode(std::move(node));
}

void AddLine(TFiderClass& fider, qint32 guid, qint32 node1, qint32 node2, qint32 provod = 0, double length = 0)
{
    auto line = std::make_unique<TACLineLoadInfo>();
    line->si.GUID = guid;
    line->si.node1 = node1;
    line->si.node2 = node2;
    line->si.Provod = provod;
    line->si.LineLength = length;
    fider.AddLine(std::move(line));
}

Layout LayoutOf(const TFiderClass& fider)
{
    Layout layout;
    for (int i = 0; i < fider.CountNodes(); ++i) {
        const TACNodeSaveInfo& si = fider.NodeAt(i)->Node().si;
        layout[si.GUID] = {si.X, si.Y};
    }
    return layout;
}

std::vector<qint32> KeysOf(const std::vector<TNodeClass*>& nodes)
{
    std::vector<qint32> keys;
    for (const TNodeClass* node : nodes)
        keys.push_back(node->Node().si.GUID);
    return keys;
}

// Medium-voltage placement over a table of small schemes ---------------------------------------------

struct PlacementCase {
    const char* name;
    std::vector<Point> lines; // (node1, node2), in line order
    Layout expected;          // every node of the feeder (created in key order) with its final place
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class CoordinatesPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CoordinatesPlacement, PlacesEveryReachableNodeAndNoOther)
{
    const PlacementCase& c = GetParam();
    auto fider = MakeFider(kRoot);
    for (const auto& [key, place] : c.expected)
        AddNode(*fider, key);
    qint32 guid = 100;
    for (const auto& [node1, node2] : c.lines)
        AddLine(*fider, guid++, node1, node2);

    fider->GenerateCoors();

    EXPECT_EQ(LayoutOf(*fider), c.expected);
    EXPECT_EQ(fider->Fdelta, 150);
}

// The sine of the 30 degrees as a double is just below one half, so a 30-degree step of 150 rises 74
// (129 along X); the 45-degree steps come out at 106 both ways.
INSTANTIATE_TEST_SUITE_P(
    Schemes, CoordinatesPlacement,
    ::testing::Values(
        PlacementCase{"RootWithOneChild", {{1, 2}}, {{1, {100, 0}}, {2, {250, 0}}}},
        PlacementCase{"RootWithThreeChildren",
                      {{1, 2}, {1, 3}, {1, 4}},
                      {{1, {100, 0}}, {2, {250, 0}}, {3, {100, 160}}, {4, {100, -160}}}},
        PlacementCase{"FourthAndFifthChildAt45And30Degrees",
                      {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}},
                      {{1, {100, 0}}, {2, {250, 0}}, {3, {100, 160}}, {4, {100, -160}}, {5, {206, 106}},
                       {6, {229, 74}}}},
        // 3 leaves the root at 90 degrees and forks: level 1, a step of 165. 5 also leaves at 90 degrees
        // but is a leaf: level 0, 160. The level stays with 3's descendants: leaf 9 steps 165 at 90.
        PlacementCase{"PerpendicularForkGoesOneLevelDeeper",
                      {{1, 2}, {1, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 7}, {6, 8}, {6, 9}},
                      {{1, {100, 0}}, {2, {250, 0}}, {3, {100, 165}}, {4, {400, 0}}, {5, {250, 160}},
                       {6, {250, 165}}, {7, {-50, 165}}, {8, {400, 165}}, {9, {250, 330}}}},
        // Children of a node placed at 90 degrees: 0, 180, 0, 135, and the fifth still at 30.
        PlacementCase{"ChildDirectionsOfAPerpendicularParent",
                      {{1, 2}, {1, 3}, {3, 31}, {3, 32}, {3, 33}, {3, 34}, {3, 35}, {2, 21}, {2, 22}, {2, 23},
                       {2, 24}, {2, 25}},
                      {{1, {100, 0}}, {2, {250, 0}}, {3, {100, 165}}, {21, {400, 0}}, {22, {250, 160}},
                       {23, {250, -160}}, {24, {356, 106}}, {25, {379, 74}}, {31, {250, 165}},
                       {32, {-50, 165}}, {33, {250, 165}}, {34, {-6, 271}}, {35, {229, 239}}}},
        // 3 has a child of its own and 2 has none: 3 goes first, along 0 degrees.
        PlacementCase{"ChildWithMoreChildrenGoesFirst",
                      {{1, 2}, {1, 3}, {3, 4}},
                      {{1, {100, 0}}, {2, {100, 160}}, {3, {250, 0}}, {4, {400, 0}}}},
        // 3 is listed as the root's second child before 2 places it; it is placed again from there.
        PlacementCase{"NodeListedTwiceTakesItsLastPlace",
                      {{1, 2}, {1, 3}, {2, 3}},
                      {{1, {100, 0}}, {2, {250, 0}}, {3, {100, 160}}}},
        PlacementCase{"CycleIsWalkedOnce",
                      {{1, 2}, {2, 3}, {3, 1}, {3, 2}},
                      {{1, {100, 0}}, {2, {250, 0}}, {3, {400, 0}}}},
        // Lines run from node1 to node2 only; a line to a missing node is no child.
        PlacementCase{"UnreachableNodesKeepTheirPlace",
                      {{1, 2}, {3, 1}, {1, 99}, {4, 5}},
                      {{1, {100, 0}}, {2, {250, 0}}, {3, kOld}, {4, kOld}, {5, kOld}}},
        PlacementCase{"WithoutRootNothingMoves", {{2, 3}}, {{2, kOld}, {3, kOld}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Coordinates, LongChainIsPlacedToItsEnd)
{
    // Deep enough that one machine stack frame per node would overflow.
    constexpr qint32 kLength = 200000;
    auto fider = MakeFider(kRoot);
    for (qint32 key = kRoot; key < kRoot + kLength; ++key) {
        AddNode(*fider, key);
        if (key > kRoot)
            AddLine(*fider, key, key - 1, key);
    }

    fider->GenerateCoors();

    const TACNodeSaveInfo& last = fider->NodeAt(kLength - 1)->Node().si;
    EXPECT_EQ(last.X, 100 + 150 * (kLength - 1));
    EXPECT_EQ(last.Y, 0);
}

// Parallel lines ------------------------------------------------------------------------------------------

class CoordinatesParallelLines : public ::testing::TestWithParam<bool> {};

TEST_P(CoordinatesParallelLines, BecomeOneLineWithASectionBeforePlacing)
{
    const bool swapped = GetParam();
    auto fider = MakeFider(kRoot);
    AddNode(*fider, 1);
    AddNode(*fider, 2);
    AddNode(*fider, 3);
    AddLine(*fider, 201, 1, 2, 11, 1.5);
    AddLine(*fider, 202, 2, 3, 12, 0.5);
    AddLine(*fider, 203, swapped ? 2 : 1, swapped ? 1 : 2, 13, 2.5);

    fider->GenerateCoors();

    ASSERT_EQ(fider->CountLines(), 2);
    const TACLineLoadInfo& kept = fider->LineAt(0)->Line();
    EXPECT_EQ(kept.si.GUID, 201);
    EXPECT_EQ(kept.si.Provod, 11);
    EXPECT_EQ(kept.si.LineLength, 1.5);
    ASSERT_EQ(kept.DLinesCount(), 1);
    EXPECT_EQ(kept.DLine(0)->Provod, 13);
    EXPECT_EQ(kept.DLine(0)->LineLength, 2.5);
    EXPECT_EQ(kept.DLine(0)->ReferenceType, -1);
    EXPECT_EQ(fider->LineAt(1)->Line().si.GUID, 202);
    EXPECT_EQ(fider->LineAt(1)->Line().DLinesCount(), 0);
    // Merged first, 2 is one child of the root, not two (which would place it again at 90 degrees).
    EXPECT_EQ(LayoutOf(*fider), (Layout{{1, {100, 0}}, {2, {250, 0}}, {3, {400, 0}}}));
}

INSTANTIATE_TEST_SUITE_P(Directions, CoordinatesParallelLines, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Swapped" : "Same"; });

TEST(Coordinates, InterleavedParallelLinesJoinTheFirstOfTheirPairInLineOrder)
{
    auto fider = MakeFider(kRoot);
    AddNode(*fider, 1);
    AddNode(*fider, 2);
    AddNode(*fider, 3);
    AddLine(*fider, 201, 1, 2, 11);
    AddLine(*fider, 202, 2, 3, 21);
    AddLine(*fider, 203, 2, 1, 12);
    AddLine(*fider, 204, 3, 2, 22);
    AddLine(*fider, 205, 1, 2, 13);
    AddLine(*fider, 206, 2, 3, 23);

    fider->MergeParallelLines();

    ASSERT_EQ(fider->CountLines(), 2);
    const std::vector<std::pair<qint32, std::vector<qint32>>> expected{{201, {12, 13}}, {202, {22, 23}}};
    for (int i = 0; i < 2; ++i) {
        const TACLineLoadInfo& line = fider->LineAt(i)->Line();
        std::vector<qint32> sections;
        for (int s = 0; s < line.DLinesCount(); ++s)
            sections.push_back(line.DLine(s)->Provod);
        EXPECT_EQ(std::pair(line.si.GUID, sections), expected[size_t(i)]);
    }
}

TEST(Coordinates, FeederWithoutNodesKeepsItsLines)
{
    auto fider = MakeFider(kRoot);
    AddLine(*fider, 201, 1, 2);
    AddLine(*fider, 202, 1, 2);

    fider->GenerateCoors();

    EXPECT_EQ(fider->CountLines(), 2);
    EXPECT_EQ(fider->Fdelta, 150);
}

// Children and their order ------------------------------------------------------------------------------

TEST(Coordinates, ChildrenAreTheExistingUnplacedEndsInLineOrder)
{
    auto fider = MakeFider(kRoot);
    for (qint32 key : {1, 4, 3, 2})
        AddNode(*fider, key);
    AddLine(*fider, 201, 1, 3);
    AddLine(*fider, 202, 1, 99);
    AddLine(*fider, 203, 1, 2);
    AddLine(*fider, 204, 2, 1);
    AddLine(*fider, 205, 1, 4);
    EXPECT_EQ(KeysOf(fider->GetChildLines(1)), (std::vector<qint32>{3, 2, 4}));

    fider->NodeByGUID(3)->CoorAssnd = true;
    EXPECT_EQ(KeysOf(fider->GetChildLines(1)), (std::vector<qint32>{2, 4}));
}

struct SortCase {
    int children;      // leaves of the root, the last of which has one child of its own
    size_t finalIndex; // where that last one ends up
};

void PrintTo(const SortCase& c, std::ostream* out) { *out << c.children << " children"; }

class CoordinatesSortByChildQty : public ::testing::TestWithParam<SortCase> {};

// Each pass moves the node one place forward; ten comparisons per element allow ten passes and the
// start of an eleventh (of length-1 comparisons each), so only a long list stays partly unordered.
TEST_P(CoordinatesSortByChildQty, StopsAfterTenComparisonsPerElement)
{
    const int n = GetParam().children;
    auto fider = MakeFider(kRoot);
    AddNode(*fider, kRoot);
    for (qint32 key = 2; key < 2 + n; ++key) {
        AddNode(*fider, key);
        AddLine(*fider, key, kRoot, key);
    }
    const qint32 forked = 1 + n;
    AddNode(*fider, 1000);
    AddLine(*fider, 1000, forked, 1000);

    std::vector<TNodeClass*> list = fider->GetChildLines(kRoot);
    ASSERT_EQ(list.size(), size_t(n));
    fider->SortByChildQty(list);

    std::vector<qint32> expected;
    for (qint32 key = 2; key < forked; ++key)
        expected.push_back(key);
    expected.insert(expected.begin() + std::ptrdiff_t(GetParam().finalIndex), forked);
    EXPECT_EQ(KeysOf(list), expected);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CoordinatesSortByChildQty,
                         ::testing::Values(SortCase{1, 0}, SortCase{5, 0}, SortCase{12, 0}, SortCase{20, 8},
                                           SortCase{30, 19}),
                         [](const auto& info) { return "Of" + std::to_string(info.param.children); });

// LV lines ----------------------------------------------------------------------------------------------

// An LV line whose nodes `first`, `first`+1, ... start at the old place, linked by `lines`.
std::unique_ptr<TLVFider> MakeLVFider(qint32 guid, int nodes, const std::vector<Point>& lines)
{
    auto fider = std::make_unique<TLVFider>();
    fider->GUID = guid;
    for (int i = 0; i < nodes; ++i) {
        auto node = std::make_unique<TLVNode>();
        node->GUID = guid + i;
        node->X = kOld.first;
        node->Y = kOld.second;
        fider->AddNode(std::move(node));
    }
    for (const auto& [node1, node2] : lines) {
        auto line = std::make_unique<TLVLine>();
        line->node1 = node1;
        line->node2 = node2;
        fider->AddLine(std::move(line));
    }
    return fider;
}

TEST(CoordinatesLV, ChainMovesOnlyItsFirst51Nodes)
{
    constexpr qint32 kGuid = 500;
    std::vector<Point> chain;
    for (qint32 i = 1; i < 80; ++i)
        chain.emplace_back(kGuid + i - 1, kGuid + i);
    auto fider = MakeLVFider(kGuid, 80, chain);

    fider->GenerateCoors();

    EXPECT_EQ(fider->LVGlobalCounter, 51);
    EXPECT_EQ(fider->Fdelta, 150);
    for (int i = 0; i < 80; ++i) {
        const Point expected = i <= 50 ? Point{100 + 150 * i, 0} : kOld;
        EXPECT_EQ(Point(fider->Node(i)->X, fider->Node(i)->Y), expected) << "node " << i;
    }
}

TEST(CoordinatesLV, CycleEndsAtThePlacementLimit)
{
    // Root and one node linking back to it: placed alternately, 51 times in all, the last at the root.
    auto fider = MakeLVFider(70, 2, {{70, 71}, {71, 70}});

    fider->GenerateCoors();

    EXPECT_EQ(fider->LVGlobalCounter, 51);
    EXPECT_EQ(Point(fider->Node(0)->X, fider->Node(0)->Y), Point(100 + 150 * 50, 0));
    EXPECT_EQ(Point(fider->Node(1)->X, fider->Node(1)->Y), Point(100 + 150 * 49, 0));
}

TEST(CoordinatesLV, TreeUsesTheSameDirectionsAndRestartsTheCount)
{
    auto fider = MakeLVFider(10, 4, {{10, 11}, {10, 12}, {10, 13}});
    fider->LVGlobalCounter = 40;

    fider->GenerateCoors();

    EXPECT_EQ(fider->LVGlobalCounter, 4);
    const std::vector<Point> expected{{100, 0}, {250, 0}, {100, 160}, {100, -160}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Point(fider->Node(i)->X, fider->Node(i)->Y), expected[size_t(i)]) << "node " << i;
}

TEST(CoordinatesLV, WithoutRootNothingMoves)
{
    auto fider = MakeLVFider(10, 2, {{10, 11}});
    fider->GUID = 9;

    fider->GenerateCoors();

    EXPECT_EQ(fider->LVGlobalCounter, 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Point(fider->Node(i)->X, fider->Node(i)->Y), kOld);
}

} // namespace
