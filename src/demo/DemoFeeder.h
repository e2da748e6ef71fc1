#pragma once
// The scheme of one demo feeder, planned in memory before it is written: a tree of nodes grown from
// the head node (which takes the feeder's own key), the lines between them, transformer substations
// with their transformer branches, generators, a current-limiting reactor on some feeders, 0.38 kV
// lines on some two-winding substations and drawing coordinates for every node.
//
// Keys are offsets in the block of "GUIDIdent" values that the writer reserves for the feeder: 0 is
// the feeder and its head node; a substation with a split-winding, three-winding or autotransformer
// leaves the key after its own unused (the database keeps it for the transformer's star point).

#include "demo/DemoRandom.h"
#include "demo/DemoReferences.h"

#include <QDate>
#include <QString>

#include <vector>

enum class DemoNodeKind { Head, Cell, Reactor, Pole, Substation, LowBus, Generator };

struct DemoNode {
    int key = 0;
    int parent = -1; // index of the node it is fed from
    DemoNodeKind kind = DemoNodeKind::Pole;
    QString name, info;
    int transf = 0; // reference entry of a substation's transformer or of a reactor
    const DemoTransformer* transformer = nullptr;
    const DemoReactor* reactor = nullptr;
    int tpType = 0, positionOtp = 0, balance = 1;
    int x = 0, y = 0, deltaX = 0, deltaY = 0;
    double loadFactor = 0, cosFi = 0;              // substations: peak load share of Snom, power factor
    int baseGenerator = 0;                         // generators:
    double genUnom = 0, pnom = 0, qmin = 0, qmax = 0; // kV, kW, kvar, kvar
};

struct DemoSection {
    const DemoConductor* conductor = nullptr;
    double length = 0; // km
};

struct DemoLine {
    int key = 0;
    int node1 = 0, node2 = 0; // node indices: the feeding end first
    QString info;
    int provod = 0; // conductor or switching device; -1 transformer branch, -2 several sections
    int state = 1;
    double length = 0; // km
    int kpl = 1, balance = 1, structure = 0;
    double idop1 = 0, idop2 = 0; // A
    bool cable = false, overhead = false;
    std::vector<DemoSection> sections;
};

struct DemoLvNode {
    int key = 0;
    int parent = -1;
    QString name, info;
    int x = 0, y = 0;
    bool consumer = false;
    int phase = 7, typeLoad = 1, curve = 1, balance = 1;
    double pust = 0, cosFi = 0; // kW
};

struct DemoLvSegment {
    int key = 0;
    int node1 = 0, node2 = 0; // indices into the LV line's nodes
    int phase = 7;
    const DemoConductor* phaseWire = nullptr;
    const DemoConductor* neutralWire = nullptr;
    double length = 0; // km
    int balance = 1;
};

struct DemoLvFeeder {
    int key = 0; // also the key of its head node
    int owner = 0; // index of the two-winding substation node that feeds it
    QString name;
    int typeLoad = 1;
    QDate dkor;
    std::vector<DemoLvNode> nodes;
    std::vector<DemoLvSegment> segments;
};

struct DemoConsumerA {
    int key = 0;
    int owner = 0; // substation node index
    QString info;
};

struct DemoFeederPlan {
    QString name;
    QDate dkor;
    double unom = 10;
    int keyCount = 0;
    int tieNode = 0; // the node that a link to a neighbouring feeder starts from
    std::vector<DemoNode> nodes;
    std::vector<DemoLine> lines;
    std::vector<DemoLvFeeder> lvFeeders;
    std::vector<DemoConsumerA> consumersA;
};

struct DemoFeederOutline {
    int number = 1; // feeder (cell) number within its supply centre
    double unom = 10;
    QString centre; // short name of the supply centre
    // The showcase feeder carries one of every kind of object (all four transformer kinds, a reactor,
    // a generator, a multi-section line, 0.38 kV lines with cables), so that even a one-feeder network
    // shows everything.
    bool showcase = false;
};

// Plans one feeder; `substationNumber` numbers substations across the whole network.
DemoFeederPlan PlanDemoFeeder(const DemoFeederOutline& outline, const DemoReferences& refs, DemoRandom& random,
                              int& substationNumber);
