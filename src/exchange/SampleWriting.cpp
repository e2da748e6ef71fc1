#include "common/Readable.h"
#include "exchange/SampleWriting.h"

#include "exchange/SampleReading.h"
#include "exchange/StoreRows.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

QString SampleRow(const char* table, qint32 sampleIdent, qint32 guid)
{
    return QStringLiteral("Не записан замер \"%1\" (дата %2, объект %3)")
        .arg(QLatin1String(table)).arg(sampleIdent).arg(guid);
}

// Samples and loads -----------------------------------------------------------------------------

void InsertPSample(DbConnection& target, TALLFiders& all, const TSample& s)
{
    SqlStatement& insert = target.statement(QStringLiteral(
        R"( INSERT INTO "PSamples"  ("SampleIdent","GUID","Uby","Pgy","Qgy","Wa","tau","Temperature","T") VALUES (:SampleIdent,:GUID,:U,:P,:Q,:Wa,:tau,:Temperature,:T))"));
    insert.bind(QStringLiteral("SampleIdent"), s.SampleIdent)
        .bind(QStringLiteral("GUID"), s.GUID)
        .bind(QStringLiteral("U"), s.U)
        .bind(QStringLiteral("P"), s.P)
        .bind(QStringLiteral("Q"), s.Q)
        .bind(QStringLiteral("Wa"), OrNull(s.Wa))
        .bind(QStringLiteral("tau"), OrNull(s.Tau))
        .bind(QStringLiteral("Temperature"), OrNull(s.Temperature))
        .bind(QStringLiteral("T"), OrNull(s.T));
    QueueOrSkip(all, insert, [ident = s.SampleIdent, guid = s.GUID] { return SampleRow("PSamples", ident, guid); });
}

// The kind of an energy sample of a feeder head. Exchange files do not carry it; the one kind that
// matters beside the plain sample is the marker "computed from given loads" (energy -1), which stands
// beside the plain sample of its date and is known by its values.
qint32 SampleTypeOf(const TSample& s)
{
    if (s.SampleType != 0)
        return s.SampleType;
    return s.Wa == -1 && s.Wr == -1 ? 2 : 0;
}

void InsertWSample(DbConnection& target, TALLFiders& all, const TSample& s)
{
    SqlStatement& insert = target.statement(QStringLiteral(
        R"( INSERT INTO "WSamples"  ("SampleIdent","GUID","Wa","Wr","U","Imax","Kzap","sqrKfg","Temperature","T","SampleType") VALUES (:SampleIdent,:GUID,:Wa,:Wr,:U,:Imax,:Kzap,:sqrKfg,:Temperature,:T,:SampleType))"));
    insert.bind(QStringLiteral("SampleIdent"), s.SampleIdent)
        .bind(QStringLiteral("GUID"), s.GUID)
        .bind(QStringLiteral("Wa"), s.Wa)
        .bind(QStringLiteral("Wr"), s.Wr)
        .bind(QStringLiteral("U"), OrNull(s.U))
        .bind(QStringLiteral("Imax"), OrNull(s.Imax))
        .bind(QStringLiteral("Kzap"), OrNull(s.Kz))
        .bind(QStringLiteral("sqrKfg"), OrNull(s.Tau))
        .bind(QStringLiteral("Temperature"), OrNull(s.Temperature))
        .bind(QStringLiteral("T"), OrNull(s.T))
        .bind(QStringLiteral("SampleType"), OrNull(SampleTypeOf(s)));
    QueueOrSkip(all, insert, [ident = s.SampleIdent, guid = s.GUID] { return SampleRow("WSamples", ident, guid); });
}

// A load belongs to its node; after the node was stored, that is the node's new key.
qint32 LoadNode(const TSample& s)
{
    return s.NodeParent && s.NodeParent->si.GUID != s.GUID ? s.NodeParent->si.GUID : s.GUID;
}

void InsertPLoad(DbConnection& target, TALLFiders& all, const TSample& s)
{
    const qint32 node = LoadNode(s);
    if (s.TypeOfSample == _PGen) {
        SqlStatement& insert = target.statement(QStringLiteral(
            R"( INSERT INTO "PLoadsGenerators"  ("SampleIdent","GUID","P","Q","U") VALUES (:SampleIdent,:GUID,:P,:Q,:U))"));
        insert.bind(QStringLiteral("SampleIdent"), s.SampleIdent)
            .bind(QStringLiteral("GUID"), node)
            .bind(QStringLiteral("P"), s.P)
            .bind(QStringLiteral("Q"), OrNull(s.Q))
            .bind(QStringLiteral("U"), OrNull(s.U));
        QueueOrSkip(all, insert, [ident = s.SampleIdent, guid = node] { return SampleRow("PLoadsGenerators", ident, guid); });
        return;
    }
    SqlStatement& insert = target.statement(QStringLiteral(
        R"( INSERT INTO "PLoads"  ("SampleIdent","GUID","LoadType","Param1","Param2") VALUES (:SampleIdent,:GUID,:LoadType,:Param1,:Param2))"));
    insert.bind(QStringLiteral("SampleIdent"), s.SampleIdent)
        .bind(QStringLiteral("GUID"), node)
        .bind(QStringLiteral("LoadType"), OrNull(qint32(s.LoadType)))
        .bind(QStringLiteral("Param1"), OrNull(s.P))
        .bind(QStringLiteral("Param2"), OrNull(s.Q));
    QueueOrSkip(all, insert, [ident = s.SampleIdent, guid = node] { return SampleRow("PLoads", ident, guid); });
}

void InsertWLoad(DbConnection& target, TALLFiders& all, const TSample& s)
{
    if (s.TypeOfSample == _WGen) {
        SqlStatement& insert = target.statement(QStringLiteral(
            R"( INSERT INTO "WLoadsGenerators"  ("SampleIdent","GUID","Wa","Wr","U", "Imax","Kzap","sqrKfg") VALUES (:SampleIdent,:GUID,:Wa,:Wr, :U,:Imax,:Kzap,:sqrKfg))"));
        insert.bind(QStringLiteral("SampleIdent"), s.SampleIdent)
            .bind(QStringLiteral("GUID"), s.GUID)
            .bind(QStringLiteral("Wa"), s.Wa)
            .bind(QStringLiteral("Wr"), OrNull(s.Wr))
            .bind(QStringLiteral("U"), OrNull(s.U))
            .bind(QStringLiteral("Imax"), OrNull(s.Imax))
            .bind(QStringLiteral("Kzap"), OrNull(s.Kz))
            .bind(QStringLiteral("sqrKfg"), OrNull(s.Tau));
        QueueOrSkip(all, insert, [ident = s.SampleIdent, guid = s.GUID] { return SampleRow("WLoadsGenerators", ident, guid); });
        return;
    }
    SqlStatement& insert = target.statement(QStringLiteral(
        R"( INSERT INTO "WLoads"  ("SampleIdent","GUID","Wa","Wr","Imax","Kzap","sqrKfg","T") VALUES (:SampleIdent,:GUID,:Wa,:Wr,:Imax,:Kzap,:sqrKfg,:T))"));
    insert.bind(QStringLiteral("SampleIdent"), s.SampleIdent)
        .bind(QStringLiteral("GUID"), s.GUID)
        .bind(QStringLiteral("Wa"), s.Wa)
        .bind(QStringLiteral("Wr"), OrNull(s.Wr))
        .bind(QStringLiteral("Imax"), OrNull(s.Imax))
        .bind(QStringLiteral("Kzap"), OrNull(s.Kz))
        .bind(QStringLiteral("sqrKfg"), OrNull(s.Tau))
        .bind(QStringLiteral("T"), OrNull(s.T));
    QueueOrSkip(all, insert, [ident = s.SampleIdent, guid = s.GUID] { return SampleRow("WLoads", ident, guid); });
}

void InsertLVPLoad(DbConnection& target, TALLFiders& all, const TLVPLoadClass& load, qint32 node)
{
    SqlStatement& insert = target.statement(QStringLiteral(
        R"( INSERT INTO "LVPLoads"  ("SampleIdent","GUID","LoadType","Param1","Param2") VALUES (:SampleIdent,:GUID,:LoadType,:Param1,:Param2))"));
    insert.bind(QStringLiteral("SampleIdent"), load.SampleIdent)
        .bind(QStringLiteral("GUID"), node)
        .bind(QStringLiteral("LoadType"), 3)
        .bind(QStringLiteral("Param1"), load.P)
        .bind(QStringLiteral("Param2"), LoadPowerFactor(load.P, load.Q));
    QueueOrSkip(all, insert, [ident = load.SampleIdent, guid = node] { return SampleRow("LVPLoads", ident, guid); });
}

// The file carries the phase voltages, energies, hours, fill factor and temperature of a line's sample;
// the columns it has no place for stay empty.
void InsertLVWSample(DbConnection& target, TALLFiders& all, const TLVSampleClass& s, qint32 line)
{
    SqlStatement& insert = target.statement(QStringLiteral(
        R"(INSERT INTO "LVWSamples" ("SampleIdent",GUID,"TypeCalc",UA,UB,UC,"Wa","Wr",T,"Kzap","Temperature") )"
        R"(VALUES (:SampleIdent,:GUID,:TypeCalc,:UA,:UB,:UC,:Wa,:Wr,:T,:Kzap,:Temperature))"));
    insert.bind(QStringLiteral("SampleIdent"), s.SampleIdent)
        .bind(QStringLiteral("GUID"), line)
        .bind(QStringLiteral("TypeCalc"), OrNull(s.SampleType))
        .bind(QStringLiteral("UA"), OrNull(s.UA))
        .bind(QStringLiteral("UB"), OrNull(s.UB))
        .bind(QStringLiteral("UC"), OrNull(s.UC))
        .bind(QStringLiteral("Wa"), OrNull(s.Wa))
        .bind(QStringLiteral("Wr"), OrNull(s.Wr))
        .bind(QStringLiteral("T"), OrNull(s.T))
        .bind(QStringLiteral("Kzap"), OrNull(s.Kz))
        .bind(QStringLiteral("Temperature"), OrNull(s.Temp));
    QueueOrSkip(all, insert, [ident = s.SampleIdent, guid = line] { return SampleRow("LVWSamples", ident, guid); });
}

// Results --------------------------------------------------------------------------------------

QStringList Columns(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list << QLatin1String(name);
    return list;
}

// INSERT INTO "table" ("c1",...) VALUES (:c1,...).
QString InsertOf(const char* table, const QStringList& columns)
{
    QStringList quoted, params;
    for (const QString& c : columns) {
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
        params << QLatin1Char(':') + c;
    }
    return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
        .arg(QLatin1String(table), quoted.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
}

// The power or the energy rows of one level's results: the table, its insert (made once, with "Ident"
// and "Balance" first and then the value columns in order, so that a column's parameter is its
// position + 2) and, for each value column, the index of the result name it is filled from (-1: none).
// An import stores thousands of these rows: making the text and looking up the names once, not for
// every row, saves most of the work around each insert.
struct ResultPart {
    const char* table;
    QString insert;
    std::vector<int> names;
};

ResultPart PartOf(const char* table, std::initializer_list<const char*> columns)
{
    ResultPart part{table, InsertOf(table, Columns({"Ident", "Balance"}) + Columns(columns)), {}};
    for (const char* column : columns)
        part.names.push_back(ResultNameIndex(ResultNameOfColumn(QLatin1String(column))));
    return part;
}

// The tables of one level's results: a head row per (kind, date, object) and the power and energy
// rows under it by balance group.
struct ResultTables {
    const char* head;
    const char* generator;
    QString findHead;
    QString insertHead;
    QStringList headColumns; // after "Ident", "CalcType", "SampleIdent", GUID
    ResultPart power;
    ResultPart energy;
};

const ResultTables& MediumVoltage()
{
    static const ResultTables tables{
        "MVResults",
        "MVResultsIdent",
        QStringLiteral(R"(Select * from "MVResults" Where "CalcType"=:CalcType and  "SampleIdent"=:SampleIdent and "GUID"=:GUID)"),
        QStringLiteral(R"(Insert Into "MVResults" ( "Ident", "CalcType", "SampleIdent", GUID, T, U, "Imax", "Kzap", "sqrKfg", "sqrKfgCalc",  "dUmax", "dWdop", "WeatherConditions", "Temperature", "Flags") VALUES (:Ident, :CalcType, :SampleIdent,:GUID, :T, :U, :Imax, :Kzap, :sqrKfg, :sqrKfgCalc,  :dUmax, :dWdop, :WeatherConditions, :Temperature, :Flags))"),
        Columns({"T", "U", "Imax", "Kzap", "sqrKfg", "sqrKfgCalc", "dUmax", "dWdop", "WeatherConditions", "Temperature",
                 "Flags"}),
        PartOf("PResultsAdd",
               {"Pgen", "Qgen", "dP_line_cu", "dP_line_k", "dP_line_crown", "dQ_line_cu", "dP_tr_cu", "dQ_tr_cu",
                "dP_tr_xx", "dQ_tr_xx", "dP_clr", "dQ_clr", "Qc", "Ptrans", "Qtrans", "Pnagr", "Qnagr", "Ptrans_fact",
                "Qtrans_fact", "Pnagr_fact", "Qnagr_fact", "Kzagr", "Ssum_tr", "Ntr", "Psum_motor", "Nmotor",
                "Ssum_clr", "Nclr", "LsumP", "LsumC", "NLineP", "NLineC", "NAbonents", "Ssum_tr_off", "Ntr_off",
                "Psum_motor_off", "Nmotor_off", "Ssum_clr_off", "Nclr_off", "LsumP_off", "LsumC_off", "NLineP_off",
                "NLineC_off"}),
        PartOf("WResultsAdd",
               {"Wa_gen", "Wr_gen", "DWa_line_cu", "DWa_line_k", "DWa_line_crown", "DWr_line_cu", "DWa_tr_cu",
                "DWr_tr_cu", "DWa_tr_xx", "DWr_tr_xx", "DWa_clr", "DWr_clr", "Wrc", "Wa_trans", "Wr_trans", "Wa_potr",
                "Wr_potr", "Wa_trans_fact", "Wr_trans_fact", "Wa_potr_fact", "Wr_potr_fact"}),
    };
    return tables;
}

const ResultTables& LowVoltage()
{
    static const ResultTables tables = [] {
        ResultTables t{
            "LVResults",
            "LVResultsIdent",
            QStringLiteral(R"(Select * from "LVResults" Where "CalcType"=:CalcType and  "SampleIdent"=:SampleIdent and "GUID"=:GUID)"),
            QString(),
            Columns({"UA", "UB", "UC", "IA", "IB", "IC", "ImaxA", "ImaxB", "ImaxC", "CosFiA", "CosFiB", "CosFiC", "T",
                     "Temperature", "U2A", "U2B", "U2C", "Lm", "L23", "L1", "Kdp", "sqrKfg", "Krazv", "HeadEndSize",
                     "HeadEndLength", "dWdop"}),
            PartOf("LVPResultsAdd",
                   {"Pgen", "Qgen", "dP", "dQ", "Pcalc", "Qcalc", "Pfakt", "Qfakt", "NAbonents", "LsumP", "LsumC",
                    "NLineP", "NLineC", "LsumP_off", "LsumC_off", "NLineP_off", "NLineC_off"}),
            PartOf("LVWResultsAdd",
                   {"Wa_gen", "Wr_gen", "dWa", "dWr", "Wacalc", "Wrcalc", "Wafakt", "Wrfakt"}),
        };
        t.insertHead = InsertOf(t.head, Columns({"Ident", "CalcType", "SampleIdent", "GUID"}) + t.headColumns);
        return t;
    }();
    return tables;
}

// A group's values by result name (the last item of a name counts, as a search for it finds).
class GroupValues {
public:
    explicit GroupValues(const _TResultbyOwner& group)
    {
        for (const _TResultItem& item : group.Items()) {
            values_[size_t(item.NameIndex())] = item.Value;
            held_[size_t(item.NameIndex())] = true;
        }
    }
    // The value of the item a column is filled from (a few columns carry another name in results).
    bool Find(const QString& column, double& value) const
    {
        const int index = ResultNameIndex(ResultNameOfColumn(column));
        if (index < 0 || !held_[size_t(index)])
            return false;
        value = values_[size_t(index)];
        return true;
    }
    // The value of a result name by its index; 0 when the group lacks it (or for -1).
    double At(int index) const { return index >= 0 && held_[size_t(index)] ? values_[size_t(index)] : 0.0; }

private:
    std::array<double, 128> values_{};
    std::array<bool, 128> held_{};
};

QString ResultRow(const char* table, const _TResultbyOwner& group, qint32 guid)
{
    return QStringLiteral("Не записаны результаты \"%1\" (дата %2, вид расчёта %3, объект %4, баланс %5)")
        .arg(QLatin1String(table)).arg(group.SampleIdent).arg(group.CalcType).arg(guid).arg(group.Owner);
}

// A head row of results as this store knows it: its key, and whether the database refused it (known
// once its queued insert was written).
struct ResultHead {
    qint32 ident = 0;
    bool refused = false;
};
using HeadPointer = std::shared_ptr<ResultHead>;

// What one store knows of head rows: those it found or queued (by table, kind, date and object), so
// that the groups of other balance owners find their head without asking the database again, and the
// head keys taken from each generator ahead of use. Forgotten when another store starts.
class StoreHeads {
public:
    static StoreHeads& Current()
    {
        static StoreHeads heads;
        if (heads.generation_ != StoreGeneration()) {
            heads = StoreHeads();
            heads.generation_ = StoreGeneration();
        }
        return heads;
    }
    using Key = std::tuple<const ResultTables*, qint32, qint32, qint32>;
    std::map<Key, HeadPointer> heads;

    // The next key of the generator. In a store, keys are taken a block at a time (one round trip for
    // many heads); a key taken and not used leaves a gap, as a rolled-back insert does.
    qint32 NextIdent(DbConnection& target, const char* generator)
    {
        const int block = StoreBatches() ? 64 : 1;
        auto& [next, last] = reserved_[generator];
        if (next == 0 || next > last) {
            SqlStatement& take = target.statement(
                QStringLiteral("select gen_id(\"%1\",%2) from rdb$database").arg(QLatin1String(generator)).arg(block));
            take.exec();
            take.next();
            last = IntValue(take.value(0));
            take.finish();
            next = last - block + 1;
        }
        return next++;
    }

private:
    quint64 generation_ = 0;
    std::map<const char*, std::pair<qint32, qint32>> reserved_;
};

// The head row of the group's kind, date and object: one this store knows, else an existing one of the
// target (not looked for when the object is new in this store: the target has no rows of it but those
// the store wrote), else a new one, queued; none when the new one was refused.
HeadPointer EnsureResultHead(DbConnection& target, TALLFiders& all, const ResultTables& tables, qint32 guid, const _TResultbyOwner& group,
                             const GroupValues& values, bool fresh)
{
    StoreHeads& known = StoreHeads::Current();
    const StoreHeads::Key key{&tables, group.CalcType, group.SampleIdent, guid};
    if (StoreBatches()) {
        const auto found = known.heads.find(key);
        if (found != known.heads.end())
            return found->second->refused ? nullptr : found->second;
    }
    if (!fresh || !StoreBatches()) {
        SqlStatement& find = target.statement(tables.findHead);
        find.bind(QStringLiteral("CalcType"), group.CalcType)
            .bind(QStringLiteral("SampleIdent"), group.SampleIdent)
            .bind(QStringLiteral("GUID"), guid)
            .exec();
        if (find.next()) {
            auto head = std::make_shared<ResultHead>();
            head->ident = IntValue(find.value(QStringLiteral("Ident")));
            find.finish();
            if (StoreBatches())
                known.heads.emplace(key, head);
            return head;
        }
    }
    auto head = std::make_shared<ResultHead>();
    head->ident = known.NextIdent(target, tables.generator);

    SqlStatement& insert = target.statement(tables.insertHead);
    for (const QString& column : tables.headColumns) {
        double value = 0;
        if (values.Find(column, value))
            insert.bind(column, value);
        else
            insert.bind(column, column == QLatin1String("WeatherConditions") ? QVariant(0) : NullOf(QMetaType::Double));
    }
    insert.bind(QStringLiteral("Ident"), head->ident)
        .bind(QStringLiteral("CalcType"), group.CalcType)
        .bind(QStringLiteral("SampleIdent"), group.SampleIdent)
        .bind(QStringLiteral("GUID"), guid);
    const QString row = ResultRow(tables.head, group, guid);
    QueueOrSkip(all, insert, [row] { return row; }, [head](std::optional<qint32> stored) { head->refused = !stored; });
    if (StoreBatches())
        known.heads.emplace(key, head);
    return head->refused ? nullptr : head;
}

// The power or energy row of the group under its head row; a value the group lacks is stored as 0. It
// goes in after its head; when the head was refused, it is left out without a word of its own.
void InsertResultsAdd(DbConnection& target, TALLFiders& all, const HeadPointer& head, const ResultTables& tables, const ResultPart& part,
                      const _TResultbyOwner& group, const GroupValues& values, qint32 guid)
{
    SqlStatement& insert = target.statement(part.insert);
    insert.bind(0, head->ident).bind(1, group.Owner);
    for (size_t i = 0; i < part.names.size(); ++i)
        insert.bind(int(i) + 2, values.At(part.names[i]));
    InsertBatches* batches = StoreBatches();
    if (!batches) {
        RunOrSkip(all, insert, [&] { return ResultRow(part.table, group, guid); });
        return;
    }
    batches->writeAfter(insert, target.statement(tables.insertHead));
    QString row = ResultRow(part.table, group, guid);
    batches->queue(insert, [&all, &insert, head, row = std::move(row)](const InsertBatches::Outcome& outcome) {
        if (outcome.stored())
            CountStored(all, insert);
        else if (!head->refused)
            ListRefused(all, row, outcome.refusal());
    });
}

enum class Part { Power, Energy, Both };

void WriteGroup(DbConnection& target, TALLFiders& all, const ResultTables& tables, qint32 guid, const _TResultbyOwner& group, Part part,
                bool fresh)
{
    const GroupValues values(group);
    const HeadPointer head = EnsureResultHead(target, all, tables, guid, group, values, fresh);
    if (!head)
        return;
    if (part != Part::Power)
        InsertResultsAdd(target, all, head, tables, tables.energy, group, values, guid);
    if (part != Part::Energy)
        InsertResultsAdd(target, all, head, tables, tables.power, group, values, guid);
}

bool DateKnown(TALLFiders& all, qint32 sampleIdent) { return SampleDateKnown(all, sampleIdent); }

// A date key that no date has: the data of a date the import does not store take it, and no writer
// stores them (the keys after it serve the re-keying of dates).
constexpr qint32 kNoSampleDate = std::numeric_limits<qint32>::min();

// What a left-out date key belongs to, for naming it: a sample or load of an object, or results.
struct LeftOut {
    bool results = false;
    qint32 object = 0;
};

// Calls `visit` with every date key that a 0.38 kV line's loads and results hold.
template <class Visit>
void ForEachDateOf(TLVFider& lv, Visit&& visit)
{
    for (int n = 0; n < lv.CountNodes(); ++n) {
        TLVNode& node = *lv.Node(n);
        for (int i = 0; i < node.PLoads.Count(); ++i)
            visit(node.PLoads.Item(i)->SampleIdent, LeftOut{false, node.GUID});
    }
    for (int i = 0; i < lv.Samples.Count(); ++i)
        visit(lv.Samples.Item(i)->SampleIdent, LeftOut{false, lv.GUID});
    for (int i = 0; i < lv.Results.WResultsCount(); ++i)
        visit(lv.Results.WResult(i)->SampleIdent, LeftOut{true, lv.GUID});
    for (int i = 0; i < lv.Results.PResultsCount(); ++i)
        visit(lv.Results.PResult(i)->SampleIdent, LeftOut{true, lv.GUID});
}

// Samples, loads and results of dates the import does not store do not go along: each takes the key no
// date has, so that no later date key of the target is mistaken for theirs. Those of the feeders and
// 0.38 kV lines placed whose date the file lacks altogether are named; a date the file has but that was
// not chosen leaves its data out without a word.
void LeaveOutOtherDates(TALLFiders& all, const std::unordered_set<qint32>& fileDates,
                        const std::unordered_map<qint32, qint32>& stored)
{
    const bool samples = Has(all.Options, flSelectedSamples);
    const bool results = Has(all.Options, flSelectedResults);
    // `what` names the data, made only when it is named.
    const auto leaveOut = [&](qint32& ident, bool named, const auto& what) {
        if (stored.count(ident) || ident == kNoSampleDate)
            return;
        if (named && !fileDates.count(ident)) {
            const QString data = what();
            all.AddError(QStringLiteral("%1 за дату %2 не записан%3: даты замера %2 нет в файле обмена")
                             .arg(data, QString::number(ident),
                                  data.startsWith(QStringLiteral("Результаты")) ? QStringLiteral("ы") : QString()));
        }
        ident = kNoSampleDate;
    };
    for (int i = 0; i < all.CountFiders(); ++i) {
        TFiderClass& f = *all.Fider(i);
        for (int k = 0; k < f.CountSamples(); ++k) {
            TSample& s = f.SampleAt(k)->Sample();
            leaveOut(s.SampleIdent, f.selected && SampleKindWritten(all, f, s), [&] {
                return s.GUID == f.GUID() ? QStringLiteral("Замер фидера %1").arg(Quoted(f.Name))
                                          : QStringLiteral("Замер узла %1 фидера %2").arg(QString::number(s.GUID), Quoted(f.Name));
            });
        }
        const auto what = [&] { return QStringLiteral("Результаты фидера %1").arg(Quoted(f.Name)); };
        for (int k = 0; k < f.Rezults().WResultsCount(); ++k)
            leaveOut(f.Rezults().WResult(k)->SampleIdent, f.selected && results, what);
        for (int k = 0; k < f.Rezults().PResultsCount(); ++k)
            leaveOut(f.Rezults().PResult(k)->SampleIdent, f.selected && results, what);
    }
    for (int i = 0; i < all.LVFiderCount(); ++i) {
        TLVFider& lv = *all.LVFider(i);
        ForEachDateOf(lv, [&](qint32& ident, const LeftOut& owner) {
            leaveOut(ident, lv.selected && (owner.results ? results : samples), [&] {
                return owner.results ? QStringLiteral("Результаты линии 0,38 кВ %1").arg(Quoted(lv.Name))
                                     : QStringLiteral("Замер узла %1 линии 0,38 кВ %2").arg(QString::number(owner.object), Quoted(lv.Name));
            });
        });
    }
}

// Results of one object whose key is the target's, as its options and the container's allow.
// `energyHoldsPower`: energy groups carry the power values too (0.38 kV results are read as one group
// per row of both parts), so both rows are stored from them.
void WriteResults(DbConnection& target, TALLFiders& all, _TResult& results, flOption options, const ResultTables& tables, qint32 guid,
                  bool energyHoldsPower, bool fresh)
{
    if (!results.UpdatedGuid)
        return;
    const bool selected = Has(all.Options, flSelectedResults);
    if (selected && Has(options, flWRezults))
        for (int i = 0; i < results.WResultsCount(); ++i)
            if (DateKnown(all, results.WResult(i)->SampleIdent))
                WriteGroup(target, all, tables, guid, *results.WResult(i), energyHoldsPower ? Part::Both : Part::Energy, fresh);
    if (selected && Has(options, flPRezults))
        for (int i = 0; i < results.PResultsCount(); ++i)
            if (DateKnown(all, results.PResult(i)->SampleIdent))
                WriteGroup(target, all, tables, guid, *results.PResult(i), Part::Power, fresh);
    results.UpdatedGuid = false;
}

} // namespace

double LoadPowerFactor(double p, double q)
{
    if (p == 0)
        return 1;
    const double factor = std::cos(std::atan(q / p));
    return std::isfinite(factor) ? factor : 1;
}

qint32 EnsureSampleDate(DbConnection& target, const TSampleDate& date)
{
    SqlStatement& find = target.statement(QStringLiteral(
        R"( select sd."Ident" from "SamplesDates" sd where (sd."SampleDate1"=:SampleDate1 and sd."SampleDate2"=:SampleDate2))"));
    find.bind(QStringLiteral("SampleDate1"), date.SampleDate1).bind(QStringLiteral("SampleDate2"), date.SampleDate2).exec();
    while (find.next()) {
        const QVariant ident = find.value(0);
        if (!ident.isNull()) {
            find.finish();
            return IntValue(ident);
        }
    }
    SqlStatement& insert = target.statement(QStringLiteral(
        R"( insert into "SamplesDates"  ("Name","Period","SampleDate1","SampleDate2") values (:Name,:Period,:SampleDate1,:SampleDate2) returning "Ident")"));
    insert.bind(QStringLiteral("Name"), date.Name)
        .bind(QStringLiteral("Period"), date.Period.Ident)
        .bind(QStringLiteral("SampleDate1"), date.SampleDate1)
        .bind(QStringLiteral("SampleDate2"), date.SampleDate2)
        .exec();
    insert.next();
    const qint32 ident = IntValue(insert.value(0));
    insert.finish();
    return ident;
}

void InsertPeriod(DbConnection& target, qint32 ident, const QString& name)
{
    target.execute(QStringLiteral(R"( insert into "Periods" ("Ident","Name") values (:Ident,:Name))"),
                     {QVariant(ident), QVariant(name)});
}

void WriteSampleDatesToBD(DbConnection& target, TALLFiders& all)
{
    if (!Has(all.Options, flSelectedSamples) && !Has(all.Options, flSelectedResults))
        return;
    // Dates that only the 0.38 kV lines placed have data of: the feeders' data gave them no kinds.
    std::unordered_set<qint32> lvDates;
    for (int i = 0; i < all.LVFiderCount(); ++i)
        if (all.LVFider(i)->selected)
            ForEachDateOf(*all.LVFider(i), [&lvDates](qint32& ident, const LeftOut&) { lvDates.insert(ident); });
    constexpr TStateCheck kCheckedOrGrey = 0xCF3;
    std::unordered_set<qint32> fileDates;
    for (const TSampleDate& date : all.AllSampleDates())
        fileDates.insert(date.Ident);
    std::unordered_map<qint32, qint32> stored; // key in the file, key in the target
    std::vector<std::pair<qint32, qint32>> changed; // old key, new key
    for (TSampleDate& date : all.AllSampleDates()) {
        const bool kinds = date.P || date.W || date.Pr || date.Wr;
        if ((date.selected & kCheckedOrGrey) == 0 && (kinds || !lvDates.count(date.Ident)))
            continue;
        const qint32 ident = EnsureSampleDate(target, date);
        stored.emplace(date.Ident, ident);
        if (ident != date.Ident) {
            changed.emplace_back(date.Ident, ident);
            date.Ident = ident;
        }
    }
    LeaveOutOtherDates(all, fileDates, stored);
    // Keys are replaced by way of keys no date has, so that a new key that equals another date's old
    // key is never replaced a second time (dates 5 -> 7 and 7 -> 9 must not both end at 9).
    const auto replace = [&all](qint32 from, qint32 to) {
        for (int i = 0; i < all.CountFiders(); ++i)
            all.Fider(i)->ReplaceSampleIdent(to, from);
        for (int i = 0; i < all.LVFiderCount(); ++i)
            all.LVFider(i)->UpdateSampleDates(to, from);
    };
    const qint32 spare = kNoSampleDate + 1;
    for (size_t i = 0; i < changed.size(); ++i)
        replace(changed[i].first, spare + qint32(i));
    for (size_t i = 0; i < changed.size(); ++i)
        replace(spare + qint32(i), changed[i].second);
}

bool SampleDateKnown(const TALLFiders& all, qint32 ident)
{
    int index = -1;
    return all.SampleDateExist(ident, index);
}

bool SampleKindWritten(const TALLFiders& all, const TFiderClass& fider, const TSample& s)
{
    if (!Has(all.Options, flSelectedSamples))
        return false;
    switch (s.TypeOfSample) {
    case _PSamples:
        return Has(fider.Options, flPSamples);
    case _WSamples:
        return Has(fider.Options, flWSamples);
    case _PLoads:
    case _PGen:
        return Has(fider.Options, flPLoads);
    case _WLoads:
    case _WGen:
        return Has(fider.Options, flWLoads);
    default:
        return false;
    }
}

void WriteFiderSamples(DbConnection& target, TALLFiders& all, TFiderClass& fider)
{
    if (all.GenCoors && fider.CountSamples() > 0) {
        // Marks the feeder as computed from the loads given: energy -1 over a year.
        auto computed = std::make_unique<TSample>();
        computed->GUID = fider.GUID();
        computed->SampleIdent = fider.SampleAt(0)->Sample().SampleIdent;
        computed->TypeOfSample = _WSamples;
        computed->Wa = -1;
        computed->Wr = -1;
        computed->T = 8760;
        computed->U = fider.Unom;
        computed->Kz = 0.5;
        computed->SampleType = 2;
        fider.AddSample(std::move(computed))->UpdatedGuid = true;
    }
    const bool selected = Has(all.Options, flSelectedSamples);
    for (int i = 0; i < fider.CountSamples(); ++i) {
        TSampleClass& holder = *fider.SampleAt(i);
        const TSample& s = holder.Sample();
        if (!holder.UpdatedGuid || !DateKnown(all, s.SampleIdent))
            continue;
        if (selected) {
            switch (s.TypeOfSample) {
            case _PSamples:
                if (Has(fider.Options, flPSamples))
                    s.GUID == fider.GUID() ? InsertPSample(target, all, s) : InsertPLoad(target, all, s);
                break;
            case _WSamples:
                if (Has(fider.Options, flWSamples))
                    s.GUID == fider.GUID() ? InsertWSample(target, all, s) : InsertWLoad(target, all, s);
                break;
            case _PLoads:
            case _PGen:
                if (Has(fider.Options, flPLoads))
                    InsertPLoad(target, all, s);
                break;
            case _WLoads:
            case _WGen:
                if (Has(fider.Options, flWLoads))
                    InsertWLoad(target, all, s);
                break;
            default:
                break;
            }
        }
        holder.UpdatedGuid = false;
    }
}

void WriteFiderResults(DbConnection& target, TALLFiders& all, TFiderClass& fider)
{
    // A feeder stored now has no results in the target but those this store writes.
    WriteResults(target, all, fider.Rezults(), fider.Options, MediumVoltage(), fider.Rezults().FiderIdent, false, !fider.SamplesOnly);
}

void WriteLVSamples(DbConnection& target, TALLFiders& all, TLVFider& line)
{
    WriteLVSamples(target, all, line, std::vector<bool>(size_t(line.CountNodes()), true));
}

void WriteLVSamples(DbConnection& target, TALLFiders& all, TLVFider& line, const std::vector<bool>& nodeStored)
{
    if (!Has(all.Options, flSelectedSamples))
        return;
    if (Has(line.Options, flWSamples))
        for (int i = 0; i < line.Samples.Count(); ++i) {
            const TLVSampleClass& sample = *line.Samples.Item(i);
            if (DateKnown(all, sample.SampleIdent))
                InsertLVWSample(target, all, sample, line.GUID);
        }
    if (!Has(line.Options, flPLoads))
        return;
    for (int n = 0; n < line.CountNodes(); ++n) {
        const TLVNode& node = *line.Node(n);
        for (int i = 0; i < node.PLoads.Count(); ++i) {
            const TLVPLoadClass& load = *node.PLoads.Item(i);
            if (!DateKnown(all, load.SampleIdent))
                continue;
            const auto leftOut = [&](const QString& why) {
                all.AddError(QStringLiteral("Замер узла %1 линии 0,38 кВ %2 за дату %3 не записан: %4")
                                 .arg(QString::number(node.GUID), Quoted(line.Name), QString::number(load.SampleIdent), why));
            };
            if (size_t(n) >= nodeStored.size() || !nodeStored[size_t(n)])
                leftOut(QStringLiteral("узел %1 не записан").arg(node.GUID));
            else if (load.SampleType != 1)
                leftOut(QStringLiteral("неизвестный вид замера %1").arg(load.SampleType));
            else
                InsertLVPLoad(target, all, load, node.GUID);
        }
    }
}

void WriteLVResults(DbConnection& target, TALLFiders& all, TLVFider& line)
{
    WriteResults(target, all, line.Results, line.Options, LowVoltage(), line.GUID, true, !line.SamplesOnly);
}
