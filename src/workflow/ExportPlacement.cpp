/*
 * Keeps the export window's database tree, exchange tree and feeder container in step. Drops copy
 * database nodes into the exchange tree through AncestorCopies and CopyNode, which load the
 * feeders below them into all_ with LoadFeeders before adding copies. Remove undoes this: it
 * deletes the exchange nodes first, then the feeders, the 0.38 kV lines and the owner records no
 * remaining feeder needs. Exchange nodes are matched to database objects by a level-and-key pair
 * cached in Counterparts; the listener callbacks and LinkTrees mark that cache dirty. The hint is
 * put back whenever an operation leaves the exchange tree empty.
 */
#include "workflow/ExportPlacement.h"

#include "workflow/MeasurementChoice.h"

#include "common/UserInteraction.h"
#include "common/Value.h"
#include "database/DbConnection.h"
#include "exchange/FiderLoading.h"
#include "exchange/FileReader.h"
#include "exchange/FileWriter.h"
#include "exchange/LoadRows.h"
#include "trees/TreePictures.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

namespace {

const QString kHint = QStringLiteral("перетащите объекты для экспорта");
const QString kNameExists = QStringLiteral("Элемент с таким именем существует");
const QString kVoltageMismatch = QStringLiteral("Несоответствие Uном !");
const QString kAlreadyCopied = QStringLiteral("Элемент скопирован");
const QString kSaved = QStringLiteral("Данные сохранены.");
// The first letter is a Latin C, as the users have always seen it.
const QString kSaveChanges = QStringLiteral("Cохранить изменения?");

// Level goes in the high 32 bits and the key, as unsigned, in the low 32, so equal keys at
// different levels never collide; level 3 with key -1 gives 0x00000003FFFFFFFF.
quint64 KeyOf(int level, qint32 key) { return (quint64(quint32(level)) << 32) | quint32(key); }

// The node and everything below it, in tree order.
std::vector<TTreeNode*> Subtree(TTreeNode& node)
{
    // Children are pushed last to first, so Item(0) is popped next; the result is pre-order, each
    // parent before all its descendants, which CopyNode's reverse walk relies on.
    std::vector<TTreeNode*> nodes;
    std::vector<TTreeNode*> stack{&node};
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        for (int i = n->Count() - 1; i >= 0; --i)
            stack.push_back(n->Item(i));
    }
    return nodes;
}

const TACOwner* EntryOf(const TTreeNode& node)
{
    // Only nodes of the database tree's node type have an entry; exchange nodes give nullptr,
    // which is how Drop, CopyNode and IsCopied tell the trees apart.
    const auto* db = dynamic_cast<const TACTreeNode*>(&node);
    return db ? db->ACOwner() : nullptr;
}

} // namespace

// The progress window for the lifetime of the scope, when `shown`.
class TExportPlacement::ProgressScope {
public:
    // With `shown` false every member does nothing; copying is deleted so the window is finished
    // once.
    ProgressScope(bool shown, int maximum) : shown_(shown)
    {
        if (shown_)
            Interaction().startProgress(maximum);
    }
    ~ProgressScope()
    {
        if (shown_)
            Interaction().finishProgress();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void Set(int position)
    {
        if (shown_)
            Interaction().setProgress(position);
    }

private:
    bool shown_;
};

// ---- nodes of the exchange tree

std::unique_ptr<TExportTreeNode> TExportTreeNode::CopyOf(const TACOwner& entry, const QString& caption, int parentLevel)
{
    // A copy holds no container objects (all four pointers null); its identity is the copied
    // entry, whose GUID Key returns.
    auto node = std::make_unique<TExportTreeNode>(entry.Lvl, nullptr, nullptr, nullptr, nullptr);
    node->copied_ = entry;
    node->SetText(caption);
    // A root copy gets the company picture; picture + 1 is the one shown while selected.
    const int picture = parentLevel == kLevelNone ? kPictureCompany : ChildPicture(parentLevel);
    node->SetImages(picture, picture + 1);
    return node;
}

std::unique_ptr<TExportTreeNode> TExportTreeNode::Hint()
{
    auto node = std::make_unique<TExportTreeNode>(kLevelNone, nullptr, nullptr, nullptr, nullptr);
    node->hint_ = true;
    node->SetText(kHint);
    return node;
}

qint32 TExportTreeNode::Key() const
{
    // A copy answers with its GUID, the hint with -1, and a node the container built with the base
    // class's key.
    if (copied_)
        return copied_->GUID;
    return hint_ ? -1 : TExchangeTreeNode::Key();
}

std::unique_ptr<TExchangeTreeNode> TExportFileTree::NewNode(int level, TOwnerItem* owner, TFiderClass* fider,
                                                            TNodeClass* substation, TLVFider* line) const
{
    return std::make_unique<TExportTreeNode>(level, owner, fider, substation, line);
}

// ---- the placement

TExportPlacement::TExportPlacement(DbConnection& connection)
    : source_(connection), file_(all_), loader_(database_, connection)
{
    // Registered so the tree's inserts, removals and clears mark the counterpart cache dirty; the
    // hint is added afterwards, so the tree starts with it.
    file_.AddListener(this);
    AddHint();
}

TExportPlacement::~TExportPlacement()
{
    // Unregistered before the clearing, so Clear does not call back into a placement being
    // destroyed.
    file_.RemoveListener(this);
    // The nodes point at the container's objects: they go first.
    file_.Clear();
}

void TExportPlacement::AddHint() { file_.Add(nullptr, TExportTreeNode::Hint()); }

bool TExportPlacement::OpenDatabase(const QString& database)
{
    all_.FileBD = database;
    if (!OpenBD(source_, all_, true))
        return false;
    // The loader gets all_.FileBD as OpenBD left it, not `database` as passed.
    return loader_.SetBaseName(all_.FileBD);
}

std::vector<double> TExportPlacement::Voltages()
{
    // Sorted first, so the returned voltages are ascending.
    loader_.SortUnom();
    std::vector<double> voltages;
    for (int i = 0; i < loader_.CountUnoms(); ++i)
        voltages.push_back(loader_.Unom(i));
    return voltages;
}

void TExportPlacement::FilterVoltage(double unom)
{
    loader_.ReadBD(unom);
    loader_.OpenNode(nullptr);
    // Nodes of an opened file whose objects the tree did not show before are tied to them now.
    LinkTrees(false);
}

// ---- which exchange nodes stand for database objects

const std::unordered_map<quint64, std::vector<TExportTreeNode*>>& TExportPlacement::Counterparts() const
{
    // Rebuilt only when dirty, from AllNodes order, so the front of each list is the first
    // counterpart in tree order; mutable lets const queries rebuild it.
    if (dirty_) {
        counterparts_.clear();
        for (TTreeNode* node : file_.AllNodes()) {
            auto* n = static_cast<TExportTreeNode*>(node);
            if (n->HasDatabaseObject())
                counterparts_[KeyOf(n->Level(), n->Key())].push_back(n);
        }
        dirty_ = false;
    }
    return counterparts_;
}

TExportTreeNode* TExportPlacement::CounterpartOf(int level, qint32 key) const
{
    const auto& all = Counterparts();
    const auto found = all.find(KeyOf(level, key));
    // front() is safe: a list exists only after a push_back.
    return found == all.end() ? nullptr : found->second.front();
}

bool TExportPlacement::IsCopied(const TTreeNode& databaseNode) const
{
    // The EntryOf check keeps exchange nodes out: one of the same level and key is not reported as
    // copied.
    return EntryOf(databaseNode) && CounterpartOf(databaseNode.Level(), databaseNode.Key()) != nullptr;
}

bool TExportPlacement::HasCopies() const { return !Counterparts().empty(); }

// ---- drops

std::vector<TExportPlacement::TCopyResult> TExportPlacement::Drop(const std::vector<TTreeNode*>& nodes)
{
    // Only database nodes are copied; nodes of the exchange tree dragged onto it change nothing (the
    // hint among them would be gone with the clearing below).
    std::vector<TTreeNode*> copied;
    for (TTreeNode* s : nodes)
        if (s->Owner() == &database_ && EntryOf(*s))
            copied.push_back(s);
    if (copied.empty())
        return {};
    BusyScope busy;
    // Item(0) is null on an empty tree, hence the check; clearing the hint fires TreeCleared,
    // marking the cache dirty.
    auto* first = static_cast<TExportTreeNode*>(file_.Item(0));
    if (first && first->IsHint())
        file_.Clear();
    // One progress window for the whole drop, over the feeders it may load.
    std::unordered_set<qint32> fresh;
    // Counted before any copy so the progress maximum is known: each distinct feeder key not yet
    // loaded, across all dropped nodes; the set counts a feeder under two dropped nodes once.
    for (TTreeNode* s : copied) {
        database_.ExpandAll(s);
        for (TTreeNode* n : Subtree(*s))
            if (n->Level() == kLevelFider && !all_.FindFiderGuid(n->Key()))
                fresh.insert(n->Key());
    }
    // Eleven fresh feeders show a window with maximum 11; ten or fewer show none.
    ProgressScope progress(int(fresh.size()) > kProgressAbove, int(fresh.size()));
    struct DropProgress {
        TExportPlacement& self;
        // Points LoadFeeders at this drop's window; the destructor clears the pointer even when
        // CopyNode throws, and runs before `progress` is destroyed.
        DropProgress(TExportPlacement& s, ProgressScope& p) : self(s) { self.dropProgress_ = &p; self.dropLoaded_ = 0; }
        ~DropProgress() { self.dropProgress_ = nullptr; }
    } dropProgress{*this, progress};
    std::vector<TCopyResult> results;
    for (TTreeNode* s : copied) {
        const TACOwner* entry = EntryOf(*s);
        loader_.OpenNode(s);
        // A company gets no result of its own, only one per child. A non-company node with no
        // parent gets nothing: AncestorCopies returns nullptr.
        if (entry->Lvl == kLevelCompany) {
            // A company gets a new copy every time; its branches are copied below it.
            TTreeNode* target = file_.Add(nullptr, TExportTreeNode::CopyOf(*entry, s->Text(), kLevelNone));
            for (int i = 0; i < s->Count(); ++i)
                results.push_back(CopyNode(*s->Item(i), *target));
        } else if (TTreeNode* target = AncestorCopies(*s)) {
            results.push_back(CopyNode(*s, *target));
        }
    }
    // Every copy may have been refused after the hint was cleared.
    if (file_.Count() == 0)
        AddHint();
    Interaction().beep();
    // Set after any drop that had database nodes, even when every copy was refused.
    canSave_ = true;
    return results;
}

TTreeNode* TExportPlacement::AddCopy(TTreeNode& n, TTreeNode* parent)
{
    // The caption comes from the database node, the pictures from the parent copy's level.
    return file_.Add(parent, TExportTreeNode::CopyOf(*EntryOf(n), n.Text(), parent ? parent->Level() : kLevelNone));
}

TTreeNode* TExportPlacement::AncestorCopies(TTreeNode& s)
{
    std::vector<TTreeNode*> missing;
    TTreeNode* copy = nullptr;
    // Climbs until the first ancestor with a copy; `missing` holds the ones without, nearest
    // first. With none copied, the topmost missing copy becomes a root.
    for (TTreeNode* a = s.Parent(); a && !copy; a = a->Parent()) {
        copy = CounterpartOf(a->Level(), a->Key());
        if (!copy)
            missing.push_back(a);
    }
    // Walked in reverse so copies are made top down, each below the one just made.
    for (auto a = missing.rbegin(); a != missing.rend(); ++a) {
        if (copy)
            file_.OpenNode(copy);
        copy = AddCopy(**a, copy);
    }
    return copy;
}

TExportPlacement::TCopyResult TExportPlacement::CopyNode(TTreeNode& s, TTreeNode& t)
{
    // Set before the checks, so a refused copy still marks the tree changed.
    changed_ = true;
    const TACOwner* entry = EntryOf(s);
    if (!entry)
        return {};
    file_.OpenNode(&t);
    // Only the target's direct children are compared, by caption.
    for (int i = 0; i < t.Count(); ++i)
        if (t.Item(i)->Text() == s.Text())
            return {Copy::NameExists, kNameExists};
    // Below section level, onto a target that already has children, the target's key is taken as a
    // section's; dropping a 6 kV feeder onto a 10 kV section copy that holds a feeder is refused.
    if (entry->Lvl > kLevelSection && t.Count() > 0 && !SameValue(all_.GetUnomSection(t.Key()), entry->Unom))
        return {Copy::VoltageMismatch, kVoltageMismatch};
    // Checked last, so a name clash is reported ahead of an existing copy.
    if (CounterpartOf(s.Level(), s.Key()))
        return {Copy::AlreadyCopied, kAlreadyCopied};

    database_.ExpandAll(&s);
    const std::vector<TTreeNode*> subtree = Subtree(s);
    std::vector<qint32> feeders;
    for (TTreeNode* n : subtree)
        if (n->Level() == kLevelFider)
            feeders.push_back(n->Key());
    std::exception_ptr failure;
    try {
        LoadFeeders(feeders);
    } catch (...) {
        failure = std::current_exception(); // what did load is copied, then the failure is reported
    }

    // The nodes holding a feeder of the container at or below them: children come after their parent
    // in tree order, so the reverse order meets them first.
    std::unordered_set<const TTreeNode*> holding;
    // For feeder F below section S below centre C, visiting F marks F and S; visiting S, now held,
    // marks C.
    for (auto n = subtree.rbegin(); n != subtree.rend(); ++n)
        if (((*n)->Level() == kLevelFider && all_.FindFiderGuid((*n)->Key())) || holding.count(*n)) {
            if ((*n)->Parent())
                holding.insert((*n)->Parent());
            holding.insert(*n);
        }
    // Seeded with s's parent so s finds t; a node is copied only after its parent's copy, and
    // pre-order guarantees that parent came first.
    std::unordered_map<const TTreeNode*, TTreeNode*> copies{{s.Parent(), &t}};
    bool copied = false;
    for (TTreeNode* n : subtree) {
        const auto parent = copies.find(n->Parent());
        if (!holding.count(n) || parent == copies.end())
            continue;
        file_.OpenNode(parent->second);
        copies[n] = AddCopy(*n, parent->second);
        copied = true;
    }
    if (failure)
        std::rethrow_exception(failure);
    // NothingToCopy when no feeder at or below `s` is in the container, including when every load
    // failed.
    return {copied ? Copy::Copied : Copy::NothingToCopy, {}};
}

void TExportPlacement::LoadFeeders(const std::vector<qint32>& keys)
{
    std::vector<qint32> fresh;
    std::unordered_set<qint32> seen;
    // Skips keys already loaded and repeats within `keys`.
    for (qint32 key : keys)
        if (!all_.FindFiderGuid(key) && seen.insert(key).second)
            fresh.push_back(key);
    // Within a drop the drop's progress window moves on; a copy made on its own shows one of its own.
    ProgressScope own(!dropProgress_ && int(fresh.size()) > kProgressAbove, int(fresh.size()));
    ProgressScope& progress = dropProgress_ ? *dropProgress_ : own;
    const int before = dropProgress_ ? dropLoaded_ : 0;
    // Batches of kKeysPerStatement; with a batch of 2 and five keys the calls load 2, 2 and 1, and
    // the position reaches before+2, +4 and +5.
    for (size_t done = 0; done < fresh.size(); done += kKeysPerStatement) {
        const auto from = fresh.begin() + std::ptrdiff_t(done);
        const auto to = fresh.begin() + std::ptrdiff_t(std::min(fresh.size(), done + kKeysPerStatement));
        AddFidersBD(source_, all_, std::vector<qint32>(from, to));
        progress.Set(before + int(to - fresh.begin()));
    }
    // The next CopyNode of the same drop continues from here; a throw skips this.
    if (dropProgress_)
        dropLoaded_ = before + int(fresh.size());
}

// ---- removal

bool TExportPlacement::Remove(TTreeNode& r)
{
    auto* node = dynamic_cast<TExportTreeNode*>(&r);
    // The cast rejects database nodes; the owner check, exchange nodes of another tree.
    if (!node || node->Owner() != &file_ || node->IsHint())
        return false;
    file_.ExpandAll(&r);
    std::vector<qint32> feeders;
    std::vector<const TLVFider*> lines;
    std::vector<qint32> owners;
    // Feeder level is tested first, so a feeder node is never taken as a line or owner.
    for (TTreeNode* n : Subtree(r)) {
        const auto& e = static_cast<const TExportTreeNode&>(*n);
        if (e.Level() == kLevelFider)
            feeders.push_back(e.Key());
        else if (e.Line())
            lines.push_back(e.Line());
        else if (IsOwnerLevel(e.Level()))
            owners.push_back(e.Key());
    }
    // The nodes go before what they point at.
    TTreeNode* parent = r.Parent();
    file_.Delete(&r);
    // Copied levels left empty go with it.
    while (parent && parent->Count() == 0 && static_cast<TExportTreeNode*>(parent)->HasDatabaseObject()) {
        TTreeNode* above = parent->Parent();
        if (IsOwnerLevel(parent->Level()))
            owners.push_back(parent->Key());
        file_.Delete(parent);
        parent = above;
    }
    // A substation is shown only with a line below it.
    if (parent && parent->Level() == kLevelSubstation && parent->Count() == 0)
        file_.Delete(parent);
    // Owners are pruned after the feeders go, so only remaining feeders count as users.
    DeleteFromContainer(feeders, lines);
    DeleteUnusedOwners(owners);
    changed_ = true;
    if (file_.Count() == 0)
        AddHint();
    // The deletions marked the cache dirty, so HasCopies sees the tree as it is now.
    canSave_ = HasCopies();
    return true;
}

void TExportPlacement::DeleteFromContainer(const std::vector<qint32>& feeders, const std::vector<const TLVFider*>& lines)
{
    // Lines are matched by pointer and removed before any feeder is.
    for (const TLVFider* line : lines)
        for (int i = 0; i < all_.LVFiderCount(); ++i)
            if (all_.LVFider(i) == line) {
                all_.DeleteLVFider(i);
                break;
            }
    for (qint32 key : feeders) {
        const TFiderClass* fider = all_.FindFiderGuid(key);
        if (!fider)
            continue;
        // Its 0.38 kV lines: named by the feeder when loaded from the database, else hanging on a node
        // of its scheme.
        for (int i = all_.LVFiderCount() - 1; i >= 0; --i) {
            const TLVFider& lv = *all_.LVFider(i);
            if (lv.FiderGUID == key || (lv.FiderGUID == 0 && fider->NodeByGUID(lv.OwnerGUID)))
                all_.DeleteLVFider(i);
        }
        all_.DeleteFider(all_.IndexOfFider(key));
    }
}

void TExportPlacement::DeleteAllLVFiders()
{
    while (all_.LVFiderCount() > 0)
        all_.DeleteLVFider(all_.LVFiderCount() - 1);
}

void TExportPlacement::DeleteUnusedOwners(const std::vector<qint32>& owners)
{
    // Every owner a feeder of the container hangs below, walking up from its section.
    std::unordered_set<qint32> used;
    for (int i = 0; i < all_.CountFiders(); ++i) {
        qint32 key = all_.Fider(i)->OwnerGUID;
        int index = -1;
        // FindOwnerRecord fills `index`. The walk stops where nothing is found or at a key already
        // used, since everything above it was added then; this also ends any cycle.
        while (const TOwnerItem* owner = all_.FindOwnerRecord(key, index, true)) {
            if (!used.insert(key).second)
                break;
            key = owner->OwnerGUID;
        }
    }
    for (qint32 key : owners) {
        int index = -1;
        // Only the keys listed are candidates; others stay even when unused.
        if (!used.count(key) && all_.FindOwnerRecord(key, index, true))
            all_.DeleteOwner(index, true);
    }
}

// ---- options

void TExportPlacement::SetTopology(bool topology)
{
    topology ? Include(all_.Options, flTopology) : Exclude(all_.Options, flTopology);
}

void TExportPlacement::ChooseSamples(bool samples, bool results) { ChooseMeasurements(samples, results, flSelectedSamples); }

void TExportPlacement::ChooseResults(bool samples, bool results) { ChooseMeasurements(samples, results, flSelectedResults); }

void TExportPlacement::ChooseMeasurements(bool samples, bool results, TReadOptions clicked)
{
    samples_ = samples;
    results_ = results;
    ::ChooseMeasurements(all_, samples, results, clicked);
    // Only raises canSave_; unchecking never lowers it.
    if (HasCopies())
        canSave_ = true;
}

bool TExportPlacement::EditOptions() { return all_.ChangeOptions(-1); }

bool TExportPlacement::EditOptionsOf(const TTreeNode* selected)
{
    if (!CanEditOptions())
        return false;
    const auto* node = dynamic_cast<const TExportTreeNode*>(selected);
    if (node && node->IsHint())
        return false;
    // Below section level the key is taken as a feeder's; false when that feeder is not loaded.
    if (node && node->Level() > kLevelSection) {
        TFiderClass* fider = all_.FindFiderGuid(node->Key());
        return fider && fider->ChangeOptions();
    }
    // A null selection or a node not of the export tree edits all feeders (-1).
    return all_.ChangeOptions(node ? node->Key() : -1);
}

// ---- files

bool TExportPlacement::Save(const QString& idbd)
{
    all_.IDBD = idbd;
    // On false the flags and message are left as they were.
    if (!WriteXML(all_, &source_))
        return false;
    changed_ = false;
    canSave_ = false;
    Interaction().showMessage(MessageKind::Information, kSaved);
    return true;
}

void TExportPlacement::OfferToSave(const QString& idbd)
{
    // Declining leaves the changes unsaved and goes on.
    if (changed_ && Interaction().askYesNo(kSaveChanges))
        Save(idbd);
}

bool TExportPlacement::OpenFile(const QString& idbd)
{
    OfferToSave(idbd);
    // While reading, the container keeps the sample dates the user has chosen.
    Include(all_.Options, flXML_Write);
    struct Restore {
        flOption& options;
        // Clears the flag on every exit: a cancelled choice, a read failure or success.
        ~Restore() { Exclude(options, flXML_Write); }
    } restore{all_.Options};
    QString file;
    if (!GetFile(file, QStringLiteral("XML|*.xml"), QStringLiteral("XML")))
        return false;
    const QString previous = all_.FileXML;
    // Reading frees what the nodes point at; the 0.38 kV lines of what was there go too.
    file_.Clear();
    DeleteAllLVFiders();
    try {
        ReadXML(all_, file, &source_);
    } catch (...) {
        all_.FileXML = previous; // a later save does not overwrite the file that could not be read
        // The tree shows whatever reading left in the container, then the exception goes on.
        ShowContainer();
        canSave_ = HasCopies();
        throw;
    }
    ShowContainer();
    changed_ = false;
    canSave_ = false;
    return true;
}

void TExportPlacement::NewFile(const QString& idbd)
{
    OfferToSave(idbd);
    file_.Clear();
    AddHint();
    all_.FileXML.clear();
    changed_ = false;
    Include(all_.Options, flXML_Write);
    DeleteAllLVFiders();
    all_.Clear();
    canSave_ = false;
}

void TExportPlacement::ShowContainer()
{
    // Builds the roots from the container's contents before linking.
    file_.OpenNode(nullptr);
    LinkTrees(true);
    if (file_.Count() == 0)
        AddHint();
}

void TExportPlacement::LinkTrees(bool showProgress)
{
    // Expanded so AllNodes holds every level.
    file_.ExpandAll();
    const std::vector<TTreeNode*> nodes = file_.AllNodes();
    std::unordered_set<quint64> database;
    for (int i = 0; i < loader_.CountOwners(); ++i)
        database.insert(KeyOf(loader_.Owner(i)->Lvl, loader_.Owner(i)->GUID));
    ProgressScope progress(showProgress, int(nodes.size()));
    for (size_t i = 0; i < nodes.size(); ++i) {
        progress.Set(int(i));
        auto* n = static_cast<TExportTreeNode*>(nodes[i]);
        // Only company-to-feeder levels are matched; Link sets the mark and never clears it.
        if (n->Level() >= kLevelCompany && n->Level() <= kLevelFider && database.count(KeyOf(n->Level(), n->Key())))
            n->Link();
    }
    // Linking changes HasDatabaseObject without any tree notification, so the cache is marked
    // here.
    dirty_ = true;
}
