/*
 * Matches the objects an import would create against those already in the target database, by
 * owner and name. ExistingByName runs one select per level and returns the first GUID whose stored
 * name passes SameStoredName. RecheckPlacement uses it in three passes: new levels are taken over
 * from the target until nothing changes, then selected feeders, then 0.38 kV lines. Feeders and
 * lines found become samples-only, and each change is counted and described for the user.
 */
#include "exchange/ExistingObjects.h"

#include "common/HierarchyLevel.h"
#include "common/Readable.h"
#include "database/DataRefusal.h"
#include "database/DbConnection.h"

#include <unordered_set>

namespace {

// The objects of a level below an owner that may have that name (the engine's comparison ignores
// trailing blanks: SameStoredName decides).
const char* ByNameStatement(int level)
{
    // Any other level gets no statement, and ExistingByName then returns 0 without querying.
    switch (level) {
    case kLevelBranch:
        return R"(select GUID, "Name" from "PES" where "OwnerGUID"=? and "Name"=? order by GUID)";
    case kLevelDistrict:
        return R"(select GUID, "Name" from "RES" where "OwnerGUID"=? and "Name"=? order by GUID)";
    case kLevelCentre:
        return R"(select GUID, "Name" from "Centers" where "OwnerGUID"=? and "Name"=? order by GUID)";
    case kLevelSection:
        return R"(select GUID, "Name" from "Sections" where "OwnerGUID"=? and "Name"=? order by GUID)";
    case kLevelFider:
        return R"(select GUID, "Name" from "Fiders" where "OwnerGUID"=? and "Name"=? order by GUID)";
    case kLevelLVFider:
        return R"(select GUID, "Name" from "LVFiders" where "OwnerGUID"=? and "Name"=? order by GUID)";
    default:
        return nullptr;
    }
}

// The new level of the write table (at `index`) becomes the target's level `existing`: the levels and
// feeders placed below it follow.
void TakeExistingLevel(TALLFiders& all, int index, qint32 existing)
{
    TOwnerItem& level = *all.OwnerWrite(index);
    const qint32 old = level.GUID;
    const int lvl = level.Lvl;
    // Once isNewGuid is false, RecheckPlacement no longer looks this level up.
    level.GUID = existing;
    level.isNewGuid = false;
    // Next-level children of the old GUID now hang on an existing owner. Clearing isNewOwner lets
    // the next round of RecheckPlacement match them by name.
    for (int j = 0; j < all.CountOwnersWrite(); ++j) {
        TOwnerItem& child = *all.OwnerWrite(j);
        if (child.Lvl == lvl + 1 && child.isNewOwner && child.OwnerGUID == old) {
            child.OwnerGUID = existing;
            child.isNewOwner = false;
        }
    }
    // Feeders are re-pointed only when a section is taken, since they hang on sections.
    if (lvl != kLevelSection)
        return;
    for (int f = 0; f < all.CountFiders(); ++f) {
        TFiderClass& fider = *all.Fider(f);
        if (fider.NewOwnerIsNew && fider.NewOwnerGUID == old) {
            fider.NewOwnerGUID = existing;
            fider.NewOwnerIsNew = false;
        }
    }
}

// The 0.38 kV lines placed with a feeder that now only brings samples are not written: they hang on
// nodes the import no longer stores.
int LeaveLinesOf(TALLFiders& all, const TFiderClass& f, QStringList& lines)
{
    // A line belongs to f when its OwnerGUID is one of f's node GUIDs.
    std::unordered_set<qint32> nodes;
    for (int n = 0; n < f.CountNodes(); ++n)
        nodes.insert(f.NodeAt(n)->Node().si.GUID);
    int left = 0;
    for (int i = 0; i < all.LVFiderCount(); ++i) {
        TLVFider& lv = *all.LVFider(i);
        // Such a line is unplaced: selection off, owner -1, samples-only and its sample key
        // cleared.
        if (!lv.selected || !lv.NewOwnerIsNew || !nodes.count(lv.OwnerGUID))
            continue;
        lv.selected = false;
        lv.NewOwnerGUID = -1;
        lv.SamplesOnly = false;
        lv.SampleGUID = 0;
        lv.strOwners.clear();
        lines << QStringLiteral("Линия 0,38 кВ %1: фидер %2 уже есть в базе, он получает только замеры и результаты")
                     .arg(Quoted(lv.Name), Quoted(f.Name));
        ++left;
    }
    return left;
}

} // namespace

bool SameStoredName(const QString& stored, const QString& name) { return stored == name; }

qint32 ExistingByName(DbConnection& target, int level, qint32 owner, const QString& name)
{
    const char* sql = ByNameStatement(level);
    if (!sql)
        return 0;
    SqlStatement& find = target.statement(QString::fromUtf8(sql));
    qint32 key = 0;
    try {
        find.bind(0, owner).bind(1, name).exec();
        // The key == 0 test stops at the first name that passes; with rows ordered by GUID, that
        // is the smallest matching GUID.
        while (key == 0 && find.next())
            if (SameStoredName(find.value(1).toString(), name))
                key = IntValue(find.value(0));
    } catch (const DbError& error) {
        // A name longer than the column holds is nobody's (a server may say so at the first fetch).
        find.finish();
        if (IsDataRefusal(error))
            return 0;
        throw;
    }
    find.finish();
    return key;
}

TALLFiders::TRecheckCounts RecheckPlacement(TALLFiders& all, DbConnection& target)
{
    TALLFiders::TRecheckCounts counts;
    // Levels: a level taken from the target lets the new levels below it be matched in turn.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < all.CountOwnersWrite(); ++i) {
            const TOwnerItem& level = *static_cast<const TALLFiders&>(all).OwnerWrite(i);
            // A level under a new owner has no owner in the target to search under.
            if (!level.isNewGuid || level.isNewOwner || level.Lvl < kLevelBranch || level.Lvl > kLevelSection)
                continue;
            if (const qint32 existing = ExistingByName(target, level.Lvl, level.OwnerGUID, level.Name)) {
                TakeExistingLevel(all, i, existing);
                ++counts.levels;
                changed = true;
            }
        }
    }
    for (int i = 0; i < all.CountFiders(); ++i) {
        TFiderClass& f = *all.Fider(i);
        // Runs after the level passes, so feeders re-pointed by TakeExistingLevel are checked too.
        if (!f.selected || f.SamplesOnly || f.NewOwnerIsNew)
            continue;
        const qint32 existing = ExistingByName(target, kLevelFider, f.NewOwnerGUID, f.Name);
        if (!existing)
            continue;
        f.SamplesOnly = true;
        f.SampleGUID = existing;
        counts.lines << QStringLiteral("Фидер %1 уже есть в базе: записаны только его замеры и результаты").arg(Quoted(f.Name));
        ++counts.fiders;
        // The lines left here are unselected, so the line pass below skips them.
        counts.lvFiders += LeaveLinesOf(all, f, counts.lines);
    }
    for (int i = 0; i < all.LVFiderCount(); ++i) {
        TLVFider& lv = *all.LVFider(i);
        if (!lv.selected || lv.SamplesOnly || lv.NewOwnerIsNew)
            continue;
        const qint32 existing = ExistingByName(target, kLevelLVFider, lv.NewOwnerGUID, lv.Name);
        if (!existing)
            continue;
        lv.SamplesOnly = true;
        lv.SampleGUID = existing;
        counts.lines << QStringLiteral("Линия 0,38 кВ %1 уже есть в базе: записаны только её замеры и результаты").arg(Quoted(lv.Name));
        ++counts.lvFiders;
    }
    return counts;
}
