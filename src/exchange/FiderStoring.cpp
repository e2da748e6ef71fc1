#include "exchange/FiderStoring.h"

#include "common/DecimalSeparator.h"
#include "common/HierarchyLevel.h"
#include "common/Readable.h"
#include "common/UserInteraction.h"
#include "common/Value.h"
#include "database/DbConnection.h"
#include "database/DbError.h"
#include "database/DbMessage.h"
#include "database/ImportLock.h"
#include "exchange/ExistingObjects.h"
#include "exchange/FiderLoading.h"
#include "exchange/ReferenceSync.h"
#include "exchange/SampleReading.h"
#include "exchange/SampleWriting.h"
#include "exchange/StoreRows.h"
#include "references/RefCollection.h"

#include <QFileInfo>

#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

SqlStatement& Statement(DbConnection& target, const char* sql) { return target.statement(QString::fromUtf8(sql)); }

// A section whose insert is refused is tried once more under a name made of this counter; every new
// supply centre starts it again.
int g_sectionRetry = 0;

// Hierarchy -------------------------------------------------------------------------------------

// A networks enterprise the import cannot do without: a refusal ends the import.
qint32 InsertPES(DbConnection& target, const QString& name, qint32 owner)
{
    SqlStatement& insert =
        Statement(target, R"( INSERT INTO "PES" ("GUID","Name","OwnerGUID") VALUES (:GUID,:Name,:AOEnergo) RETURNING "GUID")");
    insert.bind(QStringLiteral("GUID"), 0).bind(QStringLiteral("Name"), OrNull(name)).bind(QStringLiteral("AOEnergo"), owner);
    insert.exec();
    insert.next();
    const qint32 key = IntValue(insert.value(0));
    insert.finish();
    return key;
}

// A district or supply centre; 0 when refused.
qint32 InsertLevel(DbConnection& target, TALLFiders& all, const char* sql, const QString& name, qint32 owner, const QString& what)
{
    SqlStatement& insert = Statement(target, sql);
    insert.bind(QStringLiteral("GUID"), 0).bind(QStringLiteral("Name"), OrNull(name)).bind(QStringLiteral("PES"), owner);
    return InsertReturningKey(all, insert, QStringLiteral("Не записан %1 %2").arg(what, Quoted(name))).value_or(0);
}

// A section with its voltage; refused, it is tried once more under the retry counter as its name; -1
// when refused again.
qint32 InsertSection(DbConnection& target, TALLFiders& all, const QString& name, qint32 owner, double unom)
{
    RefClasses::EnsureUnom(target, unom);
    SqlStatement& insert =
        Statement(target, R"( INSERT INTO "Sections"  ("Name","OwnerGUID","Unom") VALUES (:Name,:OwnerGUID,:Unom) RETURNING "GUID")");
    const auto run = [&](const QString& text) {
        insert.bind(QStringLiteral("Name"), OrNull(text)).bind(QStringLiteral("OwnerGUID"), owner).bind(QStringLiteral("Unom"), unom);
        return InsertReturningKey(all, insert, QStringLiteral("Не записана секция %1").arg(Quoted(text)));
    };
    if (const auto key = run(name))
        return *key;
    ++g_sectionRetry;
    return run(QString::number(g_sectionRetry)).value_or(-1);
}

// What storing leaves out or stores without: references the comparison gave no key -----------------

// The holder's lost reference of that kind, or none.
const TLostReference* Lost(const TALLFiders& all, const void* holder, TLostReference::Kind kind)
{
    const auto [first, last] = all.LostReferences.equal_range(holder);
    for (auto it = first; it != last; ++it)
        if (it->second.kind == kind)
            return &it->second;
    return nullptr;
}

// Why a reference has no key in the target: "провода или выключателя 12 нет в файле обмена" or "провод
// или выключатель 12 не записан в базу данных" (`what`: the noun in the genitive and in the nominative).
QString Why(const TLostReference& lost, const char* genitive, const char* nominative)
{
    return lost.refused ? QStringLiteral("%1 %2 не записан в базу данных").arg(QString::fromUtf8(nominative)).arg(lost.source)
                        : QStringLiteral("%1 %2 нет в файле обмена").arg(QString::fromUtf8(genitive)).arg(lost.source);
}

QString WhyBalance(const TLostReference& lost) { return Why(lost, "балансовой группы", "балансовая группа"); }
QString WhyStructure(const TLostReference& lost) { return Why(lost, "структуры", "структура"); }

// Feeders, nodes and lines ----------------------------------------------------------------------

// Queues the feeder; `then` receives its key, or none when the database refuses it (named).
void InsertFider(DbConnection& target, TALLFiders& all, const TFiderClass& f, StoredKey then)
{
    SqlStatement& insert = Statement(target,
        R"( insert into "Fiders" ("Name","OwnerGUID","Dkor") values (:NAME,:OwnerGUID,:Dkor) RETURNING "GUID")");
    insert.bind(QStringLiteral("NAME"), OrNull(f.Name))
        .bind(QStringLiteral("OwnerGUID"), f.NewOwnerGUID)
        .bind(QStringLiteral("Dkor"), OrNull(f.Dkor));
    QueueOrSkip(all, insert, [name = f.Name] { return QStringLiteral("Не записан фидер %1").arg(Quoted(name)); }, std::move(then));
}

// Voltages as a section stores them (two decimals).
bool SameStoredUnom(double a, double b) { return qRound64(a * 100) == qRound64(b * 100); }

// The voltage of a section of the target; none when the target has no such section.
std::optional<double> SectionUnom(DbConnection& target, qint32 section)
{
    SqlStatement& find = Statement(target, R"(select "Unom" from "Sections" where GUID=:GUID)");
    find.bind(QStringLiteral("GUID"), section).exec();
    std::optional<double> unom;
    if (find.next())
        unom = find.value(0).isNull() ? 0.0 : RealValue(find.value(0));
    find.finish();
    return unom;
}

// Queued; a refusal ends the store.
void InsertCoors(DbConnection& target, qint32 guid, qint32 x, qint32 y, qint32 deltaX, qint32 deltaY, qint32 rule, qint32 additional)
{
    SqlStatement& insert = Statement(target,
        R"( insert into "Coors" ("GUID","X","Y","deltaX","deltaY","Rule","Additional") values (:GUID,:X,:Y,:deltaX,:deltaY,:Rule,:Additional))");
    insert.bind(QStringLiteral("GUID"), guid)
        .bind(QStringLiteral("X"), OrNull(x))
        .bind(QStringLiteral("Y"), OrNull(y))
        .bind(QStringLiteral("deltaX"), OrNull(deltaX))
        .bind(QStringLiteral("deltaY"), OrNull(deltaY))
        .bind(QStringLiteral("Rule"), OrNull(rule))
        .bind(QStringLiteral("Additional"), OrNull(additional));
    QueueOrFail(insert);
}

QString NodeName(const TACNodeLoadInfo& node, const TFiderClass& f)
{
    return QStringLiteral("Узел %1 фидера %2").arg(node.si.GUID).arg(Quoted(f.Name));
}

// Queues the node; `then` receives its key in the target (the head node is stored under the feeder's
// key), or none when the database refuses the node (named in the error list), and then nothing more is
// stored for it. An equipment entry or balance group that has no key in the target is left empty, and
// the node is named.
// `headThere`: the target made the feeder's head node with the feeder; that node is the head then, and
// nothing more is stored for it.
void InsertNode(DbConnection& target, TALLFiders& all, TACNodeLoadInfo& node, const TFiderClass& f, bool head, bool headThere, StoredKey then)
{
    TACNodeSaveInfo& si = node.si;
    const qint32 fider = f.GUID();
    if (head && headThere) {
        then(fider);
        return;
    }
    const TLostReference* lostEntry = Lost(all, &node, TLostReference::Kind::Entry);
    const TLostReference* lostBalance = Lost(all, &node, TLostReference::Kind::Balance);
    SqlStatement& insert = Statement(target,
        R"( insert into "Nodes" ("Name","Info","Transf","PositionOtp","TPType","onBalance","OwnerGUID","GUID") values (:Name,:Info,:Transf,:PositionOtp,:TPType,:onBalance,:OwnerGUID,:GUID) RETURNING "GUID")");
    insert.bind(QStringLiteral("Name"), OrNull(si.Name))
        .bind(QStringLiteral("Info"), OrNull(node.info))
        .bind(QStringLiteral("Transf"), lostEntry ? NullOf(QMetaType::Int) : OrNull(si.NewTransf))
        .bind(QStringLiteral("PositionOtp"), OrNull(qint32(0)))
        .bind(QStringLiteral("TPType"), OrNull(qint32(si.TPType)))
        .bind(QStringLiteral("onBalance"), lostBalance ? NullOf(QMetaType::Int) : OrNull(si.Balance.Ident))
        .bind(QStringLiteral("OwnerGUID"), fider)
        .bind(QStringLiteral("GUID"), head ? fider : 0);
    const QString rowName = QStringLiteral("Не записан узел %1 фидера %2").arg(si.GUID).arg(Quoted(f.Name));
    QueueOrSkip(all, insert, [rowName] { return rowName; },
                [&target, &all, &node, &f, head, lostEntry, lostBalance, fider, then = std::move(then)](std::optional<qint32> stored) {
        if (!stored) {
            then(std::nullopt);
            return;
        }
        TACNodeSaveInfo& si = node.si;
        if (lostEntry) {
            const bool transformer = node.ReferenceType >= 4 && node.ReferenceType <= 7;
            all.AddError(NodeName(node, f) + (transformer ? QStringLiteral(" записан без трансформатора: ")
                                                          : QStringLiteral(" записан без реактора: "))
                         + (transformer ? Why(*lostEntry, "трансформатора", "трансформатор") : Why(*lostEntry, "реактора", "реактор")));
        }
        if (lostBalance)
            all.AddError(NodeName(node, f) + QStringLiteral(" записан без балансовой принадлежности: ") + WhyBalance(*lostBalance));
        const qint32 key = head ? fider : *stored;
        if (si.Rule == 0 && si.Additional == 0) {
            si.Rule = head ? 8 : 12;
            si.Additional = 5;
        }
        InsertCoors(target, key, si.X, si.Y, si.deltaX, si.deltaY, si.Rule, si.Additional);
        if (si.TypeNode == 2) {
            SqlStatement& generator = Statement(target,
                R"(INSERT into "Generators" ("GUID", "BaseGenerator", "Unom", "Qmin", "Qmax")  values  (:guid, :BaseGenerator, :unom, :qmin, :qmax))");
            generator.bind(QStringLiteral("guid"), key)
                .bind(QStringLiteral("BaseGenerator"), qint32(si.GenType))
                .bind(QStringLiteral("unom"), OrNull(si.UnomGen))
                .bind(QStringLiteral("qmin"), OrNull(si.Qmin))
                .bind(QStringLiteral("qmax"), OrNull(si.Qmax));
            QueueOrFail(generator);
        }
        then(key);
    });
}

// Queues the line with its ends already given their keys in the target; `then` receives its key, or
// none when the database refuses it. A balance group or structure that has no key in the target is left
// empty, and the line is named.
void InsertLine(DbConnection& target, TALLFiders& all, const TACLineLoadInfo& line, const TFiderClass& f, const QString& name, StoredKey then)
{
    const TACLineSaveInfo& si = line.si;
    const TLostReference* lostBalance = Lost(all, &line, TLostReference::Kind::Balance);
    const TLostReference* lostStructure = Lost(all, &line, TLostReference::Kind::Structure);
    SqlStatement& insert = Statement(target,
        R"( insert into "Lines" ("Node1","Node2","Info","Provod","State","LineLength","Kpl","onBalance","Idop1","Idop2","Structures","DBB","OwnerGUID") values (:Node1,:Node2,:Info,:Provod,:State,:LineLength,:Kpl,:onBalance,:Idop1,:Idop2,:Structures,:DBB,:OwnerGUID) RETURNING "GUID")");
    insert.bind(QStringLiteral("Node1"), si.node1)
        .bind(QStringLiteral("Node2"), si.node2)
        .bind(QStringLiteral("Info"), line.info)
        .bind(QStringLiteral("Provod"), si.Provod)
        .bind(QStringLiteral("State"), qint32(si.State))
        .bind(QStringLiteral("LineLength"), OrNull(si.LineLength))
        .bind(QStringLiteral("Kpl"), si.Kpl > 0 ? QVariant(qint32(si.Kpl)) : NullOf(QMetaType::Int))
        .bind(QStringLiteral("onBalance"), lostBalance ? NullOf(QMetaType::Int) : OrNull(si.onBalance.Ident))
        .bind(QStringLiteral("Idop1"), OrNull(si.Idop1))
        .bind(QStringLiteral("Idop2"), OrNull(si.Idop2))
        .bind(QStringLiteral("Structures"), lostStructure ? NullOf(QMetaType::Int) : OrNull(si.Structure.Ident))
        .bind(QStringLiteral("DBB"), OrNull(si.DBB))
        .bind(QStringLiteral("OwnerGUID"), f.GUID());
    const bool branch = si.Provod == -1;
    QueueOrSkip(all, insert, [name] { return QStringLiteral("Не записана ") + name.mid(0, 1).toLower() + name.mid(1); },
                [&all, name, lostBalance, lostStructure, branch, then = std::move(then)](std::optional<qint32> key) {
        if (key && branch)
            ++all.StoredRows()[kStoredBranchLines];
        if (key && lostBalance)
            all.AddError(name + QStringLiteral(" записана без балансовой принадлежности: ") + WhyBalance(*lostBalance));
        if (key && lostStructure)
            all.AddError(name + QStringLiteral(" записана без структуры: ") + WhyStructure(*lostStructure));
        then(key);
    });
}

void InsertDoubleLine(DbConnection& target, TALLFiders& all, qint32 line, const TDoubleLine& section)
{
    SqlStatement& insert =
        Statement(target, R"( insert into "DoubleLines" ("GUID","Provod","LineLength") values (:GUID,:Provod,:LineLength))");
    insert.bind(QStringLiteral("GUID"), line)
        .bind(QStringLiteral("Provod"), OrNull(section.Provod))
        .bind(QStringLiteral("LineLength"), OrNull(section.LineLength));
    QueueOrSkip(all, insert, [line] { return QStringLiteral("Не записан участок линии %1").arg(line); });
}

void InsertExLine(DbConnection& target, TALLFiders& all, qint32 guid1, qint32 guid2, qint32 state)
{
    SqlStatement& insert = Statement(target, R"(Insert into "ExLines" (GUID1,GUID2,"State") Values  (:GUID1,:GUID2,:State) )");
    insert.bind(QStringLiteral("GUID1"), guid1).bind(QStringLiteral("GUID2"), guid2).bind(QStringLiteral("State"), OrNull(state));
    QueueOrSkip(all, insert, [guid1, guid2] { return QStringLiteral("Не записана связь узлов %1 и %2").arg(guid1).arg(guid2); });
}

// A 0.38 kV line whose node got a new key follows it.
void MoveLVFider(TLVFider& lv, qint32 oldIdent, qint32 newIdent)
{
    lv.NewOwnerGUID = newIdent;
    lv.NewOwnerIsNew = false;
    if (TLVNode* node = lv.GetNodeByGUID(oldIdent))
        node->GUID = newIdent;
    lv.UpdateLineNode(oldIdent, newIdent);
}

// The 0.38 kV lines of the container by the node they hang on, made once per run: every stored node
// looks its lines up here instead of walking all lines, which made a large import quadratic.
using LVFidersByOwner = std::unordered_multimap<qint32, TLVFider*>;

LVFidersByOwner LVFidersByOwnerOf(const TALLFiders& all)
{
    LVFidersByOwner lines;
    for (int i = 0; i < all.LVFiderCount(); ++i)
        lines.emplace(all.LVFider(i)->OwnerGUID, all.LVFider(i));
    return lines;
}

// Why a line end has no key in the target: its node is not in the file, or the target refused it.
QString WhyNoEnd(qint32 end, const std::unordered_set<qint32>& fileNodes)
{
    return fileNodes.count(end) ? QStringLiteral("узел %1 не записан").arg(end)
                                : QStringLiteral("узла %1 нет среди узлов фидера в файле обмена").arg(end);
}

// The feeders among `feeders` (keys in the target) whose head node the target already holds: a target
// may make a feeder's head node, under the feeder's key, with the feeder. Asked for many feeders at a time.
std::unordered_set<qint32> HeadNodesThere(DbConnection& target, const std::vector<qint32>& feeders)
{
    constexpr int kPerQuery = 64;
    std::unordered_set<qint32> there;
    if (feeders.empty())
        return there;
    QStringList marks;
    for (int k = 0; k < kPerQuery; ++k)
        marks << QStringLiteral("?");
    SqlStatement& find = target.statement(
        QStringLiteral(R"(select GUID from "Nodes" where GUID="OwnerGUID" and GUID in (%1))").arg(marks.join(QLatin1Char(','))));
    for (size_t at = 0; at < feeders.size(); at += kPerQuery) {
        // A short last group repeats its last key.
        for (int k = 0; k < kPerQuery; ++k)
            find.bind(k, feeders[std::min(at + size_t(k), feeders.size() - 1)]);
        find.exec();
        while (find.next())
            there.insert(IntValue(find.value(0)));
        find.finish();
    }
    return there;
}

// What the store of one feeder's scheme keeps from its nodes to its lines.
struct SchemeStore {
    SchemeStore(TFiderClass* f, int place) : fider(f), index(place) {}
    TFiderClass* fider = nullptr;
    int index = 0;            // the feeder's place in the container, for the progress
    bool headThere = false;   // the target made the head node with the feeder
    std::unordered_set<qint32> fileNodes;
    // The nodes stored now: key in the file, key in the target (the first node of a key counts).
    std::unordered_map<qint32, qint32> stored;
    // Samples follow their object's new key once: a new key equal to another object's source key must
    // not carry that object's samples along.
    std::unordered_map<qint32, qint32> sampleOwners;
    std::unordered_set<const TACNodeLoadInfo*> refused;
};

// The nodes of a stored feeder's scheme, queued: each is recorded in the identifier map once stored,
// and its samples and 0.38 kV lines follow its new key. `written` collects the source key and new key
// of every stored node.
void QueueSchemeNodes(DbConnection& target, TALLFiders& all, SchemeStore& scheme, std::unordered_map<qint32, qint32>& written,
                      const LVFidersByOwner& lvLines)
{
    TFiderClass& f = *scheme.fider;
    for (int i = 0; i < f.CountNodes(); ++i)
        scheme.fileNodes.insert(f.NodeAt(i)->Node().si.GUID);
    for (int i = 0; i < f.CountNodes(); ++i) {
        TACNodeLoadInfo& node = f.NodeAt(i)->Node();
        const qint32 source = node.si.GUID;
        const bool head = node.si.GUID == node.si.OwnerGUID;
        InsertNode(target, all, node, f, head, scheme.headThere,
                   [&all, &scheme, &written, &lvLines, source, head, nodePtr = &node](std::optional<qint32> key) {
            TACNodeLoadInfo& node = *nodePtr;
            if (!key) {
                scheme.refused.insert(&node);
                return;
            }
            all.GUIDEx.AddItem(*key, source);
            node.si.GUID = *key;
            written.emplace(node.si._GUID, *key);
            scheme.stored.emplace(source, *key);
            if (!head)
                scheme.sampleOwners.emplace(source, *key);
            const auto [first, last] = lvLines.equal_range(source);
            for (auto lv = first; lv != last; ++lv)
                MoveLVFider(*lv->second, source, *key);
        });
    }
}

// Once the nodes have their keys: the samples follow them, and the lines are queued with their ends
// given the keys of the nodes stored now and with their sections. A line whose end, conductor or
// switching device did not land in the target is not stored and is named.
void QueueSchemeLines(DbConnection& target, TALLFiders& all, SchemeStore& scheme)
{
    TFiderClass& f = *scheme.fider;
    for (int i = 0; i < f.CountSamples(); ++i) {
        TSampleClass& holder = *f.SampleAt(i);
        TSample& s = holder.Sample();
        const auto owner = scheme.sampleOwners.find(s.GUID);
        if (owner != scheme.sampleOwners.end() && !holder.UpdatedGuid) {
            s.GUID = owner->second;
            holder.UpdatedGuid = true;
        }
        // A load of a node the target refused (the head node too) has nowhere to go: its node's key is
        // still the file's.
        if (s.NodeParent && scheme.refused.count(s.NodeParent)) {
            s.NodeParent = nullptr;
            const bool load = s.TypeOfSample == _PLoads || s.TypeOfSample == _PGen || s.TypeOfSample == _WLoads
                              || s.TypeOfSample == _WGen || s.GUID != f.GUID();
            if (load)
                holder.UpdatedGuid = false;
        }
    }
    for (int i = 0; i < f.CountLines(); ++i) {
        TACLineLoadInfo& line = f.LineAt(i)->Line();
        TACLineSaveInfo& si = line.si;
        const QString name = QStringLiteral("Линия %1 фидера %2").arg(si.GUID).arg(Quoted(f.Name));
        const TLostReference* lost = Lost(all, &line, TLostReference::Kind::Entry);
        for (int s = 0; !lost && si.Provod == -2 && s < line.DLinesCount(); ++s)
            lost = Lost(all, line.DLine(s), TLostReference::Kind::Entry);
        if (lost) {
            all.AddError(name + QStringLiteral(" не записана: ") + Why(*lost, "провода или выключателя", "провод или выключатель"));
            continue;
        }
        const auto end1 = scheme.stored.find(si.node1);
        const auto end2 = scheme.stored.find(si.node2);
        if (end1 == scheme.stored.end() || end2 == scheme.stored.end()) {
            all.AddError(name + QStringLiteral(" не записана: ")
                         + WhyNoEnd(end1 == scheme.stored.end() ? si.node1 : si.node2, scheme.fileNodes));
            continue;
        }
        si.node1 = end1->second;
        si.node2 = end2->second;
        si.Node1_Up = si.Node2_Up = true;
        InsertLine(target, all, line, f, name, [&target, &all, linePtr = &line](std::optional<qint32> stored) {
            TACLineLoadInfo& line = *linePtr;
            const qint32 key = stored.value_or(-1);
            line.si.GUID = key;
            if (line.si.Provod == -2 && key != -1)
                for (int s = 0; s < line.DLinesCount(); ++s)
                    InsertDoubleLine(target, all, key, *line.DLine(s));
        });
    }
}

// The samples of a stored feeder that did not follow an object stored now (or chosen in the target)
// are named: they are not stored. Samples of dates the import does not store are named with the dates.
void NameSamplesLeftOut(TALLFiders& all, const TFiderClass& f, const QString& reason)
{
    for (int i = 0; i < f.CountSamples(); ++i) {
        const TSampleClass& holder = *f.SampleAt(i);
        const TSample& s = holder.Sample();
        if (holder.UpdatedGuid || !SampleKindWritten(all, f, s) || !SampleDateKnown(all, s.SampleIdent))
            continue;
        all.AddError(QStringLiteral("Замер узла %1 фидера %2 за дату %3 не записан: %4")
                         .arg(s.GUID).arg(Quoted(f.Name)).arg(s.SampleIdent).arg(reason.arg(s.GUID)));
    }
}

// The node of the target that a node of the file became in an earlier import (the identifier map), when
// it belongs to `owner` there (a feeder for `table` "Nodes", a 0.38 kV line for "LVNodes"); 0 otherwise.
qint32 ExistingNodeOf(DbConnection& target, const TALLFiders& all, qint32 source, qint32 owner, const char* table)
{
    const qint32 node = all.GUIDEx.FindMOX(source);
    if (node == 0)
        return 0;
    SqlStatement& find =
        target.statement(QStringLiteral(R"(select 1 from "%1" where GUID=:GUID and "OwnerGUID"=:OwnerGUID)").arg(QLatin1String(table)));
    find.bind(QStringLiteral("GUID"), node).bind(QStringLiteral("OwnerGUID"), owner).exec();
    const bool there = find.next();
    find.finish();
    return there ? node : 0;
}

// A feeder that goes into an existing one brings only samples and results: head samples and results
// take the existing feeder's key; node loads take the key of their node in the existing feeder where
// the identifier map knows it, and are named as left out where it does not.
void TakeIntoExisting(DbConnection& target, TALLFiders& all, TFiderClass& f, qint32 source)
{
    f.ReplaceSampleOwner(f.SampleGUID, source);
    for (int i = 0; i < f.CountSamples(); ++i) {
        TSampleClass& holder = *f.SampleAt(i);
        TSample& s = holder.Sample();
        s.NodeParent = nullptr; // the feeder's own nodes are not stored
        if (s.GUID == f.SampleGUID && holder.UpdatedGuid)
            continue;
        holder.UpdatedGuid = false;
        if (const qint32 node = ExistingNodeOf(target, all, s.GUID, f.SampleGUID, "Nodes")) {
            s.GUID = node;
            holder.UpdatedGuid = true;
        }
    }
    NameSamplesLeftOut(all, f, QStringLiteral("узел %1 не найден в фидере базы данных"));
    // From here on the feeder is the existing one: its own samples are told from its nodes' loads by
    // this key.
    f.SetGUID(f.SampleGUID);
    f.Rezults().FiderIdent = f.SampleGUID;
    f.Rezults().UpdatedGuid = true;
}

// 0.38 kV lines ---------------------------------------------------------------------------------

// Queues the line; `then` receives its key, or none when the database refuses it (named).
void InsertLVFider(DbConnection& target, TALLFiders& all, const TLVFider& lv, StoredKey then)
{
    SqlStatement& insert = Statement(target,
        R"( insert into "LVFiders" ("Name","OwnerGUID","Unom","Dkor") values (:NAME,:OwnerGUID,:Unom,:Dkor) RETURNING "GUID")");
    // A line the file gives no voltage is one of 0.38 kV.
    insert.bind(QStringLiteral("NAME"), OrNull(lv.Name))
        .bind(QStringLiteral("OwnerGUID"), lv.NewOwnerGUID)
        .bind(QStringLiteral("Unom"), lv.Unom != 0 ? lv.Unom : 0.38)
        .bind(QStringLiteral("Dkor"), OrNull(lv.Dkor));
    const QString row = QStringLiteral("Не записана линия 0,38 кВ %1").arg(Quoted(lv.Name));
    QueueOrSkip(all, insert, [row] { return row; }, std::move(then));
}

// Queues the node; `then` receives its key in the target (the head node is stored under the line's
// key), or none when the database refuses the node (named), and then nothing more is stored for it.
void InsertLVNode(DbConnection& target, TALLFiders& all, const TLVNode& node, const TLVFider& lv, bool head, StoredKey then)
{
    const qint32 line = lv.GUID;
    SqlStatement& insert = Statement(target,
        R"( insert into "LVNodes" ("Name","Info","OwnerGUID","GUID") values (:Name,:Info,:OwnerGUID,:GUID) RETURNING "GUID")");
    insert.bind(QStringLiteral("Name"), OrNull(node.Name))
        .bind(QStringLiteral("Info"), OrNull(node.info))
        .bind(QStringLiteral("OwnerGUID"), line)
        .bind(QStringLiteral("GUID"), head ? QVariant(line) : NullOf(QMetaType::Int));
    const QString rowName = QStringLiteral("Не записан узел %1 линии 0,38 кВ %2").arg(node.GUID).arg(Quoted(lv.Name));
    QueueOrSkip(all, insert, [rowName] { return rowName; },
                [&target, &all, &node, &lv, line, head, then = std::move(then)](std::optional<qint32> stored) {
        if (!stored) {
            then(std::nullopt);
            return;
        }
        const qint32 key = head ? line : *stored;
        InsertCoors(target, key, node.X, node.Y, node.deltaX, node.deltaY, node.Rule, node.Additional);
        if (const TLVConsumer* c = node.Consumer.get()) {
            const TLostReference* lostBalance = Lost(all, c, TLostReference::Kind::Balance);
            if (lostBalance)
                all.AddError(QStringLiteral("Потребитель узла %1 линии 0,38 кВ «%2» записан без балансовой принадлежности: ")
                                 .arg(node.GUID).arg(lv.Name)
                             + WhyBalance(*lostBalance));
            SqlStatement& consumer = Statement(target,
                R"( insert into "LVConsumers" ("GUID","onBalance","Phase","TypeLoad","Pust","CosFi") values (:GUID,:onBalance,:Phase,:TypeLoad,:Pust,:CosFi))");
            consumer.bind(QStringLiteral("GUID"), key)
                .bind(QStringLiteral("onBalance"), lostBalance ? NullOf(QMetaType::Int) : OrNull(qint32(c->onBalance)))
                .bind(QStringLiteral("Phase"), OrNull(qint32(c->phase)))
                .bind(QStringLiteral("TypeLoad"), OrNull(qint32(c->typeload)))
                .bind(QStringLiteral("Pust"), OrNull(c->Pust))
                .bind(QStringLiteral("CosFi"), OrNull(c->cosfi));
            QueueOrSkip(all, consumer, [key] { return QStringLiteral("Не записан потребитель узла %1").arg(key); });
        }
        then(key);
    });
}

// Queues the segment; `then` receives its key, or none when the database refuses it (named).
void InsertLVLine(DbConnection& target, TALLFiders& all, const TLVLine& segment, qint32 line, const QString& name, StoredKey then)
{
    const TLostReference* lostBalance = Lost(all, &segment, TLostReference::Kind::Balance);
    const TLostReference* lostStructure = Lost(all, &segment, TLostReference::Kind::Structure);
    SqlStatement& insert = Statement(target,
        R"( insert into "LVLines" ("Node1","Node2","Info","Phase","ProvodPhase","ProvodNull","State","LineLength","Kpl","onBalance","Structures","OwnerGUID") values (:Node1,:Node2,:Info,:Phase,:ProvodPhase,:ProvodNull,:State,:LineLength,:Kpl,:onBalance,:Structures,:OwnerGUID) RETURNING "GUID")");
    insert.bind(QStringLiteral("Node1"), segment.node1)
        .bind(QStringLiteral("Node2"), segment.node2)
        .bind(QStringLiteral("Info"), segment.info)
        .bind(QStringLiteral("Phase"), qint32(segment.phase))
        .bind(QStringLiteral("ProvodPhase"), segment.provodphase)
        .bind(QStringLiteral("ProvodNull"), segment.provodnull)
        .bind(QStringLiteral("State"), qint32(segment.State))
        .bind(QStringLiteral("LineLength"), OrNull(segment.length))
        .bind(QStringLiteral("Kpl"), segment.Kpl > 0 ? QVariant(qint32(segment.Kpl)) : NullOf(QMetaType::Int))
        .bind(QStringLiteral("onBalance"), lostBalance ? NullOf(QMetaType::Int) : OrNull(qint32(segment.onBalance)))
        .bind(QStringLiteral("Structures"), lostStructure ? NullOf(QMetaType::Int) : OrNull(qint32(segment.structurte)))
        .bind(QStringLiteral("OwnerGUID"), line);
    QueueOrSkip(all, insert, [name] { return QStringLiteral("Не записан ") + name.mid(0, 1).toLower() + name.mid(1); },
                [&all, name, lostBalance, lostStructure, then = std::move(then)](std::optional<qint32> key) {
        if (key && lostBalance)
            all.AddError(name + QStringLiteral(" записан без балансовой принадлежности: ") + WhyBalance(*lostBalance));
        if (key && lostStructure)
            all.AddError(name + QStringLiteral(" записан без структуры: ") + WhyStructure(*lostStructure));
        then(key);
    });
}

// A 0.38 kV line on its way into the target: which of its nodes are there (by node index) and the keys
// of the nodes stored now (key in the file, key in the target).
struct LVStore {
    TLVFider* lv = nullptr;
    bool stored = false; // its row is in the target (stored now, or the existing line it goes into)
    std::vector<bool> nodeStored;
    std::unordered_set<qint32> fileNodes;        // the nodes' keys in the file
    std::unordered_map<qint32, qint32> nodes;
};

// Queues the nodes of a stored 0.38 kV line: each recorded in the identifier map as it lands, its loads
// and samples following its new key.
void WriteLVNodes(DbConnection& target, TALLFiders& all, LVStore& line)
{
    TLVFider& lv = *line.lv;
    for (int n = 0; n < lv.CountNodes(); ++n)
        line.fileNodes.insert(lv.Node(n)->GUID);
    for (int n = 0; n < lv.CountNodes(); ++n) {
        TLVNode& node = *lv.Node(n);
        const qint32 out = node.GUID;
        InsertLVNode(target, all, node, lv, out == lv.OldGUID, [&all, &line, n, out, nodePtr = &node](std::optional<qint32> key) {
            if (!key)
                return;
            nodePtr->GUID = *key;
            line.nodeStored[size_t(n)] = true;
            all.GUIDEx.AddItem(*key, out);
            line.nodes.emplace(out, *key);
        });
    }
}

// Queues the segments of a stored 0.38 kV line, with their ends given the keys of the nodes stored now
// (written before). A segment whose end or conductor did not land in the target is not stored and is
// named.
void WriteLVSegments(DbConnection& target, TALLFiders& all, LVStore& line)
{
    TLVFider& lv = *line.lv;
    const std::unordered_set<qint32>& fileNodes = line.fileNodes;
    for (int s = 0; s < lv.CountLines(); ++s) {
        TLVLine& segment = *lv.Line(s);
        const QString name = QStringLiteral("Участок %1 линии 0,38 кВ %2").arg(segment.GUID).arg(Quoted(lv.Name));
        if (const TLostReference* lost = Lost(all, &segment, TLostReference::Kind::Entry)) {
            all.AddError(name + QStringLiteral(" не записан: ") + Why(*lost, "провода", "провод"));
            continue;
        }
        const auto end1 = line.nodes.find(segment.node1);
        const auto end2 = line.nodes.find(segment.node2);
        if (end1 == line.nodes.end() || end2 == line.nodes.end()) {
            const qint32 end = end1 == line.nodes.end() ? segment.node1 : segment.node2;
            all.AddError(name + QStringLiteral(" не записан: ")
                         + (fileNodes.count(end) ? QStringLiteral("узел %1 не записан").arg(end)
                                                 : QStringLiteral("узла %1 нет среди узлов линии в файле обмена").arg(end)));
            continue;
        }
        segment.node1 = end1->second;
        segment.node2 = end2->second;
        segment.nod1_up = segment.nod2_up = true;
        InsertLVLine(target, all, segment, lv.GUID, name, [segmentPtr = &segment](std::optional<qint32> key) {
            segmentPtr->GUID = key.value_or(-1);
        });
    }
}

} // namespace

bool WriteBD_2(DbConnection& target, TALLFiders& all, DbConnection* source)
{
    if (!StoreImport(target, all, source))
        return false;
    ReportStored(all, all.ErrList());
    return true;
}

void ReportStored(const TALLFiders& all, const QStringList& lines)
{
    Interaction().beep();
    const QString done = all.DryRun ? QStringLiteral("Пробный импорт: данные не сохранены, база данных осталась прежней.")
                                    : QStringLiteral("Данные сохранены.");
    if (lines.isEmpty())
        Interaction().showMessage(MessageKind::Information, done, QString());
    else
        Interaction().showErrorList(lines, done);
}

bool StoreImport(DbConnection& target, TALLFiders& all, DbConnection* source)
{
    // A file whose reference check failed is stored only when that is asked for: its rows would name
    // entries of the target that are not theirs.
    if (!all.CanWriteBD && !all.AllowMissingReferences) {
        Interaction().showMessage(MessageKind::Error,
                                  QStringLiteral("Данные не сохранены: в файле обмена нет значений, на которые он ссылается: ")
                                      + all.ErrList().join(QStringLiteral(", ")));
        return false;
    }
    // A source database: what the feeders use is read from it now.
    if (!all.FileXML.isEmpty() && QFileInfo(all.FileXML).suffix().toUpper() != QLatin1String("XML")) {
        if (!source)
            throw std::logic_error("an import from a database is stored with the connection of that database");
        ReloadFromSource(*source, all, flSelectTopology);
    }
    const auto notStored = [](const std::exception& error) {
        Interaction().showMessage(MessageKind::Error,
                                  QStringLiteral("Данные не сохранены, база данных осталась прежней: ") + ReadableMessage(error));
    };
    // One import at a time into a database: from here until the write transaction has ended this
    // import holds the target's import lock, and one that comes second waits for it and then compares
    // against what the first committed.
    std::optional<ImportLock> lock;
    all.Rechecked = {};
    try {
        bool waited = false;
        lock.emplace(target.params(), [&waited] {
            Interaction().showStatus(ImportLockWaitText());
            waited = true;
        });
        if (waited)
            Interaction().showStatus(QString());
        all.Rechecked = RecheckPlacement(all, target);
    } catch (const std::exception& error) {
        lock.reset();
        notStored(error);
        return false;
    }
    // Every question is answered before the write transaction starts: nobody holds the target's rows
    // locked while a person thinks.
    std::optional<TSyncPlan> plan;
    try {
        plan = PlanSincrEquipment(target, all);
    } catch (const std::exception& error) {
        lock.reset();
        notStored(error);
        return false;
    }
    if (!plan)
        return false;

    all.ResetStoredRows();
    target.startTransaction();
    // The lost references name objects of this store only.
    struct ForgetLost {
        TALLFiders& all;
        ~ForgetLost() { all.LostReferences.clear(); }
    } forget{all};
    try {
        // Rows go in by blocks; whatever is still queued goes in before the commit.
        const StoreBatchesScope batches(target);
        StoreSincrEquipment(target, all, *plan);
        for (const QString& line : all.Rechecked.lines)
            all.AddError(line);
        DeleteFidersFromBD(target, all);
        WriteOwnersToBD(target, all);
        if (Has(all.Options, flSelectedSamples) || Has(all.Options, flSelectedResults))
            WriteSampleDatesToBD(target, all);
        WriteFidersToBD(target, all);
        WriteLVFidersToBD(target, all);
        if (all.DryRun)
            target.rollback();
        else
            target.commit();
    } catch (const std::exception& error) {
        try {
            target.rollback();
        } catch (const std::exception&) {
            // A connection that is gone took the transaction with it.
        }
        lock.reset();
        notStored(error);
        return false;
    }
    return true;
}

namespace {

// The voltage a new section takes: that of the first feeder placed into it, else (as the file has it)
// that of the first feeder of the container below it; 6 kV when there is none.
double NewSectionUnom(const TALLFiders& all, qint32 section)
{
    for (int f = 0; f < all.CountFiders(); ++f) {
        const TFiderClass& fider = *all.Fider(f);
        if (fider.selected && !fider.SamplesOnly && fider.NewOwnerIsNew && fider.NewOwnerGUID == section)
            return fider.Unom;
    }
    for (int f = 0; f < all.CountFiders(); ++f)
        if (all.Fider(f)->OwnerGUID == section)
            return all.Fider(f)->Unom;
    return 6;
}

} // namespace

void WriteOwnersToBD(DbConnection& target, TALLFiders& all)
{
    for (int i = 0; i < all.CountOwnersWrite(); ++i) {
        TOwnerItem& owner = *all.OwnerWrite(i);
        if (!owner.isNewGuid)
            continue;
        if (owner.isNewOwner) {
            // Its new parent did not land: the key it names is the parent's in the file, no key of the
            // target. Nothing below it is stored either.
            all.AddError(QStringLiteral("Не записан уровень %1: уровень над ним не записан").arg(Quoted(owner.Name)));
            owner.isNewGuid = false;
            continue;
        }
        const qint32 old = owner.GUID;
        qint32 key = old;
        switch (owner.Lvl) {
        case kLevelBranch:
            key = InsertPES(target, owner.Name, owner.OwnerGUID);
            break;
        case kLevelDistrict:
            key = InsertLevel(target, all, R"( INSERT INTO "RES" ("GUID","Name","OwnerGUID") VALUES (:GUID,:Name,:PES) RETURNING "GUID")",
                              owner.Name, owner.OwnerGUID, QStringLiteral("район"));
            break;
        case kLevelCentre:
            key = InsertLevel(target, all,
                              R"( INSERT INTO "Centers" ("GUID","Name","OwnerGUID") VALUES (:GUID,:Name,:PES) RETURNING "GUID")",
                              owner.Name, owner.OwnerGUID, QStringLiteral("центр питания"));
            g_sectionRetry = 0;
            break;
        case kLevelSection: {
            key = InsertSection(target, all, owner.Name, owner.OwnerGUID, NewSectionUnom(all, old));
            for (int f = 0; key != -1 && f < all.CountFiders(); ++f) {
                TFiderClass& fider = *all.Fider(f);
                if (fider.NewOwnerGUID == old && fider.NewOwnerIsNew) {
                    fider.NewOwnerGUID = key;
                    fider.NewOwnerIsNew = false;
                }
            }
            break;
        }
        default: // companies are never made by an import
            break;
        }
        owner.isNewGuid = false;
        owner.GUID = key;
        // The levels below take the new key; below a level the target refused (0, or -1 for a section)
        // they keep waiting for it and are not stored.
        if (owner.Lvl >= kLevelBranch && owner.Lvl <= kLevelSection && key > 0)
            for (int j = 0; j < all.CountOwnersWrite(); ++j) {
                TOwnerItem& child = *all.OwnerWrite(j);
                if (child.Lvl == owner.Lvl + 1 && child.OwnerGUID == old && child.isNewOwner) {
                    child.OwnerGUID = key;
                    child.isNewOwner = false;
                }
            }
    }
}

void DeleteFidersFromBD(DbConnection& target, TALLFiders& all)
{
    for (const qint32 guid : all.DelFiders())
        Statement(target, R"(delete from "Fiders" f where f."GUID"=:p1)").bindNumbered({QVariant(guid)}).exec();
    all.DelFiders().clear();
}

void WriteFidersToBD(DbConnection& target, TALLFiders& all)
{
    // In steps over all feeders, so that rows of many feeders go in together: the feeders, then the
    // nodes of their schemes (whose keys the lines need), then the lines, then samples and results.
    const int count = all.CountFiders();
    const ProgressScope progress(4 * count);
    std::unordered_map<qint32, qint32> written; // node keys: source, target
    const LVFidersByOwner lvLines = LVFidersByOwnerOf(all);
    std::vector<std::pair<int, TFiderClass*>> taken; // the feeders taken, by their place: stored new or into existing ones
    std::unordered_map<qint32, std::optional<double>> sectionUnoms;
    for (int i = 0; i < all.CountFiders(); ++i) {
        TFiderClass& f = *all.Fider(i);
        if (!f.selected)
            continue;
        Interaction().setProgress(i);
        f.selected = false;
        const qint32 source = f.GUID();
        if (f.SamplesOnly) {
            TakeIntoExisting(target, all, f, source);
            taken.emplace_back(i, &f);
            continue;
        }
        if (f.NewOwnerIsNew) {
            all.AddError(QStringLiteral("Фидер %1 не записан: его новая секция не записана").arg(Quoted(f.Name)));
            continue;
        }
        // A section holds one voltage (read once per section: storing feeders changes no section).
        auto known = sectionUnoms.find(f.NewOwnerGUID);
        if (known == sectionUnoms.end())
            known = sectionUnoms.emplace(f.NewOwnerGUID, SectionUnom(target, f.NewOwnerGUID)).first;
        const std::optional<double> unom = known->second;
        if (unom && !SameStoredUnom(*unom, f.Unom)) {
            all.AddError(QStringLiteral("Фидер %1 не записан: Несоответствие Uном ! (фидер %2 кВ, секция %3 кВ)")
                             .arg(Quoted(f.Name), FloatToText(f.Unom), FloatToText(*unom)));
            continue;
        }
        if (all.GenCoors)
            f.GenerateCoors();
        taken.emplace_back(i, &f);
        InsertFider(target, all, f, [&all, &f, source](std::optional<qint32> stored) {
            const qint32 key = stored.value_or(-1);
            f.SetGUID(key);
            if (key == -1)
                return;
            f.ReplaceSampleOwner(key, source);
            all.GUIDEx.AddItem(key, source);
            // The results belong to the feeder, whose key they take now.
            f.Rezults().UpdatedGuid = true;
        });
    }
    // The feeders' keys are needed from here on.
    WriteQueued();
    std::vector<TFiderClass*> measured; // the feeders taken that the database did not refuse
    std::vector<SchemeStore> schemes;   // the new ones among them, with their schemes
    for (const auto& [index, f] : taken) {
        if (f->GUID() == -1)
            continue; // nothing of a feeder the database refused
        measured.push_back(f);
        if (!f->SamplesOnly && Has(f->Options, flTopology))
            schemes.emplace_back(f, index);
    }
    std::vector<qint32> keys;
    for (const SchemeStore& scheme : schemes)
        keys.push_back(scheme.fider->GUID());
    const std::unordered_set<qint32> headsThere = HeadNodesThere(target, keys);
    for (SchemeStore& scheme : schemes) {
        Interaction().setProgress(count + scheme.index);
        scheme.headThere = headsThere.count(scheme.fider->GUID()) > 0;
        QueueSchemeNodes(target, all, scheme, written, lvLines);
    }
    // The nodes' keys are needed from here on.
    WriteQueued();
    for (SchemeStore& scheme : schemes) {
        Interaction().setProgress(2 * count + scheme.index);
        QueueSchemeLines(target, all, scheme);
    }
    WriteQueued();
    for (TFiderClass* f : measured)
        if (!f->SamplesOnly)
            NameSamplesLeftOut(all, *f, Has(f->Options, flTopology) ? QStringLiteral("узел %1 не записан")
                                                                    : QStringLiteral("узлы фидера не записываются без схемы"));
    // Samples and results after every scheme, so that the rows of many feeders go in together.
    for (size_t k = 0; k < measured.size(); ++k) {
        TFiderClass* f = measured[k];
        Interaction().setProgress(3 * count + int(k * size_t(count) / measured.size()));
        if (Has(all.Options, flSelectedSamples))
            WriteFiderSamples(target, all, *f);
        if (Has(all.Options, flSelectedResults))
            WriteFiderResults(target, all, *f);
    }
    // Links between stored nodes only; a link that loses one of its ends is named.
    TExLines& links = all.ExLines();
    for (int i = 0; i < links.ExLinesCount(); ++i) {
        const TExLine& link = *links.ExLine(i);
        const auto end1 = written.find(link.GUID1);
        const auto end2 = written.find(link.GUID2);
        if (end1 != written.end() && end2 != written.end())
            InsertExLine(target, all, end1->second, end2->second, link.State);
        else if (end1 != written.end() || end2 != written.end())
            all.AddError(QStringLiteral("Связь узлов %1 и %2 не записана: узел %3 не записан")
                             .arg(link.GUID1).arg(link.GUID2).arg(end1 == written.end() ? link.GUID1 : link.GUID2));
    }
}

void WriteLVFidersToBD(DbConnection& target, TALLFiders& all)
{
    // In steps over all lines, so that rows of many lines go in together: the lines, then their nodes
    // (whose keys the segments need), then the segments, then samples and results.
    const int count = all.LVFiderCount();
    const ProgressScope progress(4 * count);
    std::vector<LVStore> lines;
    lines.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        TLVFider& lv = *all.LVFider(i);
        if (!lv.selected)
            continue;
        Interaction().setProgress(i);
        lv.selected = false;
        const qint32 source = lv.GUID;
        lv.OldGUID = source;
        LVStore& line = lines.emplace_back();
        line.lv = &lv;
        line.nodeStored.assign(size_t(lv.CountNodes()), false);
        if (lv.SamplesOnly) {
            // Only loads and results go into the existing line, to its nodes that the identifier map knows.
            lv.GUID = lv.SampleGUID;
            for (int n = 0; n < lv.CountNodes(); ++n)
                if (const qint32 node = ExistingNodeOf(target, all, lv.Node(n)->GUID, lv.SampleGUID, "LVNodes")) {
                    lv.Node(n)->GUID = node;
                    line.nodeStored[size_t(n)] = true;
                }
            line.stored = true;
            continue;
        }
        if (lv.NewOwnerIsNew) {
            // Its substation node was not stored (its feeder refused or left out, or the node itself).
            all.AddError(QStringLiteral("Линия 0,38 кВ %1 не записана: узел %2, к которому она подключена, не записан")
                             .arg(Quoted(lv.Name)).arg(lv.NewOwnerGUID));
            continue;
        }
        if (all.GenCoors)
            lv.GenerateCoors();
        // Nothing more of a line the database refuses.
        InsertLVFider(target, all, lv, [&all, &line, source](std::optional<qint32> key) {
            if (!key)
                return;
            TLVFider& lv = *line.lv;
            lv.GUID = *key;
            all.GUIDEx.AddItem(*key, source);
            line.stored = true;
        });
    }
    WriteQueued();
    const auto newLines = [&lines](auto&& step) {
        for (LVStore& line : lines)
            if (line.stored && !line.lv->SamplesOnly)
                step(line);
    };
    if (Has(all.Options, flTopology)) {
        Interaction().setProgress(count);
        newLines([&target, &all](LVStore& line) { WriteLVNodes(target, all, line); });
        WriteQueued();
        Interaction().setProgress(2 * count);
        newLines([&target, &all](LVStore& line) { WriteLVSegments(target, all, line); });
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        LVStore& line = lines[i];
        if (!line.stored)
            continue;
        Interaction().setProgress(3 * count + int(i));
        TLVFider& lv = *line.lv;
        // The line's results are stored under its key in the target, which it now has.
        lv.Results.UpdatedGuid = true;
        if (Has(all.Options, flSelectedSamples))
            WriteLVSamples(target, all, lv, line.nodeStored);
        if (Has(all.Options, flSelectedResults))
            WriteLVResults(target, all, lv);
    }
    // The callbacks of what is still queued refer to the lines of this step.
    WriteQueued();
}

void MoveLVFiderOwner(TALLFiders& all, qint32 oldIdent, qint32 newIdent)
{
    for (int i = 0; i < all.LVFiderCount(); ++i)
        if (all.LVFider(i)->OwnerGUID == oldIdent)
            MoveLVFider(*all.LVFider(i), oldIdent, newIdent);
}

qint32 FindNewNodeGUID(const TALLFiders& all, qint32 sourceIdent)
{
    for (int i = 0; i < all.CountFiders(); ++i) {
        const TFiderClass& f = *all.Fider(i);
        for (int n = 0; n < f.CountNodes(); ++n)
            if (f.NodeAt(n)->Node().si._GUID == sourceIdent)
                return f.NodeAt(n)->Node().si.GUID;
    }
    return -1;
}
