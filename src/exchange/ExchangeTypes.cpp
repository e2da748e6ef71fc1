/*
 * Holds the small helpers of the exchange records: the level slots of TOwners, the merging of
 * sample-date rows by Ident, and the fixed table of equipment kinds. MergeSampleDate finds the row
 * with FindSampleDateRow and then either appends the date or merges it into that row with
 * MergeIntoSampleDate.
 */
#include "exchange/ExchangeTypes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The members a merge may add to a row's selection: the four checked members, never a change or grey
// mark.
constexpr std::array<TrecordCheck, 4> kCheckedMembers = {_CheckedP, _CheckedW, _CheckedPr, _CheckedWr};

} // namespace

TOwnerItem& TOwners::Level(int lvl)
{
    // The const overload does the lookup; casting its result back is sound here because *this is
    // not const.
    return const_cast<TOwnerItem&>(std::as_const(*this).Level(lvl));
}

const TOwnerItem& TOwners::Level(int lvl) const
{
    // Levels outside 0 to 4 have no slot; callers check the level first. Clamp rather than run off.
    switch (std::clamp(lvl, 0, 4)) {
    case 0:
        return AOEnerg;
    case 1:
        return PES;
    case 2:
        return RES;
    case 3:
        return Station;
    default:
        return Section;
    }
}

void MergeSampleDate(TTableSampleDates& table, const TSampleDate& date)
{
    const int row = FindSampleDateRow(table, date.Ident);
    if (row < 0) {
        table.push_back(date);
        return;
    }
    MergeIntoSampleDate(table[size_t(row)], date);
}

void MergeIntoSampleDate(TSampleDate& existing, const TSampleDate& date)
{
    existing.P = existing.P || date.P;
    existing.W = existing.W || date.W;
    existing.Pr = existing.Pr || date.Pr;
    existing.Wr = existing.Wr || date.Wr;
    // Only the four checked bits are added; change and grey bits keep the existing row's values
    // and no bit is cleared, so merging the same date twice changes nothing.
    for (TrecordCheck member : kCheckedMembers)
        if (Has(date.selected, member))
            Include(existing.selected, member);
}

int FindSampleDateRow(const TTableSampleDates& table, qint32 ident)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].Ident == ident)
            return int(i);
    return -1;
}

TTypesRefClass::TTypesRefClass()
{
    // Row i has the Ident i - 3.
    static const char* const names[] = {
        "",
        "межфидерная связь",
        "генератор",
        "отпайка (соединительная линия)",
        "провод или кабель",
        "коммутационный аппарат",
        "соединительная линия",
        "двухобмоточный трансформатор",
        "двухобмоточный трансформатор с расщепленной обмоткой",
        "трехобмоточный трансформатор",
        "автотрансформатор",
        "синхронный двигатель",
        "асинхронный двигатель",
        "синхронный компенсатор",
        "батарея конденсаторов",
        "статический тиристорный компенсатор",
        "шунтирующий реактор",
        "токоограничивающий реактор",
        "шинипровод",
        "генератор",
        "вентильный разрядник",
        "ограничитель перенапряжения (ОПН)",
        "счетчик",
        "трансформатор тока",
        "трансформатор напряжения",
    };
    // 25 names run from -3 to 21: the empty first row is -3, "провод или кабель" (fifth) is 1.
    qint32 ident = -3;
    for (const char* name : names)
        FTypes.push_back({QString::fromUtf8(name), ident++});
}

TTypeRecord TTypesRefClass::Find(qint32 typeRef) const
{
    for (const TTypeRecord& row : FTypes)
        if (row.Ident == typeRef)
            return row;
    // An unknown Ident still comes back, with an empty name, rather than a row of Ident 0.
    return {QString(), typeRef};
}
