/*
 * Decides where exchange-file objects land in the target database by pairing two trees, the
 * database tree and the file tree, over one TALLFiders container. Every placement goes through
 * DropOn, whether it is dropped by hand, matched by captions, by names or by links. DropOn marks
 * container feeders and 0.38 kV lines as selected with their new owner keys, adds copies to the
 * database tree and records owner levels. placed_ holds the file objects taken, takesPart_ the
 * database nodes involved, and refused_ the voltage refusals. Remove and TakeBack undo these
 * marks, and Skipped and NotPlaced read them back for the report.
 */
#include "workflow/ImportPlacement.h"

#include "common/DecimalSeparator.h"
#include "common/Readable.h"
#include "common/Value.h"
#include "database/DbConnection.h"
#include "database/ImportLock.h"
#include "exchange/ExistingObjects.h"
#include "exchange/LoadRows.h"

#include <stdexcept>
#include <unordered_map>

namespace {

const QString kWrongLevel = QStringLiteral("Ошибка в выборе уровня");
const QString kVoltageMismatch = QStringLiteral("Несоответствие Uном !");

// The text also serves as the feeder's identity in refused_: VoltageFits adds it once, and
// ForEachLeftOut leaves out any feeder whose text is there.
QString Refusal(const TFiderClass& f) { return QStringLiteral("Фидер %1: %2").arg(Quoted(f.Name), kVoltageMismatch); }

// One value of the first row of a statement on `connection`, or nothing.
QVariant FirstValue(DbConnection& connection, const QString& sql, qint32 key)
{
    // The statement comes from the connection by reference, so it is finished after at most one
    // row is read; no row gives a null QVariant.
    SqlStatement& statement = connection.statement(sql);
    statement.bind(0, key);
    statement.exec();
    const QVariant value = statement.next() ? statement.value(0) : QVariant();
    statement.finish();
    return value;
}

// The file node's children, opened first.
std::vector<TExchangeTreeNode*> ChildrenOf(TExchangeFileTree& tree, TTreeNode& node)
{
    tree.CanExpand(&node);
    std::vector<TExchangeTreeNode*> children;
    for (int i = 0; i < node.Count(); ++i)
        children.push_back(static_cast<TExchangeTreeNode*>(node.Item(i)));
    return children;
}

} // namespace

ImportPlacement::ImportPlacement(TALLFiders& all, DbConnection& connection)
    : all_(all), connection_(connection), database_(connection), file_(all)
{
    database_.Options = kImportTreeOptions;
    {
        // The import's first contact with its target: one another program holds is waited for.
        const ImportHeldWait wait(connection);
        // The wait object lives only for this block, so it spans loading the company level and
        // ends before the file tree is opened.
        database_.LoadRootLevel(kLevelCompany);
    }
    file_.OpenNode(nullptr);
}

qint32 ImportPlacement::TargetKey(const TmoxTreeNode& node)
{
    return node.Added() ? node.FileNode()->Key() : node.GUID();
}

bool ImportPlacement::HasWork(TExchangeTreeNode& n)
{
    // A feeder not taken yet, a 0.38 kV line not placed yet, or a level holding one. The lines of a
    // feeder placed earlier went with it.
    switch (n.Level()) {
    case kLevelFider:
        return !n.Fider()->selected;
    case kLevelLVFider:
        return placed_.count(n.Object()) == 0;
    default:
        // Any other level has work when some child has it, searched depth first with each child
        // opened on the way; a level without children has none.
        for (TExchangeTreeNode* child : ChildrenOf(file_, n))
            if (HasWork(*child))
                return true;
        return false;
    }
}

std::optional<double> ImportPlacement::SectionVoltage(TmoxTreeNode& section)
{
    if (section.Added()) {
        // A new section takes the voltage of the first feeder placed into it when it is stored.
        const qint32 key = section.FileNode()->Key();
        for (int i = 0; i < all_.CountFiders(); ++i) {
            const TFiderClass& f = *all_.Fider(i);
            // Only feeders copied into this new section count. Samples-only feeders stay with
            // their existing feeder, and NewOwnerIsNew keeps a target key from matching a file
            // key. AddCopy selects a feeder before the next one is checked, so the first feeder
            // copied in fixes the voltage: a 10 kV feeder copied first makes a later 6 kV one a
            // mismatch.
            if (f.selected && !f.SamplesOnly && f.NewOwnerIsNew && f.NewOwnerGUID == key)
                return f.Unom;
        }
        return std::nullopt;
    }
    const QVariant unom = FirstValue(connection_, QStringLiteral(R"(select "Unom" from "Sections" where "GUID"=?)"), section.GUID());
    // An existing section with no stored voltage reads as 0.
    return unom.isNull() ? 0 : unom.toDouble();
}

bool ImportPlacement::VoltageFits(TExchangeTreeNode& fider, TmoxTreeNode& section)
{
    const std::optional<double> unom = SectionVoltage(section);
    // With no known voltage, as for a new section that nothing has been copied into yet, any
    // feeder fits.
    if (!unom || SameValue(*unom, fider.Fider()->Unom))
        return true;
    // However often the same feeder is dropped, its refusal is listed once.
    if (!refused_.contains(Refusal(*fider.Fider())))
        refused_ << Refusal(*fider.Fider());
    return false;
}

QString ImportPlacement::StoredName(TmoxTreeNode& node)
{
    if (node.Added()) {
        const auto& file = static_cast<const TExchangeTreeNode&>(*node.FileNode());
        return file.OwnerRecord() ? file.OwnerRecord()->Name : node.Text();
    }
    // A section's caption shows its voltage as well.
    if (node.Level() == kLevelSection)
        return FirstValue(connection_, QStringLiteral(R"(select "Name" from "Sections" where "GUID"=?)"), node.GUID()).toString();
    return node.Text();
}

ImportPlacement::TDropResult ImportPlacement::DropOn(TExchangeTreeNode& s, TmoxTreeNode& t)
{
    // The source must be exactly one level deeper than the target, as a feeder onto a section; a
    // kLevelNone target is refused outright.
    if (s.Level() - t.Level() != 1 || t.Level() == kLevelNone)
        return {Drop::WrongLevel, kWrongLevel};
    // The target's own children are read first: a feeder of the section's name is matched even when
    // the section was never opened, and the copies come after what is there.
    database_.CanExpand(&t);
    for (int i = 0; i < t.Count(); ++i) {
        auto& c = static_cast<TmoxTreeNode&>(*t.Item(i));
        if (c.Added() || !SameStoredName(c.Text(), s.Text()))
            continue;
        // An existing feeder of the same name turns the drop into a samples-only transfer. The
        // file feeder is selected with SampleGUID set to the existing feeder, which is marked as
        // taking part, and no copy is made. A feeder selected already returns AlreadyPlaced here,
        // before any voltage check.
        if (s.Level() == kLevelFider) {
            if (s.Fider()->selected)
                return {Drop::AlreadyPlaced, {}};
            s.Fider()->SamplesOnly = true;
            s.Fider()->SampleGUID = c.GUID();
            s.Fider()->selected = true;
            takesPart_.insert(&c);
            placed_.insert(s.Object());
            return {Drop::SamplesOnly, {}};
        }
        // A line of the same name records where its samples go but does not stop the loop, and it
        // is still copied below; with several matches the last one's GUID stays.
        if (s.Level() == kLevelLVFider) {
            s.Line()->SamplesOnly = true;
            s.Line()->SampleGUID = c.GUID();
        }
    }
    // The dropped feeder is checked against the target section itself; its descendants are checked
    // in the loop against their copied parents.
    if (s.Level() == kLevelFider && !VoltageFits(s, t))
        return {Drop::VoltageMismatch, kVoltageMismatch};
    if (placed_.count(s.Object()))
        return {Drop::AlreadyPlaced, {}};
    if (!HasWork(s))
        return {Drop::NothingToCopy, {}};
    // The subtree in pre-order, each node below the copy of its parent.
    std::vector<std::pair<TExchangeTreeNode*, TmoxTreeNode*>> stack{{&s, &t}};
    // Popping from the back while pushing children in reverse visits them in tree order. Copies
    // therefore keep the file's sibling order, and each parent's copy exists before its children
    // are added. A node without work is skipped together with its whole subtree.
    while (!stack.empty()) {
        auto [n, parent] = stack.back();
        stack.pop_back();
        if (!HasWork(*n))
            continue;
        // A section holds one voltage: a feeder of another voltage than the feeders placed into the
        // section before it stays behind (with what hangs on it).
        if (n != &s && n->Level() == kLevelFider && !VoltageFits(*n, *parent))
            continue;
        // AddCopy selects a feeder before its next sibling is checked, which is what lets
        // SectionVoltage see it.
        TmoxTreeNode& copy = AddCopy(*n, *parent);
        const std::vector<TExchangeTreeNode*> children = ChildrenOf(file_, *n);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(*it, &copy);
    }
    return {Drop::Copied, {}};
}

TmoxTreeNode& ImportPlacement::AddCopy(TExchangeTreeNode& n, TmoxTreeNode& parent)
{
    // The parent's key is taken before the copy exists. NewOwnerIsNew records whether that key is
    // a file key (the parent is a copy) or a target GUID.
    const qint32 ownerKey = TargetKey(parent);
    if (TFiderClass* f = n.Fider()) {
        f->NewOwnerGUID = ownerKey;
        f->NewOwnerIsNew = parent.Added();
        f->selected = true;
    } else if (TLVFider* line = n.Line()) {
        line->NewOwnerGUID = ownerKey;
        line->NewOwnerIsNew = parent.Added();
        line->selected = true;
    }
    // The copy keeps a link to its file node, which TargetKey, StoredName and TakeBack later read
    // through FileNode().
    TmoxTreeNode& copy = *database_.AddCopy(&parent, n.Level(), n.Text(), &n);
    takesPart_.insert(&copy);
    placed_.insert(n.Object());

    // RecordOwners extends this prefix bottom-up, and the result becomes the feeder's or line's
    // strOwners, which Information shows.
    QString path = QStringLiteral("Будет добавлен к  ");
    RecordOwners(copy, path);
    if (TFiderClass* f = n.Fider())
        f->strOwners = path;
    else if (TLVFider* line = n.Line())
        line->strOwners = path;
    return copy;
}

void ImportPlacement::RecordOwners(TmoxTreeNode& x, QString& path)
{
    // For a feeder or line the walk starts at its parent, so the path names the owner chain rather
    // than the object. A feeder copied under section S under centre C gives a path going on
    // "/S/C/…" up to the company.
    TTreeNode* start = x.Level() > kLevelSection ? x.Parent() : &x;
    for (auto* y = static_cast<TmoxTreeNode*>(start); y; y = static_cast<TmoxTreeNode*>(y->Parent())) {
        path += QLatin1Char('/') + y->Text();
        if (!IsOwnerLevel(y->Level()))
            continue; // feeders and below are no levels of the hierarchy tables
        auto* parent = static_cast<TmoxTreeNode*>(y->Parent());
        TOwnerItem record;
        record.GUID = TargetKey(*y);
        // The topmost node has no parent and gets -1 as owner. Every owner-level node on the way
        // is passed to AddOwner, existing ones as well as new ones, with isNewGuid and isNewOwner
        // telling file keys from target keys.
        record.OwnerGUID = parent ? TargetKey(*parent) : -1;
        record.Name = StoredName(*y);
        record.Lvl = y->Level();
        record.isNewGuid = y->Added();
        record.isNewOwner = parent && parent->Added();
        all_.AddOwner(record, false);
    }
}

bool ImportPlacement::Remove(TmoxTreeNode& node)
{
    // A node that took no part changes nothing and reports false.
    if (!TakesPart(node))
        return false;
    if (!node.Added()) {
        // An existing feeder matched by name: the file feeder that was to bring its samples is free again.
        TakeBack(node);
        return true;
    }
    // The subtree is gathered by index because push_back can reallocate the vector while it is
    // read. Every node below the copy is taken back before the copy is deleted.
    std::vector<TTreeNode*> subtree{&node};
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (int c = 0; c < subtree[i]->Count(); ++c)
            subtree.push_back(subtree[i]->Item(c));
    for (TTreeNode* n : subtree)
        TakeBack(static_cast<TmoxTreeNode&>(*n));
    // The copy goes, then each copied level above it that is left empty.
    TTreeNode* parent = node.Parent();
    database_.Delete(&node);
    // The parent was saved before Delete because the node is gone afterwards. The climb stops at
    // the first ancestor that still has children or took no part, such as an existing level.
    while (parent && parent->Count() == 0 && TakesPart(*parent)) {
        TTreeNode* above = parent->Parent();
        TakeBack(static_cast<TmoxTreeNode&>(*parent));
        database_.Delete(parent);
        parent = above;
    }
    return true;
}

void ImportPlacement::TakeBack(TmoxTreeNode& node)
{
    takesPart_.erase(&node);
    if (!node.Added()) {
        for (int i = 0; i < all_.CountFiders(); ++i) {
            TFiderClass& f = *all_.Fider(i);
            // Every samples-only feeder aimed at this existing node is freed, not only the first.
            if (f.selected && f.SamplesOnly && f.SampleGUID == node.GUID()) {
                f.selected = false;
                f.SamplesOnly = false;
                f.SampleGUID = -1;
                placed_.erase(static_cast<const void*>(&f)); // a feeder's file node stands for the feeder
            }
        }
        return;
    }
    auto& file = static_cast<TExchangeTreeNode&>(*node.FileNode());
    // The copy's file object is no longer placed, and its feeder or line loses its selection and
    // owner.
    placed_.erase(file.Object());
    if (TFiderClass* f = file.Fider()) {
        f->selected = false;
        f->NewOwnerGUID = -1;
        f->NewOwnerIsNew = false;
        f->strOwners.clear();
    } else if (TLVFider* line = file.Line()) {
        // A line taken back is not written either, as a feeder taken back is not.
        line->selected = false;
        line->NewOwnerGUID = -1;
        line->NewOwnerIsNew = true;
        line->SamplesOnly = false;
        line->SampleGUID = 0;
        line->strOwners.clear();
    } else if (IsOwnerLevel(node.Level())) {
        // Its own record only: a target object may have the same key as a new level of the file.
        for (int i = 0; i < all_.CountOwnersWrite(); ++i) {
            const TOwnerItem& record = *all_.OwnerWrite(i);
            // Matching isNewGuid and the level as well as the key spares an existing record with
            // the same number. Only the first match goes, and the loop stops at once because the
            // deletion shifts the indexes after it.
            if (record.isNewGuid && record.GUID == file.Key() && record.Lvl == node.Level()) {
                all_.DeleteOwner(i, false);
                break;
            }
        }
    }
}

std::vector<ImportPlacement::TDropResult> ImportPlacement::Drop(const std::vector<TExchangeTreeNode*>& nodes, TmoxTreeNode& t)
{
    std::vector<TDropResult> results;
    for (TExchangeTreeNode* s : nodes) {
        // A null entry ends the list: the nodes after it are not dropped and get no result.
        if (!s)
            break;
        results.push_back(DropOn(*s, t));
    }
    return results;
}

TmoxTreeNode* ImportPlacement::CopyAll()
{
    database_.ExpandAll();
    file_.ExpandAll();
    const std::vector<TTreeNode*> fileNodes = file_.AllNodes();
    // Both trees are read in full so AllNodes lists everything; index 1 below must exist.
    if (database_.Count() == 0 || fileNodes.size() < 2)
        return nullptr;
    auto& company = static_cast<TmoxTreeNode&>(*database_.Item(0));
    const TDropResult result = DropOn(static_cast<TExchangeTreeNode&>(*fileNodes[1]), company);
    // Only the two refusals that carry a message become an exception; AlreadyPlaced or
    // NothingToCopy still return the company.
    if (result.kind == Drop::WrongLevel || result.kind == Drop::VoltageMismatch)
        throw std::runtime_error(result.message.toStdString());
    return &company;
}

namespace {

// The key "feeder, section, centre" of a feeder on a section (captions joined, letter case aside);
// empty for any other node.
QString CaptionKey(const TTreeNode& node)
{
    // A feeder not directly under a section, or any other node, gets an empty key, which never
    // matches because AutoMatch stores no empty keys.
    if (node.Level() != kLevelFider || !node.Parent() || node.Parent()->Level() != kLevelSection)
        return {};
    const TTreeNode* section = node.Parent();
    const QString centre = section->Parent() ? section->Parent()->Text() : QString();
    // Feeder "F1" on section "S2" of centre "C3" gives "f1s2c3".
    return (node.Text() + section->Text() + centre).toLower();
}

} // namespace

int ImportPlacement::AutoMatch()
{
    // Once the container holds any node links, caption matching is not used at all.
    if (all_.GUIDEx.Count() > 0)
        return PlaceByLinks();
    if (database_.Count() == 0 || file_.Count() == 0)
        return 0;
    // The target's feeders by their keys, copies left out; the file's feeders in tree order.
    std::unordered_map<QString, std::vector<TmoxTreeNode*>> targets;
    database_.ExpandAll();
    // Copies are left out so that a feeder copied earlier is not taken for an existing one.
    for (TTreeNode* node : database_.AllNodes())
        if (const QString key = CaptionKey(*node); !key.isEmpty() && !static_cast<TmoxTreeNode*>(node)->Added())
            targets[key].push_back(static_cast<TmoxTreeNode*>(node));
    file_.ExpandAll();
    int placed = 0;
    for (TTreeNode* node : file_.AllNodes()) {
        const auto target = targets.find(CaptionKey(*node));
        if (target == targets.end())
            continue;
        // Each target feeder with the same key gets a drop onto its section. Once one drop
        // succeeds, the file feeder is selected and placed, so later drops of it do not count.
        for (TmoxTreeNode* existing : target->second)
            placed += DropOn(static_cast<TExchangeTreeNode&>(*node), static_cast<TmoxTreeNode&>(*existing->Parent())).Placed() ? 1 : 0;
    }
    return placed;
}

ImportPlacement::TPaint ImportPlacement::DatabasePaint(const TTreeNode& t) const
{
    return TakesPart(t) ? TPaint{true, TPaintColor::Green} : TPaint{};
}

ImportPlacement::TPaint ImportPlacement::FilePaint(const TExchangeTreeNode& s) const
{
    const bool placed = IsPlaced(s);
    if (s.Level() == kLevelLVFider)
        return {placed, TPaintColor::Red};
    if (!placed)
        return s.Level() == kLevelFider ? TPaint{false, TPaintColor::Red} : TPaint{};
    if (const TFiderClass* f = s.Fider(); f && f->SamplesOnly)
        return {true, TPaintColor::Blue};
    if (IsOwnerLevel(s.Level()) && all_.FindFreeFider(s.Key()))
        return {true, TPaintColor::Blue};
    return {true, TPaintColor::Green};
}

std::array<QString, 3> ImportPlacement::Information(const TExchangeTreeNode* s) const
{
    if (!s || !s->Fider())
        return {};
    const TFiderClass& f = *s->Fider();
    // The second line keeps only its prefix unless the feeder brings just its samples and results.
    return {QStringLiteral("Фидер: ") + s->Text() + QStringLiteral(" (") + FloatToText(f.Unom) + QStringLiteral(" кВ)"),
            QStringLiteral("Импортированные данные: ") + (f.SamplesOnly ? QStringLiteral("Замеры и результаты расчетов") : QString()),
            f.selected ? f.strOwners : QStringLiteral("Не будет добавлен")};
}

bool ImportPlacement::EditOptionsAt(TmoxTreeNode* t)
{
    if (!t)
        return all_.ChangeOptions(-1);
    if (t->Level() == kLevelFider && t->Added()) {
        const TFiderClass* file = static_cast<const TExchangeTreeNode&>(*t->FileNode()).Fider();
        TFiderClass* fider = file ? all_.FindFiderGuid(file->GUID()) : nullptr;
        // A copied feeder's options belong to the container feeder found by the file feeder's
        // GUID. When either lookup fails, nothing opens and the result is false.
        return fider && fider->ChangeOptions();
    }
    if (t->Level() <= kLevelSection)
        return all_.ChangeOptions(TargetKey(*t));
    return false;
}

void ImportPlacement::PlaceByNames()
{
    if (database_.Count() == 0)
        throw std::runtime_error("В базе данных нет ни одной компании: импортировать некуда");
    // Each top-level file node goes to the first existing company whose stored name matches, and
    // otherwise to the first company in the tree.
    for (int i = 0; i < file_.Count(); ++i) {
        auto& file = static_cast<TExchangeTreeNode&>(*file_.Item(i));
        auto* company = static_cast<TmoxTreeNode*>(database_.Item(0));
        for (int c = 0; c < database_.Count(); ++c) {
            auto* target = static_cast<TmoxTreeNode*>(database_.Item(c));
            if (!target->Added() && SameStoredName(target->Text(), file.OwnerRecord()->Name)) {
                company = target;
                break;
            }
        }
        Mirror(file, *company);
    }
}

void ImportPlacement::Mirror(TExchangeTreeNode& file, TmoxTreeNode& target)
{
    for (TExchangeTreeNode* child : ChildrenOf(file_, file)) {
        if (child->Level() == kLevelFider) {
            // The drop's result is not checked here, so a feeder that does not fit simply stays
            // unplaced.
            DropOn(*child, target);
            continue;
        }
        TmoxTreeNode* same = nullptr;
        database_.CanExpand(&target);
        for (int i = 0; i < target.Count() && !same; ++i) {
            auto* existing = static_cast<TmoxTreeNode*>(target.Item(i));
            // Existing children are compared by stored name, read from the target for a section
            // rather than taken from its caption.
            if (!existing->Added() && SameStoredName(StoredName(*existing), child->OwnerRecord()->Name))
                same = existing;
        }
        // A matching level is descended into, so only what differs gets copied; an unmatched level
        // is copied whole by DropOn.
        if (same)
            Mirror(*child, *same);
        else
            DropOn(*child, target);
    }
}

int ImportPlacement::PlaceByLinks()
{
    std::vector<TExchangeTreeNode*> fiders;
    file_.ExpandAll();
    for (TTreeNode* node : file_.AllNodes())
        if (node->Level() == kLevelFider)
            fiders.push_back(static_cast<TExchangeTreeNode*>(node));
    int placed = 0;
    for (TExchangeTreeNode* f : fiders) {
        const qint32 linked = all_.GUIDEx.FindMOX(f->Key());
        // FindMOX giving 0 means the file feeder has no link.
        if (linked == 0)
            continue;
        TmoxTreeNode* existing = FindTarget(linked);
        // The link must lead to an existing feeder in the target; a missing object, another level
        // or a copy is passed over.
        if (!existing || existing->Level() != kLevelFider || existing->Added())
            continue;
        placed += DropOn(*f, static_cast<TmoxTreeNode&>(*existing->Parent())).Placed() ? 1 : 0;
    }
    return placed;
}

TExchangeTreeNode* ImportPlacement::FindFile(qint32 guid)
{
    file_.ExpandAll();
    for (TTreeNode* node : file_.AllNodes())
        if (node->Key() == guid)
            return static_cast<TExchangeTreeNode*>(node);
    return nullptr;
}

TmoxTreeNode* ImportPlacement::FindTarget(qint32 guid)
{
    // The object's level: the first table that holds the key.
    int level = -1;
    // Tables are probed from the company level down, and the first hit fixes the level; a
    // substation key counts only where Transf>0.
    for (int l = kLevelCompany; l <= kLevelLVFider && level < 0; ++l) {
        const QString table = QString::fromUtf8(LevelTable(l));
        const QString extra = l == kLevelSubstation ? QStringLiteral(R"( and "Transf">0)") : QString();
        if (!FirstValue(connection_, QStringLiteral(R"(select 1 from %1 where "GUID"=?%2)").arg(table, extra), guid).isNull())
            level = l;
    }
    if (level < 0)
        return nullptr;
    // The object, then its owners up to the company.
    std::vector<qint32> chain{guid};
    // For a feeder key, the chain grows by one owner per level up to the company, one query each.
    // A null owner anywhere ends the search with none.
    for (int l = level; l > kLevelCompany; --l) {
        const QVariant owner = FirstValue(
            connection_, QStringLiteral(R"(select "OwnerGUID" from %1 where "GUID"=?)").arg(QString::fromUtf8(LevelTable(l))),
            chain.back());
        if (owner.isNull())
            return nullptr;
        chain.push_back(IntValue(owner));
    }
    TmoxTreeNode* object = nullptr;
    // The chain is walked from the company down, opening each found node and matching only
    // existing nodes by GUID, so the result is never a copy.
    for (auto key = chain.rbegin(); key != chain.rend(); ++key) {
        if (object)
            database_.CanExpand(object);
        const int count = object ? object->Count() : database_.Count();
        TmoxTreeNode* found = nullptr;
        for (int i = 0; i < count && !found; ++i) {
            auto* candidate = static_cast<TmoxTreeNode*>(object ? object->Item(i) : database_.Item(i));
            if (!candidate->Added() && candidate->GUID() == *key)
                found = candidate;
        }
        if (!found)
            return nullptr;
        object = found;
    }
    return object;
}

void ImportPlacement::ForEachLeftOut(const std::function<void(const TFiderClass*, const TLVFider*, const TFiderClass*)>& visit) const
{
    for (int i = 0; i < all_.CountFiders(); ++i) {
        const TFiderClass& f = *all_.Fider(i);
        // Refused feeders are left to Skipped, which lists them with their reason.
        if (!f.selected && !refused_.contains(Refusal(f)))
            visit(&f, nullptr, nullptr);
    }
    // The line's feeder: the one whose scheme holds the node the line hangs on.
    std::unordered_map<qint32, const TFiderClass*> fiderOfNode;
    for (int i = 0; i < all_.CountFiders(); ++i) {
        const TFiderClass& f = *all_.Fider(i);
        for (int n = 0; n < f.CountNodes(); ++n)
            fiderOfNode.emplace(f.NodeAt(n)->Node().si.GUID, &f);
    }
    for (int i = 0; i < all_.LVFiderCount(); ++i) {
        const TLVFider& lv = *all_.LVFider(i);
        if (lv.selected)
            continue;
        const auto owner = fiderOfNode.find(lv.OwnerGUID);
        // samplesOnly is set only when the line's owner node belongs to a feeder that receives
        // samples alone; otherwise it is null.
        const bool samplesOnly = owner != fiderOfNode.end() && owner->second->SamplesOnly;
        visit(nullptr, &lv, samplesOnly ? owner->second : nullptr);
    }
}

QStringList ImportPlacement::Skipped() const
{
    // Omissions from reading come first, then the voltage refusals, then the lines held back
    // because their feeder only receives samples.
    QStringList lines = all_.ReadLeftOut() + refused_;
    ForEachLeftOut([&lines](const TFiderClass*, const TLVFider* lv, const TFiderClass* samplesOnly) {
        if (lv && samplesOnly)
            lines << QStringLiteral("Линия 0,38 кВ %1: фидер %2 уже есть в базе, он получает только замеры и результаты")
                         .arg(Quoted(lv->Name), Quoted(samplesOnly->Name));
    });
    return lines;
}

TNotPlaced ImportPlacement::NotPlaced() const
{
    TNotPlaced counts;
    ForEachLeftOut([&counts](const TFiderClass* f, const TLVFider* lv, const TFiderClass* samplesOnly) {
        counts.fiders += f ? 1 : 0;
        // Lines whose feeder only receives samples are explained in Skipped, so they are not
        // counted here.
        counts.lvFiders += lv && !samplesOnly ? 1 : 0;
    });
    return counts;
}
