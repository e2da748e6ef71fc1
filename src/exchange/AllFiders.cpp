/*
 * Holds the state of an exchange. It keeps medium-voltage feeders and 0.38 kV lines, owners in
 * separate read and write tables, balance groups, structures, periods and sample dates, plus an
 * error list and a list of feeder keys to delete. Each keyed table is paired with a KeyIndex: the
 * Add methods append to both, while non-const accessors by position invalidate the index because
 * the caller may change a key. Feeders made by NewFider call back into the container to look up
 * sample dates and to register structures, balances and owners. Remapping of references runs in
 * passes that start with BeginReplacePass, so each holder is rewritten at most once per pass.
 */
#include "exchange/AllFiders.h"

#include "common/HierarchyLevel.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_set>
#include <utility>

// What the comparison pass has replaced so far: a balance or structure value held by one of these
// objects (or table rows) is not replaced again until the next pass.
struct TALLFiders::ReplaceMarks {
    // Keyed by the address of the line, node, segment or consumer object whose balance ident was
    // rewritten; DeleteFider and DeleteLVFider erase their objects' addresses.
    std::unordered_set<const void*> balanceHolders; // lines, nodes, 0.38 kV segments and consumers
    // Positions in FBalances, not idents, so a row stays marked even after its Ident has been
    // changed.
    std::unordered_set<size_t> balanceRows;
    // Addresses of feeder lines and 0.38 kV segments whose structure ident was rewritten in this
    // pass.
    std::unordered_set<const void*> structureLines;
    std::unordered_set<size_t> structureRows;

    // Assigning a default-built object empties all four sets at once.
    void Clear() { *this = ReplaceMarks(); }
};

namespace {

// Yields null for any negative index or one at or past the end, so callers can pass -1 from a
// failed lookup straight through.
template <typename T>
T* RowAt(std::vector<T>& list, int index)
{
    return index >= 0 && index < int(list.size()) ? &list[size_t(index)] : nullptr;
}

template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& list, int index)
{
    return index >= 0 && index < int(list.size()) ? list[size_t(index)].get() : nullptr;
}

template <typename T>
const T* RowAt(const std::vector<T>& list, int index)
{
    return index >= 0 && index < int(list.size()) ? &list[size_t(index)] : nullptr;
}

TOwnerItem* OwnerAt(const TTableOwners& table, int index)
{
    return index >= 0 && index < int(table.size()) ? table[size_t(index)].get() : nullptr;
}

// The row of a key in a table of rows with an "Ident", through its index.
template <typename Row, typename Key>
int IndexOfIdent(const KeyIndex<Key>& index, const std::vector<Row>& table, Key ident)
{
    // The index gets the current row count and a way to read any row's Ident; callers treat a
    // negative result as "absent".
    return index.Find(ident, table.size(), [&table](size_t i) { return table[i].Ident; });
}

// The pairs of a check member and the mark of its change in the options window.
constexpr std::array<std::pair<TrecordCheck, TrecordCheck>, 4> kChangeOfChecked = {{
    {_CheckedP, _IsChangeP},
    {_CheckedW, _IsChangeW},
    {_CheckedPr, _IsChangePr},
    {_CheckedWr, _IsChangeWr},
}};

// Whether a feeder with these options and selection belongs in a key list of that kind.
bool QualifiesFor(TReadOptions kind, flOption options, bool selected)
{
    // flXML_Read and flXML_Write take every entry, and unknown kinds take none. For example, a
    // selected feeder without flTopology in its options fails flSelectTopology but passes
    // flSelected.
    switch (kind) {
    case flXML_Read:
    case flXML_Write:
        return true;
    case flTopology:
        return Has(options, flTopology);
    case flSelected:
        return selected;
    case flSelectTopology:
        return selected && Has(options, flTopology);
    default:
        return false;
    }
}

} // namespace

// The marks object is created here and used without a null check everywhere else, so it must exist
// for the container's whole life.
TALLFiders::TALLFiders() : FReplaced(std::make_unique<ReplaceMarks>()) {}

// Runs the same teardown as Clear, bumping the revision once more.
TALLFiders::~TALLFiders() { Clear(); }

// Empties feeders, both owner tables, balances, structures, reference entries, errors and left-out
// items, and re-enables writing to the database. The revision is bumped first so anything keyed on
// it sees a change.
void TALLFiders::Clear()
{
    ++FRevision;
    FFiders.clear();
    ClearOwners(true);
    ClearOwners(false);
    FBalances.clear();
    FBalanceIndex.Clear();
    FStructures.clear();
    FStructureIndex.Clear();
    Reference.Clear();
    FErrList.clear();
    FReadLeftOut.clear();
    CanWriteBD = true;
    if (!Has(Options, flXML_Write)) { // the export window keeps the dates the user ticked
        FSampleDates.clear();
        FSampleDateIndex.Clear();
    }
    // The marks point at objects and rows that have just been destroyed.
    FReplaced->Clear();
}

void TALLFiders::AddError(const QString& line)
{
    // An identical message added twice appears only once, in the order of its first addition.
    if (!FErrList.contains(line))
        FErrList.append(line);
}

// Medium-voltage feeders ----------------------------------------------------------------------------

TFiderClass* TALLFiders::Fider(int index) const { return At(FFiders, index); }

// A GUID that is not found gives -1, which Fider turns into null.
TFiderClass* TALLFiders::FindFiderGuid(qint32 guid) const { return Fider(IndexOfFider(guid)); }

int TALLFiders::IndexOfFider(qint32 guid) const
{
    // A linear scan that returns the first feeder with that GUID; no index is kept for feeders.
    for (size_t i = 0; i < FFiders.size(); ++i)
        if (FFiders[i]->GUID() == guid)
            return int(i);
    return -1;
}

TFiderClass* TALLFiders::FindFiderName(const QString& name) const
{
    // Exact, case-sensitive comparison; the first feeder with the name wins.
    for (const auto& fider : FFiders)
        if (fider->Name == name)
            return fider.get();
    return nullptr;
}

void TALLFiders::DeleteFider(int index)
{
    // An index out of range leaves everything unchanged.
    TFiderClass* fider = Fider(index);
    if (!fider)
        return;
    // Forget the marks of its objects: their addresses may be handed out again in this pass.
    for (int i = 0; i < fider->CountLines(); ++i) {
        // A line may have been marked by both balance and structure replacement, so it is erased
        // from both sets.
        FReplaced->balanceHolders.erase(&fider->LineAt(i)->Line());
        FReplaced->structureLines.erase(&fider->LineAt(i)->Line());
    }
    for (int i = 0; i < fider->CountNodes(); ++i)
        FReplaced->balanceHolders.erase(&fider->NodeAt(i)->Node());
    // The unique_ptr is destroyed here, so any pointer obtained earlier from Fider() for this
    // feeder becomes dangling.
    FFiders.erase(FFiders.begin() + index);
    ++FRevision;
}

TFiderClass* TALLFiders::NewFider(qint32 guid)
{
    // The feeder receives pointers to the container's sample dates and options, together with
    // callbacks that capture this container. Its reads therefore land in the shared tables, where
    // the Add methods drop duplicates. The container owns the feeder, which keeps those captures
    // valid.
    FFiders.push_back(std::make_unique<TFiderClass>(
        guid, &FSampleDates, &Options,
        [this](qint32 ident, int& index) { return FindSampleDate(ident, index); },
        [this](const TStructureItem& value) { AddStructure(value); },
        [this](const TBalanceItem& value) { AddBalance(value); },
        [this](const TOwnerItem& value, bool isRead) { AddOwner(value, isRead); }));
    ++FRevision;
    return FFiders.back().get();
}

// 0.38 kV lines -------------------------------------------------------------------------------------

TLVFider* TALLFiders::LVFider(int index) const { return At(FLVFiders, index); }

TLVFider* TALLFiders::NewLVFider()
{
    // New 0.38 kV lines start default-built; the caller fills in their key and contents.
    FLVFiders.push_back(std::make_unique<TLVFider>());
    ++FRevision;
    return FLVFiders.back().get();
}

void TALLFiders::DeleteLVFider(int index)
{
    // Out-of-range indices are ignored, as in DeleteFider.
    if (index < 0 || index >= LVFiderCount())
        return;
    // Forget the marks of its objects: their addresses may be handed out again in this pass.
    const TLVFider& lv = *FLVFiders[size_t(index)];
    for (int i = 0; i < lv.CountLines(); ++i) {
        FReplaced->balanceHolders.erase(lv.Line(i));
        FReplaced->structureLines.erase(lv.Line(i));
    }
    for (int i = 0; i < lv.CountNodes(); ++i)
        FReplaced->balanceHolders.erase(lv.Node(i)->Consumer.get());
    FLVFiders.erase(FLVFiders.begin() + index);
    ++FRevision;
}

// Owners --------------------------------------------------------------------------------------------

int TALLFiders::OwnerIndex(qint32 guid, bool isRead) const
{
    // Read and write owners live in separate tables, each with its own GUID index.
    const TTableOwners& table = isRead ? FReadOwners : FWriteOwners;
    return (isRead ? FReadOwnerIndex : FWriteOwnerIndex).Find(guid, table.size(), [&table](size_t i) {
        return table[i]->GUID;
    });
}

const TOwnerItem* TALLFiders::FindOwner(qint32 guid, bool isRead) const
{
    // A missing GUID gives a negative index, which OwnerAt turns into null.
    return OwnerAt(isRead ? FReadOwners : FWriteOwners, OwnerIndex(guid, isRead));
}

// The write side also drops the index keyed by GUID together with isNewGuid.
void TALLFiders::ClearOwners(bool isRead)
{
    if (isRead) {
        FReadOwners.clear();
        FReadOwnerIndex.Clear();
    } else {
        FWriteOwners.clear();
        FWriteOwnerIndex.Clear();
        FWriteOwnerNewIndex.Clear();
    }
}

// On the read side, a GUID already present makes the call a no-op. On the write side, a row is a
// duplicate only when both GUID and isNewGuid match. For example, GUID 5 with isNewGuid false and
// GUID 5 with isNewGuid true are both kept.
void TALLFiders::AddOwner(const TOwnerItem& value, bool isRead)
{
    TTableOwners& table = isRead ? FReadOwners : FWriteOwners;
    // Taken before the push, so it is the position the new row will get.
    const size_t size = table.size();
    if (isRead) {
        if (OwnerIndex(value.GUID, true) >= 0)
            return;
    } else {
        // The write table holds target keys of existing levels beside source keys of new ones, which
        // come from another database's generator: the same number may stand for both.
        const auto keyOf = [&table](size_t i) { return WriteOwnerKey(table[i]->GUID, table[i]->isNewGuid); };
        if (FWriteOwnerNewIndex.Find(WriteOwnerKey(value.GUID, value.isNewGuid), size, keyOf) >= 0)
            return;
        FWriteOwnerNewIndex.Appended(WriteOwnerKey(value.GUID, value.isNewGuid), size);
    }
    table.push_back(std::make_unique<TOwnerItem>(value));
    (isRead ? FReadOwnerIndex : FWriteOwnerIndex).Appended(value.GUID, size);
    ++FRevision;
}

bool TALLFiders::OwnerExists(qint32 guid, bool isRead) const { return OwnerIndex(guid, isRead) >= 0; }

// A row handed out by position may have its key changed.
TOwnerItem* TALLFiders::OwnerRead(int index)
{
    // The const overload leaves the index alone because it cannot change a key.
    FReadOwnerIndex.Invalidate();
    return OwnerAt(FReadOwners, index);
}

TOwnerItem* TALLFiders::OwnerWrite(int index)
{
    // Both write-side indexes read the GUID, so both go stale if it changes.
    FWriteOwnerIndex.Invalidate();
    FWriteOwnerNewIndex.Invalidate();
    return OwnerAt(FWriteOwners, index);
}

const TOwnerItem* TALLFiders::OwnerRead(int index) const { return OwnerAt(FReadOwners, index); }
const TOwnerItem* TALLFiders::OwnerWrite(int index) const { return OwnerAt(FWriteOwners, index); }

// The out-parameter receives the looked-up position, which is negative when the GUID is absent; in
// that case null is returned.
TOwnerItem* TALLFiders::FindOwnerRecord(qint32 guid, int& index, bool isRead)
{
    index = OwnerIndex(guid, isRead);
    return OwnerAt(isRead ? FReadOwners : FWriteOwners, index);
}

// Erasing shifts the later rows, so the stored positions are no longer right and the indexes are
// invalidated.
void TALLFiders::DeleteOwner(int index, bool isRead)
{
    TTableOwners& table = isRead ? FReadOwners : FWriteOwners;
    if (index >= 0 && index < int(table.size())) {
        table.erase(table.begin() + index);
        if (isRead) {
            FReadOwnerIndex.Invalidate();
        } else {
            FWriteOwnerIndex.Invalidate();
            FWriteOwnerNewIndex.Invalidate();
        }
        ++FRevision;
    }
}

// Walks upward from guidLvl at level lvl through each owner's OwnerGUID down to level 0, storing
// each owner in its slot of result. For lvl 2, the first owner must have Lvl 2, its parent Lvl 1
// and the grandparent Lvl 0. On any break, AOEnerg.Lvl is set to -1 as the failure mark; slots
// filled before the break are left as they are. A negative lvl leaves result untouched.
void TALLFiders::GetOwnersByLvl(qint32 guidLvl, int lvl, TOwners& result, bool isRead) const
{
    if (lvl < 0)
        return;
    qint32 guid = guidLvl;
    for (int level = lvl; level >= 0; --level) {
        const TOwnerItem* owner = FindOwner(guid, isRead);
        // A level above the section has no slot: such a chain is as broken as a missing owner.
        if (!owner || owner->Lvl != level || !IsOwnerLevel(level)) {
            result.AOEnerg.Lvl = -1;
            return;
        }
        result.Level(level) = *owner;
        guid = owner->OwnerGUID;
    }
}

// Only read owners are consulted. The full chain above the section is built, and the slot at the
// owner's own level must hold the owner's GUID.
bool TALLFiders::IsUnderOwner(qint32 ownerGUID, qint32 sectionGUID) const
{
    const TOwnerItem* owner = FindOwner(ownerGUID, true);
    if (!owner)
        return false;
    const int level = owner->Lvl;
    if (!IsOwnerLevel(level))
        return false;
    // A fresh chain, so no slot carries over from an earlier call.
    TOwners chain;
    GetOwnersByLvl(sectionGUID, kLevelSection, chain, true);
    if (chain.AOEnerg.Lvl == -1)
        return false;
    return chain.Level(level).GUID == ownerGUID;
}

// True when at least one unselected feeder hangs, through its section, beneath this read owner.
bool TALLFiders::FindFreeFider(qint32 guid) const
{
    const TOwnerItem* owner = FindOwner(guid, true);
    if (!owner || !IsOwnerLevel(owner->Lvl))
        return false;
    return std::any_of(FFiders.begin(), FFiders.end(), [&](const auto& fider) {
        return !fider->selected && IsUnderOwner(guid, fider->OwnerGUID);
    });
}

// Returns the Unom of the first feeder whose owner is this section; when no feeder matches, 6 is
// returned.
double TALLFiders::GetUnomSection(qint32 sectionGUID) const
{
    for (const auto& fider : FFiders)
        if (fider->OwnerGUID == sectionGUID)
            return fider->Unom;
    return 6;
}

// Balance groups, structures, periods ---------------------------------------------------------------

int TALLFiders::BalanceIndex(qint32 ident) const { return IndexOfIdent(FBalanceIndex, FBalances, ident); }

// The first balance with a given Ident wins, and later ones with the same Ident are ignored. The
// index entry is appended with the current size, which equals the new row's position.
void TALLFiders::AddBalance(const TBalanceItem& value)
{
    if (BalanceExists(value.Ident))
        return;
    FBalanceIndex.Appended(value.Ident, FBalances.size());
    FBalances.push_back(value);
}

bool TALLFiders::BalanceExists(qint32 ident) const { return BalanceIndex(ident) >= 0; }

TBalanceItem* TALLFiders::Balance(int index)
{
    // Callers may change Ident through the returned pointer, so the index is invalidated on every
    // call.
    FBalanceIndex.Invalidate();
    return RowAt(FBalances, index);
}

const TBalanceItem* TALLFiders::Balance(int index) const { return RowAt(FBalances, index); }

// Structure idents are 16-bit. A value outside that range, such as 40000, is reported absent
// rather than being narrowed to another key (-25536).
int TALLFiders::StructureIndex(qint32 ident) const
{
    if (ident < std::numeric_limits<qint16>::min() || ident > std::numeric_limits<qint16>::max())
        return -1;
    return IndexOfIdent(FStructureIndex, FStructures, qint16(ident));
}

// As with balances, the first structure with a given Ident is kept.
void TALLFiders::AddStructure(const TStructureItem& value)
{
    if (StructureExists(value.Ident))
        return;
    FStructureIndex.Appended(value.Ident, FStructures.size());
    FStructures.push_back(value);
}

bool TALLFiders::StructureExists(qint32 ident) const { return StructureIndex(ident) >= 0; }

TStructureItem* TALLFiders::Structure(int index)
{
    FStructureIndex.Invalidate();
    return RowAt(FStructures, index);
}

const TStructureItem* TALLFiders::Structure(int index) const { return RowAt(FStructures, index); }

int TALLFiders::PeriodIndex(qint32 ident) const { return IndexOfIdent(FPeriodIndex, FPeriods, ident); }

// The first period with a given Ident is kept; later duplicates are dropped.
void TALLFiders::AddPeriod(const TPeriodItem& value)
{
    if (PeriodIndex(value.Ident) >= 0)
        return;
    FPeriodIndex.Appended(value.Ident, FPeriods.size());
    FPeriods.push_back(value);
}

// The out-parameter is the row position, negative when the ident is absent.
bool TALLFiders::FindPeriod(qint32 ident, int& index) const
{
    index = PeriodIndex(ident);
    return index >= 0;
}

TPeriodItem* TALLFiders::Period(int index)
{
    FPeriodIndex.Invalidate();
    return RowAt(FPeriods, index);
}

const TPeriodItem* TALLFiders::Period(int index) const { return RowAt(FPeriods, index); }

// Sample dates --------------------------------------------------------------------------------------

int TALLFiders::SampleDateIndex(qint32 ident) const { return IndexOfIdent(FSampleDateIndex, FSampleDates, ident); }

// Unlike the other tables, a sample date whose Ident is already present is merged into the
// existing row through MergeIntoSampleDate instead of being dropped.
void TALLFiders::AddSampleDate(const TSampleDate& value)
{
    const int row = SampleDateIndex(value.Ident);
    if (row >= 0) {
        MergeIntoSampleDate(FSampleDates[size_t(row)], value);
        return;
    }
    FSampleDateIndex.Appended(value.Ident, FSampleDates.size());
    FSampleDates.push_back(value);
}

bool TALLFiders::SampleDateExist(qint32 ident, int& index) const
{
    index = SampleDateIndex(ident);
    return index >= 0;
}

// The pointer refers into the vector, so it stays valid only until FSampleDates grows or is
// replaced.
TSampleDate* TALLFiders::FindSampleDate(qint32 ident, int& index)
{
    index = SampleDateIndex(ident);
    return index >= 0 ? &FSampleDates[size_t(index)] : nullptr;
}

TSampleDate* TALLFiders::SampleDate(int index)
{
    FSampleDateIndex.Invalidate();
    return RowAt(FSampleDates, index);
}

const TSampleDate* TALLFiders::SampleDate(int index) const { return RowAt(FSampleDates, index); }

// First removes the change and grey marks from every row of table. It then merges in the own
// sample dates of each feeder under ownerGUID, or of all feeders when ownerGUID is -1. A new Ident
// is appended. A known Ident ORs the P, W, Pr and Wr flags and greys any check on which the feeder
// and the row disagree. For example, if one feeder ticks P and another does not, the row gets
// _IsGrayP.
void TALLFiders::CollectSampleDates(TTableSampleDates& table, qint32 ownerGUID) const
{
    for (TSampleDate& row : table)
        for (TrecordCheck mark : {_IsChangeP, _IsChangeW, _IsGrayP, _IsGrayW, _IsChangePr, _IsChangeWr})
            Exclude(row.selected, mark);

    static constexpr std::array<std::pair<TrecordCheck, TrecordCheck>, 4> greyOfChecked = {{
        {_CheckedP, _IsGrayP},
        {_CheckedW, _IsGrayW},
        {_CheckedPr, _IsGrayPr},
        {_CheckedWr, _IsGrayWr},
    }};
    // A local index over the rows of table, independent of the container's own index.
    KeyIndex<qint32> rows;
    const auto identOf = [&table](size_t i) { return table[i].Ident; };
    for (const auto& fider : FFiders) {
        if (ownerGUID != -1 && !IsUnderOwner(ownerGUID, fider->OwnerGUID))
            continue;
        for (const TSampleDate& own : fider->SampleDates()) {
            const int row = rows.Find(own.Ident, table.size(), identOf);
            if (row < 0) {
                rows.Appended(own.Ident, table.size());
                table.push_back(own);
                continue;
            }
            TSampleDate& merged = table[size_t(row)];
            merged.P = merged.P || own.P;
            merged.W = merged.W || own.W;
            merged.Pr = merged.Pr || own.Pr;
            merged.Wr = merged.Wr || own.Wr;
            for (const auto& [checked, grey] : greyOfChecked)
                if (Has(merged.selected, checked) != Has(own.selected, checked))
                    Include(merged.selected, grey);
        }
    }
}

// Feeders to delete ---------------------------------------------------------------------------------

void TALLFiders::AddDelFider(qint32 guid)
{
    // Keeps each GUID once, with a linear search.
    if (std::find(FDelFiders.begin(), FDelFiders.end(), guid) == FDelFiders.end())
        FDelFiders.push_back(guid);
}

// Key lists, selection, options ---------------------------------------------------------------------

QStringList TALLFiders::FiderGUIDList(TReadOptions kind) const
{
    // Statements take at most so many keys in one IN list.
    constexpr int kChunk = 1001;
    // One string per chunk follows this first entry, and each chunk string starts with "0" before
    // the keys. With no feeders and no lines, the result is {"-1", "0", "0"}.
    QStringList result{QStringLiteral("-1")};
    // `entry(i)` tells whether the i-th one qualifies and its key.
    auto appendKeys = [&](int count, auto entry) {
        QString text = QStringLiteral("0");
        int examined = 0;
        for (int i = 0; i < count; ++i) {
            const auto [qualifies, key] = entry(i);
            if (qualifies)
                text += QLatin1Char(',') + QString::number(key);
            // Counts examined entries, not qualifying ones. For example, 2500 feeders give strings
            // after entries 1001 and 2002, then one holding the last 498, so three strings in all.
            // An exact multiple of 1001 leaves a trailing "0" string.
            if (++examined == kChunk) {
                result.append(text);
                text = QStringLiteral("0");
                examined = 0;
            }
        }
        result.append(text);
    };
    appendKeys(CountFiders(), [&](int i) {
        const TFiderClass& fider = *FFiders[size_t(i)];
        return std::pair(QualifiesFor(kind, fider.Options, fider.selected), fider.GUID());
    });
    appendKeys(LVFiderCount(), [&](int i) {
        const TLVFider& line = *FLVFiders[size_t(i)];
        return std::pair(QualifiesFor(kind, line.Options, line.selected), line.GUID);
    });
    return result;
}

// Unselects every feeder and 0.38 kV line, drops their owner strings and new owner targets, and
// empties the write owner table and its indexes.
void TALLFiders::ResetWriteSelection()
{
    for (const auto& fider : FFiders) {
        fider->selected = false;
        fider->strOwners.clear();
        fider->NewOwnerGUID = -1;
        fider->NewOwnerIsNew = true;
    }
    for (const auto& line : FLVFiders) {
        line->selected = false;
        line->strOwners.clear();
        line->NewOwnerGUID = -1;
        line->NewOwnerIsNew = true;
    }
    ClearOwners(false);
    ++FRevision;
}

// A nodeGUID of -1 covers the whole container: the table starts from the container's sample dates.
// Any other value starts from an empty table collected only from feeders under that node. If the
// window is cancelled, false is returned and nothing changes. Only the whole-container case stores
// the options and table back in the container.
bool TALLFiders::ChangeOptions(qint32 nodeGUID)
{
    const bool all = nodeGUID == -1;
    flOption chosen = Options;
    TTableSampleDates table = all ? FSampleDates : TTableSampleDates();
    CollectSampleDates(table, nodeGUID);
    if (!EditExchangeOptions(chosen, table, SilentMode))
        return false;

    for (const auto& fider : FFiders) {
        if (!all && !IsUnderOwner(nodeGUID, fider->OwnerGUID))
            continue;
        // Compared with the container's options, so a feeder's own options are replaced only when
        // the window produced something different from those.
        if (chosen != Options)
            fider->Options = chosen;
        for (const TSampleDate& row : table) {
            int index = -1;
            if (!fider->FindSampleDateIndex(row.Ident, index))
                continue;
            TStateCheck& own = fider->SampleDates()[size_t(index)].selected;
            // Only checks whose change mark was set in the window are copied to the feeder's own
            // row; the other checks keep the feeder's values.
            for (const auto& [checked, change] : kChangeOfChecked)
                if (Has(row.selected, change))
                    SetMember(own, checked, Has(row.selected, checked));
        }
    }
    if (all) {
        Options = chosen;
        FSampleDates = std::move(table);
        // The whole table is replaced, so the stored positions no longer match.
        FSampleDateIndex.Invalidate();
    }
    return true;
}

// Sets or clears the two selection flags identically on every feeder and 0.38 kV line; the
// container's own Options is not touched.
void TALLFiders::CopyMeasurementChoice(bool samples, bool results)
{
    const auto choose = [&](flOption& options) {
        samples ? Include(options, flSelectedSamples) : Exclude(options, flSelectedSamples);
        results ? Include(options, flSelectedResults) : Exclude(options, flSelectedResults);
    };
    for (const auto& fider : FFiders)
        choose(fider->Options);
    for (const auto& line : FLVFiders)
        choose(line->Options);
}

// Reference remapping -------------------------------------------------------------------------------

void TALLFiders::BeginReplacePass() { FReplaced->Clear(); }

// Only NewTransf is written, so a repeated call with the same oldIdent still matches the same
// nodes.
void TALLFiders::ReplaceNodeTransformer(qint32 oldIdent, qint32 newIdent)
{
    if (oldIdent == newIdent)
        return;
    // The entry as read stays, so a node is matched by what it was read with, never by a mapped value.
    for (const auto& fider : FFiders)
        for (int i = 0; i < fider->CountNodes(); ++i) {
            TACNodeSaveInfo& si = fider->NodeAt(i)->Node().si;
            if (si.Transf() == oldIdent)
                si.NewTransf = newIdent;
        }
}

// Each holder is rewritten at most once per pass. With mappings 1→2 and then 2→3 in one pass, a
// line read with 1 ends at 2, not 3, because the first call marked it. BeginReplacePass clears the
// marks.
void TALLFiders::ReplaceBalance(qint32 oldIdent, qint32 newIdent)
{
    if (oldIdent == newIdent)
        return;
    auto replace = [&](const void* holder, qint32& ident) {
        if (ident == oldIdent && FReplaced->balanceHolders.insert(holder).second)
            ident = newIdent;
    };
    for (const auto& fider : FFiders) {
        for (int i = 0; i < fider->CountLines(); ++i) {
            TACLineLoadInfo& line = fider->LineAt(i)->Line();
            replace(&line, line.si.onBalance.Ident);
        }
        for (int i = 0; i < fider->CountNodes(); ++i) {
            TACNodeLoadInfo& node = fider->NodeAt(i)->Node();
            replace(&node, node.si.Balance.Ident);
        }
    }
    // 0.38 kV objects store 16-bit balance idents, so newIdent is narrowed when stored.
    auto replace16 = [&](const void* holder, qint16& ident) {
        if (ident == oldIdent && FReplaced->balanceHolders.insert(holder).second)
            ident = qint16(newIdent);
    };
    for (const auto& lv : FLVFiders) {
        for (int i = 0; i < lv->CountLines(); ++i)
            replace16(lv->Line(i), lv->Line(i)->onBalance);
        for (int i = 0; i < lv->CountNodes(); ++i)
            if (TLVConsumer* consumer = lv->Node(i)->Consumer.get())
                replace16(consumer, consumer->onBalance);
    }
    // Rows are marked by position. The index is invalidated because a key it holds has changed.
    for (size_t i = 0; i < FBalances.size(); ++i)
        if (FBalances[i].Ident == oldIdent && FReplaced->balanceRows.insert(i).second) {
            FBalances[i].Ident = newIdent;
            FBalanceIndex.Invalidate();
        }
}

// Follows the same once-per-pass scheme as ReplaceBalance, using the structure marks; the new
// ident is narrowed to 16 bits everywhere.
void TALLFiders::ReplaceStructure(qint32 oldIdent, qint32 newIdent)
{
    if (oldIdent == newIdent)
        return;
    for (const auto& fider : FFiders)
        for (int i = 0; i < fider->CountLines(); ++i) {
            TACLineLoadInfo& line = fider->LineAt(i)->Line();
            if (line.si.Structure.Ident == oldIdent && FReplaced->structureLines.insert(&line).second)
                line.si.Structure.Ident = qint16(newIdent);
        }
    for (const auto& lv : FLVFiders)
        for (int i = 0; i < lv->CountLines(); ++i) {
            TLVLine& segment = *lv->Line(i);
            if (segment.structurte == oldIdent && FReplaced->structureLines.insert(&segment).second)
                segment.structurte = qint16(newIdent);
        }
    for (size_t i = 0; i < FStructures.size(); ++i)
        if (FStructures[i].Ident == oldIdent && FReplaced->structureRows.insert(i).second) {
            FStructures[i].Ident = qint16(newIdent);
            FStructureIndex.Invalidate();
        }
}

// Once-per-pass here relies on the Updated flags stored in the objects rather than on
// ReplaceMarks; BeginReplacePass does not reset those flags.
void TALLFiders::ReplaceLineReference(qint32 oldIdent, qint32 newIdent)
{
    if (oldIdent == newIdent)
        return;
    auto replace = [&](qint32& provod, bool& updated) {
        if (!updated && provod == oldIdent) {
            provod = newIdent;
            updated = true;
        }
    };
    for (const auto& fider : FFiders)
        for (int i = 0; i < fider->CountLines(); ++i) {
            TACLineLoadInfo& line = fider->LineAt(i)->Line();
            // Read before the replacement, because a mapping of -2 would otherwise change Provod
            // and cause the sections to be skipped.
            const bool sections = line.si.Provod == -2; // each section names its own conductor
            replace(line.si.Provod, line.si.Updated);
            if (sections)
                for (int k = 0; k < line.DLinesCount(); ++k)
                    replace(line.DLine(k)->Provod, line.DLine(k)->Updated);
        }
    for (const auto& lv : FLVFiders)
        for (int i = 0; i < lv->CountLines(); ++i) {
            TLVLine* line = lv->Line(i);
            // The phase and provodnull conductors have separate flags, so each field of a segment
            // is replaced at most once, independently of the other.
            replace(line->provodphase, line->Ph_Updated);
            replace(line->provodnull, line->Null_Updated);
        }
}
