/*
 * Implements the process-wide reference lists and the reference-counted item cache. The lists are
 * filled only by their reset handlers. The cache owns its items in FList and gets new ones from
 * the new-item event. TDefaultReferenceItems points at items without owning them, and Pack removes
 * an item from it before destroying the item. Reference adds a count and may pack; Release takes
 * one away and sets the pack flag. The first call to any of the four login-reset list accessors
 * registers ResetReferenceListsAfterLogin with the data module, and it is registered only once.
 */
#include "references/ReferencesUnit.h"

#include "common/Value.h"
#include "database/DataModules.h"

#include <algorithm>

namespace ReferencesUnit {

namespace {

// Voltage equality of reference items: both not set, or both set and equal within the tolerance.
bool SameUnom(double a, double b) { return SameValue(a, b); }

// Defaults are kept per exact class: a derived class has defaults of its own.
bool SameClass(const TReferenceItem& item, TReferenceItemClass itemClass)
{
    // Compares descriptor addresses, so an item of a derived class never matches its base class
    // here. GetItem is different: it accepts derived items through InheritsFrom.
    return item.ClassType() == itemClass;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Lists

void TStringReference::Reset()
{
    // Emptying comes before the handler runs, so a handler that appends starts from an empty list.
    // With no handler the list just stays empty.
    FStrings.clear();
    if (FOnReset)
        FOnReset(*this);
}

void TCrownLosses::Reset()
{
    // Only the records are dropped: the twelve FKmonth coefficients keep their values unless the
    // reset handler sets them.
    Clear();
    if (FOnReset)
        FOnReset(*this);
}

void TCrownLosses::Clear() { FList.clear(); }

void TCrownLosses::Add(const TCrownLossesRecord& record)
{
    FList.push_back(std::make_unique<TCrownLossesRecord>(record));
}

// Voltage and structure are compared with exact equality, not the tolerance of SameValue. With
// records (110,1,Kpl 1) and (110,1,Kpl 2), a lookup of (110,1,2) returns the second record at
// once, and (110,1,3) falls back to the Kpl 1 record.
const TCrownLossesRecord& TCrownLosses::GetCrownLosses(double AUnom, int AStructures, int AKPl) const
{
    const TCrownLossesRecord* kpl1 = nullptr;
    for (const auto& record : FList) {
        if (record->Unom != AUnom || record->Structures != AStructures)
            continue;
        if (record->Kpl == AKPl)
            return *record;
        if (record->Kpl == 1)
            kpl1 = record.get(); // the last one counts
    }
    // Reached when no record of that voltage and structure has the wanted Kpl or Kpl 1. This
    // includes an empty list.
    if (!kpl1)
        throw ReferenceError(QStringLiteral("Не найдено значение удельных потерь на корону"));
    return *kpl1;
}

void TTypeLoads::Reset()
{
    Clear();
    if (FOnReset)
        FOnReset(*this);
}

void TTypeLoads::Clear() { FList.clear(); }

// The returned reference stays valid through later NewLoad calls, because each record is
// heap-allocated and growing the vector moves only the pointers. It lasts until Clear or Reset
// destroys the record.
TTypeLoad& TTypeLoads::NewLoad()
{
    FList.push_back(std::make_unique<TTypeLoad>());
    return *FList.back();
}

const TTypeLoad* TTypeLoads::FindTypeLoad(int AIdent) const
{
    for (const auto& load : FList)
        if (load->Ident == AIdent)
            return load.get();
    return nullptr;
}

// Returns a copy, so the caller's value outlives a later Reset that destroys the records.
TTypeLoad TTypeLoads::GetTypeLoad(int AIdent) const
{
    if (const TTypeLoad* load = FindTypeLoad(AIdent))
        return *load;
    throw ReferenceError(QStringLiteral("Не найден тип нагрузки"));
}

// Unlike TTypeLoads, nothing is cleared here. Existing records stay unless the handler calls
// Clear, and GetProvodType then returns the first record with a given identifier.
void TProvodTypes::Reset()
{
    if (FOnReset)
        FOnReset(*this);
}

void TProvodTypes::Clear() { FList.clear(); }

void TProvodTypes::Add(const TProvodType& AProvodType)
{
    FList.push_back(std::make_unique<TProvodType>(AProvodType));
}

// Loads lazily: an empty list triggers one Reset. If the handler adds nothing, or has no match,
// the lookup raises the not-found error.
const TProvodType& TProvodTypes::GetProvodType(int Ident)
{
    if (FList.empty())
        Reset();
    for (const auto& type : FList)
        if (type->Ident == Ident)
            return *type;
    throw ReferenceError(QStringLiteral("Не найден тип провода"));
}

void TSwitchGearTypes::Reset()
{
    if (FonReset)
        FonReset(*this);
}

void TSwitchGearTypes::Clear() { FList.clear(); }

void TSwitchGearTypes::Add(const TSwitchGearType& AItem)
{
    FList.push_back(std::make_unique<TSwitchGearType>(AItem));
}

// ---------------------------------------------------------------------------------------------------
// Reference items

bool TReferenceItemClassInfo::InheritsFrom(const TReferenceItemClassInfo* AClass) const
{
    // Walks the parent chain from this class up to the root. For a class whose Parent is
    // TReferenceItem, InheritsFrom(TReferenceItem::StaticClass()) is true at the second step.
    for (const TReferenceItemClassInfo* cls = this; cls; cls = cls->Parent)
        if (cls == AClass)
            return true;
    return false;
}

TReferenceItemClass TReferenceItem::StaticClass()
{
    // A function-local static gives exactly one descriptor per run, which is why classes can be
    // compared by address.
    static const TReferenceItemClassInfo info{"TReferenceItem", "Не найдена информация в справочнике",
                                              nullptr};
    return &info;
}

// Leaves FRefCount alone, so references already counted on this item stay valid. Refresh relies on
// this.
void TReferenceItem::Assign(const TReferenceItem& ASource)
{
    if (ASource.FIdent != FIdent)
        throw ReferenceError(QStringLiteral("TReferenceItem.Assign \"Idents not equal\""));
    if (ASource.ClassType() != ClassType())
        throw ReferenceError(QStringLiteral("TReferenceItem.Assign \"Classes not equal\""));
    if (!SameUnom(ASource.FUnom, FUnom))
        throw ReferenceError(QStringLiteral("TReferenceItem.Assign \"Unoms not equal\""));
    FAddInfo = ASource.FAddInfo;
    FHide = ASource.FHide;
}

// ---------------------------------------------------------------------------------------------------
// Defaults

void TDefaultReferenceItems::Clear()
{
    FList.clear();
    FDefault = nullptr;
    FDefaultIndex = -1;
}

// Scans backwards so erasing never shifts an entry not yet visited. With list [A,B,A,C], default C
// at 3, Remove(A) lowers the default index to 2 and then to 1, and returns 0.
int TDefaultReferenceItems::Remove(const TReferenceItem* Item)
{
    int formerIndex = -1;
    // Every entry of the item goes, so no entry is left pointing at a destroyed item.
    for (int i = static_cast<int>(FList.size()) - 1; i >= 0; --i) {
        if (FList[i] != Item)
            continue;
        FList.erase(FList.begin() + i);
        formerIndex = i;
        if (i < FDefaultIndex)
            --FDefaultIndex;
    }
    // Removing the default item itself drops the default, whatever its index was.
    if (Item && Item == FDefault) {
        FDefault = nullptr;
        FDefaultIndex = -1;
    }
    return formerIndex;
}

// Fast path for the current default. Otherwise a zero AUnom takes the first list item of that
// exact class, whatever its voltage.
int TDefaultReferenceItems::GetDefault(double AUnom, TReferenceItemClass AItemClass)
{
    if (FDefault && SameClass(*FDefault, AItemClass) && SameUnom(FDefault->FUnom, AUnom))
        return FDefault->FIdent;
    for (int i = 0; i < static_cast<int>(FList.size()); ++i) {
        TReferenceItem* item = FList[i];
        if (SameClass(*item, AItemClass) && (AUnom == 0.0 || SameUnom(item->FUnom, AUnom))) {
            // Caches the match, so the next request for the same pair takes the fast path.
            FDefault = item;
            FDefaultIndex = i;
            return item->FIdent;
        }
    }
    return -1;
}

// Finds the slot of the pair: the current default's index if it is the same class and voltage,
// else the last matching list entry. With [X(110 kV), Y(10 kV)] and no default, SetDefault(Z at 10
// kV) replaces Y, giving [X, Z] and index 1. A null item leaves the list untouched.
void TDefaultReferenceItems::SetDefault(TReferenceItem* ADefaultItem)
{
    int index = -1;
    if (ADefaultItem) {
        const TReferenceItemClass cls = ADefaultItem->ClassType();
        const double unom = ADefaultItem->FUnom;
        if (FDefault && FDefaultIndex >= 0 && SameClass(*FDefault, cls) && SameUnom(FDefault->FUnom, unom)) {
            index = FDefaultIndex;
        } else {
            // An appended default has no index: its entry is found by the scan like any other.
            for (int i = static_cast<int>(FList.size()) - 1; i >= 0; --i) {
                if (SameClass(*FList[i], cls) && SameUnom(FList[i]->FUnom, unom)) {
                    index = i;
                    break;
                }
            }
        }
        if (index >= 0)
            FList[index] = ADefaultItem;
        else
            FList.push_back(ADefaultItem);
    }
    FDefault = ADefaultItem;
    FDefaultIndex = index;
}

TReferenceItem* TDefaultReferenceItems::Find(int AIdent) const
{
    if (FDefault && FDefault->FIdent == AIdent)
        return FDefault;
    for (TReferenceItem* item : FList)
        if (item->FIdent == AIdent)
            return item;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Item cache

TReference::TReference() : FDefaults(std::make_unique<TDefaultReferenceItems>()) {}

// The non-owning defaults are dropped before the owned items are destroyed.
TReference::~TReference()
{
    FDefaults->Clear();
    FList.clear();
}

std::unique_ptr<TReferenceItem> TReference::NewItem(int AIdent)
{
    // A null return means there is no such item; GetItem then raises the not-found error.
    if (!FOnNewItem)
        return nullptr;
    return FOnNewItem(*this, AIdent);
}

// Lookup order is the defaults, then the cache, then the new-item event. Only an item made by the
// event is added to FList.
TReferenceItem* TReference::GetItem(int AIdent, TReferenceItemClass AItemClass, bool fSetDefault)
{
    if (AIdent == -1)
        return nullptr;
    TReferenceItem* item = FDefaults->Find(AIdent);
    if (!item) {
        const auto cached = std::find_if(FList.begin(), FList.end(),
                                         [AIdent](const auto& entry) { return entry->FIdent == AIdent; });
        if (cached != FList.end())
            item = cached->get();
    }
    if (!item) {
        if (auto created = NewItem(AIdent)) {
            item = created.get();
            FList.push_back(std::move(created));
        }
    }
    if (!item)
        throw ReferenceError(AItemClass ? AItemClass->NotFoundMessage()
                                        : QStringLiteral("Не найдена информация в справочнике"));
    // The requested class accepts items of derived classes. The message names the actual class
    // first and the requested class second.
    if (AItemClass && !item->ClassType()->InheritsFrom(AItemClass))
        throw ReferenceError(QStringLiteral("Не соответствие классов %1 вместо %2")
                                 .arg(item->ClassName(), AItemClass->ClassName()));
    if (fSetDefault)
        FDefaults->SetDefault(item);
    return item;
}

TReferenceItem* TReference::Reference(int AIdent, TReferenceItemClass AItemClass, bool fSetDefault)
{
    // The count is raised before any pack, so the item just returned has a count of at least one
    // and survives the pack. With 301 cached items and the flag down, every unreferenced item
    // goes.
    TReferenceItem* item = GetItem(AIdent, AItemClass, fSetDefault);
    if (item)
        ++item->FRefCount;
    if (!fPack && FList.size() > 300)
        Pack();
    return item;
}

void TReference::Release(TReferenceItem* Item)
{
    // Only items the cache owns qualify. An item known only through the defaults, or null, raises
    // the error.
    const bool cached = Item && std::any_of(FList.begin(), FList.end(),
                                            [Item](const auto& entry) { return entry.get() == Item; });
    if (!cached)
        throw ReferenceError(QStringLiteral("Reference.Release"));
    --Item->FRefCount;
    fPack = Item->FRefCount <= 0;
}

// Walks from the end so erasing leaves the unvisited indices valid. The defaults entry and
// ItemDropped are handled before the erase, because the erase destroys the item.
void TReference::Pack()
{
    for (auto i = FList.size(); i-- > 0;) {
        TReferenceItem* item = FList[i].get();
        if (item->FRefCount > 0)
            continue;
        FDefaults->Remove(item);
        ItemDropped(item);
        FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    fPack = true;
}

int TReference::GetDefault(double AUnom, TReferenceItemClass AItemClass)
{
    return FDefaults->GetDefault(AUnom, AItemClass);
}

void TReference::SetDefault(TReferenceItem* ADefaultItem) { FDefaults->SetDefault(ADefaultItem); }

void TReference::Refresh()
{
    // Packing first means only items still referenced are rebuilt. If Assign raises on a class or
    // voltage mismatch, the items after it keep their old data.
    Pack();
    for (const auto& item : FList) {
        // An item the event no longer delivers keeps what it has.
        if (const auto fresh = NewItem(item->FIdent))
            item->Assign(*fresh);
    }
}

void TReference::Clear()
{
    FDefaults->Clear();
    FList.clear();
}

void TWireSplices::Clear()
{
    // Cleared before the base destroys the items, so FDefault0 never points at a destroyed item.
    FDefault0 = nullptr;
    TReference::Clear();
}

void TWireSplices::Refresh()
{
    // FDefault0 is dropped even when its item survives the pack.
    FDefault0 = nullptr;
    ProvodTypes().Reset();
    SwitchGearTypes().Reset();
    TReference::Refresh();
}

// Pack calls this for each item it is about to destroy.
void TWireSplices::ItemDropped(const TReferenceItem* Item)
{
    if (FDefault0 == Item)
        FDefault0 = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Process-wide instances

namespace {

// The four lists a login resets: the first of them made asks the data module to reset them after each
// successful login (lists never made have nothing to reset).
void ResetAfterEachLogin()
{
    // A function-local static is initialised once, so the data module gets exactly one
    // registration per run.
    static const bool added = [] {
        TDataCommon::AddAfterLoginReset(ResetReferenceListsAfterLogin);
        return true;
    }();
    Q_UNUSED(added);
}

} // namespace

// Made on first call. Only this accessor and the next three register the login reset; the
// conductor and switching-device lists and the two caches are never reset by a login.
TStringReference& StringReference1()
{
    static TStringReference instance;
    ResetAfterEachLogin();
    return instance;
}

TStringReference& StringReference2()
{
    static TStringReference instance;
    ResetAfterEachLogin();
    return instance;
}

TCrownLosses& CrownLosses()
{
    static TCrownLosses instance;
    ResetAfterEachLogin();
    return instance;
}

TTypeLoads& TypeLoads()
{
    static TTypeLoads instance;
    ResetAfterEachLogin();
    return instance;
}

TProvodTypes& ProvodTypes()
{
    static TProvodTypes instance;
    return instance;
}

TSwitchGearTypes& SwitchGearTypes()
{
    static TSwitchGearTypes instance;
    return instance;
}

TWireSplices& WireSplices()
{
    static TWireSplices instance;
    return instance;
}

TTransformators& Transformators()
{
    static TTransformators instance;
    return instance;
}

// Built once and shared for the whole run.
const QStringList& EnergyKinds()
{
    static const QStringList texts{QStringLiteral("активная"), QStringLiteral("реактивная"),
                                   QStringLiteral("активная-реактивная")};
    return texts;
}

const QStringList& OneTwoTexts()
{
    static const QStringList texts{QStringLiteral("одно"), QStringLiteral("два")};
    return texts;
}

// The accessors also create any of the four lists not made yet, and each list's handler, if one is
// attached, runs during its Reset.
void ResetReferenceListsAfterLogin()
{
    StringReference1().Reset();
    TypeLoads().Reset();
    StringReference2().Reset();
    CrownLosses().Reset();
}

} // namespace ReferencesUnit
