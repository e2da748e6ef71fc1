#pragma once
// 0.38 kV lines hanging on a node of a medium-voltage feeder: their nodes with consumers and loads,
// their segments, samples and results.

#include "exchange/ExchangeTypes.h"
#include "exchange/Results.h"

#include <memory>
#include <vector>

class TCommonNode {
public:
    virtual ~TCommonNode() = default;
    QString Name = QStringLiteral(" ");
    qint16 Rule = 0;
    qint32 X = 0;
    qint32 Y = 0;
    QString info;
    qint32 deltaX = 0;
    qint32 deltaY = 0;
    qint32 GUID = 0;
    qint32 Additional = 0;
    qint32 TabOrder = 0;
};

class TLVConsumer {
public:
    qint16 onBalance = 0;
    qint16 phase = 7;    // phase set
    double Pust = 0;     // installed power
    double cosfi = 0.85;
    qint16 typeload = 3;
};

// An energy sample of a 0.38 kV line ("LVWSamples"), per phase.
class TLVSampleClass {
public:
    double UB = 230;
    double Wa = 0;
    double UC = 230;
    double UA = 230;
    double IB = 0;
    double Temp = 20;
    double IC = 0;
    qint32 SampleType = 0;
    double IA = 0;
    double Kz = 0.5;
    qint32 SampleIdent = -1;
    double Wr = 0;
    double cosFiB = 0.85;
    double P = 0;
    double cosFiC = 0.85;
    double Q = 0;
    double cosFiA = 0.85;
    double T = -1;
    double Kdp = 0;
    double Tau = 0;
};

class TLVSamplesClass {
public:
    TLVSampleClass* AddItem();
    void InsertItem(std::unique_ptr<TLVSampleClass> item) { FList.push_back(std::move(item)); }
    void Clear() { FList.clear(); }
    int Count() const { return int(FList.size()); }
    TLVSampleClass* Item(int index) const;

private:
    std::vector<std::unique_ptr<TLVSampleClass>> FList;
};

// A power load of a 0.38 kV node ("LVPLoads"): active and reactive power.
class TLVPLoadClass {
public:
    qint32 SampleIdent = 0;
    qint32 SampleType = 0;
    double P = 0;
    double Q = 0;
};

class TLVPLoadsClass {
public:
    void InsertItem(std::unique_ptr<TLVPLoadClass> item) { FList.push_back(std::move(item)); }
    void Clear() { FList.clear(); }
    int Count() const { return int(FList.size()); }
    TLVPLoadClass* Item(int index) const;

private:
    std::vector<std::unique_ptr<TLVPLoadClass>> FList;
};

class TLVNode : public TCommonNode {
public:
    std::unique_ptr<TLVConsumer> Consumer;
    TLVPLoadsClass PLoads;
    qint16 onBalance = 0;
};

class TCommonLine {
public:
    virtual ~TCommonLine() = default;
    QString Name;
    QString info;
    qint32 GUID = -1;
    qint16 onBalance = 0;
    double length = 0;
    qint16 State = 0;
    qint16 structurte = 0;
    qint32 node2 = 0;
    qint32 node1 = 0;
    qint16 Kpl = 1;
    bool nod2_up = false; // the end key was already replaced while mapping keys
    bool nod1_up = false;
};

class TLVLine : public TCommonLine {
public:
    qint16 State2 = 0;
    qint32 provodphase = 0; // conductor of the phase wires
    qint16 phase = 7;
    qint32 provodnull = 0;  // conductor of the neutral wire
    bool Ph_Updated = false;
    bool Null_Updated = false;
};

class TcommonFider {
public:
    virtual ~TcommonFider() = default;

    qint32 OwnerGUID = 0; // the medium-voltage node it hangs on
    QString Name = QStringLiteral(" ");
    double Unom = 0;
    qint32 GUID = 0;      // also the key of its root node
    bool selected = false;
    QString strOwners;
    qint32 NewOwnerGUID = 0;
    // Whether NewOwnerGUID still waits for the key of a node that the import stores (the node's key in
    // the file) rather than naming a node the target has.
    bool NewOwnerIsNew = true;
    qint32 OldGUID = 0;   // the key before storing gave it a new one
    QDateTime Dkor;

    int CountLines() const { return int(FLines.size()); }
    int CountNodes() const { return int(FNodes.size()); }
    TLVLine* Line(int index) const;
    TLVNode* Node(int index) const;
    void AddNode(std::unique_ptr<TLVNode> node) { FNodes.push_back(std::move(node)); }
    void AddLine(std::unique_ptr<TLVLine> line) { FLines.push_back(std::move(line)); }
    // The last node with that key, or none.
    TLVNode* FindNode(qint32 guid) const;
    // The first node with that key, or none.
    TLVNode* GetNodeByGUID(qint32 guid) const;
    void UpdateLineNode(qint32 oldIdent, qint32 newIdent);

protected:
    std::vector<std::unique_ptr<TLVLine>> FLines;
    std::vector<std::unique_ptr<TLVNode>> FNodes;
};

class TLVFider : public TcommonFider {
public:
    // The medium-voltage feeder whose scheme holds the node the line hangs on, when loaded from a
    // database (0: not known, as for a line read from a file).
    qint32 FiderGUID = 0;
    qint32 Fdelta = 0;
    flOption Options = kDefaultOptions;
    TLVSamplesClass Samples; // the line's energy samples
    _TResult Results;
    bool SamplesOnly = false;
    qint32 SampleGUID = 0;
    qint32 LVGlobalCounter = 0; // nodes placed by coordinate generation

    void AddSample(std::unique_ptr<TLVSampleClass> sample) { Samples.InsertItem(std::move(sample)); }
    // Replaces a sample date in the samples, every node's loads and the results.
    void UpdateSampleDates(qint32 newId, qint32 oldId);
    // Replaces a sample date in the line's own sample list.
    void UpdateSampleGuid(qint32 newId, qint32 oldId);
    void Clear();

    // Scheme coordinate generation (CoordinateGeneration.cpp) ------------------------------------------
    // Lays the line out as a tree grown from the node with the line's key; stops after 51 nodes, which
    // also ends a cycle.
    void GenerateCoors();
    // Places node `nodeId` one step from (px, py) in direction `delta` (degrees), then its descendants.
    void GenChildCoors(qint32 px, qint32 py, qint32 level, qint32 nodeId, qint32 delta);
    // The nodes at node2 of the lines leaving `nodeKey` (both ends in the line), in line order.
    std::vector<TLVNode*> GetChildLines(qint32 nodeKey) const;
    // Most children first: adjacent swaps, at most 10 comparisons per element.
    void SortByChildQty(std::vector<TLVNode*>& list) const;
};
