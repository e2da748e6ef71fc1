#pragma once
// The exchange container: the feeders and 0.38 kV lines of one exchange with the tables they share
// (owners read from the source and to be written into the target, balance groups, structures,
// periods, sample dates), the options, the error list and the reference books.
//
// Each table is looked up by its key through an index (KeyIndex.h): adding a row, finding one and
// telling whether a key is there take constant time, and the first row of a key is the one found. A key
// is changed in place only in a row taken by position (OwnerRead, Balance, AllSampleDates, ...: the
// index is then built anew at the next lookup), never through a pointer that a lookup by key returned.

#include "exchange/FiderClass.h"
#include "exchange/GUIDEx.h"
#include "exchange/KeyIndex.h"
#include "exchange/LVFider.h"
#include "references/RefContainer.h"

#include <QStringList>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

// A reference of a node, line, line section or 0.38 kV segment that the reference comparison could not
// give a key of the target: the entry, balance group or structure is missing from the exchange file, or
// the target refused to store the entry. Storing leaves such a row out, or stores it without the
// reference where the row means something without it.
struct TLostReference {
    enum class Kind { Entry, Balance, Structure };
    Kind kind = Kind::Entry;
    qint32 source = 0;    // the key in the exchange file
    bool refused = false; // the target refused the entry (else the file lacks it)
};

class TALLFiders {
public:
    TALLFiders();
    ~TALLFiders();
    TALLFiders(const TALLFiders&) = delete;
    TALLFiders& operator=(const TALLFiders&) = delete;

    // Frees the feeders, empties the owner, balance and structure tables, the reference books and the
    // error list; empties the sample dates unless flXML_Write is set. LV lines, links, periods, the
    // deleted-feeder table stay.
    void Clear();

    RefClasses::TReference Reference;
    // Which key each object of the exchange file got in the target (kept across Clear and reading).
    TGUIDEx GUIDEx;
    TExLines& ExLines() { return FExLines; }
    QStringList& ErrList() { return FErrList; }
    // What reading the exchange file left out, a line each, naming the object and why (an import lists
    // them among the rows it skips).
    QStringList& ReadLeftOut() { return FReadLeftOut; }
    const QStringList& ReadLeftOut() const { return FReadLeftOut; }
    // Rows the last store wrote, by table (skipped rows are in the error list instead), and the counter
    // of each statement that stored some.
    std::map<QString, int>& StoredRows() { return FStoredRows; }
    std::unordered_map<const void*, int*>& StoredCounters() { return FStoredCounters; }
    void ResetStoredRows()
    {
        FStoredCounters.clear();
        FStoredRows.clear();
    }
    // Adds an error line unless the list holds it already.
    void AddError(const QString& line);

    QString FileBD;   // database file
    QString FileXML;  // exchange file, or a source database
    flOption Options = kDefaultOptions;
    bool CanWriteBD = true;
    QString IDBD;     // identifier of the source database
    bool GenCoors = false;
    bool SilentMode = false;
    // What the last reference synchronisation did with the compared items.
    struct TSyncCounts {
        int added = 0;
        int updated = 0;
        int matched = 0;
    } SyncCounts;
    // What the store found the target to hold already when it got the import lock (another import
    // committed it after the placement): see RecheckPlacement.
    struct TRecheckCounts {
        int levels = 0;   // new levels that took the target's level of that name
        int fiders = 0;   // feeders placed as new that only brought samples and results into the target's
        int lvFiders = 0; // 0.38 kV lines not written (their feeder was there) or that only brought samples
                          // and results into the target's line
        QStringList lines; // each such feeder and line, for the list of what was skipped
    } Rechecked;
    // Stores everything and then rolls the transaction back instead of committing: a trial run.
    bool DryRun = false;
    // Stores a file whose reference check failed (CanWriteBD false): the rows that need a missing entry,
    // balance group or structure are left out or stored without it, each named in the error list.
    bool AllowMissingReferences = false;
    // The references the last comparison pass left without a target key, by the object that holds them
    // (TACNodeLoadInfo, TACLineLoadInfo, TDoubleLine, TLVLine); for the store that follows the pass.
    std::unordered_multimap<const void*, TLostReference> LostReferences;

    // Grows with every feeder, 0.38 kV line or owner record added or removed (and with Clear), so that
    // an index over these lists can tell that it must be rebuilt. Keys changed in place do not count.
    quint64 Revision() const { return FRevision; }

    // Medium-voltage feeders
    int CountFiders() const { return int(FFiders.size()); }
    TFiderClass* Fider(int index) const;
    TFiderClass* FindFiderGuid(qint32 guid) const;
    int IndexOfFider(qint32 guid) const;
    TFiderClass* FindFiderName(const QString& name) const;
    void DeleteFider(int index);
    // A new feeder bound to this container's tables and callbacks, appended.
    TFiderClass* NewFider(qint32 guid);

    // 0.38 kV lines
    int LVFiderCount() const { return int(FLVFiders.size()); }
    TLVFider* LVFider(int index) const;
    TLVFider* NewLVFider();
    // Frees and removes the line at a valid index; any other index changes nothing.
    void DeleteLVFider(int index);
    // Appends a 0.38 kV line made elsewhere (the container owns it from now on).
    void AdoptLVFider(std::unique_ptr<TLVFider> line)
    {
        FLVFiders.push_back(std::move(line));
        ++FRevision;
    }

    // Owners. The write table keeps one record per key among the new levels and one among the
    // existing ones. A record keeps its address while it is in its table, whatever else is added to
    // or removed from the table.
    void AddOwner(const TOwnerItem& value, bool isRead);
    bool OwnerExists(qint32 guid, bool isRead) const;
    TOwnerItem* OwnerRead(int index);
    TOwnerItem* OwnerWrite(int index);
    const TOwnerItem* OwnerRead(int index) const;
    const TOwnerItem* OwnerWrite(int index) const;
    int CountOwnersRead() const { return int(FReadOwners.size()); }
    int CountOwnersWrite() const { return int(FWriteOwners.size()); }
    TOwnerItem* FindOwnerRecord(qint32 guid, int& index, bool isRead);
    TOwnerItem* FindOwnerRecord2(qint32 guid, int& index, bool isRead) { return FindOwnerRecord(guid, index, isRead); }
    void DeleteOwner(int index, bool isRead);
    // Walks up from an owner expected at `lvl`; a missing owner or a wrong level sets
    // result.AOEnerg.Lvl to -1 and stops.
    void GetOwnersByLvl(qint32 guidLvl, int lvl, TOwners& result, bool isRead) const;
    // Whether the section's chain (read table) holds the owner at the owner's level.
    bool IsUnderOwner(qint32 ownerGUID, qint32 sectionGUID) const;
    // Whether a feeder that is not selected hangs below the owner (levels 0 to 4, read table).
    bool FindFreeFider(qint32 guid) const;
    // The voltage of the first feeder of the section; 6 kV when none hangs there.
    double GetUnomSection(qint32 sectionGUID) const;

    // Balance groups, structures, periods
    void AddBalance(const TBalanceItem& value);
    bool BalanceExists(qint32 ident) const;
    TBalanceItem* Balance(int index);
    const TBalanceItem* Balance(int index) const;
    int CountBalances() const { return int(FBalances.size()); }
    void AddStructure(const TStructureItem& value);
    bool StructureExists(qint32 ident) const;
    TStructureItem* Structure(int index);
    const TStructureItem* Structure(int index) const;
    int CountStructures() const { return int(FStructures.size()); }
    void AddPeriod(const TPeriodItem& value);
    bool FindPeriod(qint32 ident, int& index) const;
    TPeriodItem* Period(int index);
    const TPeriodItem* Period(int index) const;
    int CountPeriods() const { return int(FPeriods.size()); }
    TTablePeriods& Periods()
    {
        FPeriodIndex.Invalidate();
        return FPeriods;
    }

    // Sample dates
    void AddSampleDate(const TSampleDate& value);
    bool SampleDateExist(qint32 ident, int& index) const;
    TSampleDate* FindSampleDate(qint32 ident, int& index);
    TSampleDate* SampleDate(int index);
    const TSampleDate* SampleDate(int index) const;
    int CountSampleDates() const { return int(FSampleDates.size()); }
    TTableSampleDates& AllSampleDates()
    {
        FSampleDateIndex.Invalidate();
        return FSampleDates;
    }
    const TTableSampleDates& AllSampleDates() const { return FSampleDates; }
    // Merges the feeders' own dates into `table` (all feeders with owner -1, else those below it),
    // marking the dates whose selection differs between feeders as grey.
    void CollectSampleDates(TTableSampleDates& table, qint32 ownerGUID) const;

    // Feeders to delete from the target
    void AddDelFider(qint32 guid);
    int CountDelFiders() const { return int(FDelFiders.size()); }
    std::vector<qint32>& DelFiders() { return FDelFiders; }

    // Key lists for SQL: "-1", then lines of "0,k1,k2,..." of at most 1001 feeders examined each, for
    // the medium-voltage feeders that qualify, then the same for the 0.38 kV lines.
    QStringList FiderGUIDList(TReadOptions kind) const;

    void ResetWriteSelection();
    // The options window for all feeders (-1) or those below an owner.
    bool ChangeOptions(qint32 nodeGUID);
    // Whether samples and results are written, as chosen for the whole export: given to every feeder
    // and 0.38 kV line (the container's own options are the caller's).
    void CopyMeasurementChoice(bool samples, bool results);

    // Reference remapping of the comparison pass. Each held value is replaced at most once per pass.
    void ReplaceNodeTransformer(qint32 oldIdent, qint32 newIdent);
    void ReplaceBalance(qint32 oldIdent, qint32 newIdent);
    void ReplaceStructure(qint32 oldIdent, qint32 newIdent);
    void ReplaceLineReference(qint32 oldIdent, qint32 newIdent);
    // Starts a new comparison pass (forgets which balance and structure values were replaced).
    void BeginReplacePass();

private:
    std::vector<std::unique_ptr<TLVFider>> FLVFiders;
    TExLines FExLines;
    QStringList FErrList;
    QStringList FReadLeftOut;
    std::map<QString, int> FStoredRows;
    std::unordered_map<const void*, int*> FStoredCounters;
    std::vector<std::unique_ptr<TFiderClass>> FFiders;
    TTableOwners FReadOwners;
    TTableOwners FWriteOwners;
    TTableBalances FBalances;
    TTableSampleDates FSampleDates;
    TTableStructures FStructures;
    std::vector<qint32> FDelFiders;
    TTablePeriods FPeriods;

    // The first row of each key: owners by GUID in both tables, and in the write table also by GUID
    // and whether it is new (a new level and an existing one may have the same number).
    int OwnerIndex(qint32 guid, bool isRead) const;
    const TOwnerItem* FindOwner(qint32 guid, bool isRead) const;
    static qint64 WriteOwnerKey(qint32 guid, bool isNewGuid) { return qint64(guid) * 2 + (isNewGuid ? 1 : 0); }
    void ClearOwners(bool isRead);
    KeyIndex<qint32> FReadOwnerIndex;
    KeyIndex<qint32> FWriteOwnerIndex;
    KeyIndex<qint64> FWriteOwnerNewIndex;
    KeyIndex<qint32> FBalanceIndex;
    KeyIndex<qint16> FStructureIndex;
    KeyIndex<qint32> FPeriodIndex;
    KeyIndex<qint32> FSampleDateIndex;
    int BalanceIndex(qint32 ident) const;
    int StructureIndex(qint32 ident) const;
    int PeriodIndex(qint32 ident) const;
    int SampleDateIndex(qint32 ident) const;

    // Values already replaced in this pass (balance: by line/node; structure: by line).
    struct ReplaceMarks;
    std::unique_ptr<ReplaceMarks> FReplaced;
    quint64 FRevision = 0;
};
