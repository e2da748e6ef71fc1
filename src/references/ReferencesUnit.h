#pragma once
// Process-wide lists of small database reference data (load types, conductor types, switching-device
// types, corona losses, two string lists) and a reference-counted cache of reference items.
//
// None of these lists reads the database: each has a reset event and the cache a new-item event through
// which a host fills them. With no handler attached the lists stay empty and every lookup raises its
// not-found error. After each successful login ResetReferenceListsAfterLogin() resets four of them.
//
// Everything lives in namespace ReferencesUnit: the name TReference is also taken by the container of
// reference books elsewhere in the program.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ReferencesUnit {

// The one error of this unit: a lookup that found nothing, a class mismatch, a bad Assign or Release.
class ReferenceError : public std::runtime_error {
public:
    explicit ReferenceError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

// Common base of everything that raises an event, so a handler can tell (and cast) its sender.
class TObject {
public:
    virtual ~TObject() = default;
};

class TReferenceItem;

using TResetEvent = std::function<void(TObject& Sender)>;
// Creates the item with that identifier, or returns none when there is no such item.
using TNewItemEvent = std::function<std::unique_ptr<TReferenceItem>(TObject& Sender, int AIdent)>;

// ---------------------------------------------------------------------------------------------------
// Records

struct TTypeLoad {
    std::int16_t Ident = 0;
    QString Name;
    double cosFi = 0.0;
};

struct TProvodType {
    std::int16_t Ident = 0;
    double Unom = 0.0;
    QString Name;
    std::int16_t CableFlags = 0;
    std::int16_t PictureIdent = 0;
};

struct TSwitchGearType {
    std::int16_t Ident = 0;
    QString Name;
    std::int16_t Picture = 0;
};

struct TCrownLossesRecord {
    double Unom = 0.0;
    std::int16_t Structures = 0;
    std::int16_t Kpl = 0;
    double Value = 0.0;
};

// ---------------------------------------------------------------------------------------------------
// Lists

// A list of texts. Reset empties it, then lets the reset handler fill it.
class TStringReference : public TObject {
public:
    void Reset();

    QStringList& Strings() { return FStrings; }
    const QStringList& Strings() const { return FStrings; }
    int Count() const { return static_cast<int>(FStrings.size()); }

    const TResetEvent& OnReset() const { return FOnReset; }
    void SetOnReset(TResetEvent handler) { FOnReset = std::move(handler); }

private:
    QStringList FStrings;
    TResetEvent FOnReset;
};

// Specific corona losses by voltage, structure and Kpl, plus twelve monthly coefficients.
class TCrownLosses : public TObject {
public:
    void Reset();
    void Clear();

    void Add(const TCrownLossesRecord& record);
    int Count() const { return static_cast<int>(FList.size()); }
    const TCrownLossesRecord& Items(int index) const { return *FList.at(index); }

    // Records qualify by exact voltage and structure; the first qualifying one with that Kpl wins, else
    // the last qualifying one with Kpl 1. Raises "Не найдено значение удельных потерь на корону".
    const TCrownLossesRecord& GetCrownLosses(double AUnom, int AStructures, int AKPl) const;

    std::array<double, 12> FKmonth{};

    const TResetEvent& OnReset() const { return FOnReset; }
    void SetOnReset(TResetEvent handler) { FOnReset = std::move(handler); }

private:
    TResetEvent FOnReset;
    std::vector<std::unique_ptr<TCrownLossesRecord>> FList;
};

class TTypeLoads : public TObject {
public:
    void Reset();
    void Clear();

    // Appends an empty record and hands it out to be filled.
    TTypeLoad& NewLoad();
    int Count() const { return static_cast<int>(FList.size()); }
    const TTypeLoad& Items(int index) const { return *FList.at(index); }

    // A copy of the first record with that identifier; raises "Не найден тип нагрузки".
    TTypeLoad GetTypeLoad(int AIdent) const;
    // The first record with that identifier, nullptr when there is none.
    const TTypeLoad* FindTypeLoad(int AIdent) const;

    const TResetEvent& OnReset() const { return FOnReset; }
    void SetOnReset(TResetEvent handler) { FOnReset = std::move(handler); }

private:
    std::vector<std::unique_ptr<TTypeLoad>> FList;
    TResetEvent FOnReset;
};

class TProvodTypes : public TObject {
public:
    // Only calls the reset handler: the handler decides whether to clear.
    void Reset();
    void Clear();

    void Add(const TProvodType& AProvodType);
    int Count() const { return static_cast<int>(FList.size()); }
    const TProvodType& Items(int index) const { return *FList.at(index); }

    // Resets first when the list is empty; then the first record with that identifier.
    // Raises "Не найден тип провода".
    const TProvodType& GetProvodType(int Ident);

    const TResetEvent& OnReset() const { return FOnReset; }
    void SetOnReset(TResetEvent handler) { FOnReset = std::move(handler); }

private:
    std::vector<std::unique_ptr<TProvodType>> FList;
    TResetEvent FOnReset;
};

class TSwitchGearTypes : public TObject {
public:
    // Only calls the reset handler.
    void Reset();
    void Clear();

    void Add(const TSwitchGearType& AItem);
    int Count() const { return static_cast<int>(FList.size()); }
    const TSwitchGearType& Items(int index) const { return *FList.at(index); }

    const TResetEvent& OnReset() const { return FonReset; }
    void SetOnReset(TResetEvent handler) { FonReset = std::move(handler); }

private:
    TResetEvent FonReset;
    std::vector<std::unique_ptr<TSwitchGearType>> FList;
};

// ---------------------------------------------------------------------------------------------------
// Reference items and their classes

// Describes one class of reference item: its name (for messages), the text raised when an item of the
// class is not found, and the class it derives from. Each item class has one static descriptor.
struct TReferenceItemClassInfo {
    const char* Name;                       // e.g. "TReferenceItem"
    const char* NotFoundText;               // UTF-8
    const TReferenceItemClassInfo* Parent;  // none for TReferenceItem itself

    // True when this class is AClass or derives from it.
    bool InheritsFrom(const TReferenceItemClassInfo* AClass) const;
    QString ClassName() const { return QString::fromUtf8(Name); }
    QString NotFoundMessage() const { return QString::fromUtf8(NotFoundText); }
};

// A class reference: TReferenceItem's descriptor or that of a class derived from it.
using TReferenceItemClass = const TReferenceItemClassInfo*;

// An entry of the item cache. A derived class supplies its own descriptor:
//   static const TReferenceItemClassInfo Info{"TMyItem", "Не найден ...", TReferenceItem::StaticClass()};
//   TReferenceItemClass ClassType() const override { return &Info; }
class TReferenceItem : public TObject {
public:
    explicit TReferenceItem(int AIdent) : FIdent(AIdent) {}

    static TReferenceItemClass StaticClass();
    virtual TReferenceItemClass ClassType() const { return StaticClass(); }
    QString ClassName() const { return ClassType()->ClassName(); }

    // Takes over the additional information and the hidden flag of an item with the same identifier,
    // class and voltage. Raises "TReferenceItem.Assign "Idents not equal"" (or "Classes not equal",
    // "Unoms not equal") when they differ.
    virtual void Assign(const TReferenceItem& ASource);

    int FRefCount = 0;
    int FIdent = 0;
    double FUnom = 0.0;
    QString FAddInfo;
    bool FHide = false;
};

// The default item of each pair (item class, voltage). Holds the items without owning them.
class TDefaultReferenceItems {
public:
    void Clear();
    // Removes the item; returns its former index (-1 when it was not in the list).
    int Remove(const TReferenceItem* Item);
    // The identifier of the default of that class and voltage (0 voltage: any voltage), -1 when none.
    // An item found in the list becomes the current default.
    int GetDefault(double AUnom, TReferenceItemClass AItemClass);
    // Makes the item the default of its class and voltage, replacing the list entry of that pair or
    // appending it. None only drops the current default.
    void SetDefault(TReferenceItem* ADefaultItem);

    TReferenceItem* Default() const { return FDefault; }
    int DefaultIndex() const { return FDefaultIndex; }
    int Count() const { return static_cast<int>(FList.size()); }
    TReferenceItem* Items(int index) const { return FList.at(index); }
    // The current default first, then the list; none when absent.
    TReferenceItem* Find(int AIdent) const;

private:
    std::vector<TReferenceItem*> FList;
    TReferenceItem* FDefault = nullptr;
    int FDefaultIndex = -1;
};

// ---------------------------------------------------------------------------------------------------
// The item cache

// Items are created on first use by the new-item event, counted by Reference / Release, and dropped by
// packing once unused. Each pair (class, voltage) may have a default item.
class TReference : public TObject {
public:
    TReference();
    ~TReference() override;
    TReference(const TReference&) = delete;
    TReference& operator=(const TReference&) = delete;

    // -1 gives none. Otherwise the cached item, else a new one from the new-item event (appended to the
    // cache). Raises the class's not-found text (or "Не найдена информация в справочнике" without a
    // class) when there is no item, "Не соответствие классов %s вместо %s" when the item is not of
    // AItemClass. With fSetDefault the item becomes the default of its class and voltage.
    TReferenceItem* GetItem(int AIdent, TReferenceItemClass AItemClass = nullptr, bool fSetDefault = false);
    // GetItem and one more reference. Packs the cache when it holds more than 300 items and the pack
    // flag is down: it is down at first, goes up with each pack and with a release that leaves an item
    // unreferenced, and down again with a release that leaves the item still referenced.
    TReferenceItem* Reference(int AIdent, TReferenceItemClass AItemClass = nullptr, bool fSetDefault = false);
    // One reference less; raises "Reference.Release" for an item not in the cache.
    void Release(TReferenceItem* Item);
    // Drops every item nobody references (from the defaults too).
    void Pack();

    int GetDefault(double AUnom, TReferenceItemClass AItemClass);
    void SetDefault(TReferenceItem* ADefaultItem);

    // Packs, then refreshes each item from a fresh copy made by the new-item event.
    virtual void Refresh();
    // Drops the defaults and every item.
    virtual void Clear();

    int Count() const { return static_cast<int>(FList.size()); }
    TReferenceItem* Items(int index) const { return FList.at(index).get(); }
    bool PackFlag() const { return fPack; }
    const TDefaultReferenceItems& Defaults() const { return *FDefaults; }

    const TNewItemEvent& OnNewItem() const { return FOnNewItem; }
    void SetOnNewItem(TNewItemEvent handler) { FOnNewItem = std::move(handler); }

protected:
    // The new-item event's item, none when no handler is attached.
    virtual std::unique_ptr<TReferenceItem> NewItem(int AIdent);
    // Called by Pack just before an unused item is destroyed, so a derived cache can let go of it.
    virtual void ItemDropped(const TReferenceItem* /*Item*/) {}

private:
    std::vector<std::unique_ptr<TReferenceItem>> FList;
    bool fPack = false;
    TNewItemEvent FOnNewItem;
    std::unique_ptr<TDefaultReferenceItems> FDefaults;
};

class TWireSplices : public TReference {
public:
    void Clear() override;
    // Also resets the process-wide conductor-type and switching-device-type lists.
    void Refresh() override;

    TReferenceItem* FDefault0 = nullptr;

protected:
    void ItemDropped(const TReferenceItem* Item) override;
};

class TTransformators : public TReference {};

// ---------------------------------------------------------------------------------------------------
// Process-wide instances (live for the whole run)

TStringReference& StringReference1();
TStringReference& StringReference2();
TCrownLosses& CrownLosses();
TTypeLoads& TypeLoads();
TProvodTypes& ProvodTypes();
TSwitchGearTypes& SwitchGearTypes();
TWireSplices& WireSplices();
TTransformators& Transformators();
// "активная", "реактивная", "активная-реактивная".
const QStringList& EnergyKinds();
// "одно", "два".
const QStringList& OneTwoTexts();

// Run after each successful login: resets the first string reference, the load types, the second
// string reference and the corona losses, in this order.
void ResetReferenceListsAfterLogin();

} // namespace ReferencesUnit
