/*
 * Tests for the reference-lists unit. They cover the lookup lists and their reset events, the
 * reference items with their class descriptors and Assign, the table of defaults kept per class
 * and voltage, and the TReference item cache with its new-item handler, reference counting,
 * packing and refresh. The fixture plays the host database: a map that the new-item handler reads,
 * with each ident it is asked for recorded, so tests can tell a cache hit from a new creation.
 * ErrorOf turns a raised ReferenceError into its message so error paths compare as strings. The
 * process-wide lists are shared by several tests, so any handler attached to one is detached again
 * before the test ends.
 */
#include "references/ReferencesUnit.h"

#include "common/Value.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace ReferencesUnit;

namespace {

// Runs the action and returns the message of the ReferenceError it raises.
template <class Action>
QString ErrorOf(Action&& action)
{
    // Only ReferenceError is caught, so any other exception still fails the test. When nothing is
    // thrown a marker string comes back, and a missing error shows up as a plain mismatch.
    try {
        action();
    } catch (const ReferenceError& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// Item classes of a host: A and B derive from TReferenceItem, A2 from A.
struct TItemA : TReferenceItem {
    using TReferenceItem::TReferenceItem;
    // The function-local static gives each class one descriptor at a stable address, so classes
    // are compared by pointer. The third argument links to the parent descriptor that InheritsFrom
    // follows, and the second is the text GetItem raises when an item of this class is not found.
    static TReferenceItemClass StaticClass()
    {
        static const TReferenceItemClassInfo info{"TItemA", "Не найден элемент A", TReferenceItem::StaticClass()};
        return &info;
    }
    TReferenceItemClass ClassType() const override { return StaticClass(); }
};

// Derived from TItemA so the tests can show that an A2 satisfies a request for an A yet fails the
// exact class check of Assign.
struct TItemA2 : TItemA {
    using TItemA::TItemA;
    static TReferenceItemClass StaticClass()
    {
        static const TReferenceItemClassInfo info{"TItemA2", "Не найден элемент A2", TItemA::StaticClass()};
        return &info;
    }
    TReferenceItemClass ClassType() const override { return StaticClass(); }
};

struct TItemB : TReferenceItem {
    using TReferenceItem::TReferenceItem;
    static TReferenceItemClass StaticClass()
    {
        static const TReferenceItemClassInfo info{"TItemB", "Не найден элемент B", TReferenceItem::StaticClass()};
        return &info;
    }
    TReferenceItemClass ClassType() const override { return StaticClass(); }
};

// The descriptor pointers that MakeItem compares against to pick the concrete type, and that the
// test tables use as class keys.
const TReferenceItemClass kA = TItemA::StaticClass();
const TReferenceItemClass kA2 = TItemA2::StaticClass();
const TReferenceItemClass kB = TItemB::StaticClass();
const TReferenceItemClass kBase = TReferenceItem::StaticClass();

// Any descriptor not listed, kBase included, yields a plain TReferenceItem. FRefCount is left as
// the constructor sets it.
std::unique_ptr<TReferenceItem> MakeItem(TReferenceItemClass cls, int ident, double unom,
                                         const QString& addInfo = {}, bool hide = false)
{
    std::unique_ptr<TReferenceItem> item;
    if (cls == kA)
        item = std::make_unique<TItemA>(ident);
    else if (cls == kA2)
        item = std::make_unique<TItemA2>(ident);
    else if (cls == kB)
        item = std::make_unique<TItemB>(ident);
    else
        item = std::make_unique<TReferenceItem>(ident);
    item->FUnom = unom;
    item->FAddInfo = addInfo;
    item->FHide = hide;
    return item;
}

// What the host's "database" holds: the new-item handler builds items from it.
struct CatalogueEntry {
    // The class decides which concrete item MakeItem builds; the remaining fields are copied onto
    // the new item.
    TReferenceItemClass cls;
    double unom;
    QString addInfo;
    bool hide = false;
};

// Each test gets a fresh cache, catalogue and call log, so handler calls from one test never
// appear in another.
class ReferencesUnitCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ident missing from the catalogue yields nullptr, which GetItem turns into a not-found
        // error. asked records every call, misses included, so a test can see exactly which idents
        // made the cache go to the handler.
        cache.SetOnNewItem([this](TObject& sender, int ident) -> std::unique_ptr<TReferenceItem> {
            EXPECT_EQ(&sender, static_cast<TObject*>(&cache));
            asked.push_back(ident);
            const auto found = catalogue.find(ident);
            if (found == catalogue.end())
                return nullptr;
            const CatalogueEntry& e = found->second;
            return MakeItem(e.cls, ident, e.unom, e.addInfo, e.hide);
        });
    }

    TReference cache;
    std::map<int, CatalogueEntry> catalogue;
    std::vector<int> asked;
};

// ---------------------------------------------------------------------------------------------------
// Lists

TEST(ReferencesUnitTypeLoads, LookupGivesACopyOfTheFirstMatchAndRaisesWhenNoneMatches)
{
    // A lookup in an empty load-type list raises at once; nothing here attaches a reset handler.
    TTypeLoads loads;
    EXPECT_EQ(ErrorOf([&] { loads.GetTypeLoad(1); }), QStringLiteral("Не найден тип нагрузки"));

    TTypeLoad& first = loads.NewLoad();
    EXPECT_EQ(loads.Count(), 1);
    EXPECT_EQ(first.Ident, 0); // a new record is empty
    first = {1, QStringLiteral("Бытовая"), 0.95};
    // A second record with ident 1 is added so that the lookup below shows the first match wins.
    loads.NewLoad() = {1, QStringLiteral("Дубль"), 0.5};
    loads.NewLoad() = {2, QStringLiteral("Промышленная"), 0.8};

    // GetTypeLoad returns by value, so editing the copy leaves the stored record as it was.
    TTypeLoad copy = loads.GetTypeLoad(1);
    EXPECT_EQ(copy.Name, QStringLiteral("Бытовая"));
    EXPECT_DOUBLE_EQ(copy.cosFi, 0.95);
    copy.Name = QStringLiteral("изменено");
    EXPECT_EQ(loads.GetTypeLoad(1).Name, QStringLiteral("Бытовая"));
    EXPECT_EQ(loads.GetTypeLoad(2).Name, QStringLiteral("Промышленная"));
    EXPECT_EQ(ErrorOf([&] { loads.GetTypeLoad(3); }), QStringLiteral("Не найден тип нагрузки"));
}

// On an empty conductor list the lookup fires OnReset once, then searches whatever the handler put
// there. Without a handler the list stays empty and the lookup raises.
TEST(ReferencesUnitProvodTypes, AnEmptyListIsResetBeforeTheLookup)
{
    TProvodTypes types;
    int resets = 0;
    types.SetOnReset([&](TObject& sender) {
        EXPECT_EQ(&sender, static_cast<TObject*>(&types));
        ++resets;
        // The handler refills the list inside the lookup, and the same call then finds ident 7.
        types.Add({7, 10.0, QStringLiteral("АС-70"), 0, 3});
    });

    EXPECT_EQ(types.GetProvodType(7).Name, QStringLiteral("АС-70"));
    EXPECT_EQ(resets, 1);
    // Not empty any more: a miss raises without another reset.
    EXPECT_EQ(ErrorOf([&] { types.GetProvodType(8); }), QStringLiteral("Не найден тип провода"));
    EXPECT_EQ(resets, 1);

    TProvodTypes unfilled;
    EXPECT_EQ(ErrorOf([&] { unfilled.GetProvodType(7); }), QStringLiteral("Не найден тип провода"));
}

// A crown-loss record holds voltage, structure count, Kpl and a value. The lookup needs an exact
// voltage and structure and prefers an exact Kpl, falling back to a Kpl 1 record. For example, 10
// kV, structure 2, Kpl 3 has no exact record, so the Kpl 1 record's 1.0 is returned.
TEST(ReferencesUnitCrownLosses, LookupByVoltageStructureAndKpl)
{
    TCrownLosses losses;
    losses.Add({10.0, 2, 1, 1.0});
    losses.Add({10.0, 2, 2, 2.0});
    losses.Add({6.0, 2, 3, 3.0});
    losses.Add({10.0, 3, 3, 4.0});

    struct Case {
        double unom;
        int structures;
        int kpl;
        double expected; // 0: raises
    };
    const Case cases[] = {
        {10.0, 2, 3, 1.0},          // no Kpl 3 at 10 kV, structure 2: the Kpl 1 record
        {10.0, 2, 2, 2.0},          // exact Kpl
        {10.0, 2, 1, 1.0},          //
        {10.0, 3, 3, 4.0},          // exact Kpl without a Kpl 1 record
        {10.0, 3, 1, 0.0},          // neither
        {10.0, 4, 1, 0.0},          // unknown structure
        {6.0, 2, 1, 0.0},           // 6 kV has Kpl 3 only
        {10.000000000001, 2, 1, 0}, // voltage must be equal exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unom << " kV, structure " << c.structures << ", Kpl " << c.kpl);
        // An expected value of 0.0 marks the cases that must raise; no record in the table has the
        // value 0.
        if (c.expected == 0.0) {
            EXPECT_EQ(ErrorOf([&] { losses.GetCrownLosses(c.unom, c.structures, c.kpl); }),
                      QStringLiteral("Не найдено значение удельных потерь на корону"));
        } else {
            EXPECT_EQ(losses.GetCrownLosses(c.unom, c.structures, c.kpl).Value, c.expected);
        }
    }

    // With several Kpl 1 records the last one stands in; an exact Kpl takes the first.
    losses.Add({10.0, 2, 1, 5.0});
    losses.Add({10.0, 2, 2, 6.0});
    // Kpl 3 has no exact record, so the fallback gives 5.0 from the later Kpl 1 record, not 1.0
    // from the earlier one.
    EXPECT_EQ(losses.GetCrownLosses(10.0, 2, 3).Value, 5.0);
    EXPECT_EQ(losses.GetCrownLosses(10.0, 2, 2).Value, 2.0);
    EXPECT_EQ(losses.GetCrownLosses(10.0, 2, 1).Value, 1.0);
}

// For string lists, load types and crown losses, Reset clears the list first and then calls the
// handler, which sees Count 0 and can refill it.
TEST(ReferencesUnitResetEvents, ClearingListsAreEmptyWhenTheirHandlerRuns)
{
    TStringReference strings;
    strings.Strings() << QStringLiteral("старое");
    strings.SetOnReset([&](TObject& sender) {
        EXPECT_EQ(&sender, static_cast<TObject*>(&strings));
        EXPECT_EQ(strings.Count(), 0);
        strings.Strings() << QStringLiteral("новое");
    });
    // After the reset only the handler's entry is left; the old string is gone.
    strings.Reset();
    EXPECT_EQ(strings.Strings(), QStringList{QStringLiteral("новое")});

    TTypeLoads loads;
    loads.NewLoad().Ident = 1;
    loads.SetOnReset([&](TObject&) {
        EXPECT_EQ(loads.Count(), 0);
        loads.NewLoad().Ident = 2;
    });
    loads.Reset();
    ASSERT_EQ(loads.Count(), 1);
    EXPECT_EQ(loads.Items(0).Ident, 2);

    TCrownLosses losses;
    losses.Add({10.0, 1, 1, 1.0});
    losses.SetOnReset([&](TObject&) {
        EXPECT_EQ(losses.Count(), 0);
        losses.Add({6.0, 1, 1, 2.0});
    });
    losses.Reset();
    ASSERT_EQ(losses.Count(), 1);
    EXPECT_EQ(losses.Items(0).Unom, 6.0);

    // Without a handler a reset only clears.
    TStringReference bare;
    bare.Strings() << QStringLiteral("x");
    bare.Reset();
    EXPECT_EQ(bare.Count(), 0);
}

// Reset of the conductor and switchgear lists calls the handler but does not clear the list; only
// an explicit Clear empties it.
TEST(ReferencesUnitResetEvents, ConductorAndSwitchGearListsAreLeftToTheirHandler)
{
    TProvodTypes types;
    types.Add({1, 10.0, QStringLiteral("АС-50"), 0, 0});
    TSwitchGearTypes gears;
    gears.Add({1, QStringLiteral("Разъединитель"), 2});
    int calls = 0;
    types.SetOnReset([&](TObject&) { ++calls; });
    gears.SetOnReset([&](TObject&) { ++calls; });

    types.Reset();
    gears.Reset();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(types.Count(), 1);
    EXPECT_EQ(gears.Count(), 1);

    types.Clear();
    gears.Clear();
    EXPECT_EQ(types.Count(), 0);
    EXPECT_EQ(gears.Count(), 0);
}

// These accessors return process-wide lists. ResetReferenceListsAfterLogin resets string list 1,
// the load types, string list 2 and the crown losses in that order, clearing each before its
// handler runs. The conductor and switchgear handlers are attached only to show that it does not
// call them.
TEST(ReferencesUnitProcessWideLists, ResetAfterLoginRunsInOrderAndClearsFirst)
{
    std::vector<QString> order;
    StringReference1().Strings() << QStringLiteral("s1");
    StringReference2().Strings() << QStringLiteral("s2");
    TypeLoads().NewLoad().Ident = 1;
    CrownLosses().Add({10.0, 1, 1, 1.0});

    StringReference1().SetOnReset([&](TObject&) {
        order.push_back(QStringLiteral("strings1:%1").arg(StringReference1().Count()));
    });
    TypeLoads().SetOnReset([&](TObject&) { order.push_back(QStringLiteral("loads:%1").arg(TypeLoads().Count())); });
    StringReference2().SetOnReset([&](TObject&) {
        order.push_back(QStringLiteral("strings2:%1").arg(StringReference2().Count()));
    });
    CrownLosses().SetOnReset([&](TObject&) {
        order.push_back(QStringLiteral("corona:%1").arg(CrownLosses().Count()));
    });
    ProvodTypes().SetOnReset([&](TObject&) { order.push_back(QStringLiteral("conductors")); });
    SwitchGearTypes().SetOnReset([&](TObject&) { order.push_back(QStringLiteral("switchgear")); });

    // Each handler records its list's Count at the moment it runs; ":0" shows the list was already
    // cleared.
    ResetReferenceListsAfterLogin();

    // The handlers capture the local vector by reference and the lists outlive this test, so they
    // are detached before any check can end the test early.
    for (TStringReference* s : {&StringReference1(), &StringReference2()})
        s->SetOnReset(nullptr);
    TypeLoads().SetOnReset(nullptr);
    CrownLosses().SetOnReset(nullptr);
    ProvodTypes().SetOnReset(nullptr);
    SwitchGearTypes().SetOnReset(nullptr);

    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("strings1:0"), QStringLiteral("loads:0"),
                                           QStringLiteral("strings2:0"), QStringLiteral("corona:0")}));

    // With no handler attached (as in this system) the lists simply stay empty.
    ResetReferenceListsAfterLogin();
    // After a reset with no handlers the shared load-type list is empty, so any lookup raises.
    EXPECT_EQ(ErrorOf([] { TypeLoads().GetTypeLoad(1); }), QStringLiteral("Не найден тип нагрузки"));
}

// The fixed text lists have constant contents. The two string lists are separate objects, and
// WireSplices returns the same object on every call.
TEST(ReferencesUnitProcessWideLists, FixedTexts)
{
    EXPECT_EQ(EnergyKinds(), (QStringList{QStringLiteral("активная"), QStringLiteral("реактивная"),
                                          QStringLiteral("активная-реактивная")}));
    EXPECT_EQ(OneTwoTexts(), (QStringList{QStringLiteral("одно"), QStringLiteral("два")}));
    EXPECT_NE(&StringReference1(), &StringReference2());
    EXPECT_EQ(&WireSplices(), &WireSplices());
}

// ---------------------------------------------------------------------------------------------------
// Items

TEST(ReferencesUnitReferenceItem, AssignChecksIdentClassAndVoltage)
{
    struct Case {
        const char* name;
        TReferenceItemClass cls;
        int ident;
        double unom;
        const char* error; // nullptr: assigned
    };
    // Assign checks the ident first, then the exact class (a derived class is refused), then the
    // voltage within a relative tolerance. On failure the target is left untouched. On success
    // FAddInfo and FHide are copied, while FRefCount and FUnom stay as they were.
    const Case cases[] = {
        {"same", kA, 5, 10.0, nullptr},
        {"voltage within tolerance", kA, 5, 10.0 * (1 + 1e-13), nullptr},
        {"other ident", kA, 6, 10.0, "TReferenceItem.Assign \"Idents not equal\""},
        {"other class", kB, 5, 10.0, "TReferenceItem.Assign \"Classes not equal\""},
        {"derived class", kA2, 5, 10.0, "TReferenceItem.Assign \"Classes not equal\""},
        {"other voltage", kA, 5, 6.0, "TReferenceItem.Assign \"Unoms not equal\""},
        {"voltage not set", kA, 5, kNotSet, "TReferenceItem.Assign \"Unoms not equal\""},
        {"ident checked first", kB, 6, 6.0, "TReferenceItem.Assign \"Idents not equal\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = MakeItem(kA, 5, 10.0, QStringLiteral("старое"), false);
        // A nonzero count shows that Assign never copies the reference count from the source.
        target->FRefCount = 3;
        const auto source = MakeItem(c.cls, c.ident, c.unom, QStringLiteral("новое"), true);
        if (c.error) {
            // The target's FAddInfo is checked after each error to show that a failed Assign
            // changes nothing.
            EXPECT_EQ(ErrorOf([&] { target->Assign(*source); }), QString::fromUtf8(c.error));
            EXPECT_EQ(target->FAddInfo, QStringLiteral("старое"));
        } else {
            target->Assign(*source);
            EXPECT_EQ(target->FAddInfo, QStringLiteral("новое"));
            EXPECT_TRUE(target->FHide);
            EXPECT_EQ(target->FRefCount, 3);
            EXPECT_EQ(target->FUnom, 10.0);
        }
    }

    // Two voltages that are both not set are equal.
    auto unknown = MakeItem(kA, 1, kNotSet);
    // kNotSet matches kNotSet, though it does not match a set voltage such as 10 kV.
    unknown->Assign(*MakeItem(kA, 1, kNotSet, QStringLiteral("есть")));
    EXPECT_EQ(unknown->FAddInfo, QStringLiteral("есть"));
}

// InheritsFrom is reflexive and only walks up the parent chain; ClassName gives the name stored in
// the descriptor.
TEST(ReferencesUnitReferenceItem, ClassDescriptorsKnowTheirAncestry)
{
    EXPECT_TRUE(kA2->InheritsFrom(kA));
    EXPECT_TRUE(kA2->InheritsFrom(kBase));
    EXPECT_TRUE(kA->InheritsFrom(kA));
    EXPECT_FALSE(kA->InheritsFrom(kA2));
    EXPECT_FALSE(kB->InheritsFrom(kA));
    EXPECT_EQ(MakeItem(kA2, 1, 0)->ClassName(), QStringLiteral("TItemA2"));
    EXPECT_EQ(TReferenceItem(1).ClassName(), QStringLiteral("TReferenceItem"));
}

// ---------------------------------------------------------------------------------------------------
// Defaults

TEST(ReferencesUnitDefaultReferenceItems, GetDefaultByClassAndVoltage)
{
    auto a1 = MakeItem(kA, 1, 10.0);
    auto a2 = MakeItem(kA, 2, 6.0);
    auto b3 = MakeItem(kB, 3, 10.0);
    TDefaultReferenceItems defaults;
    // An empty table gives -1 for any class and voltage.
    EXPECT_EQ(defaults.GetDefault(10.0, kA), -1);
    for (auto* item : {a1.get(), a2.get(), b3.get()})
        defaults.SetDefault(item);
    ASSERT_EQ(defaults.Count(), 3);

    struct Step {
        double unom;
        TReferenceItemClass cls;
        int ident;
        TReferenceItem* current; // the current default afterwards
        int index;
    };
    // GetDefault checks the current default first and returns it without touching the index.
    // Otherwise it searches the list for an exact class and a matching voltage, where 0 matches
    // any voltage. A hit becomes the current default together with its index, while a miss returns
    // -1 and keeps the current one.
    const Step steps[] = {
        {10.0, kB, 3, b3.get(), -1}, // the current default (appended, so without index)
        {6.0, kA, 2, a2.get(), 1},   // found in the list: becomes the current default
        {10.0, kA, 1, a1.get(), 0},
        {35.0, kA, -1, a1.get(), 0}, // none at 35 kV: the current default stays
        {0.0, kA, 1, a1.get(), 0},   // 0: any voltage of that class, the first
        {10.0, kA2, -1, a1.get(), 0}, // a derived class has defaults of its own
        {10.0, kBase, -1, a1.get(), 0},
        {6.0, kA, 2, a2.get(), 1},
        {0.0, kA, 1, a1.get(), 0}, // the current default (6 kV) is not a 0 kV one: the first of the class
        {0.0, kB, 3, b3.get(), 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.unom << " kV " << s.cls->Name);
        // The steps run in sequence, so each step starts from the current default the previous one
        // left.
        EXPECT_EQ(defaults.GetDefault(s.unom, s.cls), s.ident);
        EXPECT_EQ(defaults.Default(), s.current);
        EXPECT_EQ(defaults.DefaultIndex(), s.index);
    }
}

TEST(ReferencesUnitDefaultReferenceItems, SettingReplacesTheEntryOfItsClassAndVoltageOrAppends)
{
    auto a1 = MakeItem(kA, 1, 10.0);
    auto a2 = MakeItem(kA, 2, 6.0);
    auto b3 = MakeItem(kB, 3, 10.0);
    auto a4 = MakeItem(kA, 4, 10.0 * (1 + 1e-13)); // same voltage within tolerance
    auto a5 = MakeItem(kA, 5, 35.0);
    auto a6 = MakeItem(kA, 6, 35.0);
    auto a7 = MakeItem(kA, 7, 6.0);
    TDefaultReferenceItems defaults;
    for (auto* item : {a1.get(), a2.get(), b3.get()})
        defaults.SetDefault(item);

    // Lists the idents of the entries in list order, so replacements show up in place.
    const auto entries = [&] {
        std::vector<int> idents;
        for (int i = 0; i < defaults.Count(); ++i)
            idents.push_back(defaults.Items(i)->FIdent);
        return idents;
    };
    EXPECT_EQ(entries(), (std::vector<int>{1, 2, 3}));

    // a4's voltage matches 10 kV within tolerance, so it overwrites a1's entry at index 0 instead
    // of being appended, and becomes the current default with that index.
    defaults.SetDefault(a4.get());
    EXPECT_EQ(entries(), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(defaults.Default(), a4.get());
    EXPECT_EQ(defaults.DefaultIndex(), 0);

    defaults.SetDefault(a5.get()); // no 35 kV entry yet: appended, without index
    EXPECT_EQ(entries(), (std::vector<int>{4, 2, 3, 5}));
    EXPECT_EQ(defaults.DefaultIndex(), -1);

    defaults.SetDefault(a6.get()); // replaces the appended one, no duplicate entry
    EXPECT_EQ(entries(), (std::vector<int>{4, 2, 3, 6}));
    EXPECT_EQ(defaults.DefaultIndex(), 3);

    // This lookup makes a2, at index 1, the current default, which sets up the
    // replace-at-current-index case below.
    EXPECT_EQ(defaults.GetDefault(6.0, kA), 2);
    defaults.SetDefault(a7.get()); // the current default matches: its index is replaced
    EXPECT_EQ(entries(), (std::vector<int>{4, 7, 3, 6}));
    EXPECT_EQ(defaults.DefaultIndex(), 1);

    // A null default only clears the current pointer and index; the entries stay.
    defaults.SetDefault(nullptr);
    EXPECT_EQ(defaults.Default(), nullptr);
    EXPECT_EQ(defaults.DefaultIndex(), -1);
    EXPECT_EQ(entries(), (std::vector<int>{4, 7, 3, 6}));
}

TEST(ReferencesUnitDefaultReferenceItems, RemoveKeepsTheCurrentDefaultIndexRight)
{
    std::vector<std::unique_ptr<TReferenceItem>> items;
    TDefaultReferenceItems defaults;
    for (int i = 0; i < 4; ++i) {
        items.push_back(MakeItem(kA, i, 10.0 * (i + 1)));
        defaults.SetDefault(items.back().get());
    }
    // The items have idents 0 to 3 at 10, 20, 30 and 40 kV, so the 30 kV lookup finds ident 2 at
    // index 2.
    ASSERT_EQ(defaults.GetDefault(30.0, kA), 2);
    ASSERT_EQ(defaults.DefaultIndex(), 2);

    EXPECT_EQ(defaults.Remove(items[0].get()), 0); // before the default: its index moves down
    EXPECT_EQ(defaults.DefaultIndex(), 1);
    EXPECT_EQ(defaults.Default(), items[2].get());
    EXPECT_EQ(defaults.Items(defaults.DefaultIndex()), items[2].get());

    EXPECT_EQ(defaults.Remove(items[3].get()), 2); // after it: no change
    EXPECT_EQ(defaults.DefaultIndex(), 1);

    EXPECT_EQ(defaults.Remove(items[0].get()), -1); // not there any more

    // Removing the current default clears it. Only items[1] is left, and nothing matches 30 kV any
    // more.
    EXPECT_EQ(defaults.Remove(items[2].get()), 1); // the default itself
    EXPECT_EQ(defaults.Default(), nullptr);
    EXPECT_EQ(defaults.DefaultIndex(), -1);
    EXPECT_EQ(defaults.Count(), 1);
    EXPECT_EQ(defaults.GetDefault(30.0, kA), -1);

    defaults.Clear();
    EXPECT_EQ(defaults.Count(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Item cache

TEST_F(ReferencesUnitCache, GetItemCreatesOnceAndChecksTheClass)
{
    // Ident 5 is an A2 and ident 6 a B, so class checks can be tried both against an ancestor and
    // against an unrelated class.
    catalogue[5] = {kA2, 10.0, {}};
    catalogue[6] = {kB, 10.0, {}};

    // A negative ident gives nullptr without calling the handler.
    EXPECT_EQ(cache.GetItem(-1, kA), nullptr);
    EXPECT_TRUE(asked.empty());

    // The first request creates the item. Later requests for the same ident, with any class it
    // inherits from or with no class, return the cached pointer without calling the handler again.
    TReferenceItem* item = cache.GetItem(5, kA); // A2 is an A
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ClassType(), kA2);
    EXPECT_EQ(cache.GetItem(5, kA2), item);
    EXPECT_EQ(cache.GetItem(5), item);
    EXPECT_EQ(cache.GetItem(5, kBase), item);
    EXPECT_EQ(asked, std::vector<int>{5});
    EXPECT_EQ(cache.Count(), 1);
    // GetItem does not take a reference; only Reference raises the count.
    EXPECT_EQ(item->FRefCount, 0);

    struct Case {
        int ident;
        TReferenceItemClass cls;
        const char* error;
    };
    // A mismatch names the actual class, then the requested one. A miss with no class or the base
    // class gives the generic message, and a miss with a specific class gives that class's own
    // not-found text.
    const Case cases[] = {
        {6, kA, "Не соответствие классов TItemB вместо TItemA"},
        {5, kB, "Не соответствие классов TItemA2 вместо TItemB"},
        {9, nullptr, "Не найдена информация в справочнике"},
        {9, kBase, "Не найдена информация в справочнике"},
        {9, kA, "Не найден элемент A"},
        {9, kA2, "Не найден элемент A2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ErrorOf([&] { cache.GetItem(c.ident, c.cls); }), QString::fromUtf8(c.error));
    }
    // The mismatched item is cached all the same; a missing one is not.
    EXPECT_EQ(cache.Count(), 2);
    // The B item cached during the failed A request is returned here without a new handler call.
    EXPECT_EQ(cache.GetItem(6, kB)->FIdent, 6);

    // With no handler every lookup misses: the generic or class message is raised and nothing is
    // cached.
    TReference unhandled;
    EXPECT_EQ(ErrorOf([&] { unhandled.GetItem(1); }), QStringLiteral("Не найдена информация в справочнике"));
    EXPECT_EQ(ErrorOf([&] { unhandled.GetItem(1, kB); }), QStringLiteral("Не найден элемент B"));
    EXPECT_EQ(unhandled.Count(), 0);
}

// Passing true to GetItem makes the item the default for its class and voltage; false leaves the
// defaults alone.
TEST_F(ReferencesUnitCache, GetItemCanMakeTheItemTheDefaultOfItsClassAndVoltage)
{
    catalogue[1] = {kA, 10.0, {}};
    catalogue[2] = {kA, 10.0, {}};
    catalogue[3] = {kA, 6.0, {}};

    cache.GetItem(1, kA, true);
    EXPECT_EQ(cache.GetDefault(10.0, kA), 1);
    cache.GetItem(2, kA);
    EXPECT_EQ(cache.GetDefault(10.0, kA), 1);
    // Item 2 replaces item 1 as the 10 kV default. Item 3 adds a 6 kV entry, which gives two
    // entries in all.
    cache.GetItem(2, kA, true);
    cache.GetItem(3, kA, true);
    EXPECT_EQ(cache.GetDefault(10.0, kA), 2);
    EXPECT_EQ(cache.GetDefault(6.0, kA), 3);
    EXPECT_EQ(cache.GetDefault(6.0, kB), -1);
    EXPECT_EQ(cache.Defaults().Count(), 2);

    // A default set from outside the cache is found by GetItem without asking the handler.
    auto outside = MakeItem(kA, 40, 35.0);
    // SetDefault on the cache puts an item into its default table even though the item was never
    // created by the cache.
    cache.SetDefault(outside.get());
    asked.clear();
    EXPECT_EQ(cache.GetItem(40, kA), outside.get());
    EXPECT_TRUE(asked.empty());
    // ... but it is not in the cache, so it cannot be released there.
    EXPECT_EQ(ErrorOf([&] { cache.Release(outside.get()); }), QStringLiteral("Reference.Release"));
    cache.SetDefault(nullptr);
}

TEST_F(ReferencesUnitCache, ReferenceCountsAndPackKeepsWhatIsReferenced)
{
    catalogue[1] = {kA, 10.0, {}};
    catalogue[2] = {kA, 10.0, {}};

    // Each Reference adds one to the count and returns the same cached item.
    TReferenceItem* item = cache.Reference(1, kA);
    EXPECT_EQ(cache.Reference(1, kA), item);
    cache.GetItem(2, kA, true); // never referenced, and a default
    cache.Release(item);
    EXPECT_EQ(item->FRefCount, 1);

    // Pack drops every item whose count is zero and also removes it from the defaults, so the
    // table keeps no pointer to a dropped item.
    cache.Pack();
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Items(0), item);
    EXPECT_EQ(item->FRefCount, 1);
    EXPECT_EQ(cache.GetDefault(10.0, kA), -1); // the dropped item is no default any more
    EXPECT_EQ(cache.Defaults().Count(), 0);

    cache.Release(item);
    EXPECT_EQ(item->FRefCount, 0);
    cache.Pack();
    EXPECT_EQ(cache.Count(), 0);

    // A negative ident gives nullptr here too.
    EXPECT_EQ(cache.Reference(-1), nullptr);
}

TEST_F(ReferencesUnitCache, ReleaseOfAnItemOutsideTheCacheRaises)
{
    catalogue[1] = {kA, 10.0, {}};
    cache.Reference(1);
    // The stranger has the same ident as a cached item, but Release matches by pointer, so it
    // raises and the cached count stays at 1.
    TItemA stranger(1);
    EXPECT_EQ(ErrorOf([&] { cache.Release(&stranger); }), QStringLiteral("Reference.Release"));
    EXPECT_EQ(ErrorOf([&] { cache.Release(nullptr); }), QStringLiteral("Reference.Release"));
    EXPECT_EQ(cache.Items(0)->FRefCount, 1);
}

TEST_F(ReferencesUnitCache, ReferencingBeyondThreeHundredItemsPacksTheUnusedOnes)
{
    for (int ident = 1; ident <= 301; ++ident)
        catalogue[ident] = {kA, 10.0, {}};
    // 299 unreferenced items, with ident 5 also made the 10 kV default.
    for (int ident = 1; ident <= 299; ++ident)
        cache.GetItem(ident, kA, ident == 5);
    ASSERT_EQ(cache.GetDefault(10.0, kA), 5);
    EXPECT_FALSE(cache.PackFlag());

    cache.Reference(300); // 300 items: not yet
    EXPECT_EQ(cache.Count(), 300);

    TReferenceItem* last = cache.Reference(301); // 301 items: packed down to the referenced ones
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Items(0)->FIdent, 300);
    EXPECT_EQ(cache.Items(1), last);
    EXPECT_EQ(last->FRefCount, 1);
    // The automatic pack dropped every unreferenced item, and with it the default on ident 5.
    EXPECT_TRUE(cache.PackFlag());
    EXPECT_EQ(cache.GetDefault(10.0, kA), -1);
}

// PackFlag turns on only when a Release brings a count to zero.
TEST_F(ReferencesUnitCache, ReleaseSetsThePackFlag)
{
    catalogue[1] = {kA, 10.0, {}};
    TReferenceItem* item = cache.Reference(1);
    cache.Reference(1);
    cache.Release(item); // still referenced
    EXPECT_FALSE(cache.PackFlag());
    cache.Release(item); // unreferenced
    EXPECT_TRUE(cache.PackFlag());
}

TEST_F(ReferencesUnitCache, RefreshPacksThenAssignsAFreshCopyToEachItem)
{
    catalogue[1] = {kA, 10.0, QStringLiteral("было")};
    catalogue[2] = {kA, 10.0, {}};
    catalogue[3] = {kB, 6.0, QStringLiteral("было")};
    // Items 1 and 3 are referenced; item 2 is only looked up, so its count stays 0.
    TReferenceItem* first = cache.Reference(1);
    cache.GetItem(2); // unreferenced: packed away, never asked again
    TReferenceItem* third = cache.Reference(3, kB);

    catalogue[1] = {kA, 10.0, QStringLiteral("стало"), true};
    catalogue.erase(3); // gone from the source: the item keeps what it has
    asked.clear();
    // Refresh packs first, then asks the handler for each remaining ident in cache order and
    // Assigns the fresh copy into the existing item. Pointers held elsewhere stay valid and counts
    // are kept. An ident the handler no longer knows is left as it is.
    cache.Refresh();

    EXPECT_EQ(asked, (std::vector<int>{1, 3}));
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(first->FAddInfo, QStringLiteral("стало"));
    EXPECT_TRUE(first->FHide);
    EXPECT_EQ(first->FRefCount, 1);
    EXPECT_EQ(third->FAddInfo, QStringLiteral("было"));

    // A fresh copy that no longer fits the item is an error of Assign.
    catalogue[1] = {kA, 35.0, {}};
    // Errors from Assign are not caught by Refresh; they reach the caller.
    EXPECT_EQ(ErrorOf([&] { cache.Refresh(); }), QStringLiteral("TReferenceItem.Assign \"Unoms not equal\""));
    catalogue[1] = {kB, 10.0, {}};
    EXPECT_EQ(ErrorOf([&] { cache.Refresh(); }), QStringLiteral("TReferenceItem.Assign \"Classes not equal\""));
}

// Clear empties both the items and the default table, so the next lookup has to call the handler
// again.
TEST_F(ReferencesUnitCache, ClearDropsItemsAndDefaults)
{
    catalogue[1] = {kA, 10.0, {}};
    cache.Reference(1, kA, true);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.GetDefault(10.0, kA), -1);
    EXPECT_EQ(cache.Defaults().Count(), 0);
    asked.clear();
    cache.GetItem(1);
    EXPECT_EQ(asked, std::vector<int>{1}); // created anew
}

// TWireSplices is a cache with an extra FDefault0 pointer. Refresh packs, clears FDefault0 even
// when it points at a referenced item, and resets the conductor list and then the switchgear list.
TEST(ReferencesUnitWireSplices, ClearAndRefreshDropTheirOwnDefaultAndRefreshResetsTheTypeLists)
{
    TWireSplices splices;
    // Every ident gets a 10 kV A item, so all lookups succeed.
    splices.SetOnNewItem([](TObject&, int ident) { return MakeItem(kA, ident, 10.0); });
    TReferenceItem* kept = splices.Reference(1);
    splices.GetItem(2);

    splices.FDefault0 = kept;
    std::vector<QString> resets;
    ProvodTypes().SetOnReset([&](TObject&) { resets.push_back(QStringLiteral("conductors")); });
    SwitchGearTypes().SetOnReset([&](TObject&) { resets.push_back(QStringLiteral("switchgear")); });
    splices.Refresh();
    ProvodTypes().SetOnReset(nullptr);
    SwitchGearTypes().SetOnReset(nullptr);
    EXPECT_EQ(splices.FDefault0, nullptr);
    EXPECT_EQ(resets, (std::vector<QString>{QStringLiteral("conductors"), QStringLiteral("switchgear")}));
    // Only the referenced item 1 survived the pack done by Refresh.
    EXPECT_EQ(splices.Count(), 1);

    // Packing away the item it points at leaves no dangling default.
    splices.FDefault0 = splices.GetItem(2);
    // Item 2 was just recreated with count 0, so Pack drops it and FDefault0 is cleared rather
    // than left dangling.
    splices.Pack();
    EXPECT_EQ(splices.FDefault0, nullptr);

    // FDefault0 points at the referenced item, which Clear drops along with everything else.
    splices.FDefault0 = kept;
    splices.Clear();
    EXPECT_EQ(splices.FDefault0, nullptr);
    EXPECT_EQ(splices.Count(), 0);
}

} // namespace
