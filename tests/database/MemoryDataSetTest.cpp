// A client data set made in memory (no statement): Boolean fields, searching, bookmarks, reading
// another row without moving, the after-edit handler, and what its listeners hear.
#include "database/ClientDataSet.h"

#include "database/DbError.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Three fields on one data set, ordered by the "Newest" index on Start then Ident with Start
// descending, so newer rows come first.
struct Periods {
    TField chosen{QStringLiteral("Chosen"), TFieldType::Boolean};
    TField ident{QStringLiteral("Ident"), TFieldType::Integer};
    TField start{QStringLiteral("Start"), TFieldType::DateTime};
    TClientDataSet ds;

    Periods()
    {
        // Fields must be attached before CreateDataSet, which builds the rows from them; a data
        // set with no fields refuses.
        for (TField* field : {&chosen, &ident, &start})
            field->SetDataSet(&ds);
        ds.IndexDefs.push_back({QStringLiteral("Newest"), QStringLiteral("Start;Ident"), QStringLiteral("Start")});
        ds.SetIndexName(QStringLiteral("Newest"));
        ds.CreateDataSet();
    }

    // Appends and posts one row; the default isChosen is an invalid QVariant, which leaves Chosen
    // null.
    void Add(int key, int day, QVariant isChosen = {})
    {
        ds.Append();
        ident.SetValue(key);
        start.SetValue(QDate(2024, 3, day).startOfDay());
        chosen.SetValue(isChosen);
        ds.Post();
    }

    QList<int> Keys()
    {
        QList<int> keys;
        for (int i = 0; i < ds.RecordCount(); ++i) {
            // RowScope shows row i in index order through the fields and gives the cursor back
            // when it goes out of scope.
            TClientDataSet::RowScope row(ds, i);
            keys << ident.AsInteger();
        }
        return keys;
    }
};

struct Heard : TDataSetListener {
    int changes = 0;
    std::vector<int> records;
    bool destroyed = false;
    void DataSetChanged() override { ++changes; }
    void RecordChanged(int index) override { records.push_back(index); }
    void DataSetDestroyed() override { destroyed = true; }
};

TEST(MemoryDataSet, BooleanFieldsTakeFlagsNumbersAndTheirTexts)
{
    struct Case {
        QVariant in;
        QVariant kept;
        const char* text;
    };
    // Numbers count as true when nonzero, texts are trimmed and read without regard to case, and
    // null stays null with empty text.
    const Case cases[] = {
        {true, true, "True"},         {0, false, "False"},
        {2.5, true, "True"},          {QStringLiteral(" TRUE "), true, "True"},
        {QStringLiteral("0"), false, "False"}, {QVariant(), QVariant(), ""},
    };
    Periods p;
    p.ds.Append();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toString().toStdString());
        p.chosen.SetValue(c.in);
        EXPECT_EQ(p.chosen.Value(), c.kept);
        EXPECT_EQ(p.chosen.AsString(), QString::fromLatin1(c.text));
        EXPECT_EQ(p.chosen.AsBoolean(), c.kept.isValid() && c.kept.toBool());
    }
    // A text that is neither a true nor a false word is refused with DbError.
    EXPECT_THROW(p.chosen.SetValue(QStringLiteral("да")), DbError);
}

TEST(MemoryDataSet, MadeOnlyFromFieldsAndEmptiedWhileOpen)
{
    TClientDataSet bare;
    EXPECT_THROW(bare.CreateDataSet(), DbError) << "nothing to hold";

    Periods p;
    EXPECT_TRUE(p.ds.Active());
    EXPECT_TRUE(p.ds.IsEmpty());
    EXPECT_THROW(p.ds.CreateDataSet(), DbError) << "already open";
    for (int day : {1, 3, 2})
        p.Add(day, day);
    // Days 1, 3, 2 with keys equal to days come out 3, 2, 1 because Start is descending.
    EXPECT_EQ(p.Keys(), QList<int>({3, 2, 1})) << "in the order of the index";
    p.ds.EmptyDataSet();
    EXPECT_TRUE(p.ds.Active());
    EXPECT_EQ(p.ds.RecordCount(), 0);
    EXPECT_EQ(p.ds.ChangeCount(), 0);
}

TEST(MemoryDataSet, LocateFindsTheFirstRowInTheOrderShown)
{
    Periods p;
    p.Add(10, 5);
    p.Add(11, 7);
    p.Add(12, 5); // the same start as 10: after it, as added
    p.ds.First();

    // Values follow the order of the field list; the text "12" matches the integer key. A failed
    // search leaves the cursor where it was, and a value count that differs from the field count
    // throws.
    EXPECT_TRUE(p.ds.Locate(QStringLiteral("Start"), {QDate(2024, 3, 5).startOfDay()}));
    EXPECT_EQ(p.ident.AsInteger(), 10);
    EXPECT_TRUE(p.ds.Locate(QStringLiteral("Start;Ident"), {QDate(2024, 3, 5).startOfDay(), QStringLiteral("12")}));
    EXPECT_EQ(p.ident.AsInteger(), 12);
    EXPECT_FALSE(p.ds.Locate(QStringLiteral("Ident"), {99}));
    EXPECT_EQ(p.ident.AsInteger(), 12) << "the cursor stays";
    EXPECT_THROW(p.ds.Locate(QStringLiteral("Ident;Start"), {1}), DbError);
}

TEST(MemoryDataSet, BookmarksFollowTheirRowsThroughNewOrder)
{
    Periods p;
    for (int key : {1, 2, 3})
        p.Add(key, key);
    ASSERT_TRUE(p.ds.Locate(QStringLiteral("Ident"), {1}));
    const TBookmark first = p.ds.GetBookmark();
    // Key 1 has the oldest start, so it sits at index 2 of three.
    EXPECT_EQ(p.ds.IndexOfBookmark(first), 2);

    p.ds.Edit();
    p.start.SetValue(QDate(2024, 3, 9).startOfDay());
    p.ds.Post();
    // Moving Start to day 9 sorts the row to index 0, and its bookmark follows it; RecNo counts
    // from 1.
    EXPECT_EQ(p.ds.IndexOfBookmark(first), 0) << "the row moved to the top";
    EXPECT_EQ(p.ds.BookmarkAt(0), first);
    p.ds.Last();
    EXPECT_TRUE(p.ds.GotoBookmark(first));
    EXPECT_EQ(p.ds.RecNo(), 1);

    p.ds.Delete();
    // After deletion the bookmark finds nothing, and BookmarkAt past the end gives bookmark 0.
    // Keys 3 and 2 remain, so RecNo 2 is key 2 and RecNo 3 is out of range.
    EXPECT_EQ(p.ds.IndexOfBookmark(first), -1);
    EXPECT_FALSE(p.ds.GotoBookmark(first));
    EXPECT_EQ(p.ds.BookmarkAt(5), TBookmark(0));
    p.ds.SetRecNo(2);
    EXPECT_EQ(p.ident.AsInteger(), 2) << "RecNo 2 is the older of the two left";
    EXPECT_THROW(p.ds.SetRecNo(3), DbError);
}

TEST(MemoryDataSet, ARowScopeShowsAnotherRowAndTheEditedRowItsEdit)
{
    Periods p;
    p.Add(1, 1, false);
    p.Add(2, 2, false);
    p.ds.First(); // key 2
    p.ds.Edit();
    p.chosen.SetValue(true);
    {
        // Scopes nest; each restores what was shown before it. Row 0 is the row in edit, so it
        // shows the unposted value.
        TClientDataSet::RowScope other(p.ds, 1);
        EXPECT_EQ(p.ident.AsInteger(), 1);
        EXPECT_EQ(p.ds.RecNo(), 2);
        TClientDataSet::RowScope edited(p.ds, 0);
        EXPECT_TRUE(p.chosen.AsBoolean()) << "the edit, not yet posted";
    }
    EXPECT_EQ(p.ident.AsInteger(), 2);
    EXPECT_EQ(p.ds.RecNo(), 1);
    EXPECT_EQ(p.ds.GetState(), TClientDataSet::State::Edit);
    // Row 2 does not exist with two rows, so the scope constructor throws.
    EXPECT_THROW(TClientDataSet::RowScope(p.ds, 2), DbError);
}

TEST(MemoryDataSet, AfterEditRunsOnceTheRowIsInEdit)
{
    Periods p;
    p.Add(1, 1);
    std::vector<TClientDataSet::State> seen;
    // The handler runs after the state becomes Edit; the value it sets is kept through Post.
    p.ds.AfterEdit = [&](TClientDataSet& ds) {
        seen.push_back(ds.GetState());
        ds.FieldByName(QStringLiteral("Chosen")).SetValue(true);
    };
    p.ds.Edit();
    p.ds.Edit(); // already editing: nothing more
    p.ds.Post();
    p.Add(2, 2); // appending is no edit
    EXPECT_EQ(seen, std::vector<TClientDataSet::State>({TClientDataSet::State::Edit}));
    ASSERT_TRUE(p.ds.Locate(QStringLiteral("Ident"), {1}));
    EXPECT_TRUE(p.chosen.AsBoolean());
}

TEST(MemoryDataSet, ListenersHearChangesAndOnceAfterDisabledControls)
{
    auto p = std::make_unique<Periods>();
    Heard heard;
    p->ds.AddListener(&heard);

    p->Add(1, 1);
    EXPECT_EQ(heard.changes, 1) << "a posted row";
    p->ds.Edit();
    p->chosen.SetValue(true);
    // Setting a field in edit reports the current row, index 0, not a whole-data-set change;
    // Cancel reports that row again.
    EXPECT_EQ(heard.records, std::vector<int>({0})) << "a value of the row being edited";
    p->ds.Cancel();
    EXPECT_EQ(heard.records.size(), 2u) << "the row shows its old value again";

    heard.changes = 0;
    // DisableControls nests: only the outer EnableControls reports, once for both appends; moving
    // alone reports nothing.
    p->ds.DisableControls();
    p->ds.DisableControls();
    p->Add(2, 2);
    p->Add(3, 3);
    p->ds.EnableControls();
    EXPECT_EQ(heard.changes, 0) << "still disabled once";
    p->ds.EnableControls();
    EXPECT_EQ(heard.changes, 1);
    p->ds.DisableControls();
    p->ds.First();
    p->ds.EnableControls();
    EXPECT_EQ(heard.changes, 1) << "moving changes nothing";

    p->ds.SetIndexName(QString());
    p->ds.EmptyDataSet();
    p->ds.Close();
    // Clearing the index, emptying and closing each report one change, taking the count from 1 to
    // 4.
    EXPECT_EQ(heard.changes, 4);

    // heard was declared after p and would be destroyed first, so the data set is freed here while
    // its listener still exists.
    p.reset();
    EXPECT_TRUE(heard.destroyed);
}

} // namespace
