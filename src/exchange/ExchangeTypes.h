#pragma once
// Option and check sets, records and tables of an exchange.

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Option set of the container, each feeder and each 0.38 kV line: bit i stands for member i.

enum TReadOptions {
    flXML_Read = 0,         // filled from an exchange file for import
    flXML_Write = 1,        // filled from an exchange file inside the export window
    flTopology = 2,         // the scheme goes along
    flSelectedSamples = 3,  // samples of the selected dates go along
    flSelectedResults = 4,  // results of the selected dates go along
    flPSamples = 5,
    flPLoads = 6,
    flWSamples = 7,
    flWLoads = 8,
    flPRezults = 9,
    flWRezults = 10,
    flSelected = 11,        // only as a selector of FiderGUIDList: selected feeders
    flSelectTopology = 12,  // only as a selector of FiderGUIDList: selected feeders with scheme
};

using flOption = quint16;

// flTopology, flPSamples, flPLoads, flWSamples, flWLoads, flPRezults, flWRezults.
inline constexpr flOption kDefaultOptions = 2020;

inline constexpr bool Has(flOption options, TReadOptions member) { return (options >> member) & 1u; }
inline constexpr void Include(flOption& options, TReadOptions member) { options |= flOption(1u << member); }
inline constexpr void Exclude(flOption& options, TReadOptions member) { options &= flOption(~(1u << member)); }
// Built from exchange-file data (either file bit): feeders come from the reader's raw objects.
inline constexpr bool FromFile(flOption options) { return Has(options, flXML_Read) || Has(options, flXML_Write); }

// ---------------------------------------------------------------------------------------------------
// Selection state of one sample date.

enum TrecordCheck {
    _CheckedP = 0,
    _CheckedW = 1,
    _IsChangeP = 2,
    _IsChangeW = 3,
    _IsGrayP = 4,
    _IsGrayW = 5,
    _CheckedPr = 6,
    _CheckedWr = 7,
    _IsChangePr = 8,
    _IsChangeWr = 9,
    _IsGrayPr = 10,
    _IsGrayWr = 11,
};

using TStateCheck = quint16;

inline constexpr bool Has(TStateCheck state, TrecordCheck member) { return (state >> member) & 1u; }
inline constexpr void Include(TStateCheck& state, TrecordCheck member) { state |= TStateCheck(1u << member); }
inline constexpr void Exclude(TStateCheck& state, TrecordCheck member) { state &= TStateCheck(~(1u << member)); }
inline constexpr void SetMember(TStateCheck& state, TrecordCheck member, bool on)
{
    on ? Include(state, member) : Exclude(state, member);
}

enum TTypeOfSample : quint8 { _NullVal = 0, _PSamples, _WSamples, _PLoads, _WLoads, _WGen, _PGen };

// ---------------------------------------------------------------------------------------------------
// Records

struct TOwnerItem {
    qint32 GUID = 0;
    qint32 OwnerGUID = 0; // -1 at the top
    QString Name;
    qint32 Lvl = 0;       // 0 company, 1 networks enterprise, 2 district, 3 supply centre, 4 section
    bool isNewGuid = false;
    bool isNewOwner = false;
};

// The five levels above one feeder.
struct TOwners {
    TOwnerItem AOEnerg;
    TOwnerItem PES;
    TOwnerItem RES;
    TOwnerItem Station;
    TOwnerItem Section;

    // The slot of a level (0 to 4).
    TOwnerItem& Level(int lvl);
    const TOwnerItem& Level(int lvl) const;
};

struct TBalanceItem {
    qint32 Ident = 0;
    QString Text;
};

struct TStructureItem {
    qint16 Ident = 0;
    QString Name;
    QString ShortName;
};

struct TPeriodItem {
    qint32 Ident = 0;
    QString Name;
};

// The sizes of the fields the names of balance groups ("Owners"."Name"), periods ("Periods"."Name") and
// structures ("Structures"."Name", "ShortName") are stored in.
inline constexpr int kBalanceNameSize = 60;
inline constexpr int kPeriodNameSize = 60;
inline constexpr int kStructureNameSize = 60;
inline constexpr int kStructureShortNameSize = 8;

// Rows equal in every value that travels with them.
inline bool SameRow(const TBalanceItem& a, const TBalanceItem& b) { return a.Ident == b.Ident && a.Text == b.Text; }
inline bool SameRow(const TStructureItem& a, const TStructureItem& b)
{
    return a.Ident == b.Ident && a.Name == b.Name && a.ShortName == b.ShortName;
}
inline bool SameRow(const TPeriodItem& a, const TPeriodItem& b) { return a.Ident == b.Ident && a.Name == b.Name; }

struct TSampleDate {
    qint32 Ident = 0;
    QString Name;
    QDateTime SampleDate1; // start of the measurement
    QDateTime SampleDate2; // end of the measurement
    TPeriodItem Period;
    TStateCheck selected = 0;
    bool P = false;  // power samples exist for this date
    bool W = false;  // energy samples
    bool Pr = false; // power results
    bool Wr = false; // energy results
};

inline bool SameRow(const TSampleDate& a, const TSampleDate& b)
{
    return a.Ident == b.Ident && a.Name == b.Name && a.SampleDate1 == b.SampleDate1 && a.SampleDate2 == b.SampleDate2
           && a.Period.Ident == b.Period.Ident;
}

struct TTypeRecord {
    QString Name;
    qint32 Ident = 0;
};

// Owner records, each held on its own: appending a record or removing another never moves a record, so
// tree nodes and placements may point at them for as long as the record is in the table.
using TTableOwners = std::vector<std::unique_ptr<TOwnerItem>>;
using TTableSampleDates = std::vector<TSampleDate>;
using TTablePeriods = std::vector<TPeriodItem>;
using TTableBalances = std::vector<TBalanceItem>;
using TTableStructures = std::vector<TStructureItem>;
using TTypesRef = std::vector<TTypeRecord>;

// Merges a date into a table: an existing row (same Ident) takes the or of the kind flags and gains the
// checked members the date has; otherwise the date is appended.
void MergeSampleDate(TTableSampleDates& table, const TSampleDate& date);
// The merge into the row of the same Ident.
void MergeIntoSampleDate(TSampleDate& existing, const TSampleDate& date);
// The index of the row with that Ident, or -1.
int FindSampleDateRow(const TTableSampleDates& table, qint32 ident);

// The kinds of equipment nodes and lines name (rows -3 to 21).
class TTypesRefClass {
public:
    TTypesRefClass();
    const TTypesRef& TypesRef() const { return FTypes; }
    // A copy of the row with that Ident, or a row with that Ident and an empty name.
    TTypeRecord Find(qint32 typeRef) const;

private:
    TTypesRef FTypes;
};
