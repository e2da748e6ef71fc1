/*
 * Reads, from the database, the measurement dates, samples, loads and calculation results of
 * feeders and 0.38 kV lines into their objects. Dates come from one map of date rows, filtered per
 * kind by key statements, then marked with that kind and sorted. Samples and loads are requested
 * per feeder, grouped by kind and date list, and read in slices of feeder keys. Only once every
 * kind has been read are the rows handed to each feeder: head samples first, then each node's
 * loads and generators. Result rows become groups of named items. RefreshMeasurements reloads
 * every feeder in batch; the single-feeder entries read one feeder.
 */
#include "exchange/SampleReading.h"

#include "exchange/LoadRows.h"


#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {

// ---------------------------------------------------------------------------------------------------
// Sample dates. A date counts for a kind when it is a measurement date (Ident above 0) of a known period
// and the kind has rows of an existing feeder (or of its nodes) for it. The dates themselves are read
// once; which dates each kind has is asked per feeder group; each kind's dates come in the order of
// their end, then their start from the latest, then their key.

enum DateKindIndex { kPSamplesDates, kWSamplesDates, kPResultsDates, kWResultsDates };

// The measurement dates with their periods, by key.
std::unordered_map<qint32, TSampleDate> ReadDateRows(DbConnection& db)
{
    std::unordered_map<qint32, TSampleDate> dates;
    // Only dates with a positive key and an existing period are read; a date whose period row is
    // missing is left out, and DatesOfKind later drops any key not found here.
    Rows r(db, QStringLiteral(R"( select sd."Ident", sd."Name", sd."SampleDate1", sd."SampleDate2",p."Name" as PeriodName,)"
                          R"(p."Ident" as PeriodIdent from "SamplesDates" sd inner join "Periods" p on )"
                          R"((p."Ident"=sd."Period") and (sd."Ident">0))"));
    const int cIdent = r.column("Ident"), cName = r.column("Name"), cD1 = r.column("SampleDate1"),
              cD2 = r.column("SampleDate2"), cPName = r.column("PERIODNAME"), cPIdent = r.column("PERIODIDENT");
    while (r.next()) {
        TSampleDate date;
        date.Ident = r.i32(cIdent);
        date.Name = r.text(cName);
        date.SampleDate1 = r.dateTime(cD1);
        date.SampleDate2 = r.dateTime(cD2);
        date.Period.Ident = r.i32(cPIdent);
        date.Period.Name = r.text(cPName);
        // emplace keeps the first row of a key should the join give one key twice.
        dates.emplace(date.Ident, date);
    }
    return dates;
}

// The dates of each kind: for the whole database, or per feeder of a slice (rows carry the feeder's key
// first).
QString DateKeysStatement(DateKindIndex kind, bool perFeeder)
{
    // The feeder keys are not put in the text: the statement keeps the {keys} mark and is run with
    // a list of keys passed beside it.
    const QString feeders = QStringLiteral("{keys}");
    if (!perFeeder) {
        switch (kind) {
        case kPSamplesDates:
        case kWSamplesDates: {
            const bool p = kind == kPSamplesDates;
            // A date counts when any feeder head has a sample for it or any node owned by a feeder
            // has a load for it; %1 is PSamples or WSamples, %2 PLoads or WLoads.
            return QStringLiteral(R"(select sd."Ident" from "SamplesDates" sd where exists (select * from "%1" ps )"
                                  R"(inner join "Fiders" f on (f."GUID"=ps."GUID") where ps."SampleIdent"=sd."Ident") )"
                                  R"(or exists (select * from "%2" ps inner join "Nodes" n on (n."GUID"=ps."GUID") )"
                                  R"(inner join "Fiders" f on (n."OwnerGUID"=f."GUID") where ps."SampleIdent"=sd."Ident"))")
                .arg(QLatin1String(p ? "PSamples" : "WSamples"), QLatin1String(p ? "PLoads" : "WLoads"));
        }
        case kPResultsDates:
            // Power results make a date count only for calculation kind 0; results of other kinds
            // do not.
            return QStringLiteral(R"(select sd."Ident" from "SamplesDates" sd where exists (select * from "MVResults" mv )"
                                  R"(inner join "Fiders" f on (f."GUID"=mv."GUID") where mv."SampleIdent"=sd."Ident" )"
                                  R"(and mv."CalcType"=0))");
        case kWResultsDates:
            // Energy-result dates need an MVResults row with a WResultsAdd row of the same Ident,
            // of any calculation kind.
            return QStringLiteral(R"(select sd."Ident" from "SamplesDates" sd where exists (select * from "MVResults" mv )"
                                  R"(inner join "WResultsAdd" mwa on (mv."Ident"=mwa."Ident") inner join "Fiders" f on )"
                                  R"((f."GUID"=mv."GUID") where mv."SampleIdent"=sd."Ident"))");
        }
    }
    // Per-feeder statements give the feeder's key in the first column and the date key in the
    // second, where the whole-database statements give only the date key.
    switch (kind) {
    case kPSamplesDates:
    case kWSamplesDates: {
        // Each feeder against each date: a sample of its head or a load of one of its nodes is enough,
        // which index probes find without reading every load.
        const bool p = kind == kPSamplesDates;
        return QStringLiteral(R"(select f."GUID", sd."Ident" from "Fiders" f cross join "SamplesDates" sd where )"
                              R"(f."GUID" in (%3) and (exists (select * from "%1" ps where ps."SampleIdent"=sd."Ident" )"
                              R"(and ps."GUID"=f."GUID") or exists (select * from "Nodes" n inner join "%2" ps on )"
                              R"((ps."GUID"=n."GUID") where n."OwnerGUID"=f."GUID" and ps."SampleIdent"=sd."Ident")))")
            .arg(QLatin1String(p ? "PSamples" : "WSamples"), QLatin1String(p ? "PLoads" : "WLoads"), feeders);
    }
    case kPResultsDates:
        // distinct keeps each feeder and date pair once, however many result rows share them.
        return QStringLiteral(R"(select distinct f."GUID", mv."SampleIdent" from "MVResults" mv inner join "Fiders" f on )"
                              R"((f."GUID"=mv."GUID") where f."GUID" in (%1) and mv."CalcType"=0)").arg(feeders);
    case kWResultsDates:
        return QStringLiteral(R"(select distinct f."GUID", mv."SampleIdent" from "MVResults" mv inner join )"
                              R"("Fiders" f on (f."GUID"=mv."GUID") where f."GUID" in (%1) and exists (select * from )"
                              R"("WResultsAdd" mwa where mv."Ident"=mwa."Ident"))").arg(feeders);
    }
    // Reached only for a kind outside the four values; the statement is then empty.
    return {};
}

// Marks a date as having data of one kind: it sets the kind's flag and adds the kind's check mark
// to the date's selection set.
void SetKind(TSampleDate& date, DateKindIndex kind)
{
    switch (kind) {
    case kPSamplesDates:
        date.P = true;
        Include(date.selected, _CheckedP);
        break;
    case kWSamplesDates:
        date.W = true;
        Include(date.selected, _CheckedW);
        break;
    case kPResultsDates:
        date.Pr = true;
        Include(date.selected, _CheckedPr);
        break;
    case kWResultsDates:
        date.Wr = true;
        Include(date.selected, _CheckedWr);
        break;
    }
}

// By the end of the measurement, then its start from the latest, then the key (a date not set comes
// first among ends and last among starts, as the engine sorts them).
bool DateOrder(const TSampleDate& a, const TSampleDate& b)
{
    // Example: a date with no end set sorts before any date with one; two dates with the same end
    // are then ordered by their starts.
    if (a.SampleDate2 != b.SampleDate2) {
        if (!a.SampleDate2.isValid() || !b.SampleDate2.isValid())
            return !a.SampleDate2.isValid();
        return a.SampleDate2 < b.SampleDate2;
    }
    if (a.SampleDate1 != b.SampleDate1) {
        // When only one start is set, the set one comes first, so a date without a start goes
        // after those with one. Example: equal ends with starts of 1 and 15 January put the 15
        // January date first.
        if (!a.SampleDate1.isValid() || !b.SampleDate1.isValid())
            return b.SampleDate1.isValid() == false;
        return a.SampleDate1 > b.SampleDate1;
    }
    // Dates equal in both end and start are ordered by key, e.g. key 3 before key 8, so the order
    // does not depend on the order the keys were read in.
    return a.Ident < b.Ident;
}

// The dates of one kind (as records of that kind), in order, from their keys.
std::vector<TSampleDate> DatesOfKind(const std::vector<qint32>& keys, DateKindIndex kind,
                                     const std::unordered_map<qint32, TSampleDate>& dates)
{
    std::vector<TSampleDate> result;
    for (qint32 key : keys) {
        auto found = dates.find(key);
        if (found == dates.end())
            continue;
        // Each date is copied out of the shared map before it is marked, so marking for one kind
        // never changes the map or the copy made for another kind.
        TSampleDate date = found->second;
        SetKind(date, kind);
        result.push_back(date);
    }
    // Sorted after marking, so the table gets the dates of this kind in DateOrder.
    std::sort(result.begin(), result.end(), DateOrder);
    return result;
}

// The order ReadAllSampleDates and ReadFidersSampleDates go through the kinds; in the latter it
// also indexes perFeeder.
constexpr DateKindIndex kDateKinds[] = {kPSamplesDates, kWSamplesDates, kPResultsDates, kWResultsDates};

void ReadDatesOfFider(DbConnection& db, DateKindIndex kind, qint32 fiderGUID, TTableSampleDates& table)
{
    // The table is emptied first, and the date rows are read again on every call.
    table.clear();
    const auto dates = ReadDateRows(db);
    std::vector<qint32> keys;
    // -1 asks for the dates over the whole database with no key list; any other value runs the
    // per-feeder statement with that one key.
    Rows r = fiderGUID == -1 ? Rows(db, DateKeysStatement(kind, false), std::vector<QVariant>{})
                             : Rows(db, DateKeysStatement(kind, true), Keys{fiderGUID});
    // The date key is the last column in both shapes: the only column for the whole database, the
    // second per feeder.
    while (r.next())
        keys.push_back(r.i32(r.columnCount() - 1));
    // Dates are merged in the order DatesOfKind returns them.
    for (const TSampleDate& date : DatesOfKind(keys, kind, dates))
        MergeSampleDate(table, date);
}

// ---------------------------------------------------------------------------------------------------
// Samples and loads. "%1" is the list of dates, "%2" the condition on the objects: the feeders for the
// samples of feeder heads, the nodes ("n") for loads; every row carries the measured object's key in
// "GUID". The dates are tested row by row ("+0"), so that the engine finds the rows through the objects;
// loads are found from their nodes ("+0" on the node's key), never by reading a whole load table.

enum SampleKindIndex { kPHead, kWHead, kPLoadRows, kPGenRows, kWLoadRows, kWGenRows, kSampleKinds };

// One statement per SampleKindIndex, in the same order. Head and load statements rename columns
// (Uby to U, Pgy to P, Kzap to Kz, sqrKfg to tau) to the names KindOf reads; the generator
// statements select t.*, so KindOf names the raw columns Kzap and sqrKfg for them. All order by
// object key, then date key.
const char* const kSampleSql[kSampleKinds] = {
    " select t.\"T\",t.\"SampleIdent\",t.\"GUID\",t.\"Uby\"as\"U\",t.\"Pgy\"as\"P\",t.\"Qgy\"as\"Q\",t.\"Wa\",t.\"tau\","
    "t.\"Temperature\" from \"PSamples\" t where t.\"SampleIdent\"+0 in (%1)and %2 "
    "order by t.\"GUID\", t.\"SampleIdent\"",
    " select t.\"T\",t.\"SampleIdent\",t.\"GUID\",t.\"U\"as\"U\",t.\"Wa\",t.\"Wr\",t.\"Imax\",t.\"Kzap\"as \"Kz\","
    "t.\"sqrKfg\"as \"tau\",t.\"Temperature\" from \"WSamples\" t where t.\"SampleIdent\"+0 in (%1)and %2 "
    "order by t.\"GUID\", t.\"SampleIdent\"",
    " select t.\"SampleIdent\",t.\"LoadType\",t.\"Param1\"as\"P\",t.\"Param2\"as\"Q\", t.\"GUID\" from \"PLoads\" t "
    "inner join \"Nodes\" n on (n.\"GUID\"+0=t.\"GUID\") where t.\"SampleIdent\"+0 in (%1)and %2 "
    "order by t.\"GUID\", t.\"SampleIdent\"",
    " select t.*  from \"PLoadsGenerators\" t inner join \"Nodes\" n on (n.\"GUID\"+0=t.\"GUID\") where "
    "t.\"SampleIdent\"+0 in (%1)and %2 order by t.\"GUID\", t.\"SampleIdent\"",
    " select t.\"SampleIdent\",t.\"Wa\",t.\"Wr\",t.\"Imax\",t.\"Kzap\"as\"Kz\",t.\"sqrKfg\"as\"tau\",t.\"T\", t.\"GUID\" "
    "from \"WLoads\" t inner join \"Nodes\" n on (n.\"GUID\"+0=t.\"GUID\") where t.\"SampleIdent\"+0 in (%1)and "
    "%2 order by t.\"GUID\", t.\"SampleIdent\"",
    " select t.*  from \"WLoadsGenerators\" t inner join \"Nodes\" n on (n.\"GUID\"+0=t.\"GUID\") where "
    "t.\"SampleIdent\"+0 in (%1)and %2 order by t.\"GUID\", t.\"SampleIdent\"",
};

using SampleRows = std::unordered_map<qint32, std::vector<std::unique_ptr<TSample>>>;

// The condition on the objects measured: the feeders of the slice themselves, or their nodes.
QString ObjectCondition(SampleKindIndex kind)
{
    // Heads are matched on the feeder's own key, loads on the feeder owning the node; either way
    // {keys} is the slice of feeder keys.
    return kind == kPHead || kind == kWHead ? QStringLiteral("t.\"GUID\" in ({keys})")
                                            : QStringLiteral("n.\"OwnerGUID\" in ({keys})");
}

// How a column fills a sample: always (NULL as 0) or only when it holds a value.
struct SampleColumn {
    const char* name;
    // The TSample field the column's value is written to.
    double TSample::*member;
    bool always;
};

struct SampleKind {
    TTypeOfSample type;
    std::vector<SampleColumn> columns;
    // Only the PLoads kind reads LoadType.
    bool readsLoadType; // "LoadType" into LoadType (the others keep 1)
};

// Built once on first call and indexed by SampleKindIndex; each kind's column names must be names
// the kSampleSql statement of the same index returns.
const SampleKind& KindOf(SampleKindIndex kind)
{
    static const SampleKind kinds[kSampleKinds] = {
        {_PSamples,
         {{"U", &TSample::U, true}, {"P", &TSample::P, true}, {"Q", &TSample::Q, true}, {"Wa", &TSample::Wa, false},
          {"tau", &TSample::Tau, false}, {"Temperature", &TSample::Temperature, false}, {"T", &TSample::T, false}},
         false},
        {_WSamples,
         {{"Wa", &TSample::Wa, true}, {"Wr", &TSample::Wr, true}, {"U", &TSample::U, false}, {"Imax", &TSample::Imax, false},
          {"Kz", &TSample::Kz, false}, {"tau", &TSample::Tau, false}, {"Temperature", &TSample::Temperature, false},
          {"T", &TSample::T, false}},
         false},
        {_PLoads, {{"P", &TSample::P, true}, {"Q", &TSample::Q, true}}, true},
        {_PGen, {{"P", &TSample::P, true}, {"Q", &TSample::Q, false}, {"U", &TSample::U, false}}, false},
        {_WLoads,
         {{"Wa", &TSample::Wa, true}, {"Wr", &TSample::Wr, false}, {"Imax", &TSample::Imax, false},
          {"Kz", &TSample::Kz, false}, {"tau", &TSample::Tau, false}, {"T", &TSample::T, false}},
         false},
        {_WGen,
         {{"Wa", &TSample::Wa, false}, {"Wr", &TSample::Wr, false}, {"U", &TSample::U, false},
          {"Imax", &TSample::Imax, false}, {"Kzap", &TSample::Kz, false}, {"sqrKfg", &TSample::Tau, false}},
         false},
    };
    return kinds[kind];
}

void ReadSampleRows(DbConnection& db, SampleKindIndex kind, const QString& dates, const QString& condition, const Keys& slice,
                    SampleRows& out)
{
    const SampleKind& k = KindOf(kind);
    // %1 takes the date list and %2 the object condition; the condition still holds {keys}, which
    // is run with slice.
    Rows r(db, QString::fromUtf8(kSampleSql[kind]).arg(dates, condition), slice);
    const int cGuid = r.column("GUID"), cIdent = r.column("SampleIdent");
    // -1 marks a kind with no LoadType column; its samples keep LoadType 1.
    const int cLoadType = k.readsLoadType ? r.column("LoadType") : -1;
    std::vector<int> columns;
    for (const SampleColumn& c : k.columns)
        columns.push_back(r.column(c.name));
    while (r.next()) {
        // A sample read from the database starts with every value 0 and LoadType 1.
        auto s = std::make_unique<TSample>();
        s->LoadType = cLoadType < 0 ? 1 : r.i16(cLoadType, "LoadType");
        s->TypeOfSample = k.type;
        // A column that is not always read leaves its field at 0 when NULL; a column that is
        // always read is read whatever it holds.
        for (size_t i = 0; i < columns.size(); ++i)
            if (k.columns[i].always || !r.isNull(columns[i]))
                s.get()->*k.columns[i].member = r.real(columns[i]);
        s->SampleIdent = r.i32(cIdent);
        s->GUID = r.i32(cGuid);
        // Rows gather per object key in read order, so within one statement an object's rows run
        // in date order; rows from later slices or date groups are appended after them.
        out[s->GUID].push_back(std::move(s));
    }
}

// Reads the rows of one kind for feeders grouped by their date lists.
void ReadGrouped(DbConnection& db, SampleKindIndex kind, const std::map<QString, std::vector<qint32>>& groups, SampleRows& out)
{
    // One statement per distinct date list and slice: feeders that check the same dates share
    // statements, each slice holding at most kKeysPerStatement feeder keys.
    for (const auto& [dates, feeders] : groups)
        ForEachSlice(feeders, kKeysPerStatement, [&, &dates = dates](const Keys& slice) {
            ReadSampleRows(db, kind, dates, ObjectCondition(kind), slice, out);
        });
}

// Hands the rows of one object to the feeder, each pointing at the feeder's node of that key.
void Deliver(TFiderClass& feeder, SampleRows& rows, qint32 guid, const std::unordered_map<qint32, TACNodeLoadInfo*>& nodes,
             bool copy)
{
    // An object with no rows of this kind receives nothing.
    auto found = rows.find(guid);
    if (found == rows.end())
        return;
    const auto node = nodes.find(guid);
    // The parent is the first node of the feeder with that key, or null when no node has it, as
    // for a head sample keyed by the feeder itself.
    TACNodeLoadInfo* parent = node == nodes.end() ? nullptr : node->second;
    for (auto& sample : found->second) {
        // With copy, the rows stay in the map for a later delivery of the same key; without it
        // they are moved out and the entry erased, so later deliveries of that key find nothing.
        auto delivered = copy ? std::make_unique<TSample>(*sample) : std::move(sample);
        delivered->NodeParent = parent;
        feeder.AddSample(std::move(delivered));
    }
    if (!copy)
        rows.erase(found);
}

// What to read for one feeder: P and W head samples and P and W loads, each with its date list
// (the text put into the statements' IN).
struct SampleRequest {
    TFiderClass* feeder;
    bool pHead, wHead, pLoads, wLoads;
    QString pDates, wDates;
};

void ReadSamplesFor(DbConnection& db, const std::vector<SampleRequest>& requests)
{
    // Feeders are grouped, per kind, by their date list. A feeder asking for loads of a
    // measurement is also put in the generator group of that measurement with the same dates.
    std::map<QString, std::vector<qint32>> groups[kSampleKinds];
    for (const SampleRequest& q : requests) {
        const qint32 g = q.feeder->GUID();
        if (q.pHead)
            groups[kPHead][q.pDates].push_back(g);
        if (q.wHead)
            groups[kWHead][q.wDates].push_back(g);
        if (q.pLoads) {
            groups[kPLoadRows][q.pDates].push_back(g);
            groups[kPGenRows][q.pDates].push_back(g);
        }
        if (q.wLoads) {
            groups[kWLoadRows][q.wDates].push_back(g);
            groups[kWGenRows][q.wDates].push_back(g);
        }
    }
    // Every row of every kind is read before any is delivered; delivery then goes feeder by feeder
    // in request order.
    SampleRows rows[kSampleKinds];
    for (int k = 0; k < kSampleKinds; ++k)
        ReadGrouped(db, SampleKindIndex(k), groups[k], rows[k]);

    for (const SampleRequest& q : requests) {
        TFiderClass& f = *q.feeder;
        std::unordered_map<qint32, TACNodeLoadInfo*> nodes; // the first node of each key
        for (int i = 0; i < f.CountNodes(); ++i)
            nodes.emplace(f.NodeAt(i)->Node().si.GUID, &f.NodeAt(i)->Node());
        // Head samples go first, then each node's loads and generators in node order, P before W.
        if (q.pHead)
            Deliver(f, rows[kPHead], f.GUID(), nodes, false);
        if (q.wHead)
            Deliver(f, rows[kWHead], f.GUID(), nodes, false);
        // A feeder with neither load kind skips the node walk.
        if (!q.pLoads && !q.wLoads)
            continue;
        // A node listed twice receives its loads twice, as reading node by node gives them.
        std::unordered_map<qint32, int> remaining;
        // Counts how often each node key is listed, so that the last listing takes the rows and
        // earlier ones take copies.
        for (int i = 0; i < f.CountNodes(); ++i)
            ++remaining[f.NodeAt(i)->Node().si.GUID];
        for (int i = 0; i < f.CountNodes(); ++i) {
            const qint32 guid = f.NodeAt(i)->Node().si.GUID;
            // Example: a key listed twice counts 2. The first listing drops it to 1 and receives
            // copies; the second drops it to 0, takes the rows themselves and removes them from
            // rows.
            const bool last = --remaining[guid] == 0;
            if (q.pLoads) {
                Deliver(f, rows[kPLoadRows], guid, nodes, !last);
                Deliver(f, rows[kPGenRows], guid, nodes, !last);
            }
            if (q.wLoads) {
                Deliver(f, rows[kWLoadRows], guid, nodes, !last);
                Deliver(f, rows[kWGenRows], guid, nodes, !last);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Results

const char* const kPResultsSql =
    " Select \"MVResults\".*, \"PResultsAdd\".*  from \"PResultsAdd\"  inner Join \"MVResults\" on "
    "\"PResultsAdd\".\"Ident\"=\"MVResults\".\"Ident\" Where \"MVResults\".\"SampleIdent\"+0 in (%1) and  "
    "\"MVResults\".\"GUID\" in (%2) order by \"MVResults\".\"GUID\", \"MVResults\".\"Ident\", \"PResultsAdd\".\"Balance\"";
const char* const kWResultsSql =
    " Select \"MVResults\".*, \"WResultsAdd\".*  from \"WResultsAdd\"  inner Join \"MVResults\" on "
    "\"WResultsAdd\".\"Ident\"=\"MVResults\".\"Ident\" Where \"MVResults\".\"SampleIdent\"+0 in (%1) and  "
    "\"MVResults\".\"GUID\" in (%2) order by \"MVResults\".\"GUID\", \"MVResults\".\"Ident\", \"WResultsAdd\".\"Balance\"";
// The power part is joined by balance group as well, so that each group's row carries its own values.
const char* const kLVResultsSql =
    "Select \"LVResults\".*, \"LVWResultsAdd\".*, \"LVPResultsAdd\".* from \"LVResults\"   inner join "
    "\"LVWResultsAdd\" on \"LVWResultsAdd\".\"Ident\"=\"LVResults\".\"Ident\"  inner join \"LVPResultsAdd\" on "
    "\"LVPResultsAdd\".\"Ident\"=\"LVResults\".\"Ident\" and \"LVPResultsAdd\".\"Balance\"=\"LVWResultsAdd\".\"Balance\"  "
    "Where  \"LVResults\".\"GUID\" in (%1) order by \"LVResults\".\"GUID\", \"LVResults\".\"Ident\", "
    "\"LVWResultsAdd\".\"Balance\"";

// Reads result rows into the results of the object each row names ("GUID"); every column that is a
// result name becomes an item of the group (owner "Balance", date, kind).
void ReadResultRows(DbConnection& db, const QString& sql, const Keys& slice, bool power,
                    const std::unordered_map<qint32, _TResult*>& targets)
{
    Rows r(db, sql, slice);
    // Balance is the owner of the group (balance group); SampleIdent and CalcType are its date and
    // kind.
    const int cGuid = r.column("GUID"), cBalance = r.column("Balance"), cSample = r.column("SampleIdent"),
              cCalc = r.column("CalcType");
    struct Item {
        int column;
        int name; // place among the result names
    };
    std::vector<Item> items;
    // The item columns are chosen once per statement from the column names: those whose name,
    // after ResultNameOfColumn, is a result name. If two joined tables share a column of a result
    // name, both are kept, and the later column's value is what the item ends with.
    for (int i = 0; i < r.columnCount(); ++i) {
        const QString column = r.columnName(i);
        if (column == QLatin1String("Balance") || column == QLatin1String("CRC"))
            continue;
        const int name = ResultNameIndex(ResultNameOfColumn(column));
        if (name >= 0)
            items.push_back({i, name});
    }
    while (r.next()) {
        // at throws std::out_of_range for a key not in targets; the statements ask only for keys
        // that are in targets.
        _TResult* results = targets.at(r.i32(cGuid));
        results->FiderIdent = r.i32(cGuid);
        const qint32 calcType = r.i32(cCalc);
        // Rows sharing owner, date and kind land in the same group, so a later row overwrites an
        // earlier row's values of the same names.
        _TResultbyOwner* group = power ? results->FindPResult(r.i32(cBalance), r.i32(cSample), calcType)
                                       : results->FindWResult(r.i32(cBalance), r.i32(cSample), calcType);
        // A new group starts with kind 0: it takes the kind of the rows it was made for, so that results
        // of another calculation kind keep their kind and are found again by it.
        group->CalcType = calcType;
        // AdItemAt reuses the group's last item of that name or appends one, so values are never
        // added twice under one name.
        for (const Item& item : items)
            group->AdItemAt(item.name)->Value = r.real(item.column);
    }
}

// groups maps each date list to the feeders that check it; each list gets its own statements.
void ReadResultsFor(DbConnection& db, const std::map<QString, std::vector<TFiderClass*>>& groups, bool power)
{
    for (const auto& [dates, feeders] : groups) {
        std::vector<qint32> keys;
        std::unordered_map<qint32, _TResult*> targets;
        for (TFiderClass* f : feeders) {
            keys.push_back(f->GUID());
            // Rows are written into each feeder's own results; a feeder listed twice keeps its
            // first entry.
            targets.emplace(f->GUID(), &f->Rezults());
        }
        ForEachSlice(keys, kKeysPerStatement, [&, &dates = dates](const Keys& slice) {
            // The date list goes in as %1 and {keys} as %2, to be taken from the slice.
            ReadResultRows(db, QString::fromUtf8(power ? kPResultsSql : kWResultsSql).arg(dates, QStringLiteral("{keys}")),
                           slice, power, targets);
        });
    }
}

// With selectedOnly, an unselected feeder is skipped; in every case the feeder's options must
// include the kind.
bool Wanted(const TFiderClass& feeder, bool selectedOnly, TReadOptions option)
{
    return !(selectedOnly && !feeder.selected) && Has(feeder.Options, option);
}

} // namespace

// Maps a column name of a result table to the result name it is stored under. Any other name is
// returned unchanged, and ResultNameIndex then decides whether it is a result at all.
QString ResultNameOfColumn(const QString& column)
{
    // Columns of the 0.38 kV result tables spelled otherwise than the names results travel under.
    if (column == QLatin1String("Kdp"))
        return QStringLiteral("kdp");
    if (column == QLatin1String("Wafakt"))
        return QStringLiteral("Wafact");
    if (column == QLatin1String("Wrfakt"))
        return QStringLiteral("Wrfact");
    return column;
}

// Each of these four reads one kind of date for one feeder, or over the whole database when
// fiderGUID is -1.
void ReadPSampleDates(DbConnection& source, qint32 fiderGUID, TTableSampleDates& table)
{
    ReadDatesOfFider(source, kPSamplesDates, fiderGUID, table);
}
void ReadWSampleDates(DbConnection& source, qint32 fiderGUID, TTableSampleDates& table)
{
    ReadDatesOfFider(source, kWSamplesDates, fiderGUID, table);
}
void ReadPResultDates(DbConnection& source, qint32 fiderGUID, TTableSampleDates& table)
{
    ReadDatesOfFider(source, kPResultsDates, fiderGUID, table);
}
void ReadWResultDates(DbConnection& source, qint32 fiderGUID, TTableSampleDates& table)
{
    ReadDatesOfFider(source, kWResultsDates, fiderGUID, table);
}

// Empties the store's date list, then passes each date to AddSampleDate once for every kind that
// has it, with the date marked for that kind.
void ReadAllSampleDates(DbConnection& db, TALLFiders& all)
{
    all.AllSampleDates().clear();
    const auto dates = ReadDateRows(db);
    for (DateKindIndex kind : kDateKinds) {
        std::vector<qint32> keys;
        Rows r(db, DateKeysStatement(kind, false), std::vector<QVariant>{});
        while (r.next())
            keys.push_back(r.i32(0));
        for (const TSampleDate& date : DatesOfKind(keys, kind, dates))
            all.AddSampleDate(date);
    }
    // Periods are added after all dates, from the store's list as AddSampleDate has left it.
    for (const TSampleDate& date : all.AllSampleDates())
        all.AddPeriod(date.Period);
}

// Reads the dates of several feeders with one statement per kind and slice rather than one per
// feeder.
void ReadFidersSampleDates(DbConnection& db, TALLFiders&, const std::vector<TFiderClass*>& feeders)
{
    std::vector<qint32> keys;
    std::unordered_map<qint32, TFiderClass*> byGuid;
    for (TFiderClass* f : feeders) {
        // A feeder that already has dates is skipped, as is a feeder listed twice, so dates are
        // read only for feeders with none.
        if (!f->SampleDates().empty() || byGuid.count(f->GUID()))
            continue;
        keys.push_back(f->GUID());
        byGuid.emplace(f->GUID(), f);
    }
    // When no feeder needs dates, the date rows are not fetched.
    if (keys.empty())
        return;
    const auto dates = ReadDateRows(db);
    // Per kind, a feeder key maps to its date keys; column 0 is the feeder and column 1 the date.
    std::unordered_map<qint32, std::vector<qint32>> perFeeder[std::size(kDateKinds)];
    for (size_t k = 0; k < std::size(kDateKinds); ++k)
        ForEachSlice(keys, kKeysPerStatement, [&](const Keys& slice) {
            Rows r(db, DateKeysStatement(kDateKinds[k], true), slice);
            while (r.next())
                perFeeder[k][r.i32(0)].push_back(r.i32(1));
        });
    for (qint32 key : keys) {
        TFiderClass& f = *byGuid.at(key);
        for (size_t k = 0; k < std::size(kDateKinds); ++k)
            for (const TSampleDate& date : DatesOfKind(perFeeder[k][key], kDateKinds[k], dates))
                f.AddSampleDate(date);
        // Called only after all four kinds have been added to the feeder.
        f.AdoptMainSelection();
    }
}

void ReadFiderSampleDates(DbConnection& source, TALLFiders& all, TFiderClass& feeder)
{
    // Goes through the batch path, so a feeder that already has dates is left as it is.
    ReadFidersSampleDates(source, all, {&feeder});
}

void ReadPSamples(DbConnection& source, TFiderClass& feeder, const QString& dates, bool selectedOnly)
{
    // The dates fill both date fields, but only the head P flag is set, so only P head samples are
    // read and delivered.
    if (Wanted(feeder, selectedOnly, flPSamples))
        ReadSamplesFor(source, {{&feeder, true, false, false, false, dates, dates}});
}

void ReadWSamples(DbConnection& source, TFiderClass& feeder, const QString& dates, bool selectedOnly)
{
    if (Wanted(feeder, selectedOnly, flWSamples))
        ReadSamplesFor(source, {{&feeder, false, true, false, false, dates, dates}});
}

namespace {

// The loads of one node of a feeder: the node's rows in the order the node receives them.
void ReadNodeLoads(DbConnection& db, TFiderClass& feeder, TNodeClass& node, const QString& dates, SampleKindIndex loads,
                   SampleKindIndex generators)
{
    const qint32 guid = node.Node().si.GUID;
    // Loads are matched by the node's own key rather than by its feeder's, and the statement runs
    // with that one key.
    const QString condition = QStringLiteral("n.\"GUID\" in ({keys})");
    // Every sample of this node points at the node FindNode returns.
    TACNodeLoadInfo* parent = feeder.FindNode(guid);
    // Loads are read and delivered before generators, each kind with its own statement.
    for (SampleKindIndex kind : {loads, generators}) {
        SampleRows kindRows;
        ReadSampleRows(db, kind, dates, condition, Keys{guid}, kindRows);
        if (auto found = kindRows.find(guid); found != kindRows.end())
            for (auto& sample : found->second) {
                sample->NodeParent = parent;
                feeder.AddSample(std::move(sample));
            }
    }
}

} // namespace

void ReadPLoads(DbConnection& source, TFiderClass& feeder, TNodeClass& node, const QString& dates, bool selectedOnly)
{
    if (Wanted(feeder, selectedOnly, flPLoads))
        ReadNodeLoads(source, feeder, node, dates, kPLoadRows, kPGenRows);
}

void ReadWLoads(DbConnection& source, TFiderClass& feeder, TNodeClass& node, const QString& dates, bool selectedOnly)
{
    if (Wanted(feeder, selectedOnly, flWLoads))
        ReadNodeLoads(source, feeder, node, dates, kWLoadRows, kWGenRows);
}

void ReadPResults(DbConnection& source, TFiderClass& feeder, const QString& dates, bool selectedOnly)
{
    // One feeder as a single date group of its own, read through the batch path.
    if (Wanted(feeder, selectedOnly, flPRezults))
        ReadResultsFor(source, {{dates, {&feeder}}}, true);
}

void ReadWResults(DbConnection& source, TFiderClass& feeder, const QString& dates, bool selectedOnly)
{
    if (Wanted(feeder, selectedOnly, flWRezults))
        ReadResultsFor(source, {{dates, {&feeder}}}, false);
}

// Reads energy results of 0.38 kV lines into each line's Results. A line is read once, only when
// its options ask for energy results and, with selectedOnly, only when it is selected.
void ReadLVResultsOf(DbConnection& source, const std::vector<TLVFider*>& lines, bool selectedOnly)
{
    std::vector<qint32> keys;
    std::unordered_map<qint32, _TResult*> targets;
    for (TLVFider* line : lines) {
        if ((selectedOnly && !line->selected) || !Has(line->Options, flWRezults) || targets.count(line->GUID))
            continue;
        keys.push_back(line->GUID);
        targets.emplace(line->GUID, &line->Results);
    }
    ForEachSlice(keys, kKeysPerStatement, [&](const Keys& slice) {
        // power is false, so every row goes to an energy group; the power columns joined per
        // balance group become items of that same group.
        ReadResultRows(source, QString::fromUtf8(kLVResultsSql).arg(QStringLiteral("{keys}")), slice, false, targets);
    });
}

void ReadLVResults(DbConnection& source, TLVFider& line, bool selectedOnly)
{
    ReadLVResultsOf(source, {&line}, selectedOnly);
}

// Reactive power from active power and power factor: Q = P·√(1−cos²φ)/cosφ. Example: P 10 and
// factor 0.8 give 10·0.6/0.8 = 7.5, and a factor of 1 gives 0. A factor outside (0, 1] gives 0, so
// there is no division by zero and no root of a negative number.
double LoadReactivePower(double p, double powerFactor)
{
    if (powerFactor <= 0 || powerFactor > 1)
        return 0;
    return p * std::sqrt(1 - powerFactor * powerFactor) / powerFactor;
}

namespace {

// The energy samples of 0.38 kV lines ("%1": the dates) and the power loads of their nodes.
const char* const kLVSamplesSql =
    "select t.* from \"LVWSamples\" t where t.\"SampleIdent\"+0 in (%1) and t.\"GUID\" in ({keys}) "
    "order by t.\"GUID\", t.\"SampleIdent\"";
// ReadLVLoadRows reads this statement by position: 0 date, 1 node key, 2 Param1, 3 Param2.
const char* const kLVLoadsSql =
    "select t.\"SampleIdent\", t.\"GUID\", t.\"Param1\", t.\"Param2\" from \"LVPLoads\" t inner join \"LVNodes\" n on "
    "(n.\"GUID\"+0=t.\"GUID\") where t.\"SampleIdent\"+0 in (%1) and n.\"OwnerGUID\" in ({keys}) "
    "order by t.\"GUID\", t.\"SampleIdent\"";

void ReadLVSampleRows(DbConnection& db, const QString& dates, const Keys& slice, const std::unordered_map<qint32, TLVFider*>& lines)
{
    Rows r(db, QString::fromUtf8(kLVSamplesSql).arg(dates), slice);
    const int cGuid = r.column("GUID"), cDate = r.column("SampleIdent"), cType = r.column("TypeCalc"),
              cUA = r.column("UA"), cUB = r.column("UB"), cUC = r.column("UC"), cIA = r.column("IA"),
              cIB = r.column("IB"), cIC = r.column("IC"), cCosA = r.column("CosFiA"), cCosB = r.column("CosFiB"),
              cCosC = r.column("CosFiC"), cWa = r.column("Wa"), cWr = r.column("Wr"), cT = r.column("T"),
              cKdp = r.column("Kdp"), cKz = r.column("Kzap"), cTau = r.column("sqrKfg"),
              cTemp = r.column("Temperature");
    while (r.next()) {
        auto sample = std::make_unique<TLVSampleClass>();
        sample->SampleIdent = r.i32(cDate);
        sample->SampleType = r.i32(cType);
        sample->UA = r.real(cUA);
        sample->UB = r.real(cUB);
        sample->UC = r.real(cUC);
        sample->IA = r.real(cIA);
        sample->IB = r.real(cIB);
        sample->IC = r.real(cIC);
        sample->cosFiA = r.real(cCosA);
        sample->cosFiB = r.real(cCosB);
        sample->cosFiC = r.real(cCosC);
        sample->Wa = r.real(cWa);
        sample->Wr = r.real(cWr);
        sample->T = r.real(cT);
        sample->Kdp = r.real(cKdp);
        sample->Kz = r.real(cKz);
        sample->Tau = r.real(cTau);
        sample->Temp = r.real(cTemp);
        // at throws for a key not among the lines; the keys asked for come from lines.
        lines.at(r.i32(cGuid))->AddSample(std::move(sample));
    }
}

void ReadLVLoadRows(DbConnection& db, const QString& dates, const Keys& slice, const std::unordered_map<qint32, TLVNode*>& nodes)
{
    Rows r(db, QString::fromUtf8(kLVLoadsSql).arg(dates), slice);
    while (r.next()) {
        // A load of a node not in the map is skipped.
        const auto node = nodes.find(r.i32(1));
        if (node == nodes.end())
            continue;
        auto load = std::make_unique<TLVPLoadClass>();
        load->SampleIdent = r.i32(0);
        // Every load read here gets sample type 1.
        load->SampleType = 1;
        load->P = r.real(2);
        // Param2 is taken as the power factor; Q is derived from it, not read.
        load->Q = LoadReactivePower(load->P, r.real(3));
        node->second->PLoads.InsertItem(std::move(load));
    }
}

} // namespace

// Reads energy samples of 0.38 kV lines and power loads of their nodes, grouped by the date lists
// their feeders check.
void ReadLVSamplesOf(DbConnection& source, TALLFiders& all, const std::vector<TLVFider*>& lines)
{
    // Lines of feeders that tick the same dates are read together.
    std::map<QString, std::vector<TLVFider*>> energy, power;
    for (TLVFider* line : lines) {
        // Every line's samples and node loads are cleared, including lines skipped below, which
        // then end with none.
        line->Samples.Clear();
        for (int n = 0; n < line->CountNodes(); ++n)
            line->Node(n)->PLoads.Clear();
        const TFiderClass* feeder = all.FindFiderGuid(line->FiderGUID);
        // A line needs its feeder in the store and the selected-samples option; its dates are the
        // ones that feeder checks.
        if (!feeder || !Has(line->Options, flSelectedSamples))
            continue;
        if (Has(line->Options, flWSamples))
            energy[feeder->StringSamleDates(_CheckedW)].push_back(line);
        if (Has(line->Options, flPLoads))
            power[feeder->StringSamleDates(_CheckedP)].push_back(line);
    }
    for (const auto& [dates, group] : energy) {
        Keys keys;
        std::unordered_map<qint32, TLVFider*> byKey;
        for (TLVFider* line : group)
            if (byKey.emplace(line->GUID, line).second)
                keys.push_back(line->GUID);
        ForEachSlice(keys, kKeysPerStatement, [&, &dates = dates](const Keys& slice) { ReadLVSampleRows(source, dates, slice, byKey); });
    }
    for (const auto& [dates, group] : power) {
        Keys keys;
        std::unordered_map<qint32, TLVNode*> nodes;
        for (TLVFider* line : group) {
            keys.push_back(line->GUID);
            for (int n = 0; n < line->CountNodes(); ++n)
                nodes.emplace(line->Node(n)->GUID, line->Node(n));
        }
        ForEachSlice(keys, kKeysPerStatement, [&, &dates = dates](const Keys& slice) { ReadLVLoadRows(source, dates, slice, nodes); });
    }
}

// Clears samples and results of every feeder in the store, then reads them back in batch according
// to the store's and each feeder's options.
void RefreshMeasurements(DbConnection& source, TALLFiders& all)
{
    std::vector<SampleRequest> samples;
    std::map<QString, std::vector<TFiderClass*>> powerResults, energyResults;
    const bool withSamples = Has(all.Options, flSelectedSamples);
    const bool withResults = Has(all.Options, flSelectedResults);
    for (int i = 0; i < all.CountFiders(); ++i) {
        TFiderClass& f = *all.Fider(i);
        f.ClearSamples();
        // With selected samples on, every feeder makes a request, even one that wants no kind;
        // ReadSamplesFor then reads nothing for it.
        if (withSamples)
            samples.push_back({&f, Has(f.Options, flPSamples), Has(f.Options, flWSamples), Has(f.Options, flPLoads),
                               Has(f.Options, flWLoads), f.StringSamleDates(_CheckedP), f.StringSamleDates(_CheckedW)});
        f.ClearRezults();
        if (withResults && Has(f.Options, flPRezults))
            powerResults[f.StringSamleDates(_CheckedPr)].push_back(&f);
        if (withResults && Has(f.Options, flWRezults))
            energyResults[f.StringSamleDates(_CheckedWr)].push_back(&f);
    }
    // Samples are read and delivered first, then power results, then energy results, each as one
    // batch over all feeders.
    ReadSamplesFor(source, samples);
    ReadResultsFor(source, powerResults, true);
    ReadResultsFor(source, energyResults, false);
}

// Reopens the reference data for the owners FiderGUIDList gives for kind, then refreshes the
// measurements of every feeder the store holds at that point.
void ReloadFromSource(DbConnection& source, TALLFiders& all, TReadOptions kind)
{
    // The reference is emptied before it is reopened with the new owner list.
    all.Reference.Clear();
    const QStringList owners = all.FiderGUIDList(kind);
    all.Reference.OpenBD(source, RefClasses::rReadFider, &owners);
    RefreshMeasurements(source, all);
}
