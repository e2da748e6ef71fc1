#include "trees/FeederListSql.h"

#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// ---------------------------------------------------------------------------------------------------
// Medium-voltage feeders

// Columns of the members selectAOEnergo .. selectPSamplesWa, one line each (lines 1 to 22).
const char* const kMainColumns[] = {
    R"("AOEnergo"."Name" as "AOEnergoName",)",
    R"("PES"."Name" as "PESName",)",
    R"("RES"."Name" as "RESName",)",
    R"("Centers"."Name" as "CenterName",)",
    R"("Sections"."Name" as "SectionName",)",
    R"("Fiders"."Name" as "FiderName",)",
    R"("Sections"."Unom",)",
    R"("Fiders"."GUID",)",
    R"("Fiders"."Dkor",)",
    R"("Sections"."Rc",)",
    R"("Sections"."Xc",)",
    R"("WSamples"."Wa" as "WSamples_Wa",)",
    R"("WSamples"."Wr" as "WSamples_Wr",)",
    R"("WSamples"."T" as "WSamples_T",)",
    R"("WSamples"."U" as "WSamples_U",)",
    R"("WSamples"."Imax" as "WSamples_Imax",)",
    R"("WSamples"."Kzap" as "WSamples_Kzap",)",
    R"("WSamples"."sqrKfg" as "WSamples_sqrKfg",)",
    R"("PSamples"."Uby" as "PSamples_Uby",)",
    R"("PSamples"."Pgy" as "PSamples_Pgy",)",
    R"("PSamples"."Qgy" as "PSamples_Qgy",)",
    R"("PSamples"."Wa" as "PSamples_Wa",)",
};
static_assert(std::size(kMainColumns) == selectPSamplesWa - selectAOEnergo + 1);

// The rest of the statement, lines 23 to 31.
const char* const kMainTail[] = {
    R"(FROM "Fiders")",
    R"( INNER JOIN "Sections" ON ("Fiders"."OwnerGUID" = "Sections"."GUID"))",
    R"( INNER JOIN "Centers" ON ("Sections"."OwnerGUID" = "Centers"."GUID"))",
    R"( INNER JOIN "RES" ON  ("Centers"."OwnerGUID"="RES"."GUID"))",
    R"( INNER JOIN "PES" ON  ("RES"."OwnerGUID"="PES"."GUID"))",
    R"( INNER JOIN "AOEnergo" ON  ("PES"."OwnerGUID" = "AOEnergo"."GUID"))",
    R"( LEFT OUTER JOIN "WSamples" ON ("Fiders"."GUID" = "WSamples"."GUID") and ("WSamples"."SampleIdent"=:WSampleIdent))",
    R"( LEFT OUTER JOIN "PSamples" ON ("Fiders"."GUID" = "PSamples"."GUID") and ("PSamples"."SampleIdent"=:PSampleIdent))",
    "  ",
};

enum MainLine {
    mlFirstColumn = 1,
    mlLastColumn = 22,
    mlFrom = 23,
    mlSections = 24,
    mlCenters = 25,
    mlRES = 26,
    mlPES = 27,
    mlAOEnergo = 28,
    mlWSamples = 29,
    mlPSamples = 30,
    mlCondition = 31,
};

int MainColumnLine(TMainSQLField member) { return mlFirstColumn + (member - selectAOEnergo); }

// ---------------------------------------------------------------------------------------------------
// 0.38 kV lines

// Columns of the members select038AOEnergo .. select038Dkor (lines 1 to 17).
const char* const k038Columns[] = {
    R"("AOEnergo"."Name" as "AOEnergoName",)",
    R"("PES"."Name" as "PESName",)",
    R"("RES"."Name" as "RESName",)",
    R"("Centers"."Name" as "CenterName",)",
    R"("Sections"."Name" as "SectionName",)",
    R"("Fiders"."Name" as "FiderName",)",
    R"("Nodes"."OwnerGUID" as "OwnerFiderGUID",)",
    R"("Nodes"."Info" as "OwnerName",)",
    R"("Transforms2"."TypeTR",)",
    R"("Transforms2"."Snom",)",
    R"("Transforms2"."AddStr",)",
    R"("LVFiders"."Name" as "LineName",)",
    R"("LVFiders"."Unom",)",
    R"("LVFiders"."GUID",)",
    R"("LVFiders"."OwnerGUID",)",
    R"("LVFiders"."TypeLoad",)",
    R"("LVFiders"."Dkor",)",
};
static_assert(std::size(k038Columns) == select038Dkor - select038AOEnergo + 1);

// Lines 18 to 27.
const char* const k038Tail[] = {
    R"(FROM "LVFiders")",
    R"( INNER JOIN "Nodes" ON  ("Nodes"."GUID" = "LVFiders"."OwnerGUID"))",
    R"( INNER JOIN "Transforms2" ON ("Nodes"."Transf"="Transforms2"."Ident"))",
    R"( INNER JOIN "Fiders" ON  ("Fiders"."GUID" = "Nodes"."OwnerGUID"))",
    R"( INNER JOIN "Sections" ON ("Fiders"."OwnerGUID" = "Sections"."GUID"))",
    R"( INNER JOIN "Centers" ON ("Sections"."OwnerGUID" = "Centers"."GUID"))",
    R"( INNER JOIN "RES" ON  ("Centers"."OwnerGUID"="RES"."GUID"))",
    R"( INNER JOIN "PES" ON  ("RES"."OwnerGUID"="PES"."GUID"))",
    R"( INNER JOIN "AOEnergo" ON  ("PES"."OwnerGUID" = "AOEnergo"."GUID"))",
    " ",
};

enum Line038 {
    l038FirstColumn = 1,
    l038LastColumn = 17,
    l038From = 18,
    l038Nodes = 19,
    l038Transforms2 = 20,
    l038Fiders = 21,
    l038Sections = 22,
    l038Centers = 23,
    l038RES = 24,
    l038PES = 25,
    l038AOEnergo = 26,
    l038Condition = 27,
};

int Column038Line(TMainSQLField038 member) { return l038FirstColumn + (member - select038AOEnergo); }

// ---------------------------------------------------------------------------------------------------

// Drops the comma of the last column line left (the key column is always one of them).
void CloseColumnList(QStringList& sql, int first, int last)
{
    for (int i = last; i >= first; --i) {
        if (!sql[i].isEmpty()) {
            sql[i].chop(1);
            return;
        }
    }
}

// The joins of the hierarchy, top first, each with whether the query needs it by itself. The chain is
// blanked from the top until the first join that is needed; every join below that one is kept, since
// it leads from the FROM table up to it.
struct JoinNeed {
    int line;
    bool needed;
};

// Returns whether a join of the chain was kept (then the bottom one is kept too).
bool BlankJoinsFromTop(QStringList& sql, std::initializer_list<JoinNeed> chain)
{
    for (const JoinNeed& join : chain) {
        if (join.needed)
            return true;
        sql[join.line].clear();
    }
    return false;
}

QString ConditionLine(const QString& condition) { return QStringLiteral(" where ") + condition; }

} // namespace

TMainSQLFields WidenMainSQLFields(TMainSQLFields fields)
{
    if (fields.contains(selectPSamplesIgy)) {
        fields.insert(selectUnom);
        fields.insertRange(selectPSamplesUby, selectPSamplesQgy);
    }
    if (fields.contains(selectWSamplesSqrKfg)) {
        fields.insert(selectUnom);
        fields.insertRange(selectWSamplesWa, selectWSamplesKzap);
    } else if (fields.contains(selectWSamplesKzap)) {
        fields.insert(selectUnom);
        fields.insertRange(selectWSamplesWa, selectWSamplesImax);
        fields.insert(selectWSamplesSqrKfg);
    }
    return fields;
}

void BuildMainSQL(QStringList& ASQL, TMainSQLFields AFields, int ALevel, const QString& ACondition)
{
    ASQL.clear();
    ASQL << QStringLiteral("SELECT ");
    for (const char* column : kMainColumns)
        ASQL << QString::fromUtf8(column);
    for (const char* line : kMainTail)
        ASQL << QString::fromUtf8(line);

    // The key is always selected: the feeder list's data set always carries it, visible or not.
    TMainSQLFields widened = WidenMainSQLFields(AFields);
    widened.insert(selectGUID);
    for (int m = selectAOEnergo; m <= selectPSamplesWa; ++m)
        if (!widened.contains(TMainSQLField(m)))
            ASQL[MainColumnLine(TMainSQLField(m))].clear();
    CloseColumnList(ASQL, mlFirstColumn, mlLastColumn);

    // Whether a join is needed is judged by the set as given: every member the widening adds belongs
    // to a table that a given member already needs.
    const TMainSQLFields& f = AFields;
    BlankJoinsFromTop(ASQL, {
        {mlAOEnergo, f.contains(selectAOEnergo) || ALevel == FilterOnLevel(kLevelCompany)},
        {mlPES, f.contains(selectPesName) || ALevel == FilterOnLevel(kLevelBranch)},
        {mlRES, f.contains(selectRESName) || ALevel == FilterOnLevel(kLevelDistrict)},
        {mlCenters, f.contains(selectCenterName) || ALevel == FilterOnLevel(kLevelCentre)},
        {mlSections, ALevel == FilterOnLevel(kLevelSection) || f.contains(selectSectionName) || f.contains(selectUnom)
                         || f.contains(selectRc) || f.contains(selectXc) || f.contains(selectWSamplesKzap)
                         || f.contains(selectWSamplesSqrKfg) || f.contains(selectPSamplesIgy)},
    });

    if (!f.containsAny(selectWSamplesWa, selectWSamplesSqrKfg))
        ASQL[mlWSamples].clear();
    if (!f.containsAny(selectPSamplesUby, selectPSamplesIgy))
        ASQL[mlPSamples].clear();

    if (!ACondition.isEmpty())
        ASQL[mlCondition] = ConditionLine(ACondition);
}

void BuildMainSQL038(QStringList& ASQL, TMainSQLFields038 AFields038, int ALevel, const QString& ACondition)
{
    ASQL.clear();
    ASQL << QStringLiteral("SELECT ");
    for (const char* column : k038Columns)
        ASQL << QString::fromUtf8(column);
    for (const char* line : k038Tail)
        ASQL << QString::fromUtf8(line);

    const TMainSQLFields038& f = AFields038;
    // The line's key is always selected, as the line list's data set always carries it.
    for (int m = select038AOEnergo; m <= select038Dkor; ++m)
        if (!f.contains(TMainSQLField038(m)) && m != select038GUID)
            ASQL[Column038Line(TMainSQLField038(m))].clear();
    CloseColumnList(ASQL, l038FirstColumn, l038LastColumn);

    const bool transformer = f.containsAny(select038TPType, select038TPAddStr);
    if (!transformer)
        ASQL[l038Transforms2].clear();

    const bool feederKept = BlankJoinsFromTop(ASQL, {
        {l038AOEnergo, f.contains(select038AOEnergo) || ALevel == FilterOnLevel(kLevelCompany)},
        {l038PES, f.contains(select038PesName) || ALevel == FilterOnLevel(kLevelBranch)},
        {l038RES, f.contains(select038RESName) || ALevel == FilterOnLevel(kLevelDistrict)},
        {l038Centers, f.contains(select038CenterName) || ALevel == FilterOnLevel(kLevelCentre)},
        {l038Sections, ALevel == FilterOnLevel(kLevelSection) || f.contains(select038SectionName)},
        {l038Fiders, ALevel == FilterOnLevel(kLevelFider) || f.contains(select038FiderName)},
    });

    // The substation node leads from the line to its transformer and to its feeder.
    const bool nodes = feederKept || transformer || ALevel == FilterOnLevel(kLevelSubstation)
                       || f.contains(select038OwnerFiderGUID) || f.contains(select038OwnerName);
    if (!nodes)
        ASQL[l038Nodes].clear();

    if (!ACondition.isEmpty())
        ASQL[l038Condition] = ConditionLine(ACondition);
}

QString VoltageLiteral(double unom)
{
    // The sections keep their voltage to the hundredth, in at most nine digits.
    if (!std::isfinite(unom) || std::fabs(unom) >= 1e7)
        throw std::invalid_argument("not a voltage of a section: " + std::to_string(unom));
    const qint64 hundredths = qRound64(std::fabs(unom) * 100.0);
    const QString sign = unom < 0 && hundredths != 0 ? QStringLiteral("-") : QString();
    if (hundredths % 100 == 0)
        return sign + QString::number(hundredths / 100);
    return sign + QString::number(hundredths / 100) + QLatin1Char('.')
           + QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString FidersListStatement(const QStringList& sql) { return sql.join(QLatin1Char('\n')); }
