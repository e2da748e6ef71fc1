#pragma once
// Calculation results of a feeder or a 0.38 kV line: groups of named values, one group per object
// (balance group), sample date and calculation kind, power and energy groups apart.

#include <QString>

#include <memory>
#include <vector>

class _TResultItem {
public:
    QString XName;  // name in the exchange file
    QString DBName; // column name in the database
    double Value = 0;
};

// True for the 110 names a result item may carry (compared exactly).
bool IsResultName(const QString& name);
const std::vector<QString>& ResultNames();

class _TResultbyOwner {
public:
    int Count() const { return int(FList.size()); }
    _TResultItem* Item(int index) const;
    const std::vector<std::unique_ptr<_TResultItem>>& Items() const { return FList; }

    qint32 Owner = 0;       // key of the feeder, node or balance group
    qint32 SampleIdent = 0;
    qint32 CalcType = 0;

    // The last item of that name; else a new one when the name is a result name; else the spare item,
    // which belongs to no list (what is written to it is dropped).
    _TResultItem* AdItem(const QString& name);
    // The last item of that name, or none.
    const _TResultItem* FindItem(const QString& name) const;

private:
    std::vector<std::unique_ptr<_TResultItem>> FList;
    _TResultItem FDummy;
};

class _TResult {
public:
    qint32 FiderIdent = 0;
    bool UpdatedGuid = false;

    int WResultsCount() const { return int(FWList.size()); }
    int PResultsCount() const { return int(FPList.size()); }
    _TResultbyOwner* WResult(int index) const;
    _TResultbyOwner* PResult(int index) const;

    // The last group with that owner, date and kind; a new one (kind left 0) when there is none.
    _TResultbyOwner* FindPResult(qint32 owner, qint32 sampleIdent, qint32 calcType);
    _TResultbyOwner* FindWResult(qint32 owner, qint32 sampleIdent, qint32 calcType);
    // The last group of that owner; a new one when there is none.
    _TResultbyOwner* FindPResultbyOwner(qint32 owner);
    _TResultbyOwner* FindWResultbyOwner(qint32 owner);
    _TResultbyOwner* AddPresult();
    _TResultbyOwner* AddWresult();
    void PClear() { FPList.clear(); }
    void WClear() { FWList.clear(); }

    // Replaces a sample date in every group.
    void ReplaceSampleIdent(qint32 newIdent, qint32 oldIdent);
    // Copies every group of `source` (kind, date, owner and the items by name with their values).
    void CopyFrom(const _TResult& source);

private:
    std::vector<std::unique_ptr<_TResultbyOwner>> FWList;
    std::vector<std::unique_ptr<_TResultbyOwner>> FPList;
};
