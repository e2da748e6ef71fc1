#pragma once
// The raw family of a medium-voltage feeder: what a reader (database or exchange file) fills.

#include "exchange/ExchangeTypes.h"
#include "exchange/Results.h"

#include <memory>
#include <vector>

// One node of a medium-voltage scheme.
class TACNodeSaveInfo {
public:
    QString Name;
    qint32 TypeNode = 0;   // 0 feeder head, 1 other node, 2 generator
    qint32 OwnerGUID = 0;  // the feeder
    qint32 GUID = 0;
    qint32 _GUID = 0;
    qint32 NewTransf = 0;  // the equipment entry after mapping to the target's book
    qint16 TPType = 0;
    TBalanceItem Balance;
    qint8 PolOtpB = 0;
    qint8 PolOtpC = 0;
    qint32 X = 0;
    qint32 Y = 0;
    qint16 deltaX = 0;
    qint16 deltaY = 0;
    qint16 Rule = 0;
    qint32 Additional = 0;
    qint16 GenType = 0;
    double Qmin = 0;
    double Qmax = 0;
    double UnomGen = 0;

    // The equipment entry as read; setting it also sets NewTransf while that is still 0.
    qint32 Transf() const { return FTransf; }
    void SetTransf(qint32 value)
    {
        FTransf = value;
        if (NewTransf == 0)
            NewTransf = value;
    }

private:
    qint32 FTransf = 0;
};

class TACNodeLoadInfo {
public:
    TACNodeSaveInfo si;
    QString info;
    qint32 ReferenceType = 0; // which book the equipment entry is in (the type table's codes)
    double Unom = 0;          // kV
    qint32 LVNode = 0;        // the node on the low-voltage side of a transformer branch, 0 when none
};

// One line of a medium-voltage scheme.
class TACLineSaveInfo {
public:
    qint32 OwnerGUID = 0;
    qint32 GUID = 0;
    qint32 node1 = 0;
    qint32 node2 = 0;
    qint32 _node1 = 0;
    qint32 _node2 = 0;
    qint32 Provod = 0;       // conductor or switching device; -1 transformer branch, -2 several sections
    bool Node2_Up = false;   // the end key was already replaced while mapping keys
    bool Node1_Up = false;
    quint8 State = 0;
    double LineLength = 0;
    qint16 Kpl = 0;
    TBalanceItem onBalance;
    double Idop1 = 0;
    double Idop2 = 0;
    TStructureItem Structure;
    QDateTime DBB;
    qint16 TabOrder = 0;
    qint16 Rule = 0;
    bool Updated = false;    // Provod was already replaced while mapping references
};

// One section of a several-section line.
class TDoubleLine {
public:
    qint32 Provod = -1;
    double LineLength = 0;
    qint32 ReferenceType = -1;
    bool Updated = false;
};

class TACLineLoadInfo {
public:
    TACLineSaveInfo si;
    QString info;
    qint32 ReferenceType = 0; // 1 conductor or cable, 2 switching device

    TDoubleLine* AddDLine();
    int DLinesCount() const { return int(FDLines.size()); }
    TDoubleLine* DLine(int index) const;

private:
    std::vector<std::unique_ptr<TDoubleLine>> FDLines;
};

// One measurement of a feeder head or a node.
class TSample {
public:
    qint32 GUID = 0;
    qint32 SampleIdent = 0;
    TTypeOfSample TypeOfSample = _NullVal;
    double U = 0;
    double P = 0;
    double Q = 0;
    double Wa = 0;
    double Wr = 0;
    double T = 0;
    double Kz = 0;
    double Temperature = 0;
    double Tau = 0; // the load factor: "tau" of a power sample, "sqrKfg" of an energy sample or load
    qint16 LoadType = 0;
    double Imax = 0;
    qint32 SampleType = 0;
    TACNodeLoadInfo* NodeParent = nullptr;
};

// A link between a node of this feeder and a node of another feeder.
class TExLine {
public:
    qint16 State = 0;
    qint32 GUID2 = 0;
    qint32 GUID1 = 0;
    qint32 Fider2GUID = 0;
};

class TExLines {
public:
    TExLine* AddExLine();
    int ExLinesCount() const { return int(FList.size()); }
    TExLine* ExLine(int index) const;
    void Clear() { FList.clear(); }
    // Keeps the first `count` links.
    void Truncate(int count)
    {
        if (count >= 0 && size_t(count) < FList.size())
            FList.resize(size_t(count));
    }

private:
    std::vector<std::unique_ptr<TExLine>> FList;
};

class TFider {
public:
    std::vector<std::unique_ptr<TACNodeLoadInfo>> FNodesList;
    std::vector<std::unique_ptr<TACLineLoadInfo>> FLinesList;
    std::vector<std::unique_ptr<TSample>> FSamplesList;
    _TResult FResults;
    TExLines FExLines;
    TOwners Owner;
    qint32 OunerGUID = 0; // the section
    qint32 GUID = 0;
    QString Name;
    QDateTime Dkor;
    double Unom = 0;

    int NodesCount() const { return int(FNodesList.size()); }
    int LinesCount() const { return int(FLinesList.size()); }
    int SamplesCount() const { return int(FSamplesList.size()); }
    TACNodeLoadInfo* AddNode();
    TACLineLoadInfo* AddLine();
    TSample* AddSample();
    TACNodeLoadInfo* Node(int index) const;
    TACLineLoadInfo* Line(int index) const;
    // The last node with that key, or none.
    TACNodeLoadInfo* FindNode(qint32 guid) const;
    // The first node with that key, or none.
    TACNodeLoadInfo* GetNodeByGUID(qint32 guid) const;
    // The first line with that key, or none.
    TACLineLoadInfo* FindLine(qint32 guid) const;
};
