#pragma once
// The working family of a medium-voltage feeder: what the container keeps. It takes over the raw
// objects a reader made and reports the shared table entries it uses to the container.

#include "exchange/RawFider.h"

#include <functional>
#include <memory>
#include <vector>

// Callbacks bound to the container.
using TAddOwner = std::function<void(const TOwnerItem& value, bool isRead)>;
using TAddBalance = std::function<void(const TBalanceItem& value)>;
using TAddStructure = std::function<void(const TStructureItem& value)>;
using TFindSampleDate = std::function<TSampleDate*(qint32 ident, int& index)>;

class TSampleClass {
public:
    // A new holder starts with a default sample: GUID -1, LoadType 1.
    TSampleClass();
    explicit TSampleClass(std::unique_ptr<TSample> sample) : FSample(std::move(sample)) {}

    TSample& Sample() const { return *FSample; }
    bool UpdatedGuid = false; // marked for writing (its key was replaced by the new feeder's)

private:
    std::unique_ptr<TSample> FSample;
};

class TNodeClass {
public:
    // Takes the node; outside file data, reports its balance group.
    TNodeClass(std::unique_ptr<TACNodeLoadInfo> node, flOption options, const TAddBalance& addBalance);
    TACNodeLoadInfo& Node() const { return *FNode; }
    bool CoorAssnd = false; // coordinates already generated

private:
    std::unique_ptr<TACNodeLoadInfo> FNode;
    TAddBalance FAddBalance;
};

class TLineClass {
public:
    // Takes the line; outside file data, reports its balance group, then its structure.
    TLineClass(std::unique_ptr<TACLineLoadInfo> line, flOption options, const TAddStructure& addStructure,
               const TAddBalance& addBalance);
    TACLineLoadInfo& Line() const { return *FLine; }

private:
    std::unique_ptr<TACLineLoadInfo> FLine;
    TAddBalance FAddBalance;
    TAddStructure FAddStructure;
};

class TFiderClass {
public:
    // The first steps of building a feeder: the fields, lists and callbacks (the source is taken with
    // TakeFrom; loading from a database is the loader's, reading from a file the reader's).
    TFiderClass(qint32 fiderGUID, TTableSampleDates* mainSampleDates, const flOption* mainOptions,
                TFindSampleDate findSampleDate, TAddStructure addStructure, TAddBalance addBalance,
                TAddOwner addOwner);
    TFiderClass(const TFiderClass&) = delete;
    TFiderClass& operator=(const TFiderClass&) = delete;

    flOption Options = kDefaultOptions;
    QDateTime Dkor;
    bool selected = false;
    bool SamplesOnly = false;   // only the samples go into an existing feeder of the target
    QString strOwners;
    qint32 SampleGUID = -1;     // the target feeder that receives the samples
    qint32 Fdelta = 0;          // step of coordinate generation
    double Unom = 0;
    QString Name;
    qint32 OwnerGUID = 0;       // the section
    qint32 NewOwnerGUID = -1;   // the section chosen in the target
    // Whether NewOwnerGUID is a section that the import makes (its key in the file, replaced by the new
    // key once it is stored) rather than one that exists in the target.
    bool NewOwnerIsNew = true;

    qint32 GUID() const { return FGUID; }
    // Also the results' feeder key.
    void SetGUID(qint32 value);
    const flOption* MainOptions() const { return FMainOptions; }

    // Takes header, owners and (with the scheme) nodes, lines and links of a raw feeder. With the
    // results and samples too when `withMeasurements` (file data for import).
    void TakeHeader(const TFider& source);
    void TakeScheme(TFider& source);
    void TakeMeasurements(TFider& source);
    // Reports the five owners of a database feeder (section first, company last).
    void ReportOwners(const TOwners& owners) const;

    // Nodes
    int CountNodes() const { return int(FNodes.size()); }
    TNodeClass* NodeAt(int index) const;
    TNodeClass* NodeByGUID(qint32 guid) const;
    TACNodeLoadInfo* FindNode(qint32 guid) const;
    void AddNode(std::unique_ptr<TACNodeLoadInfo> node);

    // Lines
    int CountLines() const { return int(FLines.size()); }
    TLineClass* LineAt(int index) const;
    void DeleteLine(int index);
    void AddLine(std::unique_ptr<TACLineLoadInfo> line);

    // Links to other feeders
    int CountExLines() const { return int(FExLines.size()); }
    TExLine* ExLineAt(int index) const;
    void AddExLine(const TExLine& line);

    // Samples
    int CountSamples() const { return int(FSamples.size()); }
    TSampleClass* SampleAt(int index) const;
    TSampleClass* AddSample(std::unique_ptr<TSample> sample);
    void DeleteSample(int index);
    void ClearSamples() { FSamples.clear(); }

    _TResult& Rezults() { return FRezults; }
    const _TResult& Rezults() const { return FRezults; }
    void ClearRezults();

    // Key mapping while storing: each end key is replaced at most once.
    void UpdateLineNode(qint32 oldIdent, qint32 newIdent);
    void ReplaceSampleIdent(qint32 newIdent, qint32 oldIdent);
    void ReplaceSampleOwner(qint32 newGuid, qint32 oldGuid);

    // The feeder's own sample dates (empty until read).
    TTableSampleDates& SampleDates() { return FSampleDates; }
    const TTableSampleDates& SampleDates() const { return FSampleDates; }
    void AddSampleDate(const TSampleDate& value) { MergeSampleDate(FSampleDates, value); }
    bool FindSampleDateIndex(qint32 ident, int& index) const;
    void DeleteSampleDate(int index);
    // After the own dates were read: each row takes the container's selection of that date, and the
    // change and grey members are cleared.
    void AdoptMainSelection();
    // "-1" and ",Ident" for each selected date of the kind (_CheckedP, _CheckedW, _CheckedPr, _CheckedWr)
    // in the own table, or the container's while the own table is empty.
    QString StringSamleDates(TrecordCheck typeSamples) const;
    // The options window for this feeder; when confirmed the options are stored and the grey marks of
    // power and energy samples cleared.
    bool ChangeOptions();

    // Scheme coordinate generation (CoordinateGeneration.cpp) ------------------------------------------
    // Merges parallel lines, then lays the scheme out as a tree grown from the node with the feeder's
    // key (nothing is placed without that node).
    void GenerateCoors();
    // Lines joining the same two nodes (either way round) become sections of the first of them.
    void MergeParallelLines();
    // Places node `nodeId` one step from (px, py) in direction `delta` (degrees), then its descendants
    // not placed yet.
    void GenChildCoors(qint32 px, qint32 py, qint32 level, qint32 nodeId, qint32 delta);
    // The nodes at node2 of the lines leaving `nodeKey` (both ends in the feeder), in line order,
    // without those placed already.
    std::vector<TNodeClass*> GetChildLines(qint32 nodeKey) const;
    // Most children first: adjacent swaps, at most 10 comparisons per element.
    void SortByChildQty(std::vector<TNodeClass*>& list) const;

private:
    qint32 FGUID = 0;
    const flOption* FMainOptions = nullptr;
    TTableSampleDates* FMainSampleDates = nullptr;
    TAddOwner FAddOwner;
    TAddBalance FAddBalance;
    TAddStructure FAddStructure;
    TFindSampleDate FFindSampleDate;
    std::vector<std::unique_ptr<TLineClass>> FLines;
    std::vector<std::unique_ptr<TNodeClass>> FNodes;
    std::vector<std::unique_ptr<TExLine>> FExLines;
    std::vector<std::unique_ptr<TSampleClass>> FSamples;
    _TResult FRezults;
    TTableSampleDates FSampleDates;
};

// The options window (silent: not shown, the options stay). True when the options were confirmed.
bool EditExchangeOptions(flOption& options, TTableSampleDates& table, bool silent);
