#pragma once
// Feeder-list queries: the one SELECT with which a level of the hierarchy tree lists the medium-voltage
// feeders, or the 0.38 kV lines, below it. The statement is written into a string list, one line per
// column or join, and the lines a query does not need are left blank (empty), so that line i always
// means the same column or join. Column sets choose the columns; the level says which hierarchy table
// the condition filters on, so that its join is kept.
//
// Parameters the caller binds: ":GUID" (the node's key), ":AOEnergo" (the selected company),
// ":WSampleIdent" and ":PSampleIdent" (the energy and power sample dates shown). Only the parameters of
// lines that are not blank occur in the statement (see PositionalParameters of SqlStatement.h).

#include "common/HierarchyLevel.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <initializer_list>

// Columns of the medium-voltage feeder list (bit i of TMainSQLFields is member i). selectRecNo and
// selectPSamplesIgy are computed on the client and have no column of their own.
enum TMainSQLField {
    selectRecNo = 0,
    selectAOEnergo,
    selectPesName,
    selectRESName,
    selectCenterName,
    selectSectionName,
    selectFiderName,
    selectUnom,
    selectGUID,
    selectDkor,
    selectRc,
    selectXc,
    selectWSamplesWa,
    selectWSamplesWr,
    selectWSamplesT,
    selectWSamplesU,
    selectWSamplesImax,
    selectWSamplesKzap,
    selectWSamplesSqrKfg,
    selectPSamplesUby,
    selectPSamplesPgy,
    selectPSamplesQgy,
    selectPSamplesWa,
    selectPSamplesIgy,
};

// Columns of the 0.38 kV line list (bit i of TMainSQLFields038 is member i).
enum TMainSQLField038 {
    select038RecNo = 0,
    select038AOEnergo,
    select038PesName,
    select038RESName,
    select038CenterName,
    select038SectionName,
    select038FiderName,
    select038OwnerFiderGUID,
    select038OwnerName,
    select038TPType,
    select038TPSnom,
    select038TPAddStr,
    select038LineName,
    select038LineUnom,
    select038GUID,
    select038OwnerGUID,
    select038TypeLoad,
    select038Dkor,
};

// A set of members of one of the enumerations above, held in one bit word (bit i = member i), as the
// data sets keep it in their tag.
template <typename Member>
struct TMemberSet {
    quint32 bits = 0;

    constexpr TMemberSet() = default;
    constexpr TMemberSet(std::initializer_list<Member> members)
    {
        for (Member m : members)
            insert(m);
    }
    static constexpr TMemberSet fromBits(quint32 word)
    {
        TMemberSet set;
        set.bits = word;
        return set;
    }

    constexpr bool contains(Member m) const { return (bits >> unsigned(m)) & 1u; }
    constexpr void insert(Member m) { bits |= 1u << unsigned(m); }
    constexpr void remove(Member m) { bits &= ~(1u << unsigned(m)); }
    // Members first to last, both included.
    constexpr bool containsAny(Member first, Member last) const
    {
        for (unsigned m = unsigned(first); m <= unsigned(last); ++m)
            if ((bits >> m) & 1u)
                return true;
        return false;
    }
    constexpr void insertRange(Member first, Member last)
    {
        for (unsigned m = unsigned(first); m <= unsigned(last); ++m)
            bits |= 1u << m;
    }
    constexpr bool isEmpty() const { return bits == 0; }
    friend constexpr bool operator==(TMemberSet a, TMemberSet b) { return a.bits == b.bits; }
};

using TMainSQLFields = TMemberSet<TMainSQLField>;
using TMainSQLFields038 = TMemberSet<TMainSQLField038>;

inline constexpr int kMainSQLFieldCount = selectPSamplesIgy + 1; // 24
inline constexpr int kMainSQLField038Count = select038Dkor + 1;  // 18

// The set BuildMainSQL selects for `fields`: the computed columns bring the columns they are computed
// from (the load and form factors the energy sample and the voltage; the current the power sample and
// the voltage).
TMainSQLFields WidenMainSQLFields(TMainSQLFields fields);

// The `ALevel` of the builders: which hierarchy table the condition filters on, so that its join stays.
// FilterOnLevel(L) says "the condition filters the table of level L" (HierarchyLevel.h), one more than
// L; kNoLevelFilter says the condition needs no join of the hierarchy (none, or one on the list's own
// table).
inline constexpr int FilterOnLevel(int level) { return level + 1; }
inline constexpr int kNoLevelFilter = 0;

// Writes the medium-voltage feeder list into `ASQL` (replacing what it held): 32 lines, 0 "SELECT ",
// 1-22 the columns, 23 the FROM, 24-30 the joins, 31 the condition (" where " + `ACondition`, or two
// blanks without one). `ALevel`: the company to the section keep their joins
// (FilterOnLevel(kLevelCompany) to FilterOnLevel(kLevelSection)); the feeders' own table needs none. The
// feeder's key ("Fiders"."GUID") is selected whatever the set: the feeder list's data set always
// carries it.
void BuildMainSQL(QStringList& ASQL, TMainSQLFields AFields, int ALevel, const QString& ACondition);

// Writes the 0.38 kV line list into `ASQL`: 28 lines, 0 "SELECT ", 1-17 the columns, 18 the FROM,
// 19-26 the joins, 27 the condition (or one blank). `ALevel` as above, down to the feeders
// (FilterOnLevel(kLevelFider)) and the substation nodes (FilterOnLevel(kLevelSubstation)); the lines' own
// table needs none. The substation-node join stays whenever a column, the transformer join, the feeder
// join or a filter on the substation nodes needs it. The line's key ("LVFiders"."GUID") is always
// selected.
void BuildMainSQL038(QStringList& ASQL, TMainSQLFields038 AFields038, int ALevel, const QString& ACondition);

// A voltage as it is written into a condition: an integer voltage as an integer ("10"), any other to the
// hundredth the sections keep ("27.50", "0.38"). Made from integers only. Throws std::invalid_argument for
// a voltage that is not a finite number of at most seven digits before the point.
QString VoltageLiteral(double unom);

// The statement text of a written list: its lines joined by line breaks (blank lines included).
QString FidersListStatement(const QStringList& sql);
