/*
 * Maps result names to fixed indices and keeps result items grouped by owner. The name list is
 * built once; the UTF-8 copies and the name-to-index hash map are derived from it in the same
 * order. Each _TResultbyOwner holds items keyed by name index and searches them from the end, so
 * the most recently added item with an index is the one found. _TResult keeps two lists of groups,
 * FWList and FPList, which are read by position or found or appended by owner, sample identifier
 * and calculation kind.
 */
#include "exchange/Results.h"

#include <string_view>
#include <unordered_map>

const std::vector<QString>& ResultNames()
{
    // An item stores a name's position in this list, so reordering or inserting names changes
    // which name existing indices mean. Adding names at the end keeps existing indices.
    static const std::vector<QString> names = [] {
        static const char* const list[] = {
            "T", "U", "CalcType", "Imax", "Kzap", "sqrKfg", "sqrKfgCalc", "dUmax", "dWdop",
            "WeatherConditions", "Temperature", "Flags", "Wa_gen", "Wr_gen", "DWa_line_cu", "DWa_line_k",
            "DWa_line_crown", "DWr_line_cu", "DWa_tr_cu", "DWr_tr_cu", "DWa_tr_xx", "DWr_tr_xx", "DWa_clr",
            "DWr_clr", "Wrc", "Wa_trans", "Wr_trans", "Wa_potr", "Wr_potr", "Wa_trans_fact", "Wr_trans_fact",
            "Wa_potr_fact", "Wr_potr_fact", "Pgen", "Qgen", "dP_line_cu", "dP_line_k", "dP_line_crown",
            "dQ_line_cu", "dP_tr_cu", "dQ_tr_cu", "dP_tr_xx", "dQ_tr_xx", "dP_clr", "dQ_clr", "Qc", "Ptrans",
            "Qtrans", "Pnagr", "Qnagr", "Ptrans_fact", "Qtrans_fact", "Pnagr_fact", "Qnagr_fact", "Kzagr",
            "Ssum_tr", "Ntr", "Psum_motor", "Nmotor", "Ssum_clr", "Nclr", "LsumP", "LsumC", "NLineP",
            "NLineC", "NAbonents", "Ssum_tr_off", "Ntr_off", "Psum_motor_off", "Nmotor_off", "Ssum_clr_off",
            "Nclr_off", "LsumP_off", "LsumC_off", "NLineP_off", "NLineC_off", "UA", "UB", "UC", "IA", "IB",
            "IC", "ImaxA", "ImaxB", "ImaxC", "CosFiA", "CosFiB", "CosFiC", "U2A", "U2B", "U2C", "Lm", "L23",
            "L1", "kdp", "Krazv", "HeadEndSize", "HeadEndLength", "dWa", "dWr", "Wacalc", "Wrcalc",
            "Wafact", "Wrfact", "dP", "dQ", "Pcalc", "Qcalc", "Pfakt", "Qfakt",
        };
        std::vector<QString> result;
        for (const char* name : list)
            result.push_back(QString::fromLatin1(name));
        return result;
    }();
    return names;
}

const std::vector<QByteArray>& ResultNamesUtf8()
{
    // Built from ResultNames in the same order, so index i means the same name in both lists.
    static const std::vector<QByteArray> names = [] {
        std::vector<QByteArray> result;
        for (const QString& name : ResultNames())
            result.push_back(name.toUtf8());
        return result;
    }();
    return names;
}

namespace {

std::u16string_view ViewOf(const QString& text)
{
    // The view borrows the QString's UTF-16 buffer without copying and is valid only while that
    // string lives. The map keys point into the static name list, which lasts for the whole
    // program.
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size()));
}

} // namespace

int ResultNameIndex(const QString& name)
{
    // Asked for result items read from a database: std::hash is far cheaper here than qHash.
    static const std::unordered_map<std::u16string_view, int> names = [] {
        std::unordered_map<std::u16string_view, int> map;
        const auto& list = ResultNames();
        for (size_t i = 0; i < list.size(); ++i)
            map.emplace(ViewOf(list[i]), int(i));
        return map;
    }();
    // A name outside the list gives -1. For example, "U" gives 1 and "Foo" gives -1.
    const auto found = names.find(ViewOf(name));
    return found == names.end() ? -1 : found->second;
}

bool IsResultName(const QString& name) { return ResultNameIndex(name) >= 0; }

const QString& _TResultItem::XName() const
{
    static const QString none;
    // An item for an unknown name (negative FName) gets a shared empty string, so the caller still
    // receives a valid reference.
    return FName >= 0 ? ResultNames()[size_t(FName)] : none;
}

const QByteArray& _TResultItem::XNameUtf8() const
{
    static const QByteArray none;
    return FName >= 0 ? ResultNamesUtf8()[size_t(FName)] : none;
}

// ---------------------------------------------------------------------------------------------------

_TResultItem* _TResultbyOwner::Item(int index)
{
    // An index out of range gives nullptr instead of failing.
    return index >= 0 && index < Count() ? &FList[size_t(index)] : nullptr;
}

const _TResultItem* _TResultbyOwner::Item(int index) const
{
    return index >= 0 && index < Count() ? &FList[size_t(index)] : nullptr;
}

_TResultItem* _TResultbyOwner::AdItem(const QString& name)
{
    const int index = ResultNameIndex(name);
    // An unknown name gets FDummy, an item outside FList, so values written to it never appear
    // among the group's items.
    return index < 0 ? &FDummy : AdItemAt(index);
}

_TResultItem* _TResultbyOwner::AdItemAt(int nameIndex)
{
    // Returns the last item with that index, or appends one when there is none. AppendItem skips
    // this check, so duplicates can exist, and the latest one is then used.
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if (it->NameIndex() == nameIndex)
            return &*it;
    return AppendItem(nameIndex);
}

_TResultItem* _TResultbyOwner::AppendItem(int nameIndex) { return &FList.emplace_back(nameIndex); }

const _TResultItem* _TResultbyOwner::FindItem(const QString& name) const
{
    const int index = ResultNameIndex(name);
    // The index >= 0 test ends the loop at once for an unknown name, which returns nullptr.
    for (auto it = FList.rbegin(); index >= 0 && it != FList.rend(); ++it)
        if (it->NameIndex() == index)
            return &*it;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------

namespace {

using GroupList = std::vector<std::unique_ptr<_TResultbyOwner>>;

_TResultbyOwner* At(const GroupList& list, int index)
{
    // Groups are held through unique_ptr, so a returned pointer stays valid when the list later
    // grows.
    return index >= 0 && index < int(list.size()) ? list[size_t(index)].get() : nullptr;
}

_TResultbyOwner* Append(GroupList& list)
{
    list.push_back(std::make_unique<_TResultbyOwner>());
    return list.back().get();
}

// The last group with that owner (and, when `matchDate`, that date and kind); a new one when none.
_TResultbyOwner* FindOrAdd(GroupList& list, qint32 owner, bool matchDate, qint32 sampleIdent, qint32 calcType)
{
    // Searches from the end, so the most recently appended matching group wins.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const _TResultbyOwner& group = **it;
        if (group.Owner == owner
            && (!matchDate || (group.SampleIdent == sampleIdent && group.CalcType == calcType)))
            return it->get();
    }
    _TResultbyOwner* group = Append(list);
    group->Owner = owner;
    // Without matchDate, the new group keeps its default SampleIdent.
    if (matchDate)
        group->SampleIdent = sampleIdent;
    return group;
}

void CopyGroups(GroupList& target, const GroupList& source)
{
    // Appends copies after the target's existing groups and replaces none of them.
    for (const auto& from : source) {
        _TResultbyOwner* group = Append(target);
        group->CalcType = from->CalcType;
        group->SampleIdent = from->SampleIdent;
        group->Owner = from->Owner;
        for (const auto& item : from->Items()) {
            // Goes through AdItemAt, so duplicate names in a source group collapse into one item
            // holding the value of the last duplicate.
            group->AdItemAt(item.NameIndex())->Value = item.Value;
        }
    }
}

} // namespace

_TResultbyOwner* _TResult::WResult(int index) const { return At(FWList, index); }
_TResultbyOwner* _TResult::PResult(int index) const { return At(FPList, index); }

_TResultbyOwner* _TResult::FindPResult(qint32 owner, qint32 sampleIdent, qint32 calcType)
{
    return FindOrAdd(FPList, owner, true, sampleIdent, calcType);
}

_TResultbyOwner* _TResult::FindWResult(qint32 owner, qint32 sampleIdent, qint32 calcType)
{
    return FindOrAdd(FWList, owner, true, sampleIdent, calcType);
}

_TResultbyOwner* _TResult::FindPResultbyOwner(qint32 owner) { return FindOrAdd(FPList, owner, false, 0, 0); }
_TResultbyOwner* _TResult::FindWResultbyOwner(qint32 owner) { return FindOrAdd(FWList, owner, false, 0, 0); }
_TResultbyOwner* _TResult::AddPresult() { return Append(FPList); }
_TResultbyOwner* _TResult::AddWresult() { return Append(FWList); }

void _TResult::ReplaceSampleIdent(qint32 newIdent, qint32 oldIdent)
{
    if (newIdent == oldIdent)
        return;
    // Both lists are renamed, so W and P groups of a sample stay in step.
    for (GroupList* list : {&FWList, &FPList})
        for (auto& group : *list)
            if (group->SampleIdent == oldIdent)
                group->SampleIdent = newIdent;
}

void _TResult::CopyFrom(const _TResult& source)
{
    // Copying into itself would append to the very list being iterated, so it returns early.
    if (&source == this)
        return;
    CopyGroups(FPList, source.FPList);
    CopyGroups(FWList, source.FWList);
}
