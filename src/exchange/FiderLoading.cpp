/*
 * Loads medium-voltage feeders from a database into the container, one slice of keys per
 * statement. For each slice it reads the feeders' headers and owner chains, then the nodes, lines
 * with sections and links of feeders whose options ask for topology, then their sample dates and
 * their 0.38 kV lines with nodes and segments. The multi-feeder statements return rows grouped per
 * feeder, and the builders depend on that grouping and order to rebuild what one-feeder statements
 * would give. The small reference tables are read once into SchemeLookups, on first need, and
 * reused by later slices. The remaining entry points open the database, pick a file, or read the
 * owners, scheme, links or 0.38 kV lines of one feeder.
 */
#include "exchange/FiderLoading.h"

#include "common/HierarchyLevel.h"
#include "common/UserInteraction.h"
#include "common/Value.h"
#include "database/DbError.h"
#include "database/DbMessage.h"
#include "exchange/LoadRows.h"
#include "exchange/SampleReading.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_set>
#include <unordered_map>

namespace {

// ---------------------------------------------------------------------------------------------------
// Statements over a list of feeders ("%1" is the list). Each is the statement of one feeder with its
// key condition widened to the list, the feeder's key added where the rows do not carry it, and an
// order that keeps each feeder's rows together in the order the one-feeder statement gives them.

const char* const kOwnersSql =
    " select e.\"GUID\" AS \"AOGUID\", e.\"Name\" AS \"AOName\", p.\"GUID\" AS \"PESGUID\", p.\"OwnerGUID\" AS "
    "\"PESOwnerGUID\", p.\"Name\" AS \"PESName\", r.\"GUID\" AS \"RESGUID\", r.\"OwnerGUID\" AS \"RESOwnerGUID\", "
    "r.\"Name\" AS \"RESName\", c.\"GUID\" AS \"StationGUID\", c.\"OwnerGUID\" AS \"StationOwnerGUID\", c.\"Name\" AS "
    "\"StationName\", s.\"GUID\" AS \"SectionGUID\", s.\"OwnerGUID\" AS \"SectionOwnerGUID\", s.\"Name\" AS "
    "\"SectionName\", f.\"Name\"as \"NAME\",s.\"Unom\",f.\"GUID\"as\"GUID\", f.\"Dkor\" as \"Dkor\"  from "
    "\"AOEnergo\" e inner join \"PES\" p on (e.\"GUID\"=p.\"OwnerGUID\") inner join \"RES\" r on "
    "(p.\"GUID\"=r.\"OwnerGUID\") inner join \"Centers\" c on (r.\"GUID\"=c.\"OwnerGUID\") inner join \"Sections\" s "
    "on (c.\"GUID\"=s.\"OwnerGUID\") inner join \"Fiders\" f on (s.\"GUID\"=f.\"OwnerGUID\")and f.\"GUID\" in ({keys})";

// The rows of the feeders' nodes, lines and sections. The small tables a scheme refers to (balance
// groups, structures, transformer types, reference kinds) are read once and joined here, which gives
// the rows of the scheme statements of one feeder (see ReadNodes and ReadLines).
const char* const kNodesSql =
    "select nod.\"GUID\", nod.\"OwnerGUID\", nod.\"Name\", nod.\"onBalance\", nod.\"Info\", nod.\"TPType\", "
    "nod.\"Transf\", cr.\"X\", cr.\"Y\", cr.\"deltaX\", cr.\"deltaY\", cr.\"Rule\", cr.\"Additional\", "
    "gen.\"BaseGenerator\", gen.\"Unom\" as UNOMGEN, gen.\"Qmin\", gen.\"Qmax\" from \"Nodes\" nod left outer join "
    "\"Coors\" cr on (cr.\"GUID\"=nod.\"GUID\") left outer join \"Generators\" gen on (nod.\"GUID\"=gen.\"GUID\") "
    "where nod.\"OwnerGUID\" in ({keys})";

// Rows come by feeder, then by line, then by section in storage order. BuildLines depends on this:
// it detects a new feeder when the owner changes, and a section when a row repeats the previous
// line key.
const char* const kLinesSql =
    " select l.\"GUID\", l.\"OwnerGUID\", l.\"Node1\",l.\"Node2\",l.\"Info\",l.\"Provod\",l.\"State\",l.\"LineLength\", "
    "l.\"Kpl\",l.\"onBalance\",l.\"Idop1\",l.\"Idop2\",l.\"Structures\",l.\"DBB\" ,d.\"Provod\"as\"Provod2\","
    "d.\"LineLength\"as\"LineLength2\" from \"Lines\" l left outer join \"DoubleLines\" d  on (d.\"GUID\"=l.\"GUID\") "
    "where l.\"OwnerGUID\" in ({keys}) order by l.\"OwnerGUID\", l.\"GUID\", d.RDB$DB_KEY";

// The links and the 0.38 kV lines are reached from the feeders' nodes (their owner index), never by
// reading every link or line of the database for each slice: the condition on the node makes the joins
// inner ones, and "+0" keeps the engine from starting at the links.
const char* const kExLinesSql =
    "Select \"ExLines\".*,N2.\"OwnerGUID\", N1.\"OwnerGUID\" as \"FiderGUID\" from \"Nodes\" as N1 inner join "
    "\"ExLines\" on (N1.GUID+0=\"ExLines\".GUID1)  left join  \"Nodes\" as N2 on (N2.GUID=\"ExLines\".GUID2)  "
    "Where (N1.\"OwnerGUID\" in ({keys})) order by N1.\"OwnerGUID\", \"ExLines\".GUID1, \"ExLines\".GUID2";

// Each 0.38 kV line row carries the key of the feeder whose node it hangs from, and rows are
// grouped by that feeder.
const char* const kLVFidersSql =
    "SELECT \"LVFiders\".*, \"Nodes\".\"OwnerGUID\" as \"FiderGUID\" from \"LVFiders\"   inner join \"Nodes\" on "
    "\"LVFiders\".\"OwnerGUID\"=\"Nodes\".\"GUID\"  Where \"Nodes\".\"OwnerGUID\" in ({keys}) "
    "order by \"Nodes\".\"OwnerGUID\", \"LVFiders\".\"GUID\"";

// The inner join means a 0.38 kV node without a "Coors" row is not read. The left join yields the
// consumer columns only where a consumer exists.
const char* const kLVNodesSql =
    "Select \"LVNodes\".*,\"Coors\".*, \"LVConsumers\".GUID as LVCONSGUID, \"LVConsumers\".\"onBalance\",  "
    "\"LVConsumers\".\"Phase\", \"LVConsumers\".\"TypeLoad\", \"LVConsumers\".\"Pust\", \"LVConsumers\".\"CosFi\",  "
    "\"LVConsumers\".\"TypicalLoadCurve\" from \"LVNodes\"  Inner join \"Coors\" on \"Coors\".GUID=\"LVNodes\".GUID  "
    "left join \"LVConsumers\" on \"LVConsumers\".GUID=\"LVNodes\".guid Where \"LVNodes\".\"OwnerGUID\" in ({keys}) "
    "order by \"LVNodes\".\"OwnerGUID\", \"LVNodes\".GUID";

const char* const kLVLinesSql =
    " SELECT  \"LVLines\".* from \"LVLines\" Where \"LVLines\".\"OwnerGUID\" in ({keys}) "
    "order by \"LVLines\".\"OwnerGUID\", \"LVLines\".GUID";

// A statement over a slice of feeders (or 0.38 kV lines).
Rows Query(DbConnection& db, const char* sql, const Keys& keys) { return Rows(db, QString::fromUtf8(sql), keys); }

// A negative owner column gives OwnerGUID -1. The company level has no owner column.
TOwnerItem OwnerOf(const Rows& r, int guid, int owner, int name, int lvl)
{
    TOwnerItem item;
    item.GUID = r.i32(guid);
    item.OwnerGUID = owner < 0 ? -1 : r.i32(owner);
    item.Name = r.text(name);
    item.Lvl = lvl;
    return item;
}

// Headers and owners of the feeders (a feeder without a row keeps an empty header).
std::unordered_map<qint32, std::unique_ptr<TFider>> ReadOwners(DbConnection& db, const Keys& guids)
{
    // Every requested key gets a TFider before any row is read. A feeder with no row therefore
    // keeps a header with only its key, and callers can use at() without a lookup failure.
    std::unordered_map<qint32, std::unique_ptr<TFider>> result;
    for (qint32 guid : guids) {
        auto fider = std::make_unique<TFider>();
        fider->GUID = guid;
        result.emplace(guid, std::move(fider));
    }
    Rows r = Query(db, kOwnersSql, guids);
    // Column indexes are resolved once, before the row loop.
    const int cGuid = r.column("GUID"), cName = r.column("NAME"), cDkor = r.column("Dkor"), cUnom = r.column("Unom");
    const int cAo = r.column("AOGUID"), cAoName = r.column("AOName");
    const int cPes = r.column("PESGUID"), cPesOwner = r.column("PESOwnerGUID"), cPesName = r.column("PESName");
    const int cRes = r.column("RESGUID"), cResOwner = r.column("RESOwnerGUID"), cResName = r.column("RESName");
    const int cSt = r.column("StationGUID"), cStOwner = r.column("StationOwnerGUID"), cStName = r.column("StationName");
    const int cSec = r.column("SectionGUID"), cSecOwner = r.column("SectionOwnerGUID"), cSecName = r.column("SectionName");
    std::set<qint32> seen;
    while (r.next()) {
        const qint32 guid = r.i32(cGuid);
        auto found = result.find(guid);
        // Rows for keys outside the request are skipped, and so is any later row of a feeder
        // already filled.
        if (found == result.end() || !seen.insert(guid).second)
            continue; // the first row of a feeder counts
        TFider& f = *found->second;
        f.Name = r.text(cName);
        f.Dkor = r.dateTime(cDkor);
        f.Unom = r.real(cUnom);
        f.OunerGUID = r.i32(cSec);
        f.Owner.AOEnerg = OwnerOf(r, cAo, -1, cAoName, kLevelCompany);
        f.Owner.PES = OwnerOf(r, cPes, cPesOwner, cPesName, kLevelBranch);
        f.Owner.RES = OwnerOf(r, cRes, cResOwner, cResName, kLevelDistrict);
        f.Owner.Station = OwnerOf(r, cSt, cStOwner, cStName, kLevelCentre);
        f.Owner.Section = OwnerOf(r, cSec, cSecOwner, cSecName, kLevelSection);
    }
    return result;
}

// The rows of one statement over many feeders, kept per feeder until each feeder is built.
using Scheme = std::unordered_map<qint32, std::unique_ptr<TFider>>;

// The small tables the scheme of a feeder refers to, read once for a load.
struct SchemeLookups {
    std::unordered_map<qint32, QString> balances; // "Owners"
    struct Structure {
        qint16 ident;
        QString name;
        QString shortName;
    };
    std::unordered_map<qint32, Structure> structures;
    struct Windings {
        double high;
        double low;
    };
    std::unordered_map<qint32, Windings> twoWinding;   // "Transforms2"
    std::unordered_set<qint32> otherTransformers;       // "Transforms3", "TransformsA", "TransformsSS"
    std::unordered_map<qint32, qint32> referenceKinds; // "References"
    std::unordered_set<qint32> conductors;              // "Provods"
    std::unordered_map<qint32, double> sectionVoltage;  // the feeders of the slice with their whole chain

    // The kind of equipment a node's entry is, when it is a transformer of one of the four books.
    std::optional<qint32> TransformerKind(qint32 transf) const
    {
        // An entry counts as a transformer only if it is in one of the four transformer tables and
        // also has a "References" row. Otherwise the result is empty and BuildNodes stores kind 0.
        if (!twoWinding.count(transf) && !otherTransformers.count(transf))
            return std::nullopt;
        const auto kind = referenceKinds.find(transf);
        return kind == referenceKinds.end() ? std::nullopt : std::optional<qint32>(kind->second);
    }
};

SchemeLookups ReadLookups(DbConnection& db)
{
    SchemeLookups l;
    {
        // Each reference table is read whole with an empty parameter list. Each block ends its
        // Rows before the next statement starts.
        Rows r(db, QStringLiteral(R"(select "Ident", "Name" from "Owners")"), std::vector<QVariant>{});
        while (r.next())
            l.balances.emplace(r.i32(0), r.text(1));
    }
    {
        Rows r(db, QStringLiteral(R"(select "Ident", "Name", "ShortName" from "Structures")"), std::vector<QVariant>{});
        while (r.next())
            l.structures.emplace(r.i32(0), SchemeLookups::Structure{r.i16(0, "Structure"), r.text(1), r.text(2)});
    }
    {
        Rows r(db, QStringLiteral(R"(select "Ident", "UnomB", "UnomH" from "Transforms2")"), std::vector<QVariant>{});
        while (r.next())
            l.twoWinding.emplace(r.i32(0), SchemeLookups::Windings{r.real(1), r.real(2)});
    }
    // The three other transformer tables contribute only their keys; their voltages are not
    // needed.
    for (const char* table : {"Transforms3", "TransformsA", "TransformsSS"}) {
        Rows r(db, QStringLiteral(R"(select "Ident" from "%1")").arg(QLatin1String(table)), std::vector<QVariant>{});
        while (r.next())
            l.otherTransformers.insert(r.i32(0));
    }
    {
        Rows r(db, QStringLiteral(R"(select "Ident", "ReferenceType" from "References")"), std::vector<QVariant>{});
        while (r.next())
            l.referenceKinds.emplace(r.i32(0), r.i32(1));
    }
    {
        Rows r(db, QStringLiteral(R"(select "Ident" from "Provods")"), std::vector<QVariant>{});
        while (r.next())
            l.conductors.insert(r.i32(0));
    }
    return l;
}

// The feeders whose whole chain of owners exists, with their section's voltage.
const char* const kChainsSql =
    "select f.\"GUID\", s.\"Unom\" from \"AOEnergo\" e inner join \"PES\" p on (e.\"GUID\"=p.\"OwnerGUID\") inner join "
    "\"RES\" r on (p.\"GUID\"=r.\"OwnerGUID\") inner join \"Centers\" c on (r.\"GUID\"=c.\"OwnerGUID\") inner join "
    "\"Sections\" s on (c.\"GUID\"=s.\"OwnerGUID\") inner join \"Fiders\" f on (s.\"GUID\"=f.\"OwnerGUID\") and "
    "f.\"GUID\" in ({keys})";

// One row of the line statement: a line, or one of its sections. Balance, structure and the second
// conductor stay QVariant, so a null can still be told apart from a value.
struct LineRow {
    qint32 guid, owner, node1, node2, provod;
    QString info;
    qint16 state, kpl;
    double length, idop1, idop2;
    QVariant balance, structure;
    QDateTime dbb;
    QVariant provod2;
    double length2;
};

// Read once and shared by BuildNodes (for the transformer branches) and BuildLines, so the line
// statement runs once per slice.
std::vector<LineRow> ReadLineRows(DbConnection& db, const Keys& keys)
{
    std::vector<LineRow> rows;
    Rows r = Query(db, kLinesSql, keys);
    const int cGuid = r.column("GUID"), cOwner = r.column("OwnerGUID"), cN1 = r.column("Node1"),
              cN2 = r.column("Node2"), cInfo = r.column("Info"), cProvod = r.column("Provod"),
              cState = r.column("State"), cLen = r.column("LineLength"), cKpl = r.column("Kpl"),
              cBal = r.column("onBalance"), cI1 = r.column("Idop1"), cI2 = r.column("Idop2"),
              cStruct = r.column("Structures"), cDbb = r.column("DBB"), cProvod2 = r.column("Provod2"),
              cLen2 = r.column("LineLength2");
    while (r.next())
        rows.push_back({r.i32(cGuid), r.i32(cOwner), r.i32(cN1), r.i32(cN2), r.i32(cProvod), r.text(cInfo),
                        r.i16(cState, "State"), r.i16(cKpl, "Kpl"), r.real(cLen), r.real(cI1), r.real(cI2),
                        r.value(cBal), r.value(cStruct), r.dateTime(cDbb), r.value(cProvod2), r.real(cLen2)});
    return rows;
}

// Nodes of the feeders, one per row the node statement of a feeder gives: a node is read when its
// balance group exists, once per transformer branch it is an end of (once when none), high-voltage
// sides first, then low-voltage sides, then the others; the transformer sides take their voltages and
// the head node is added when it is missing.
void BuildNodes(DbConnection& db, Scheme& scheme, const Keys& keys, const std::vector<LineRow>& lines, const SchemeLookups& l)
{
    struct Branch {
        qint32 node1, node2;
    };
    // The transformer branches by end node, each line once (the line rows repeat a line per section).
    std::unordered_map<qint32, std::vector<Branch>> branches;
    std::unordered_set<qint32> seen;
    for (const LineRow& line : lines) {
        // A line with conductor -1 is taken as a transformer branch. The seen set keeps a line
        // that appears once per section from being counted more than once.
        if (line.provod != -1 || !seen.insert(line.guid).second)
            continue;
        branches[line.node1].push_back({line.node1, line.node2});
        // A branch whose ends are the same node is listed once under that node.
        if (line.node2 != line.node1)
            branches[line.node2].push_back({line.node1, line.node2});
    }

    struct NodeRow {
        int blv;
        qint32 guid;
        std::unique_ptr<TACNodeLoadInfo> node;
        qint32 low; // the branch's low-voltage end
    };
    std::unordered_map<qint32, std::vector<NodeRow>> perFeeder;
    Rows r = Query(db, kNodesSql, keys);
    const int cGuid = r.column("GUID"), cOwner = r.column("OwnerGUID"), cName = r.column("Name"),
              cBal = r.column("onBalance"), cInfo = r.column("Info"), cTp = r.column("TPType"),
              cTransf = r.column("Transf"), cX = r.column("X"), cY = r.column("Y"), cDx = r.column("deltaX"),
              cDy = r.column("deltaY"), cRule = r.column("Rule"), cAdd = r.column("Additional"),
              cBase = r.column("BaseGenerator"), cUgen = r.column("UNOMGEN"), cQmin = r.column("Qmin"),
              cQmax = r.column("Qmax");
    while (r.next()) {
        const qint32 owner = r.i32(cOwner);
        const auto section = l.sectionVoltage.find(owner);
        // A node is dropped when its feeder lacks a full owner chain (it is not in sectionVoltage)
        // or when its balance group is null.
        if (section == l.sectionVoltage.end() || r.isNull(cBal))
            continue;
        const auto balance = l.balances.find(r.i32(cBal));
        // A balance group key that is missing from "Owners" also drops the node.
        if (balance == l.balances.end())
            continue;
        auto node = std::make_unique<TACNodeLoadInfo>();
        TACNodeSaveInfo& si = node->si;
        si.GUID = r.i32(cGuid);
        si.Name = r.text(cName);
        si.OwnerGUID = owner;
        // TypeNode is 0 for the head node (its key equals the feeder's key) and 1 for others. A
        // generator row below overrides it to 2.
        si.TypeNode = si.GUID == owner ? 0 : 1;
        si.Balance.Ident = balance->first;
        si.Balance.Text = balance->second;
        si.SetTransf(r.i32(cTransf));
        node->info = r.text(cInfo);
        node->ReferenceType = l.TransformerKind(si.Transf()).value_or(0);
        if (!r.isNull(cBase)) {
            si.TypeNode = 2;
            si.GenType = r.i16(cBase, "GenType");
            si.UnomGen = r.real(cUgen);
            si.Qmin = r.real(cQmin);
            si.Qmax = r.real(cQmax);
        }
        si.TPType = r.i16(cTp, "TPType");
        si.X = r.i32(cX);
        si.Y = r.i32(cY);
        si.deltaX = r.i16(cDx, "deltaX");
        si.deltaY = r.i16(cDy, "deltaY");
        si.Additional = r.i32(cAdd);
        si.Rule = r.i16(cRule, "Rule");
        // Every node starts at its section's voltage. The second pass changes it only for
        // transformer sides.
        node->Unom = section->second;
        auto& rows = perFeeder[owner];
        const auto touching = branches.find(si.GUID);
        // A node that ends no branch yields one row with blv -1.
        if (touching == branches.end()) {
            rows.push_back({-1, si.GUID, std::move(node), 0});
            continue;
        }
        for (size_t b = 0; b < touching->second.size(); ++b) {
            const Branch& branch = touching->second[b];
            // The head node is always -1. A node is 1 as a branch's node1 (high side) and 0 as its
            // node2. A branch whose ends are the same node gives 1.
            const int blv = si.GUID == owner ? -1 : (si.GUID == branch.node1 ? 1 : (si.GUID == branch.node2 ? 0 : -1));
            // A node on several branches yields one row per branch: all but the last get a copy,
            // and the last takes the original. For example, node 12 on branches 12→15 and 9→12
            // gives a row with blv 1 and low 15, and a row with blv 0 and low 12.
            auto copy = b + 1 < touching->second.size() ? std::make_unique<TACNodeLoadInfo>(*node) : std::move(node);
            rows.push_back({blv, si.GUID, std::move(copy), branch.node2});
        }
    }

    for (auto& [owner, rows] : perFeeder) {
        // Sorting 1 before 0 before -1 handles every high side before any low side, so lowSides is
        // complete before a low side looks up its voltage. The stable sort keeps branch order for
        // each node.
        std::stable_sort(rows.begin(), rows.end(), [](const NodeRow& a, const NodeRow& b) {
            return a.blv != b.blv ? a.blv > b.blv : a.guid < b.guid;
        });
        struct RecLV {
            qint32 Guid;
            double Unom;
        };
        std::vector<RecLV> lowSides;
        TFider& fider = *scheme.at(owner);
        for (NodeRow& row : rows) {
            TACNodeLoadInfo& n = *row.node;
            const auto windings = l.twoWinding.find(n.si.Transf());
            const double high = windings == l.twoWinding.end() ? 0 : windings->second.high;
            const double low = windings == l.twoWinding.end() ? 0 : windings->second.low;
            if (row.blv == 1) {
                // High-voltage side of a transformer branch: its low side takes the low winding's voltage
                // when the section's voltage is the high winding's, else the high winding's voltage.
                n.LVNode = row.low;
                RecLV rec{row.low, 0};
                // Worked case: a 10 kV section with 10/0.4 windings leaves the high side at 10 and
                // gives the low side 0.4. A 6 kV section with the same windings sets the high side
                // to 10 and gives the low side 10 as well.
                if (SameValue(n.Unom, high)) {
                    rec.Unom = low;
                } else {
                    n.Unom = high;
                    rec.Unom = n.Unom;
                }
                lowSides.push_back(rec);
            } else if (row.blv == 0) {
                // A low side with no matching high-side record from this feeder gets 0.
                n.Unom = 0;
                for (const RecLV& rec : lowSides)
                    if (rec.Guid == row.low) {
                        n.Unom = rec.Unom;
                        break;
                    }
            }
            // Rows are appended in sorted order, so a node on two branches appears twice in the
            // feeder's list.
            fider.FNodesList.push_back(std::move(row.node));
        }
    }
    // Covers every feeder of the scheme, including those with no node rows at all, so each one
    // ends up with a head node.
    for (auto& [guid, f] : scheme) {
        bool head = false;
        for (const auto& n : f->FNodesList)
            head = head || n->si.GUID == n->si.OwnerGUID;
        if (!head) {
            // The added head node takes the feeder's own key as both key and owner and has no
            // transformer (-1).
            TACNodeLoadInfo& n = *f->AddNode();
            n.si.GUID = guid;
            n.si.OwnerGUID = guid;
            n.si.TypeNode = 0;
            n.si.SetTransf(-1);
        }
    }
}

// Lines of the feeders with their sections, one after the other per line as the line statement of a
// feeder gives them.
void BuildLines(Scheme& scheme, const std::vector<LineRow>& rows, const SchemeLookups& l)
{
    TFider* fider = nullptr;
    qint32 currentFider = 0;
    std::unordered_map<qint32, TACLineLoadInfo*> byGuid;
    bool havePrevious = false;
    qint32 previous = 0;
    for (const LineRow& row : rows) {
        // The per-line map and the section state belong to one feeder and are reset whenever the
        // owner changes. This depends on the statement's grouping by owner.
        if (!fider || row.owner != currentFider) {
            currentFider = row.owner;
            fider = scheme.at(row.owner).get();
            byGuid.clear();
            havePrevious = false;
        }
        // The reference kinds of the entries the row names, its conductor (when it is one) and its
        // section's entry: one row per distinct entry that has a kind, one row without a kind otherwise.
        std::vector<qint32> entries;
        // Keeps only entries that have a reference kind, each at most once, in the order met.
        auto consider = [&](qint32 entry) {
            if (l.referenceKinds.count(entry) && std::find(entries.begin(), entries.end(), entry) == entries.end())
                entries.push_back(entry);
        };
        // The main conductor counts only when it is in "Provods". The second conductor counts only
        // when it is not null.
        if (l.conductors.count(row.provod))
            consider(row.provod);
        if (!row.provod2.isNull())
            consider(row.provod2.toInt());
        std::vector<qint32> kinds;
        for (qint32 entry : entries)
            kinds.push_back(l.referenceKinds.at(entry));
        if (kinds.empty())
            kinds.push_back(0);
        // Each kind makes one pass. The first pass fills the line. Because it sets previous to
        // this row's key, every further kind of the same row, and every later row of that line,
        // adds a section with its own kind.
        for (qint32 kind : kinds) {
            TACLineLoadInfo*& line = byGuid[row.guid];
            // The line is created on its first row and found through byGuid after that.
            if (!line)
                line = fider->AddLine();
            auto addSection = [&] {
                TDoubleLine& d = *line->AddDLine();
                d.Provod = IntValue(row.provod2);
                d.LineLength = row.length2;
                d.ReferenceType = kind;
            };
            // For example, a line with two section rows and one kind each: the first row fills the
            // header, and the second row adds a section.
            if (havePrevious && row.guid == previous) {
                addSection();
                continue;
            }
            havePrevious = true;
            previous = row.guid;
            TACLineSaveInfo& si = line->si;
            si.GUID = row.guid;
            si.OwnerGUID = row.owner;
            line->info = row.info;
            // A null or unknown balance group leaves the text empty. The ident is stored either
            // way.
            const auto balance = row.balance.isNull() ? l.balances.end() : l.balances.find(row.balance.toInt());
            si.onBalance.Ident = IntValue(row.balance);
            si.onBalance.Text = balance == l.balances.end() ? QString() : balance->second;
            // A null structure is looked up as 0. When there is no match, the line keeps its
            // default structure.
            const auto structure = l.structures.find(row.structure.isNull() ? 0 : row.structure.toInt());
            if (structure != l.structures.end()) {
                si.Structure.Ident = structure->second.ident;
                si.Structure.Name = structure->second.name;
                si.Structure.ShortName = structure->second.shortName;
            }
            si.State = quint8(row.state);
            line->ReferenceType = kind;
            si.node1 = row.node1;
            si.node2 = row.node2;
            si.Provod = row.provod;
            si.LineLength = row.length;
            si.Kpl = row.kpl;
            si.Idop1 = row.idop1;
            si.Idop2 = row.idop2;
            si.DBB = row.dbb;
            // With conductor -2 the first row also carries a section, which is added right after
            // the header.
            if (si.Provod == -2)
                addSection();
        }
    }
}

void ReadExLines(DbConnection& db, Scheme& scheme, const Keys& keys)
{
    // Links are filed under the feeder owning their first node. Fider2GUID comes from the left
    // join and belongs to the second node's feeder.
    Rows r = Query(db, kExLinesSql, keys);
    const int cFider = r.column("FiderGUID"), cG1 = r.column("GUID1"), cG2 = r.column("GUID2"),
              cState = r.column("State"), cOther = r.column("OwnerGUID");
    while (r.next()) {
        TExLine& link = *scheme.at(r.i32(cFider))->FExLines.AddExLine();
        link.GUID1 = r.i32(cG1);
        link.GUID2 = r.i32(cG2);
        link.State = r.i16(cState, "State");
        link.Fider2GUID = r.i32(cOther);
    }
}

// The scheme of the feeders: nodes, lines and links.
void ReadSchemes(DbConnection& db, Scheme& scheme, const Keys& keys, SchemeLookups& lookups)
{
    // The lookups are shared across slices, so the previous slice's chains are cleared before this
    // slice's are read.
    lookups.sectionVoltage.clear();
    {
        Rows r = Query(db, kChainsSql, keys);
        while (r.next())
            lookups.sectionVoltage.emplace(r.i32(0), r.real(1));
    }
    // Chains must be read before nodes, which BuildNodes filters by them. Line rows are read
    // before nodes because the branches come from them.
    const std::vector<LineRow> lines = ReadLineRows(db, keys);
    BuildNodes(db, scheme, keys, lines, lookups);
    BuildLines(scheme, lines, lookups);
    ReadExLines(db, scheme, keys);
}

void ReadLVNodesAndLines(DbConnection& db, std::vector<TLVFider*>& lines, const std::vector<qint32>& guids)
{
    // Maps 0.38 kV line keys to the loaded lines. Nodes and segments are attached through it by
    // their owner key.
    std::unordered_map<qint32, TLVFider*> byGuid;
    for (TLVFider* lv : lines)
        byGuid.emplace(lv->GUID, lv);
    // The keys here are 0.38 kV line keys, sliced like the feeder keys so each statement stays
    // within kKeysPerStatement.
    ForEachSlice(guids, kKeysPerStatement, [&](const Keys& keys) {
        {
            Rows r = Query(db, kLVNodesSql, keys);
            const int cOwner = r.column("OwnerGUID"), cGuid = r.column("GUID"), cName = r.column("Name"),
                      cInfo = r.column("Info"), cTab = r.column("TabOrder"), cX = r.column("X"), cY = r.column("Y"),
                      cDx = r.column("deltaX"), cDy = r.column("deltaY"), cRule = r.column("Rule"),
                      cAdd = r.column("Additional"), cCons = r.column("LVCONSGUID"), cBal = r.column("onBalance"),
                      cPhase = r.column("Phase"), cLoad = r.column("TypeLoad"), cPust = r.column("Pust"),
                      cCos = r.column("CosFi");
            while (r.next()) {
                auto node = std::make_unique<TLVNode>();
                node->Name = r.text(cName);
                node->info = r.text(cInfo);
                node->TabOrder = r.i32(cTab);
                node->X = r.i32(cX);
                node->Y = r.i32(cY);
                node->deltaX = r.i32(cDx);
                node->deltaY = r.i32(cDy);
                node->Rule = r.i16(cRule, "Rule");
                node->Additional = r.i32(cAdd);
                node->GUID = r.i32(cGuid);
                // A consumer is attached only when the joined consumer key reads as nonzero.
                if (r.i32(cCons) != 0) {
                    node->Consumer = std::make_unique<TLVConsumer>();
                    node->Consumer->onBalance = r.i16(cBal, "onBalance");
                    node->Consumer->phase = r.i16(cPhase, "phase");
                    node->Consumer->typeload = r.i16(cLoad, "typeload");
                    node->Consumer->Pust = r.real(cPust);
                    node->Consumer->cosfi = r.real(cCos);
                }
                byGuid.at(r.i32(cOwner))->AddNode(std::move(node));
            }
        }
        Rows r = Query(db, kLVLinesSql, keys);
        const int cOwner = r.column("OwnerGUID"), cGuid = r.column("GUID"), cInfo = r.column("Info"),
                  cState = r.column("State"), cN1 = r.column("Node1"), cN2 = r.column("Node2"),
                  cPhase = r.column("Phase"), cPp = r.column("ProvodPhase"), cPn = r.column("ProvodNull"),
                  cLen = r.column("LineLength"), cKpl = r.column("Kpl"), cBal = r.column("onBalance"),
                  cStruct = r.column("Structures");
        while (r.next()) {
            auto line = std::make_unique<TLVLine>();
            line->info = r.text(cInfo);
            line->State = r.i16(cState, "State");
            line->node1 = r.i32(cN1);
            line->node2 = r.i32(cN2);
            line->phase = r.i16(cPhase, "phase");
            line->provodphase = r.i32(cPp);
            line->provodnull = r.i32(cPn);
            line->length = r.real(cLen);
            line->Kpl = r.i16(cKpl, "Kpl");
            line->onBalance = r.i16(cBal, "onBalance");
            line->structurte = r.i16(cStruct, "structurte");
            line->GUID = r.i32(cGuid);
            byGuid.at(r.i32(cOwner))->AddLine(std::move(line));
        }
    });
}

// The balance groups and structures the 0.38 kV lines name join the container's tables, as those of the
// medium-voltage schemes do: they travel with the file and are compared with the target.
void ReportLVReferences(TALLFiders& all, const std::vector<TLVFider*>& lines, const SchemeLookups& lookups)
{
    const auto balance = [&](qint32 ident) {
        // Key 0 is not reported as a balance group.
        if (ident == 0)
            return;
        const auto found = lookups.balances.find(ident);
        // A group missing from "Owners" is still reported, with empty text.
        all.AddBalance({ident, found == lookups.balances.end() ? QString() : found->second});
    };
    for (const TLVFider* lv : lines) {
        for (int n = 0; n < lv->CountNodes(); ++n)
            if (const TLVConsumer* consumer = lv->Node(n)->Consumer.get())
                balance(consumer->onBalance);
        for (int i = 0; i < lv->CountLines(); ++i) {
            const TLVLine& segment = *lv->Line(i);
            balance(segment.onBalance);
            if (segment.structurte == 0)
                continue;
            // An unknown structure is reported with empty names, not skipped.
            const auto found = lookups.structures.find(segment.structurte);
            all.AddStructure(found == lookups.structures.end()
                                 ? TStructureItem{segment.structurte, QString(), QString()}
                                 : TStructureItem{segment.structurte, found->second.name, found->second.shortName});
        }
    }
}

// The 0.38 kV lines of the feeders, appended in feeder order, with their nodes and segments.
void ReadLVFidersOf(DbConnection& db, TALLFiders& all, const Keys& feeders, const SchemeLookups& lookups)
{
    std::unordered_map<qint32, std::vector<std::unique_ptr<TLVFider>>> byFeeder;
    std::vector<qint32> lvGuids;
    std::vector<TLVFider*> lines;
    {
        Rows r = Query(db, kLVFidersSql, feeders);
        const int cFider = r.column("FiderGUID"), cName = r.column("Name"), cDkor = r.column("Dkor"),
                  cGuid = r.column("GUID"), cOwner = r.column("OwnerGUID"), cUnom = r.column("Unom");
        while (r.next()) {
            auto lv = std::make_unique<TLVFider>();
            lv->Name = r.text(cName);
            lv->Unom = r.real(cUnom);
            lv->Dkor = r.dateTime(cDkor);
            lv->GUID = r.i32(cGuid);
            lv->OwnerGUID = r.i32(cOwner);
            lv->FiderGUID = r.i32(cFider);
            // Each 0.38 kV line takes the container's current options.
            lv->Options = all.Options;
            lvGuids.push_back(lv->GUID);
            lines.push_back(lv.get());
            byFeeder[r.i32(cFider)].push_back(std::move(lv));
        }
    }
    ReadLVNodesAndLines(db, lines, lvGuids);
    ReportLVReferences(all, lines, lookups);
    // Lines are adopted in the order of the given feeder keys, not in statement order. Erasing the
    // entry means a repeated key adopts its lines only once.
    for (qint32 feeder : feeders) {
        auto found = byFeeder.find(feeder);
        if (found == byFeeder.end())
            continue;
        for (auto& lv : found->second)
            all.AdoptLVFider(std::move(lv));
        byFeeder.erase(found);
    }
}

QString MessageOf(const std::exception& error)
{
    // A database error gets its readable text and a range error its own message. Any other
    // exception falls back to what().
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return ReadableMessage(*db);
    if (const auto* range = dynamic_cast<const RangeError*>(&error))
        return range->message();
    return QString::fromUtf8(error.what());
}

// Loads one slice of new feeders, in order.
void LoadSlice(DbConnection& db, TALLFiders& all, const Keys& guids, std::optional<SchemeLookups>& lookups)
{
    // Headers exist for every key of the slice, so at() below cannot miss.
    Scheme headers = ReadOwners(db, guids);
    std::vector<TFiderClass*> feeders;
    for (qint32 guid : guids) {
        TFiderClass* f = all.NewFider(guid);
        const TFider& header = *headers.at(guid);
        // The owners are reported before the header is taken, while the raw header still holds
        // them.
        f->ReportOwners(header.Owner);
        f->TakeHeader(header);
        feeders.push_back(f);
    }

    // Schemes of the feeders that carry one; a failure is shown and leaves its feeders without scheme
    // and sample dates.
    std::vector<qint32> withScheme;
    // Only feeders whose options ask for topology read a scheme. Their options come from the
    // container through the constructor.
    for (TFiderClass* f : feeders)
        if (Has(f->Options, flTopology))
            withScheme.push_back(f->GUID());
    std::set<qint32> failed;
    if (!withScheme.empty()) {
        // The lookups are read on first need and kept for later slices of the same load.
        if (!lookups)
            lookups = ReadLookups(db);
        Scheme scheme;
        for (qint32 guid : withScheme)
            scheme.emplace(guid, std::make_unique<TFider>());
        try {
            ReadSchemes(db, scheme, withScheme, *lookups);
            for (TFiderClass* f : feeders)
                if (auto found = scheme.find(f->GUID()); found != scheme.end())
                    f->TakeScheme(*found->second);
        } catch (const RangeError& error) {
            // Find the feeders whose rows do not fit, one by one, so that the others keep their scheme.
            Interaction().showMessage(MessageKind::Error, error.message());
            for (TFiderClass* f : feeders) {
                if (!Has(f->Options, flTopology))
                    continue;
                Scheme one;
                one.emplace(f->GUID(), std::make_unique<TFider>());
                try {
                    // The one-feeder retry isolates the feeder whose rows raise the error. Every
                    // feeder that fails again is recorded, and the others get their scheme.
                    ReadSchemes(db, one, {f->GUID()}, *lookups);
                    f->TakeScheme(*one.at(f->GUID()));
                } catch (const std::exception&) {
                    failed.insert(f->GUID());
                }
            }
        } catch (const std::exception& error) {
            Interaction().showMessage(MessageKind::Error, MessageOf(error));
            // Any other error marks the whole slice's scheme as failed.
            failed.insert(withScheme.begin(), withScheme.end());
        }
    }

    std::vector<TFiderClass*> withDates;
    // Sample dates are read only for feeders whose scheme did not fail and whose own table is
    // still empty.
    for (TFiderClass* f : feeders)
        if (!failed.count(f->GUID()) && f->SampleDates().empty())
            withDates.push_back(f);
    ReadFidersSampleDates(db, all, withDates);

    // The 0.38 kV lines need the lookups even when no feeder of the slice read a scheme.
    if (!lookups)
        lookups = ReadLookups(db);
    ReadLVFidersOf(db, all, guids, *lookups);
}

} // namespace

bool GetFile(QString& file, const QString& filter, const QString& defaultExtension)
{
    const QString chosen = Interaction().askOpenFile(filter, defaultExtension);
    // A cancelled choice returns false and leaves `file` unchanged.
    if (chosen.isEmpty())
        return false;
    file = chosen;
    return true;
}

bool OpenBD(DbConnection& source, TALLFiders& all, bool isRead)
{
    bool result = false;
    try {
        // The file is asked for only when none is set, and the choice is stored straight into
        // FileBD.
        if (all.FileBD.isEmpty() && !GetFile(all.FileBD, QStringLiteral("БД|*.gdb|БД|*.fdb"), QStringLiteral("gdb")))
            return false;
        source.setDatabase(all.FileBD);
        // The result becomes true once the database is switched. A later failure while reading
        // dates still returns true.
        result = true;
        if (isRead)
            ReadAllSampleDates(source, all);
    } catch (const std::exception&) {
        // Switching databases or reading the dates failed: the result tells how far it got.
    }
    return result;
}

void AddFidersBD(DbConnection& source, TALLFiders& all, const std::vector<qint32>& fiderGUIDs)
{
    // A database load is not file data, so both file-exchange flags are cleared before any feeder
    // copies the options.
    Exclude(all.Options, flXML_Read);
    Exclude(all.Options, flXML_Write);
    std::vector<qint32> fresh;
    std::set<qint32> taken;
    // Keys already in the container and repeated keys are dropped. The first occurrence keeps its
    // order.
    for (qint32 guid : fiderGUIDs)
        if (!all.FindFiderGuid(guid) && taken.insert(guid).second)
            fresh.push_back(guid);
    // One lookup set serves every slice of this call.
    std::optional<SchemeLookups> lookups;
    ForEachSlice(fresh, kKeysPerStatement, [&](const Keys& slice) { LoadSlice(source, all, slice, lookups); });
}

void AddFiderBD(DbConnection& source, TALLFiders& all, qint32 fiderGUID) { AddFidersBD(source, all, {fiderGUID}); }

std::unique_ptr<TFider> ReadFiderOwners(DbConnection& source, qint32 fiderGUID)
{
    Scheme headers = ReadOwners(source, {fiderGUID});
    // A feeder with no owner row gives a header that holds only its key.
    return std::move(headers.at(fiderGUID));
}

void ReadFiderTopology(DbConnection& source, qint32 fiderGUID, TFider& fider)
{
    Scheme one;
    one.emplace(fiderGUID, std::make_unique<TFider>());
    // Each call reads the reference tables anew.
    SchemeLookups lookups = ReadLookups(source);
    ReadSchemes(source, one, {fiderGUID}, lookups);
    TFider& read = *one.at(fiderGUID);
    // Nodes and lines are appended to what the feeder already has; links are copied.
    for (auto& n : read.FNodesList)
        fider.FNodesList.push_back(std::move(n));
    for (auto& l : read.FLinesList)
        fider.FLinesList.push_back(std::move(l));
    for (int i = 0; i < read.FExLines.ExLinesCount(); ++i)
        *fider.FExLines.AddExLine() = *read.FExLines.ExLine(i);
}

void ReadFiderExLines(DbConnection& source, qint32 fiderGUID, TFider& fider)
{
    Scheme one;
    one.emplace(fiderGUID, std::make_unique<TFider>());
    // Reads only the links, without the chains or lookups the scheme needs.
    ReadExLines(source, one, {fiderGUID});
    TFider& read = *one.at(fiderGUID);
    for (int i = 0; i < read.FExLines.ExLinesCount(); ++i)
        *fider.FExLines.AddExLine() = *read.FExLines.ExLine(i);
}

void ReadLVFiders(DbConnection& source, TALLFiders& all, qint32 fiderGUID)
{
    // The lookups are read for this call alone.
    ReadLVFidersOf(source, all, {fiderGUID}, ReadLookups(source));
}
