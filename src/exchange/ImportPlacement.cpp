/*
 * Builds two trees for placing an import. The file tree is made once from the container's flat
 * lists, grouping owners by parent key, feeders by section key and 0.38 kV lines by node key. The
 * target tree starts with the companies only; each deeper level is read through Children when it
 * is first asked for. DropOn is the one way to place: it checks the level, a same-name match and
 * the voltage, then copies the branches that still hold work through AddCopy, which marks
 * container feeders and lines with their new owner keys. PlaceByNames and PlaceByLinks call DropOn
 * without a user, and placed_ keeps an object from being taken twice.
 */
#include "exchange/ImportPlacement.h"

#include "common/UserInteraction.h"
#include "common/Value.h"
#include "exchange/LoadRows.h"

#include <stdexcept>
#include <unordered_map>

namespace {

// How the target's objects of each level are read: their table, the key of their parent, their caption.
struct LevelTable {
    const char* children; // the children of an object of this level: key, name, extra
    const char* owner;    // the parent's key of an object of this level
};

// Row L serves objects of level L. Its first query lists their children one level down, ordered by
// key, with the third column a section's voltage and 0 elsewhere; its second query reads an
// object's parent key. Companies have no parent query and 0.38 kV lines no child query.
const LevelTable kLevels[] = {
    {R"(select GUID, "Name", 0 from "PES" where "OwnerGUID"=? order by GUID)", nullptr},
    {R"(select GUID, "Name", 0 from "RES" where "OwnerGUID"=? order by GUID)",
     R"(select "OwnerGUID" from "PES" where GUID=?)"},
    {R"(select GUID, "Name", 0 from "Centers" where "OwnerGUID"=? order by GUID)",
     R"(select "OwnerGUID" from "RES" where GUID=?)"},
    {R"(select GUID, "Name", "Unom" from "Sections" where "OwnerGUID"=? order by GUID)",
     R"(select "OwnerGUID" from "Centers" where GUID=?)"},
    {R"(select GUID, "Name", 0 from "Fiders" where "OwnerGUID"=? order by GUID)",
     R"(select "OwnerGUID" from "Sections" where GUID=?)"},
    {R"(select GUID, "Info", 0 from "Nodes" where "OwnerGUID"=? and "Transf">0 order by GUID)",
     R"(select "OwnerGUID" from "Fiders" where GUID=?)"},
    {R"(select GUID, "Name", 0 from "LVFiders" where "OwnerGUID"=? order by GUID)",
     R"(select "OwnerGUID" from "Nodes" where GUID=? and "Transf">0)"},
    {nullptr, R"(select "OwnerGUID" from "LVFiders" where GUID=?)"},
};

// The table that holds an object of each level, to find an object's level by its key.
const char* const kLevelOf[] = {
    R"(select 1 from "AOEnergo" where GUID=?)", R"(select 1 from "PES" where GUID=?)",
    R"(select 1 from "RES" where GUID=?)",      R"(select 1 from "Centers" where GUID=?)",
    R"(select 1 from "Sections" where GUID=?)", R"(select 1 from "Fiders" where GUID=?)",
    R"(select 1 from "Nodes" where GUID=? and "Transf">0)", R"(select 1 from "LVFiders" where GUID=?)",
};

// For example, name "S1" with 10 kV gives "S1 [10.00 кВ]". DropOn compares captions, so a
// same-name match at section level also needs the same voltage to two decimals.
QString SectionCaption(const QString& name, double unom)
{
    return name + QStringLiteral(" [") + QString::number(unom, 'f', 2) + QStringLiteral(" кВ]");
}

std::unique_ptr<FileObject> NewFileObject(int level, const QString& caption, FileObject* parent)
{
    auto object = std::make_unique<FileObject>();
    object->level = level;
    object->caption = caption;
    object->parent = parent;
    return object;
}

// Whether a drop would copy anything at or below the file object: a feeder not placed yet, a 0.38 kV
// line not placed yet, or a level holding one. The lines of a feeder placed earlier went with it.
bool HasWork(const FileObject& n, const std::unordered_set<const void*>& placed)
{
    switch (n.level) {
    case kLevelFider:
        return !n.fider->selected;
    case kLevelLVFider:
        return placed.count(n.line) == 0;
    default:
        for (const auto& child : n.children)
            if (HasWork(*child, placed))
                return true;
        return false;
    }
}

template <class F>
void Walk(std::vector<std::unique_ptr<FileObject>>& level, const F& visit)
{
    for (auto& object : level) {
        visit(*object);
        Walk(object->children, visit);
    }
}

} // namespace

const void* FileObject::object() const
{
    // The constructor sets exactly one pointer on each object, so this order only finds the one
    // that is set; the address returned is what placed_ holds.
    if (fider)
        return fider;
    if (line)
        return line;
    if (substation)
        return this; // a substation shows once per line: each showing is an object of its own
    return owner;
}

qint32 FileObject::guid() const
{
    if (fider)
        return fider->GUID();
    if (line)
        return line->GUID;
    if (substation)
        return substation->Node().si.GUID;
    return owner ? owner->GUID : -1;
}

ImportPlacement::ImportPlacement(TALLFiders& all) : all_(all)
{
    // File side: owners by parent, feeders by section, 0.38 kV lines by the node they hang on.
    std::unordered_map<qint32, std::vector<TOwnerItem*>> ownersBelow;
    for (int i = 0; i < all.CountOwnersRead(); ++i) {
        TOwnerItem* owner = all.OwnerRead(i);
        // Owners with a parent key below 1 are grouped under -1, the key the trees are started
        // from below, so they become the roots.
        ownersBelow[owner->OwnerGUID < 1 ? -1 : owner->OwnerGUID].push_back(owner);
    }
    std::unordered_map<qint32, std::vector<TFiderClass*>> fidersBelow;
    for (int i = 0; i < all.CountFiders(); ++i)
        fidersBelow[all.Fider(i)->OwnerGUID].push_back(all.Fider(i));
    std::unordered_map<qint32, std::vector<TLVFider*>> linesBelow;
    for (int i = 0; i < all.LVFiderCount(); ++i)
        linesBelow[all.LVFider(i)->OwnerGUID].push_back(all.LVFider(i));

    // The lambda takes itself as `self` to recurse. Above section level the children are owners; a
    // section's children are its feeders. Each feeder gets one substation object per 0.38 kV line
    // on one of its nodes, so a node feeding two lines shows twice and a node without lines does
    // not show at all.
    const auto fill = [&](auto& self, FileObject& parent) -> void {
        if (parent.level < kLevelSection) {
            for (TOwnerItem* owner : ownersBelow[parent.owner->GUID]) {
                const QString caption = parent.level == kLevelCentre
                                            ? SectionCaption(owner->Name, all.GetUnomSection(owner->GUID))
                                            : owner->Name;
                auto child = NewFileObject(parent.level + 1, caption, &parent);
                child->owner = owner;
                self(self, *child);
                parent.children.push_back(std::move(child));
            }
            return;
        }
        for (TFiderClass* f : fidersBelow[parent.owner->GUID]) {
            auto fider = NewFileObject(kLevelFider, f->Name, &parent);
            fider->fider = f;
            for (int n = 0; n < f->CountNodes(); ++n) {
                TNodeClass* node = f->NodeAt(n);
                const auto lines = linesBelow.find(node->Node().si.GUID);
                if (lines == linesBelow.end())
                    continue;
                for (TLVFider* lv : lines->second) {
                    auto substation = NewFileObject(kLevelSubstation, node->Node().si.Name, fider.get());
                    substation->substation = node;
                    auto line = NewFileObject(kLevelLVFider, lv->Name, substation.get());
                    line->line = lv;
                    substation->children.push_back(std::move(line));
                    fider->children.push_back(std::move(substation));
                }
            }
            parent.children.push_back(std::move(fider));
        }
    };
    // Only trees grown from these roots are shown: an owner, feeder or line whose parent key names
    // nothing reached from a root does not appear.
    for (TOwnerItem* owner : ownersBelow[-1]) {
        auto root = NewFileObject(kLevelCompany, owner->Name, nullptr);
        root->owner = owner;
        fill(fill, *root);
        fileRoots_.push_back(std::move(root));
    }

    Rows companies(QStringLiteral(R"(select GUID, "Name" from "AOEnergo" order by GUID)"), std::vector<QVariant>{});
    while (companies.next()) {
        auto company = std::make_unique<TargetObject>();
        company->level = kLevelCompany;
        company->guid = companies.i32(0);
        company->name = company->caption = companies.text(1);
        targetRoots_.push_back(std::move(company));
    }
}

std::vector<std::unique_ptr<TargetObject>>& ImportPlacement::Children(TargetObject& object)
{
    // Copies and 0.38 kV lines are never read from the target, and an existing object is read only
    // once.
    if (object.loaded || object.added() || object.level >= kLevelLVFider)
        return object.children;
    object.loaded = true;
    std::vector<std::unique_ptr<TargetObject>> read;
    Rows rows(QString::fromUtf8(kLevels[object.level].children), {QVariant(object.guid)});
    while (rows.next()) {
        auto child = std::make_unique<TargetObject>();
        child->level = object.level + 1;
        child->guid = rows.i32(0);
        child->name = rows.text(1);
        child->caption = child->level == kLevelSection ? SectionCaption(child->name, rows.real(2)) : child->name;
        child->parent = &object;
        read.push_back(std::move(child));
    }
    // Copies made before the children were read stay after them.
    for (auto& copy : object.children)
        read.push_back(std::move(copy));
    object.children = std::move(read);
    return object.children;
}

double ImportPlacement::SectionVoltage(TargetObject& section)
{
    // A copied section has no target row, so its voltage is the container's for the file key it
    // stands for. A section missing from the target yields 0.
    if (section.added())
        return all_.GetUnomSection(section.copy->guid());
    Rows rows(QStringLiteral(R"(select "Unom" from "Sections" where GUID=?)"), {QVariant(section.guid)});
    return rows.next() ? rows.real(0) : 0;
}

ImportPlacement::Drop ImportPlacement::DropOn(FileObject& s, TargetObject& t)
{
    // Only a drop exactly one level down is taken: a feeder dropped on a centre, two levels up, is
    // refused with a warning and nothing changes.
    if (s.level - t.level != 1) {
        Interaction().showMessage(MessageKind::Warning, QStringLiteral("Ошибка в выборе уровня"));
        return Drop::WrongLevel;
    }
    // An existing object of the same name: a feeder takes its samples there and nothing is copied; a
    // 0.38 kV line sends its samples there and is copied as well.
    for (auto& c : Children(t)) {
        // Copies never serve as match targets. For a 0.38 kV line the loop goes on, so the last
        // same-captioned line gets the samples, and the line is still copied below.
        if (c->added() || c->caption != s.caption)
            continue;
        if (s.level == kLevelFider) {
            if (s.fider->selected)
                return Drop::AlreadyPlaced;
            s.fider->SamplesOnly = true;
            s.fider->SampleGUID = c->guid;
            s.fider->selected = true;
            c->matched = true;
            placed_.insert(s.object());
            return Drop::SamplesOnly;
        }
        if (s.level == kLevelLVFider) {
            s.line->SamplesOnly = true;
            s.line->SampleGUID = c->guid;
        }
    }
    // The voltage check comes after the name match, so a feeder that matches an existing feeder by
    // name is never refused for voltage.
    if (s.level == kLevelFider && !SameValue(SectionVoltage(t), s.fider->Unom)) {
        Interaction().showMessage(MessageKind::Warning, QStringLiteral("Несоответствие Uном !"));
        refused_ << QStringLiteral("Фидер «%1»: Несоответствие Uном !").arg(s.fider->Name);
        return Drop::VoltageMismatch;
    }
    if (placed_.count(s.object()))
        return Drop::AlreadyPlaced;
    // An owner level whose feeders and lines were all taken earlier returns NothingToCopy rather
    // than adding an empty copy.
    if (!HasWork(s, placed_))
        return Drop::NothingToCopy;
    // Each object is copied before its children, so a child's AddCopy finds its parent's copy and
    // takes its owner key from it. Branches without work are cut off.
    const auto copyTree = [this](auto& self, FileObject& n, TargetObject& parent) -> void {
        if (!HasWork(n, placed_))
            return;
        TargetObject& copy = AddCopy(n, parent);
        for (auto& child : n.children)
            self(self, *child, copy);
    };
    copyTree(copyTree, s, t);
    Interaction().beep();
    return Drop::Copied;
}

TargetObject& ImportPlacement::AddCopy(FileObject& n, TargetObject& parent)
{
    // Below a copy, the owner key is the file key of the object it copies, flagged for a feeder by
    // NewOwnerIsNew; below an existing object it is the target key.
    const qint32 ownerKey = parent.added() ? parent.copy->guid() : parent.guid;
    if (n.fider) {
        n.fider->NewOwnerGUID = ownerKey;
        n.fider->NewOwnerIsNew = parent.added();
        n.fider->selected = true;
    } else if (n.line) {
        n.line->NewOwnerGUID = ownerKey;
        n.line->selected = true;
    }
    auto copy = std::make_unique<TargetObject>();
    copy->level = n.level;
    copy->caption = n.caption;
    copy->name = n.owner ? n.owner->Name : n.caption;
    copy->copy = &n;
    copy->parent = &parent;
    copy->loaded = true;
    // Children loads the parent's existing children first, so the copy lands after them and is
    // never displaced by a later read.
    Children(parent).push_back(std::move(copy));
    TargetObject& added = *parent.children.back();
    placed_.insert(n.object());

    // For example, a feeder copied below section "S1 [10.00 кВ]" of centre C, district R, branch P
    // and company A gets "Будет добавлен к  /S1 [10.00 кВ]/C/R/P/A".
    QString path = QStringLiteral("Будет добавлен к  ");
    RecordOwners(added, path);
    if (n.fider)
        n.fider->strOwners = path;
    else if (n.line)
        n.line->strOwners = path;
    return added;
}

void ImportPlacement::RecordOwners(TargetObject& x, QString& path)
{
    // Levels below sections only add to the path. Every owner on the way goes to AddOwner: a copy
    // with its file key and isNewGuid set, an existing object with its target key, and a company
    // with parent key -1.
    for (TargetObject* y = x.level > kLevelSection ? x.parent : &x; y; y = y->parent) {
        path += QLatin1Char('/') + y->caption;
        if (y->level > kLevelSection)
            continue; // feeders and below are no levels of the hierarchy tables
        TOwnerItem record;
        record.GUID = y->added() ? y->copy->guid() : y->guid;
        record.OwnerGUID = !y->parent ? -1 : y->parent->added() ? y->parent->copy->guid() : y->parent->guid;
        record.Name = y->name;
        record.Lvl = y->level;
        record.isNewGuid = y->added();
        record.isNewOwner = y->parent && y->parent->added();
        all_.AddOwner(record, false);
    }
}

void ImportPlacement::PlaceByNames()
{
    if (targetRoots_.empty())
        throw std::runtime_error("В базе данных нет ни одной компании: импортировать некуда");
    for (auto& file : fileRoots_) {
        // Without a same-named company, the lowest-keyed target company is used.
        TargetObject* company = targetRoots_.front().get();
        for (auto& target : targetRoots_)
            if (target->name == file->owner->Name) {
                company = target.get();
                break;
            }
        Mirror(*file, *company);
    }
}

void ImportPlacement::Mirror(FileObject& file, TargetObject& target)
{
    // Feeders go straight to DropOn. An owner level is followed into an existing object of the
    // same stored name, compared without the voltage a section caption shows. So a same-named
    // section of another voltage is entered, and its feeders then meet DropOn's voltage check;
    // otherwise the whole branch is dropped as a copy.
    for (auto& child : file.children) {
        if (child->level == kLevelFider) {
            DropOn(*child, target);
            continue;
        }
        TargetObject* same = nullptr;
        for (auto& existing : Children(target))
            if (!existing->added() && existing->name == child->owner->Name) {
                same = existing.get();
                break;
            }
        if (same)
            Mirror(*child, *same);
        else
            DropOn(*child, target);
    }
}

int ImportPlacement::PlaceByLinks()
{
    std::vector<FileObject*> fiders;
    Walk(fileRoots_, [&](FileObject& object) {
        if (object.level == kLevelFider)
            fiders.push_back(&object);
    });
    int placed = 0;
    for (FileObject* f : fiders) {
        // The map is searched by the file key and gives the target key; 0 means no link.
        const qint32 linked = all_.GUIDEx.FindMOX(f->guid());
        if (linked == 0)
            continue;
        TargetObject* existing = FindTarget(linked);
        // Only a link to an existing target feeder counts. The drop goes onto that feeder's
        // section, where DropOn's same-name rule decides between sending samples and copying.
        if (!existing || existing->level != kLevelFider || existing->added())
            continue;
        const Drop result = DropOn(*f, *existing->parent);
        placed += result == Drop::Copied || result == Drop::SamplesOnly ? 1 : 0;
    }
    return placed;
}

FileObject* ImportPlacement::FindFile(qint32 guid)
{
    FileObject* found = nullptr;
    Walk(fileRoots_, [&](FileObject& object) {
        if (!found && object.guid() == guid)
            found = &object;
    });
    return found;
}

TargetObject* ImportPlacement::FindTarget(qint32 guid)
{
    int level = -1;
    // The level is that of the first table, from companies down, that holds the key, at one query
    // per level tried.
    for (int l = kLevelCompany; l <= kLevelLVFider && level < 0; ++l) {
        Rows rows(QString::fromUtf8(kLevelOf[l]), {QVariant(guid)});
        if (rows.next())
            level = l;
    }
    if (level < 0)
        return nullptr;
    std::vector<qint32> chain{guid}; // the object, then its parents up to the company
    // For a feeder, the chain becomes feeder, section, centre, district, branch, company; a
    // missing parent row ends the search.
    for (int l = level; l > kLevelCompany; --l) {
        Rows rows(QString::fromUtf8(kLevels[l].owner), {QVariant(chain.back())});
        if (!rows.next())
            return nullptr;
        chain.push_back(rows.i32(0));
    }
    std::vector<std::unique_ptr<TargetObject>>* level0 = &targetRoots_;
    TargetObject* object = nullptr;
    // Goes down from the companies along the reversed chain through Children, so each ancestor is
    // loaded on the way; copies are passed over.
    for (auto key = chain.rbegin(); key != chain.rend(); ++key) {
        object = nullptr;
        for (auto& candidate : *level0)
            if (!candidate->added() && candidate->guid == *key) {
                object = candidate.get();
                break;
            }
        if (!object)
            return nullptr;
        level0 = &Children(*object);
    }
    return object;
}

QStringList ImportPlacement::Skipped() const
{
    QStringList lines = refused_;
    for (int i = 0; i < all_.CountFiders(); ++i) {
        const TFiderClass& f = *all_.Fider(i);
        const QString refused = QStringLiteral("Фидер «%1»: Несоответствие Uном !").arg(f.Name);
        // A feeder refused for voltage is already in refused_ under this exact text, so it is not
        // listed a second time.
        if (!f.selected && !refused_.contains(refused))
            lines << QStringLiteral("Фидер «%1»: не размещён").arg(f.Name);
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
        // Any other unselected line, including one whose node no feeder holds, is listed as not
        // placed.
        if (owner != fiderOfNode.end() && owner->second->SamplesOnly)
            lines << QStringLiteral("Линия 0,38 кВ «%1»: фидер «%2» уже есть в базе, он получает только замеры и результаты")
                         .arg(lv.Name, owner->second->Name);
        else
            lines << QStringLiteral("Линия 0,38 кВ «%1»: не размещена").arg(lv.Name);
    }
    return lines;
}
