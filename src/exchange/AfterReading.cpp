// What reading an exchange file derives once every section is read.
#include "exchange/AfterReading.h"

#include "common/HierarchyLevel.h"
#include "common/UserInteraction.h"

#include <QSet>

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The source identifiers of a book's entries (what FindGUID looks for).
std::unordered_set<qint32> SourceIdentsOf(const RefClasses::TXMLCustomClass& book)
{
    std::unordered_set<qint32> idents;
    for (const auto& entry : book.List())
        idents.insert(entry->OldGUID());
    return idents;
}

} // namespace

// A sample date names only the key of its period; the name comes from the file's periods (which follow
// the sample dates), so that writing the container again keeps it.
void NamePeriodsOfSampleDates(TALLFiders& all)
{
    const TALLFiders& periods = all;
    for (TSampleDate& row : all.AllSampleDates()) {
        int index = -1;
        if (row.Period.Name.isEmpty() && periods.FindPeriod(row.Period.Ident, index))
            row.Period.Name = periods.Period(index)->Name;
    }
}

// The links are the container's (storing takes them from there); each link of this file, from `first`
// on, is also given to the feeder whose node is its first end, as a feeder read from a database holds
// its links, so that writing the container again writes them.
void AttachExLines(TALLFiders& all, int first)
{
    TExLines& links = all.ExLines();
    if (links.ExLinesCount() == first)
        return;
    // Links are few and nodes many: the first ends are looked for among the nodes.
    std::unordered_map<qint32, TFiderClass*> fiderOfEnd;
    for (int i = first; i < links.ExLinesCount(); ++i)
        fiderOfEnd.emplace(links.ExLine(i)->GUID1, nullptr);
    for (int f = 0; f < all.CountFiders(); ++f) {
        TFiderClass& fider = *all.Fider(f);
        for (int i = 0; i < fider.CountNodes(); ++i) {
            const auto end = fiderOfEnd.find(fider.NodeAt(i)->Node().si.GUID);
            if (end != fiderOfEnd.end() && !end->second)
                end->second = &fider; // the first feeder holding the node
        }
    }
    for (int i = first; i < links.ExLinesCount(); ++i) {
        const TExLine& link = *links.ExLine(i);
        if (TFiderClass* fider = fiderOfEnd[link.GUID1])
            fider->AddExLine(link);
    }
}

// Every balance group, structure and reference entry that a node, line or 0.38 kV segment names must be
// in the file: a node's transformer in the book of its kind (a node of another kind, such as a reactor,
// in any book nodes name), a line's conductor or switching device (lines of switching devices carry no
// kind in files) and each of its sections', a segment's phase and neutral conductors. The missing ones
// are listed once each; true when none is missing. The list's window is shown unless the container is
// silent; a silent read does not go on either (storing refuses the file unless told to store without).
bool CheckReferences(TALLFiders& all)
{
    QStringList& errors = all.ErrList();
    errors.clear();
    QSet<QString> listed;
    const auto report = [&](const char* what, qint32 value) {
        const QString line = QString::fromUtf8(what) + QString::number(value);
        if (!listed.contains(line)) {
            listed.insert(line);
            errors.append(line);
        }
    };

    const TALLFiders& tables = all;
    std::unordered_set<qint32> balances;
    for (int i = 0; i < tables.CountBalances(); ++i)
        balances.insert(tables.Balance(i)->Ident);
    std::unordered_set<qint32> structures;
    for (int i = 0; i < tables.CountStructures(); ++i)
        structures.insert(tables.Structure(i)->Ident);
    RefClasses::TReference& books = all.Reference;
    // Reference kinds 4 two-winding, 5 split-winding, 6 three-winding, 7 autotransformers.
    const std::unordered_set<qint32> transformers[] = {
        SourceIdentsOf(books.Transforms()), SourceIdentsOf(books.TransformsSS()),
        SourceIdentsOf(books.Transforms3()), SourceIdentsOf(books.TransformsA())};
    const std::unordered_set<qint32> reactors = SourceIdentsOf(books.CurrentLimitReactorsRefs());
    const auto nodeEntry = [&](qint32 entry) {
        for (const auto& book : transformers)
            if (book.count(entry))
                return true;
        return reactors.count(entry) != 0;
    };
    const std::unordered_set<qint32> conductors = SourceIdentsOf(books.Provods());
    const std::unordered_set<qint32> switches = SourceIdentsOf(books.SwitchGRs());
    // Values up to 0 name no entry (-1 a transformer branch, -2 a line of several sections).
    const auto checkConductor = [&](qint32 entry, qint32 referenceType) {
        if (entry <= 0)
            return;
        const bool found = referenceType == 1   ? conductors.count(entry) != 0
                           : referenceType == 2 ? switches.count(entry) != 0
                                                : conductors.count(entry) || switches.count(entry);
        if (!found)
            report("Провод/Выключатель=", entry);
    };

    for (int f = 0; f < all.CountFiders(); ++f) {
        const TFiderClass& fider = *all.Fider(f);
        // Balance group and structure 0 are none (stored as empty), not references.
        for (int i = 0; i < fider.CountNodes(); ++i) {
            const TACNodeLoadInfo& node = fider.NodeAt(i)->Node();
            if (node.si.Balance.Ident != 0 && !balances.count(node.si.Balance.Ident))
                report("Баланс=", node.si.Balance.Ident);
            if (node.ReferenceType >= 4 && node.ReferenceType <= 7) {
                if (!transformers[node.ReferenceType - 4].count(node.si.Transf()))
                    report("Трансформатор=", node.si.Transf());
            } else if (node.si.Transf() > 0 && !nodeEntry(node.si.Transf())) {
                report("Реактор=", node.si.Transf());
            }
        }
        for (int i = 0; i < fider.CountLines(); ++i) {
            const TACLineLoadInfo& line = fider.LineAt(i)->Line();
            if (line.si.onBalance.Ident != 0 && !balances.count(line.si.onBalance.Ident))
                report("Баланс=", line.si.onBalance.Ident);
            if (line.si.Structure.Ident != 0 && !structures.count(line.si.Structure.Ident))
                report("Структура=", line.si.Structure.Ident);
            if (line.si.Provod == -2) {
                for (int s = 0; s < line.DLinesCount(); ++s)
                    checkConductor(line.DLine(s)->Provod, line.DLine(s)->ReferenceType);
            } else {
                checkConductor(line.si.Provod, line.ReferenceType);
            }
        }
    }
    for (int i = 0; i < all.LVFiderCount(); ++i) {
        const TLVFider& lv = *all.LVFider(i);
        for (int s = 0; s < lv.CountLines(); ++s) {
            const TLVLine& segment = *lv.Line(s);
            for (const qint32 entry : {segment.provodphase, segment.provodnull})
                if (entry > 0 && !conductors.count(entry))
                    report("Провод 0,38 кВ=", entry);
            if (segment.onBalance != 0 && !balances.count(segment.onBalance))
                report("Баланс=", segment.onBalance);
            if (segment.structurte != 0 && !structures.count(segment.structurte))
                report("Структура=", segment.structurte);
        }
        for (int n = 0; n < lv.CountNodes(); ++n)
            if (const TLVConsumer* consumer = lv.Node(n)->Consumer.get(); consumer && consumer->onBalance != 0
                                                                            && !balances.count(consumer->onBalance))
                report("Баланс=", consumer->onBalance);
    }

    if (errors.isEmpty())
        return true;
    if (!all.SilentMode)
        Interaction().showErrorList(errors, QStringLiteral("Отсутствуют значения"));
    return false;
}

// Which kinds of data each sample date has. Every row of the container's table is built anew from the
// feeders' samples and results, feeder by feeder, and merged into the own table of each feeder that has
// data of that date; a row keeps what earlier feeders found, so a later feeder's own row takes that too.
void DeriveSampleDateFlags(TALLFiders& all)
{
    // What one feeder has of one date.
    struct Found {
        bool p = false;
        bool w = false;
        bool pr = false;
        bool wr = false;
    };
    // For each date, the feeders that have data of it, in feeder order, with what they have.
    std::unordered_map<qint32, std::vector<std::pair<int, Found>>> byDate;
    for (int f = 0; f < all.CountFiders(); ++f) {
        const TFiderClass& fider = *all.Fider(f);
        std::unordered_map<qint32, Found> found;
        for (int i = 0; i < fider.CountSamples(); ++i) {
            const TSample& sample = fider.SampleAt(i)->Sample();
            Found& date = found[sample.SampleIdent]; // a sample of any kind merges the row
            date.p |= sample.TypeOfSample == _PSamples || sample.TypeOfSample == _PLoads;
            date.w |= sample.TypeOfSample == _WSamples || sample.TypeOfSample == _WLoads;
        }
        for (int i = 0; i < fider.Rezults().WResultsCount(); ++i)
            found[fider.Rezults().WResult(i)->SampleIdent].wr = true;
        for (int i = 0; i < fider.Rezults().PResultsCount(); ++i)
            found[fider.Rezults().PResult(i)->SampleIdent].pr = true;
        for (const auto& [ident, kinds] : found)
            byDate[ident].emplace_back(f, kinds);
    }

    // The feeders' own tables by key, for the merges.
    std::vector<KeyIndex<qint32>> ownRows(size_t(all.CountFiders()));
    const auto merge = [&](int f, const TSampleDate& row) {
        TTableSampleDates& own = all.Fider(f)->SampleDates();
        const int found = ownRows[size_t(f)].Find(row.Ident, own.size(), [&own](size_t i) { return own[i].Ident; });
        if (found >= 0) {
            MergeIntoSampleDate(own[size_t(found)], row);
        } else {
            ownRows[size_t(f)].Appended(row.Ident, own.size());
            own.push_back(row);
        }
    };

    for (TSampleDate& row : all.AllSampleDates()) {
        row.P = row.W = row.Pr = row.Wr = false;
        row.selected = 0;
        const auto feeders = byDate.find(row.Ident);
        if (feeders == byDate.end())
            continue;
        for (const auto& [f, found] : feeders->second) {
            const auto mark = [&row](bool has, bool TSampleDate::*kind, TrecordCheck checked) {
                if (has) {
                    row.*kind = true;
                    Include(row.selected, checked);
                }
            };
            mark(found.p, &TSampleDate::P, _CheckedP);
            mark(found.w, &TSampleDate::W, _CheckedW);
            mark(found.wr, &TSampleDate::Wr, _CheckedWr);
            mark(found.pr, &TSampleDate::Pr, _CheckedPr);
            // A merge only adds to a row, so merging the row as it stands after this feeder leaves the
            // feeder's table as merging it after each of its samples and results would.
            merge(f, row);
        }
    }
}

// Level 0 for the companies (no parent), then 1 to 4 down the chains; -1 where a chain is broken.
void AssignOwnerLevels(TALLFiders& all)
{
    std::unordered_map<qint32, TOwnerItem*> byGUID;
    for (int i = 0; i < all.CountOwnersRead(); ++i) {
        TOwnerItem& owner = *all.OwnerRead(i);
        owner.Lvl = owner.OwnerGUID == -1 ? kLevelCompany : -1;
        byGUID.emplace(owner.GUID, &owner);
    }
    for (int lvl = kLevelBranch; lvl <= kLevelSection; ++lvl)
        for (int i = 0; i < all.CountOwnersRead(); ++i) {
            TOwnerItem& owner = *all.OwnerRead(i);
            const auto parent = byGUID.find(owner.OwnerGUID);
            if (parent != byGUID.end() && parent->second->Lvl == lvl - 1)
                owner.Lvl = lvl;
        }
}

// A node that carries a 0.38 kV line gets a line to it in its feeder. Such lines (Provod -1) are never
// written to a file.
void LinkLVFiders(TALLFiders& all)
{
    for (int f = 0; f < all.CountFiders(); ++f) {
        TFiderClass& fider = *all.Fider(f);
        const int nodes = fider.CountNodes();
        for (int i = 0; i < nodes; ++i) {
            const TACNodeLoadInfo& node = fider.NodeAt(i)->Node();
            if (node.LVNode == 0)
                continue;
            auto line = std::make_unique<TACLineLoadInfo>();
            line->si.OwnerGUID = fider.GUID();
            line->si.node1 = node.si.GUID;
            line->si.node2 = node.LVNode;
            line->si.Provod = -1;
            line->si.State = 1;
            line->si.Kpl = 1;
            fider.AddLine(std::move(line));
        }
    }
}
