#include "exchange/FiderLoading.h"

#include "common/UserInteraction.h"
#include "common/Value.h"
#include "database/DataModules.h"
#include "database/DbError.h"
#include "exchange/LoadRows.h"
#include "exchange/SampleReading.h"

#include <set>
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

const char* const kNodesSql =
    " select CASE WHEN (nod.\"GUID\"<>nod.\"OwnerGUID\")and(nod.\"GUID\"=ln.\"Node1\")  THEN 1 WHEN "
    "(nod.\"GUID\"<>nod.\"OwnerGUID\")and(nod.\"GUID\"=ln.\"Node2\")  THEN 0 ELSE -1 END AS isBLV "
    ",nod.\"Name\"as \"NodName\",nod.\"GUID\"as\"NodGUID\" ,nod.\"onBalance\",nod.\"Info\",nod.\"TPType\",nod.\"DBB\","
    "nod.\"Transf\" ,cr.\"X\",cr.\"Y\",cr.\"deltaX\",cr.\"deltaY\",cr.\"Rule\",cr.\"Additional\" ,o.\"Name\"as"
    "\"BalanceName\",rf.\"ReferenceType\" , CASE WHEN nod.\"GUID\"=nod.\"OwnerGUID\" THEN 0 ELSE 1 END AS "
    "\"TypeNode\" ,s.\"Unom\"as\"UnomSection\" ,ln.\"Node1\",ln.\"Node2\" ,tr2.\"UnomB\",tr2.\"UnomH\",   "
    "gen.\"BaseGenerator\", gen.\"Unom\" unomgen, gen.\"Qmin\", gen.\"Qmax\", f.\"GUID\" as \"FiderGUID\" from "
    "\"AOEnergo\" e inner join \"PES\" p on (e.\"GUID\"=p.\"OwnerGUID\") inner join \"RES\" r on "
    "(p.\"GUID\"=r.\"OwnerGUID\") inner join \"Centers\" c on (r.\"GUID\"=c.\"OwnerGUID\") inner join \"Sections\" s "
    "on (c.\"GUID\"=s.\"OwnerGUID\") inner join \"Fiders\" f on (s.\"GUID\"=f.\"OwnerGUID\") and f.\"GUID\" in ({keys}) "
    "left outer join \"Nodes\" nod on (f.\"GUID\"=nod.\"OwnerGUID\") left outer join  \"Coors\" cr  on "
    "(cr.\"GUID\"=nod.\"GUID\") inner join \"Owners\" o  on (o.\"Ident\"=nod.\"onBalance\") left outer join "
    "\"Transforms2\" tr2 on (tr2.\"Ident\"=nod.\"Transf\") left outer join \"Transforms3\" tr3 on "
    "(tr3.\"Ident\"=nod.\"Transf\") left outer join \"TransformsA\" trA on (trA.\"Ident\"=nod.\"Transf\") left "
    "outer join \"TransformsSS\" trSS on (trSS.\"Ident\"=nod.\"Transf\") left outer join \"References\" rf on "
    "(rf.\"Ident\"=tr2.\"Ident\") or (rf.\"Ident\"=tr3.\"Ident\") or (rf.\"Ident\"=trA.\"Ident\") or "
    "(rf.\"Ident\"=trSS.\"Ident\") left outer join \"Lines\" ln on ((ln.\"Node1\"=nod.\"GUID\")and(ln.\"Provod\"=-1)) "
    "or  ((ln.\"Node2\"=nod.\"GUID\")and(ln.\"Provod\"=-1))  left outer join \"Generators\" gen on "
    "(nod.\"GUID\"=gen.\"GUID\") order by 27, 1 desc, 3";

const char* const kLinesSql =
    " select l.\"GUID\", l.\"OwnerGUID\", l.\"Node1\",l.\"Node2\",l.\"Info\",l.\"Provod\",l.\"State\",l.\"LineLength\", "
    "l.\"Kpl\",l.\"onBalance\",l.\"Idop1\",l.\"Idop2\",l.\"Structures\",l.\"DBB\" ,o.\"Name\"as\"BalanceName\" "
    ",s.\"Ident\"as\"StructureIdent\",s.\"Name\"as\"StructureName\",s.\"ShortName\"as\"StructureShortName\" "
    ",d.\"Provod\"as\"Provod2\",d.\"LineLength\"as\"LineLength2\" ,rf.\"ReferenceType\" from \"Lines\" l left outer "
    "join \"Owners\" o  on (o.\"Ident\"=l.\"onBalance\") left outer join \"Structures\" s  on "
    "(s.\"Ident\"=l.\"Structures\") OR ((l.\"Structures\" is null) AND  s.\"Ident\"=0) left outer join "
    "\"DoubleLines\" d  on (d.\"GUID\"=l.\"GUID\") left outer join \"Provods\" pr on (pr.\"Ident\"=l.\"Provod\") left "
    "outer join \"SwitchGR\" sv on (sv.\"Ident\"=l.\"Provod\") left outer join \"References\" rf on "
    "(rf.\"Ident\"=pr.\"Ident\")or (rf.\"Ident\"=d.\"Provod\") where l.\"OwnerGUID\" in ({keys}) "
    "order by l.\"OwnerGUID\", l.\"GUID\", d.RDB$DB_KEY";

const char* const kExLinesSql =
    "Select \"ExLines\".*,N2.\"OwnerGUID\", N1.\"OwnerGUID\" as \"FiderGUID\" from \"ExLines\"    Left  join "
    "\"Nodes\" as N1 on (N1.GUID=\"ExLines\".GUID1)  left join  \"Nodes\" as N2 on (N2.GUID=\"ExLines\".GUID2)  "
    "Where (N1.\"OwnerGUID\" in ({keys})) order by N1.\"OwnerGUID\", \"ExLines\".GUID1, \"ExLines\".GUID2";

const char* const kLVFidersSql =
    "SELECT \"LVFiders\".*, \"Nodes\".\"OwnerGUID\" as \"FiderGUID\" from \"LVFiders\"   left join \"Nodes\" on "
    "\"LVFiders\".\"OwnerGUID\"=\"Nodes\".\"GUID\"  Where \"Nodes\".\"OwnerGUID\" in ({keys}) "
    "order by \"Nodes\".\"OwnerGUID\", \"LVFiders\".\"GUID\"";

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
Rows Query(const char* sql, const Keys& keys) { return Rows(QString::fromUtf8(sql), keys); }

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
std::unordered_map<qint32, std::unique_ptr<TFider>> ReadOwners(const Keys& guids)
{
    std::unordered_map<qint32, std::unique_ptr<TFider>> result;
    for (qint32 guid : guids) {
        auto fider = std::make_unique<TFider>();
        fider->GUID = guid;
        result.emplace(guid, std::move(fider));
    }
    Rows r = Query(kOwnersSql, guids);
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
        if (found == result.end() || !seen.insert(guid).second)
            continue; // the first row of a feeder counts
        TFider& f = *found->second;
        f.Name = r.text(cName);
        f.Dkor = r.dateTime(cDkor);
        f.Unom = r.real(cUnom);
        f.OunerGUID = r.i32(cSec);
        f.Owner.AOEnerg = OwnerOf(r, cAo, -1, cAoName, 0);
        f.Owner.PES = OwnerOf(r, cPes, cPesOwner, cPesName, 1);
        f.Owner.RES = OwnerOf(r, cRes, cResOwner, cResName, 2);
        f.Owner.Station = OwnerOf(r, cSt, cStOwner, cStName, 3);
        f.Owner.Section = OwnerOf(r, cSec, cSecOwner, cSecName, 4);
    }
    return result;
}

// The rows of one statement over many feeders, kept per feeder until each feeder is built.
using Scheme = std::unordered_map<qint32, std::unique_ptr<TFider>>;

struct RecLV {
    qint32 Guid;
    double Unom;
};

// Nodes of the feeders with the transformer-side voltages and the head node added when missing.
void ReadNodes(Scheme& scheme, const Keys& keys)
{
    Rows r = Query(kNodesSql, keys);
    const int cFider = r.column("FiderGUID"), cBlv = r.column("ISBLV"), cName = r.column("NodName"),
              cGuid = r.column("NodGUID"), cBal = r.column("onBalance"), cInfo = r.column("Info"),
              cTp = r.column("TPType"), cTransf = r.column("Transf"), cX = r.column("X"), cY = r.column("Y"),
              cDx = r.column("deltaX"), cDy = r.column("deltaY"), cRule = r.column("Rule"),
              cAdd = r.column("Additional"), cBalName = r.column("BalanceName"), cRef = r.column("ReferenceType"),
              cType = r.column("TypeNode"), cUnom = r.column("UnomSection"), cNode2 = r.column("Node2"),
              cUb = r.column("UnomB"), cUh = r.column("UnomH"), cBase = r.column("BaseGenerator"),
              cUgen = r.column("UNOMGEN"), cQmin = r.column("Qmin"), cQmax = r.column("Qmax");
    qint32 current = 0;
    std::vector<RecLV> lowSides;
    TFider* fider = nullptr;
    while (r.next()) {
        const qint32 owner = r.i32(cFider);
        if (!fider || owner != current) {
            current = owner;
            fider = scheme.at(owner).get();
            lowSides.clear();
        }
        TACNodeLoadInfo& n = *fider->AddNode();
        n.si.GUID = r.i32(cGuid);
        n.si.Name = r.text(cName);
        n.si.OwnerGUID = owner;
        n.si.TypeNode = r.i32(cType);
        n.si.Balance.Ident = r.i32(cBal);
        n.si.Balance.Text = r.text(cBalName);
        n.si.SetTransf(r.i32(cTransf));
        n.info = r.text(cInfo);
        n.ReferenceType = r.i32(cRef);
        if (!r.isNull(cBase)) {
            n.si.TypeNode = 2;
            n.si.GenType = r.i16(cBase, "GenType");
            n.si.UnomGen = r.real(cUgen);
            n.si.Qmin = r.real(cQmin);
            n.si.Qmax = r.real(cQmax);
        }
        n.si.TPType = r.i16(cTp, "TPType");
        n.si.X = r.i32(cX);
        n.si.Y = r.i32(cY);
        n.si.deltaX = r.i16(cDx, "deltaX");
        n.si.deltaY = r.i16(cDy, "deltaY");
        n.si.Additional = r.i32(cAdd);
        n.si.Rule = r.i16(cRule, "Rule");
        n.Unom = r.real(cUnom);
        switch (r.i32(cBlv)) {
        case 1: {
            // High-voltage side of a transformer branch: its low side takes the low winding's voltage when
            // the section's voltage is the high winding's, else the high winding's voltage.
            n.LVNode = r.i32(cNode2);
            RecLV low{n.LVNode, 0};
            if (SameValue(n.Unom, r.real(cUb))) {
                low.Unom = r.real(cUh);
            } else {
                n.Unom = r.real(cUb);
                low.Unom = n.Unom;
            }
            lowSides.push_back(low);
            break;
        }
        case 0: {
            const qint32 low = r.i32(cNode2);
            n.Unom = 0;
            for (const RecLV& rec : lowSides) {
                if (rec.Guid == low) {
                    n.Unom = rec.Unom;
                    break;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    for (auto& [guid, f] : scheme) {
        bool head = false;
        for (const auto& n : f->FNodesList)
            head = head || n->si.GUID == n->si.OwnerGUID;
        if (!head) {
            TACNodeLoadInfo& n = *f->AddNode();
            n.si.GUID = guid;
            n.si.OwnerGUID = guid;
            n.si.TypeNode = 0;
            n.si.SetTransf(-1);
        }
    }
}

void ReadLines(Scheme& scheme, const Keys& keys)
{
    Rows r = Query(kLinesSql, keys);
    const int cGuid = r.column("GUID"), cOwner = r.column("OwnerGUID"), cN1 = r.column("Node1"),
              cN2 = r.column("Node2"), cInfo = r.column("Info"), cProvod = r.column("Provod"),
              cState = r.column("State"), cLen = r.column("LineLength"), cKpl = r.column("Kpl"),
              cBal = r.column("onBalance"), cI1 = r.column("Idop1"), cI2 = r.column("Idop2"), cDbb = r.column("DBB"),
              cBalName = r.column("BalanceName"), cSid = r.column("StructureIdent"),
              cSname = r.column("StructureName"), cSshort = r.column("StructureShortName"),
              cProvod2 = r.column("Provod2"), cLen2 = r.column("LineLength2"), cRef = r.column("ReferenceType");
    TFider* fider = nullptr;
    qint32 currentFider = 0;
    std::unordered_map<qint32, TACLineLoadInfo*> byGuid;
    bool havePrevious = false;
    qint32 previous = 0;
    auto addSection = [&](TACLineLoadInfo& line) {
        TDoubleLine& d = *line.AddDLine();
        d.Provod = r.i32(cProvod2);
        d.LineLength = r.real(cLen2);
        d.ReferenceType = r.i32(cRef);
    };
    while (r.next()) {
        const qint32 owner = r.i32(cOwner);
        if (!fider || owner != currentFider) {
            currentFider = owner;
            fider = scheme.at(owner).get();
            byGuid.clear();
            havePrevious = false;
        }
        const qint32 guid = r.i32(cGuid);
        TACLineLoadInfo*& line = byGuid[guid];
        if (!line)
            line = fider->AddLine();
        if (havePrevious && guid == previous) {
            addSection(*line);
            continue;
        }
        havePrevious = true;
        previous = guid;
        TACLineSaveInfo& si = line->si;
        si.GUID = guid;
        si.OwnerGUID = owner;
        line->info = r.text(cInfo);
        si.onBalance.Ident = r.i32(cBal);
        si.onBalance.Text = r.text(cBalName);
        si.Structure.Ident = r.i16(cSid, "Structure");
        si.Structure.Name = r.text(cSname);
        si.Structure.ShortName = r.text(cSshort);
        si.State = quint8(r.i16(cState, "State"));
        line->ReferenceType = r.i32(cRef);
        si.node1 = r.i32(cN1);
        si.node2 = r.i32(cN2);
        si.Provod = r.i32(cProvod);
        si.LineLength = r.real(cLen);
        si.Kpl = r.i16(cKpl, "Kpl");
        si.Idop1 = r.real(cI1);
        si.Idop2 = r.real(cI2);
        si.DBB = r.dateTime(cDbb);
        if (si.Provod == -2)
            addSection(*line);
    }
}

void ReadExLines(Scheme& scheme, const Keys& keys)
{
    Rows r = Query(kExLinesSql, keys);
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

// The scheme of the feeders: nodes, lines and links. A failure of a statement fails every feeder of it;
// a value out of range fails the feeder whose rows hold it (`failed` receives the message per feeder).
void ReadSchemes(Scheme& scheme, const Keys& keys) 
{
    ReadNodes(scheme, keys);
    ReadLines(scheme, keys);
    ReadExLines(scheme, keys);
}

void ReadLVNodesAndLines(std::vector<TLVFider*>& lines, const std::vector<qint32>& guids)
{
    std::unordered_map<qint32, TLVFider*> byGuid;
    for (TLVFider* lv : lines)
        byGuid.emplace(lv->GUID, lv);
    ForEachSlice(guids, kKeysPerStatement, [&](const Keys& keys) {
        {
            Rows r = Query(kLVNodesSql, keys);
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
        Rows r = Query(kLVLinesSql, keys);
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

// The 0.38 kV lines of the feeders, appended in feeder order, with their nodes and segments.
void ReadLVFidersOf(TALLFiders& all, const Keys& feeders)
{
    std::unordered_map<qint32, std::vector<std::unique_ptr<TLVFider>>> byFeeder;
    std::vector<qint32> lvGuids;
    std::vector<TLVFider*> lines;
    {
        Rows r = Query(kLVFidersSql, feeders);
        const int cFider = r.column("FiderGUID"), cName = r.column("Name"), cDkor = r.column("Dkor"),
                  cGuid = r.column("GUID"), cOwner = r.column("OwnerGUID");
        while (r.next()) {
            auto lv = std::make_unique<TLVFider>();
            lv->Name = r.text(cName);
            lv->Dkor = r.dateTime(cDkor);
            lv->GUID = r.i32(cGuid);
            lv->OwnerGUID = r.i32(cOwner);
            lv->Options = all.Options;
            lvGuids.push_back(lv->GUID);
            lines.push_back(lv.get());
            byFeeder[r.i32(cFider)].push_back(std::move(lv));
        }
    }
    ReadLVNodesAndLines(lines, lvGuids);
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
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return db->message();
    if (const auto* range = dynamic_cast<const RangeError*>(&error))
        return range->message();
    return QString::fromUtf8(error.what());
}

// Loads one slice of new feeders, in order.
void LoadSlice(TALLFiders& all, const Keys& guids)
{
    Scheme headers = ReadOwners(guids);
    std::vector<TFiderClass*> feeders;
    for (qint32 guid : guids) {
        TFiderClass* f = all.NewFider(guid);
        const TFider& header = *headers.at(guid);
        f->ReportOwners(header.Owner);
        f->TakeHeader(header);
        feeders.push_back(f);
    }

    // Schemes of the feeders that carry one; a failure is shown and leaves its feeders without scheme
    // and sample dates.
    std::vector<qint32> withScheme;
    for (TFiderClass* f : feeders)
        if (Has(f->Options, flTopology))
            withScheme.push_back(f->GUID());
    std::set<qint32> failed;
    if (!withScheme.empty()) {
        Scheme scheme;
        for (qint32 guid : withScheme)
            scheme.emplace(guid, std::make_unique<TFider>());
        try {
            ReadSchemes(scheme, withScheme);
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
                    ReadSchemes(one, {f->GUID()});
                    f->TakeScheme(*one.at(f->GUID()));
                } catch (const std::exception&) {
                    failed.insert(f->GUID());
                }
            }
        } catch (const std::exception& error) {
            Interaction().showMessage(MessageKind::Error, MessageOf(error));
            failed.insert(withScheme.begin(), withScheme.end());
        }
    }

    std::vector<TFiderClass*> withDates;
    for (TFiderClass* f : feeders)
        if (!failed.count(f->GUID()) && f->SampleDates().empty())
            withDates.push_back(f);
    ReadFidersSampleDates(all, withDates);

    ReadLVFidersOf(all, guids);
}

} // namespace

bool GetFile(QString& file, const QString& filter, const QString& defaultExtension)
{
    const QString chosen = Interaction().askOpenFile(filter, defaultExtension);
    if (chosen.isEmpty())
        return false;
    file = chosen;
    return true;
}

bool OpenBD(TALLFiders& all, bool isRead)
{
    bool result = false;
    try {
        if (all.FileBD.isEmpty() && !GetFile(all.FileBD, QStringLiteral("БД|*.gdb|БД|*.fdb"), QStringLiteral("gdb")))
            return false;
        RefData().setDatabase(all.FileBD);
        InitDataModule();
        Data().Connection.setDatabase(all.FileBD);
        result = true;
        if (isRead)
            ReadAllSampleDates(all);
    } catch (const std::exception&) {
        // Switching databases or reading the dates failed: the result tells how far it got.
    }
    return result;
}

void AddFidersBD(TALLFiders& all, const std::vector<qint32>& fiderGUIDs)
{
    Exclude(all.Options, flXML_Read);
    Exclude(all.Options, flXML_Write);
    std::vector<qint32> fresh;
    std::set<qint32> taken;
    for (qint32 guid : fiderGUIDs)
        if (!all.FindFiderGuid(guid) && taken.insert(guid).second)
            fresh.push_back(guid);
    ForEachSlice(fresh, kKeysPerStatement,
                 [&](const Keys& slice) { LoadSlice(all, slice); });
}

void AddFiderBD(TALLFiders& all, qint32 fiderGUID) { AddFidersBD(all, {fiderGUID}); }

std::unique_ptr<TFider> ReadFiderOwners(qint32 fiderGUID)
{
    Scheme headers = ReadOwners({fiderGUID});
    return std::move(headers.at(fiderGUID));
}

void ReadFiderTopology(qint32 fiderGUID, TFider& fider)
{
    Scheme one;
    one.emplace(fiderGUID, std::make_unique<TFider>());
    ReadSchemes(one, {fiderGUID});
    TFider& read = *one.at(fiderGUID);
    for (auto& n : read.FNodesList)
        fider.FNodesList.push_back(std::move(n));
    for (auto& l : read.FLinesList)
        fider.FLinesList.push_back(std::move(l));
    for (int i = 0; i < read.FExLines.ExLinesCount(); ++i)
        *fider.FExLines.AddExLine() = *read.FExLines.ExLine(i);
}

void ReadFiderExLines(qint32 fiderGUID, TFider& fider)
{
    Scheme one;
    one.emplace(fiderGUID, std::make_unique<TFider>());
    ReadExLines(one, {fiderGUID});
    TFider& read = *one.at(fiderGUID);
    for (int i = 0; i < read.FExLines.ExLinesCount(); ++i)
        *fider.FExLines.AddExLine() = *read.FExLines.ExLine(i);
}

void ReadLVFiders(TALLFiders& all, qint32 fiderGUID)
{
    ReadLVFidersOf(all, {fiderGUID});
}
