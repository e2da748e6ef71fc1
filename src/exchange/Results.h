#pragma once
// Calculation results of a feeder or a 0.38 kV line: groups of named values, one group per object
// (balance group), sample date and calculation kind, power and energy groups apart.

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

// True for the 110 names a result item may carry (compared exactly).
bool IsResultName(const QString& name);
const std::vector<QString>& ResultNames();
// A name's place among the result names, -1 for any other text.
int ResultNameIndex(const QString& name);
// The result names in UTF-8, in the same order.
const std::vector<QByteArray>& ResultNamesUtf8();

// One value of a group. Its name is one of the result names, held as its place among them: a file
// brings millions of items, and the names are few.
class _TResultItem {
public:
    _TResultItem() = default;
    explicit _TResultItem(int nameIndex) : FName(qint16(nameIndex)) {}

    // The name in the exchange file, and the column name in the database (the same name); empty for
    // the spare item.
    const QString& XName() const;
    const QString& DBName() const { return XName(); }
    const QByteArray& XNameUtf8() const;
    int NameIndex() const { return FName; }

    double Value = 0;

private:
    qint16 FName = -1;
};

class _TResultbyOwner {
public:
    int Count() const { return int(FList.size()); }
    _TResultItem* Item(int index);
    const _TResultItem* Item(int index) const;
    const std::deque<_TResultItem>& Items() const { return FList; }

    qint32 Owner = 0;       // key of the feeder, node or balance group
    qint32 SampleIdent = 0;
    qint32 CalcType = 0;

    // The last item of that name; else a new one when the name is a result name; else the spare item,
    // which belongs to no list (what is written to it is dropped).
    _TResultItem* AdItem(const QString& name);
    // The same for the result name at `nameIndex`.
    _TResultItem* AdItemAt(int nameIndex);
    // A new item of the result name at `nameIndex`, which the group holds no item of (the caller
    // knows it): AdItemAt without the search.
    _TResultItem* AppendItem(int nameIndex);
    // The last item of that name, or none.
    const _TResultItem* FindItem(const QString& name) const;

private:
    // A group holds some fifty items and a file hundreds of thousands of groups: items lie in the
    // deque's blocks rather than one allocation each, and keep their place as items are added.
    std::deque<_TResultItem> FList;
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
