// The reference books' shared behaviour, without a database: identifiers, order, lookups, copies and
// the exchange-file sections.
#include "references/RefContainer.h"

#include "common/DecimalSeparator.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace RefClasses;

namespace {

// The first identifier other than -1 becomes OldGUID, and later SetGUID calls change only GUID.
// After 25 and then 40, GUID is 40 and OldGUID is 25.
TEST(RefEntry, GuidRuleKeepsTheFirstIdentifier)
{
    TProvod p;
    EXPECT_EQ(p.GUID(), -1);
    EXPECT_EQ(p.OldGUID(), -1);
    p.SetGUID(-1);
    EXPECT_EQ(p.OldGUID(), -1);
    p.SetGUID(25);
    EXPECT_EQ(p.GUID(), 25);
    EXPECT_EQ(p.OldGUID(), 25);
    p.SetGUID(40);
    EXPECT_EQ(p.GUID(), 40);
    EXPECT_EQ(p.OldGUID(), 25);
}

// Appends a transformer. A guid of -1 leaves the identifier unset.
TTransform* AddTransform(TTransforms& book, double unom, const char* marka, double snom, qint32 guid = -1)
{
    TTransform* t = book.Add();
    t->Unom = unom;
    t->Marka = QString::fromUtf8(marka);
    t->Snom = snom;
    t->SetGUID(guid);
    return t;
}

// The 0.4 kV entry 3 comes first. Among 10 kV ТМ, Snom 250 (2 and 4, in insertion order) comes
// before 400 (1 and 6). ТМГ (5) comes last, because "ТМ" sorts before "ТМГ".
TEST(RefBookOrder, SortIsStableOnVoltageMarkAndThirdKey)
{
    TTransforms book;
    AddTransform(book, 10, "ТМ", 400, 1);
    AddTransform(book, 10, "ТМ", 250, 2);
    AddTransform(book, 0.4, "ТМ", 630, 3);
    AddTransform(book, 10, "ТМ", 250, 4); // a full tie with 2: stays after it
    AddTransform(book, 10, "ТМГ", 100, 5);
    AddTransform(book, 10, "ТМ", 400, 6);
    book.Sort();
    std::vector<int> order;
    for (int i = 0; i < book.Count(); ++i)
        order.push_back(book.At(i)->GUID());
    EXPECT_EQ(order, (std::vector<int>{3, 2, 4, 1, 6, 5}));
}

// 0.4 kV СИП comes first. Among 10 kV, Latin AC comes before Cyrillic АС, and the two АС entries
// order by F, 50 before 70.
TEST(RefBookOrder, ConductorsSortByVoltageThenCodeUnitsThenCrossSection)
{
    TProvods book;
    auto add = [&](double unom, const char* marka, double f) {
        TProvod* p = book.Add();
        p->Unom = unom;
        p->Marka = QString::fromUtf8(marka);
        p->F = f;
        return p;
    };
    add(10, "АС", 70);
    add(0.4, "СИП", 50);
    add(10, "АС", 50);
    add(10, "AC", 95); // Latin letters come before Cyrillic ones in code units
    book.Sort();
    EXPECT_EQ(book.At(0)->Marka, QStringLiteral("СИП"));
    EXPECT_EQ(book.At(1)->Marka, QStringLiteral("AC"));
    EXPECT_EQ(book.At(2)->F, 50);
    EXPECT_EQ(book.At(3)->F, 70);
}

// The voltage texts compare character by character. "3x230/400" comes before "3x57/100" because
// '2' is less than '5'.
TEST(RefBookOrder, MetersSortByTheirVoltageText)
{
    TMetersRefs book;
    for (const char* unom : {"3x57/100", "220", "3x230/400", "100"}) {
        TMetersRef* m = book.Add();
        m->Unom = QString::fromUtf8(unom);
    }
    book.Sort();
    QStringList order;
    for (int i = 0; i < book.Count(); ++i)
        order << book.At(i)->Unom;
    EXPECT_EQ(order, (QStringList{"100", "220", "3x230/400", "3x57/100"}));
}

// Gives the sorted position of an entry appended last. 35/100 goes after both 10 kV entries (2),
// and 10/500 goes between 400 and 630 (1).
TEST(RefBookOrder, NewItemIndexTellsWhereTheAppendedEntryBelongs)
{
    TTransforms book;
    TTransform* only = AddTransform(book, 10, "ТМ", 400);
    EXPECT_EQ(book.NewItemIndex(*only), 0);
    AddTransform(book, 10, "ТМ", 630);
    TTransform* largest = AddTransform(book, 35, "ТМ", 100);
    EXPECT_EQ(book.NewItemIndex(*largest), 2);
    TTransform* middle = AddTransform(book, 10, "ТМ", 500);
    EXPECT_EQ(book.NewItemIndex(*middle), 1);
}

// FindGUID looks up the first identifier (OldGUID) and gives an index. GetbyID looks up the
// current GUID and gives the entry.
TEST(RefBookLookup, FindGuidSearchesTheSourceIdentifier)
{
    TTransforms book;
    TTransform* t = AddTransform(book, 10, "ТМ", 400, 57);
    t->SetGUID(1001); // given a new identifier in the target
    EXPECT_EQ(book.FindGUID(57), 0);
    EXPECT_EQ(book.FindGUID(1001), -1);
    EXPECT_EQ(book.FindGUID(12345), -1);
    EXPECT_EQ(book.GetbyID(1001), t);
    EXPECT_EQ(book.GetbyID(57), nullptr);
}

// Find ignores a cross-section difference of 1e-14. With (АС, 50, "") and (АС, 50, "нов.")
// FindWithComment is false. Adding a second (АС, 50, "") makes it true.
TEST(RefBookLookup, FindUsesTheSearchKeyAndCommentsNeedTwoMatches)
{
    TProvods book;
    auto add = [&](const char* marka, double f, const char* comment) {
        TProvod* p = book.Add();
        p->Marka = QString::fromUtf8(marka);
        p->F = f;
        p->ProvodType = 1;
        p->AddStr = QString::fromUtf8(comment);
        return p;
    };
    TProvod* first = add("АС", 50, "");
    add("АС", 50, "нов.");
    TProvod key;
    key.Marka = QStringLiteral("АС");
    key.F = 50 + 1e-14;
    key.ProvodType = 1;
    EXPECT_EQ(book.Find(key), first);
    EXPECT_FALSE(book.FindWithComment(key)) << "one entry with an empty comment";
    add("АС", 50, "");
    EXPECT_TRUE(book.FindWithComment(key));
    key.F = 70;
    EXPECT_EQ(book.Find(key), nullptr);

    TTransforms3 three;
    TTransform3* a = three.Add();
    a->SobmC = 40;
    TTransform3 b;
    b.SobmC = 63;
    // For three-winding transformers, SobmC is part of the search key.
    EXPECT_EQ(three.Find(b), nullptr) << "three-winding types differing only in SobmC are different";
}

// MarkDelete and Delete leave an entry that is not in the book untouched, and the count stays the
// same.
TEST(RefBookEdit, MarkDeleteDeleteAndCopy)
{
    TProvods book;
    TProvod* p = book.Add();
    book.MarkDelete(p);
    EXPECT_TRUE(p->Deleted);
    TProvod stranger;
    book.MarkDelete(&stranger);
    EXPECT_FALSE(stranger.Deleted);
    book.Delete(&stranger);
    EXPECT_EQ(book.Count(), 1);
    book.Delete(p);
    EXPECT_EQ(book.Count(), 0);

    TProvod source;
    source.SetGUID(7);
    source.Unom = 10;
    source.Marka = QStringLiteral("АС");
    source.F = 95;
    source.strName = QStringLiteral("Провод");
    source.CabNumberPhases = 4;
    book.Add()->Unom = 0.4;
    book.Add()->Unom = 35;
    int index = -1;
    // Copy inserts at the sorted position: Unom 10 falls between 0.4 and 35, at index 1. The copy
    // is new (-1/-1) and is marked Edited.
    auto* copy = static_cast<TProvod*>(book.Copy(source, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(book.At(1), copy);
    EXPECT_EQ(copy->GUID(), -1);
    EXPECT_EQ(copy->OldGUID(), -1);
    EXPECT_TRUE(copy->Edited);
    EXPECT_EQ(copy->F, 95);
    EXPECT_EQ(copy->strName, QStringLiteral("Провод"));
    EXPECT_EQ(copy->CabNumberPhases, 4);

    // The entry's own copy carries the identifier but not the type name.
    TProvod target;
    source.Copy(&target);
    EXPECT_EQ(target.GUID(), 7);
    EXPECT_EQ(target.Marka, QStringLiteral("АС"));
    EXPECT_EQ(target.strName, QStringLiteral("Новый тип"));
    // A null target must not fail.
    source.Copy(nullptr);

    TSwitchGR device;
    device.sName = QStringLiteral("Выключатель");
    device.Inom = 630;
    TSwitchGR deviceCopy;
    device.Copy(&deviceCopy);
    EXPECT_EQ(deviceCopy.Inom, 630);
    // The device's own copy carries the ratings but not sName.
    EXPECT_EQ(deviceCopy.sName, QString());
}

// ---------------------------------------------------------------------------------------------------
// Exchange-file sections

std::string Xml(const pugi::xml_node& node)
{
    // Raw format writes no indentation or line breaks, so the expected texts can be compared as
    // whole strings.
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// With ',' set, the numbers are written with commas. The expected text shows which fields appear
// and in what order.
TEST(RefBookFile, ConductorItemWritesSignificantFieldsInOrder)
{
    DecimalSeparatorScope scope;
    SetDecimalSeparator(QLatin1Char(','));
    TProvods book;
    TProvod* p = book.Add();
    p->Marka = QStringLiteral("АСБ");
    p->F = 2.5;
    p->AddStr = QStringLiteral("  "); // blank: not written
    p->R0 = 0.443;
    p->Idop = 0; // zero: not written
    p->ProvodType = 3;
    p->Unom = 10;
    p->CableFlag = 2;
    p->CabNumberPhases = 3;
    p->strName = QStringLiteral("Кабель");
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Reference");
    book.WriteXML(root);
    EXPECT_EQ(Xml(root), "<Reference><Provods><ProvodRef><Ident>-1</Ident><Marka>АСБ</Marka><R0>0,443</R0>"
                         "<F>2,5</F><ProvodType>3</ProvodType><Unom>10</Unom><CableFlags>2</CableFlags>"
                         "<NumberPhases>3</NumberPhases><Name>Кабель</Name></ProvodRef></Provods></Reference>");
    EXPECT_EQ(p->GUID(), 0) << "an unsaved conductor reads 0 after writing";
    EXPECT_EQ(p->OldGUID(), -1);

    // Writing leaves the identifier of a busbar at -1. Only conductors change theirs to 0.
    TBusbars busbars;
    busbars.Add()->R = 1;
    busbars.WriteXML(root);
    EXPECT_EQ(busbars.At(0)->GUID(), -1) << "other books keep -1";
}

// Writing drops deleted entries from the book. WriteXML still writes an empty section element, but
// CreateXML writes nothing for a container with no entries.
TEST(RefBookFile, DeletedEntriesAreDroppedAndEmptyBooksWriteNoSection)
{
    TReference container;
    container.SwitchGRs().Add()->Deleted = true;
    container.SwitchGRs().Add()->Deleted = true;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Reference");
    container.SwitchGRs().WriteXML(root);
    EXPECT_EQ(Xml(root), "<Reference><MOXSwitchGRs/></Reference>");
    EXPECT_EQ(container.SwitchGRs().Count(), 0);

    pugi::xml_node other = doc.append_child("Other");
    container.CreateXML(other);
    EXPECT_EQ(Xml(other), "<Other/>");
}

// ProvodRef sits directly under Reference and TransforA two levels deeper, and both are found.
// Unknown and empty elements are passed over, and a missing NumberPhases reads as 3.
TEST(RefBookFile, ItemsAreReadAtAnyDepthWithDefaultsForMissingFields)
{
    DecimalSeparatorScope scope;
    SetDecimalSeparator(QLatin1Char('.'));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<Reference>"
        "<ProvodRef><Ident>11</Ident><Marka>АС</Marka><F>2.5</F><Unknown>1</Unknown><R0></R0></ProvodRef>"
        "<Transforms><deeper><TransforA><Ident>57</Ident><Marka>АТДЦТН</Marka><SobmC>63</SobmC></TransforA></deeper>"
        "</Transforms>"
        "<MOXMetersRefs><MOXMetersRef><Unom>3x230/400</Unom><PrefailureLife>150000</PrefailureLife></MOXMetersRef>"
        "</MOXMetersRefs>"
        "</Reference>"));
    TReference container;
    container.ReadXML(doc.child("Reference"));
    ASSERT_EQ(container.Provods().Count(), 1);
    const TProvod* p = container.Provods().At(0);
    EXPECT_EQ(p->GUID(), 11);
    EXPECT_EQ(p->OldGUID(), 11);
    EXPECT_EQ(p->F, 2.5);
    EXPECT_EQ(p->CabNumberPhases, 3);
    EXPECT_EQ(p->strName, QStringLiteral("Новый тип"));
    ASSERT_EQ(container.TransformsA().Count(), 1);
    EXPECT_EQ(container.TransformsA().FindGUID(57), 0);
    EXPECT_EQ(container.TransformsA().At(0)->SobmC, 63);
    ASSERT_EQ(container.MetersRefs().Count(), 1);
    EXPECT_EQ(container.MetersRefs().At(0)->Unom, QStringLiteral("3x230/400"));
    EXPECT_EQ(container.MetersRefs().At(0)->PrefailureLife, 150000);

    // A book filled from a file writes its section again.
    pugi::xml_document out;
    pugi::xml_node reference = out.append_child("Reference");
    container.CreateXML(reference);
    EXPECT_TRUE(reference.child("MOXMetersRefs").child("MOXMetersRef"));
}

// Each text must throw: a comma while '.' is set, 70000 for Idop, and a non-number identifier.
TEST(RefBookFile, NumbersThatAreNoNumbersAreErrors)
{
    DecimalSeparatorScope scope;
    SetDecimalSeparator(QLatin1Char('.'));
    for (const char* text : {"<ProvodRef><F>2,5</F></ProvodRef>", "<ProvodRef><Idop>70000</Idop></ProvodRef>",
                             "<ProvodRef><Ident>x</Ident></ProvodRef>"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(text));
        TProvods book;
        EXPECT_THROW(book.ReadXML(doc.first_child()), RefFormatError) << text;
    }
}

} // namespace
