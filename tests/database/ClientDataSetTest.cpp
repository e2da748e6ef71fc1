/*
 * Tests a client-side data set that runs a query through a connection, holds the fetched rows, and
 * walks, filters, orders and edits them locally. The edits go into a change log that ApplyUpdates
 * writes into one table by its key. Most tests open the kFeeders query, seven rows with GUID 10 to
 * 16, and read rows through the Column helper. Fields are made from the columns at opening, or
 * attached beforehand and kept, and calculated fields are filled by a handler for each row.
 */
#include "database/ClientDataSet.h"

#include "common/DecimalSeparator.h"
#include "database/DbError.h"

#include "QueryTestData.h"

#include <gtest/gtest.h>

namespace {

using ClientDataSet = QueryTest;

// Turns UTF-8 literals, some of which hold Cyrillic names, into QString.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

TEST_F(ClientDataSet, OpensWithFieldsMadeFromTheColumnsAndWalksTheRows)
{
    TClientDataSet ds(&Data().Connection);
    // A :U parameter is put into the shared query before its order by, so the data set finds
    // exactly one parameter in the text.
    ds.SetCommandText(Text(kFeeders).replace(QStringLiteral(" order by"), QStringLiteral(" where s.\"Unom\" > :U order by")));
    ASSERT_EQ(ds.Params().Count(), 1);
    // The parameter written :U is found by a lower-case name.
    ds.Params().ParamByName(QStringLiteral("u")).Value = 8;
    ds.Open();

    ASSERT_EQ(ds.FieldCount(), 5);
    struct Expected {
        const char* name;
        TFieldType type;
        int size;
        int precision;
    };
    // The decimal field reports size 2 and precision 9. Each string field's size is its column's
    // length.
    const Expected fields[] = {{"GUID", TFieldType::Integer, 0, 0},
                               {"Name", TFieldType::String, 32, 0},
                               {"Dkor", TFieldType::DateTime, 0, 0},
                               {"Unom", TFieldType::Decimal, 2, 9},
                               {"SectionName", TFieldType::String, 8, 0}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(ds.Fields(i).FieldName, Text(fields[i].name));
        EXPECT_EQ(ds.Fields(i).DataType, fields[i].type);
        EXPECT_EQ(ds.Fields(i).Size, fields[i].size);
        EXPECT_EQ(ds.Fields(i).Precision, fields[i].precision);
        EXPECT_EQ(ds.Fields(i).Index(), i);
    }

    // Feeders of section С1 only (Unom 10): 10, 11, 14, 16.
    EXPECT_EQ(ds.RecordCount(), 4);
    // Opening puts the cursor on the first row, where Bof is true and RecNo is 1.
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("name")).AsString(), Text("Ф-1")) << "names regardless of case";
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Dkor")).Value().toDateTime(), Stamp(2020, 1, 5, 10));
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("Unom")).AsFloat(), 10.0);
    ds.Next();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("GUID")).AsInteger(), 11);
    // A null date reads as an empty string.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Dkor")).IsNull());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Dkor")).AsString(), QString());
    // Last makes Eof true on the last row itself, not past it.
    ds.Last();
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_TRUE(ds.Eof());
    // Prior from the last row clears both Eof and Bof.
    ds.Prior();
    EXPECT_EQ(ds.FieldValues(QStringLiteral("GUID")).toInt(), 14);
    EXPECT_FALSE(ds.Eof());
    EXPECT_FALSE(ds.Bof());
    // FindField returns null for an unknown name, while FieldByName throws.
    EXPECT_EQ(ds.FindField(QStringLiteral("Nope")), nullptr);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("Nope")), DbError);

    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), 0) << "fields made by opening go with closing";
    // The new parameter value takes effect at the next Open. Unom 100 matches no row, so Eof and
    // Bof are both true and RecNo is 0.
    ds.Params().ParamByName(QStringLiteral("U")).Value = 100;
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.Eof() && ds.Bof());
    EXPECT_EQ(ds.RecNo(), 0);
}

TEST_F(ClientDataSet, PersistentFieldsTakeTheirColumnsInTheOrderTheyWereAttached)
{
    TClientDataSet ds(&Data().Connection);
    ds.SetCommandText(Text(kFeeders));
    TField unom(QStringLiteral("Unom"), TFieldType::Decimal, 2, 9);
    TField guid(QStringLiteral("GUID"), TFieldType::Integer);
    TField name(QStringLiteral("Name"), TFieldType::String, 32);
    // Only Unom and GUID are attached, in that order, so Fields(0) is Unom although GUID comes
    // first in the query.
    for (TField* f : {&unom, &guid})
        f->SetDataSet(&ds);
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(&ds.Fields(0), &unom);
    EXPECT_EQ(&ds.Fields(1), &guid);
    EXPECT_EQ(ds.FindField(QStringLiteral("Name")), nullptr) << "only the attached fields";
    EXPECT_EQ(guid.AsInteger(), 10);
    EXPECT_EQ(unom.AsFloat(), 10.0);
    // A field cannot be attached while the data set is open.
    EXPECT_THROW(name.SetDataSet(&ds), DbError) << "fields change only while closed";

    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 2) << "persistent fields stay attached";
    // While the data set is closed, GUID is detached and Name and Missing are attached. Missing
    // has no column, so Open throws with its name and the data set stays closed.
    guid.SetDataSet(nullptr);
    name.SetDataSet(&ds);
    TField missing(QStringLiteral("Missing"), TFieldType::Integer);
    missing.SetDataSet(&ds);
    try {
        ds.Open();
        FAIL() << "a field without a column";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Missing"))) << error.message().toStdString();
    }
    EXPECT_FALSE(ds.Active());

    missing.SetDataSet(nullptr);
    ds.Open();
    EXPECT_EQ(name.AsString(), Text("Ф-1"));
    EXPECT_EQ(guid.DataSet(), nullptr);
    // The detached field reads as null rather than throwing.
    EXPECT_TRUE(guid.IsNull()) << "a detached field has no value";
}

TEST_F(ClientDataSet, CalculatedFieldsAreComputedPerRowAndAgainAfterAPost)
{
    TClientDataSet ds(&Data().Connection);
    ds.SetCommandText(Text(kFeeders));
    TField guid(QStringLiteral("GUID"), TFieldType::Integer);
    TField unom(QStringLiteral("Unom"), TFieldType::Decimal, 2, 9);
    TField recNo(QStringLiteral("RecNo"), TFieldType::Integer);
    TField doubled(QStringLiteral("Doubled"), TFieldType::Float);
    // Calculated fields have no column and get values only through OnCalcFields. The handler runs
    // in the CalcFields state once for each of the seven rows at opening.
    recNo.Calculated = doubled.Calculated = true;
    for (TField* f : {&guid, &unom, &recNo, &doubled})
        f->SetDataSet(&ds);
    int calls = 0;
    ds.OnCalcFields = [&](TClientDataSet& set) {
        ++calls;
        EXPECT_EQ(set.GetState(), TClientDataSet::State::CalcFields);
        recNo.SetValue(set.RecNo());
        // A null Unom leaves Doubled without a value.
        if (!unom.IsNull())
            doubled.SetValue(unom.AsFloat() * 2);
    };
    ds.Open();
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(Column(ds, "RecNo"), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // Column gives ints, so Doubled of 20.0 compares as 20. Unom is 10 or 6 row by row.
    EXPECT_EQ(Column(ds, "Doubled"), (std::vector<int>{20, 20, 12, 12, 20, 12, 20}));
    // A data field refuses a value outside Edit or Insert.
    EXPECT_THROW(guid.SetValue(1), DbError) << "data fields change only while editing";

    // Filtered, the row numbers follow the rows that are seen.
    ds.SetFilter(QStringLiteral("Unom < 8"));
    // The filter drops rows 10, 11, 14 and 16, and RecNo is computed again over the three that
    // remain.
    ds.SetFiltered(true);
    EXPECT_EQ(Column(ds), (std::vector<int>{12, 13, 15}));
    EXPECT_EQ(Column(ds, "RecNo"), (std::vector<int>{1, 2, 3}));

    ds.First();
    ds.Edit();
    // Unom 7.5 on row 12 leaves Doubled at 12 until Post computes 15. The row still passes the
    // filter and stays first.
    unom.SetValue(7.5);
    EXPECT_EQ(doubled.AsFloat(), 12.0) << "computed again only when posted";
    ds.Post();
    ds.First();
    EXPECT_EQ(guid.AsInteger(), 12);
    EXPECT_DOUBLE_EQ(doubled.AsFloat(), 15.0);
}

TEST_F(ClientDataSet, DisplayTextFollowsTheFormatAndTheTextHandler)
{
    // The comma shows that the current separator replaces the format's point in the display.
    DecimalSeparatorScope keep;
    SetDecimalSeparator(QLatin1Char(','));
    struct Case {
        double value;
        const char* format;
        const char* display;
    };
    // A 0 in the format forces a digit and a # drops it, so 0.5 under "#.0" shows ",5" and 7 under
    // "000" shows "007". Values round to the places given, so -0.0001 shows "0,00" with no sign.
    // An empty format gives the plain number.
    const Case cases[] = {
        {10, "0.000", "10,000"},     {0.28867513, "0.000", "0,289"}, {-2.5, "0.000", "-2,500"},
        {1.5, "0.##", "1,5"},        {2, "0.##", "2"},               {0.5, "#.0", ",5"},
        {-0.0001, "0.00", "0,00"},   {1234.5, "", "1234,5"},         {7, "000", "007"},
    };
    TClientDataSet ds(&Data().Connection);
    // The query returns one row holding the parameter, so each case must close and open again to
    // fetch the new value.
    ds.SetCommandText(QStringLiteral(R"(select cast(:v as double precision) as "V" from rdb$database)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ds.Close();
        ds.Params().ParamByName(QStringLiteral("v")).Value = c.value;
        ds.Open();
        TField& v = ds.FieldByName(QStringLiteral("V"));
        v.DisplayFormat = QString::fromUtf8(c.format);
        EXPECT_EQ(v.DisplayText(), QString::fromUtf8(c.display)) << c.value;
    }

    // A handler gives both texts; a null shows as nothing.
    ds.Close();
    ds.Params().ParamByName(QStringLiteral("v")).Value = -1.0;
    ds.Open();
    TField& v = ds.FieldByName(QStringLiteral("V"));
    EXPECT_EQ(v.Text(), QStringLiteral("-1"));
    // Once OnGetText is set it serves both Text and DisplayText. Before that, Text was the plain
    // -1.
    v.OnGetText = [](TField& field, QString& text) {
        text = field.AsFloat() == -1 ? QStringLiteral("По заданным нагрузкам") : field.AsString();
    };
    EXPECT_EQ(v.DisplayText(), QStringLiteral("По заданным нагрузкам"));
    EXPECT_EQ(v.Text(), QStringLiteral("По заданным нагрузкам"));
    ds.Close();
    // A null parameter gives a null field, whose display text is empty.
    ds.Params().ParamByName(QStringLiteral("v")).Value = QVariant();
    ds.Open();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("V")).DisplayText(), QString());
}

TEST_F(ClientDataSet, FilterSelectsTheRowsItsExpressionMatches)
{
    struct Case {
        const char* filter;
        std::vector<int> rows;
    };
    // Names and keywords match in any case. Quotes inside strings are doubled. Dates are written
    // day.month.year. Brackets may hold a field name, and a literal may stand left of the
    // operator. A null name neither equals nor differs from a literal, yet "= NULL" matches null
    // dates the way IS NULL does.
    const Case cases[] = {
        {"Name = 'Ф-1'", {10, 12, 16}},
        {"name = 'Ф-1' and Dkor is null", {16}},
        {"Name IS NULL", {14}},
        {"Name <> 'Ф-1'", {11, 13, 15}}, // a null name is neither equal nor unequal
        {"Name = 'Ф''4'", {15}},
        {"NOT Name IS NOT NULL OR Dkor = NULL", {11, 14, 16}},
        {"Unom < 8 AND (Name = 'Ф-3' OR Name > 'Ф-2')", {13}},
        {"NOT (Unom = 10) AND GUID >= 13", {13, 15}},
        {"GUID <= 11 or GUID > 15", {10, 11, 16}},
        {"Dkor >= '01.03.2021'", {12, 15}},
        {"Dkor = '05.01.2020 10:00:00'", {10, 14}},
        {"[SectionName] = 'С1' AND Unom = 10.00", {10, 11, 14, 16}},
        {"10 = Unom and 12 < GUID", {14, 16}},
    };
    TClientDataSet ds(&Data().Connection);
    ds.SetCommandText(Text(kFeeders));
    ds.Open();
    ds.SetFiltered(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        ds.SetFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(Column(ds), c.rows);
        EXPECT_EQ(ds.RecordCount(), int(c.rows.size()));
    }

    // Errors show when the filter applies, and leave the filter as it was.
    ds.SetFilter(QStringLiteral("GUID = 10"));
    // While filtering is on, each bad text throws from SetFilter, and the previous filter and its
    // one row stay. The cases are an open quote or bracket, a doubled operator, a missing operand,
    // an unknown field, a spaced sign, a trailing term and arithmetic.
    const char* errors[] = {"Name =", "Name = 'Ф-1", "Nope = 1", "(GUID = 1", "GUID == 1", "GUID = 1 AND",
                            "GUID 1", "Name IS 'x'", "GUID = - 1", "GUID = 1 GUID", "Unom = GUID - 1"};
    for (const char* text : errors) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ds.SetFilter(QString::fromUtf8(text)), DbError);
        EXPECT_EQ(ds.Filter(), QStringLiteral("GUID = 10"));
        EXPECT_EQ(Column(ds), std::vector<int>{10});
    }

    // Switched off, every row; a bad filter switched on, or in force at opening, is an error then.
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 7);
    // While filtering is off, SetFilter keeps the text without checking it. Turning filtering on
    // then throws and leaves Filtered false. Filtering set while closed throws at Open instead,
    // and the data set stays closed.
    ds.SetFilter(QStringLiteral("Nope = 1"));
    EXPECT_EQ(ds.RecordCount(), 7) << "not applied while filtering is off";
    EXPECT_THROW(ds.SetFiltered(true), DbError);
    EXPECT_FALSE(ds.Filtered());
    ds.Close();
    ds.SetFiltered(true);
    EXPECT_THROW(ds.Open(), DbError);
    EXPECT_FALSE(ds.Active());
}

TEST_F(ClientDataSet, IndexOrdersTheRowsStablyWithNullsFirstUpwards)
{
    TClientDataSet ds(&Data().Connection);
    ds.SetCommandText(Text(kFeeders));
    // Each definition holds a name, the key fields separated by semicolons, and the fields to
    // order downwards; blanks around names are ignored. "Bad" names an unknown field.
    ds.IndexDefs.push_back({QStringLiteral("ByName"), QStringLiteral("Name;Dkor"), QStringLiteral(" Dkor")});
    ds.IndexDefs.push_back({QStringLiteral("BySection"), QStringLiteral(" SectionName "), QString()});
    ds.IndexDefs.push_back({QStringLiteral("Bad"), QStringLiteral("Name;Nope"), QString()});
    ds.SetIndexName(QStringLiteral("ByName"));
    ds.Open();
    // Null name first; "Ф'4" before "Ф-1" (by character codes); the three "Ф-1" by Dkor downwards,
    // the null date last.
    EXPECT_EQ(Column(ds), (std::vector<int>{14, 15, 12, 10, 16, 11, 13}));

    // Equal keys keep the fetched order; the current row stays current.
    ds.First();
    ds.Next();
    // Row 15 was current after First and Next. It stays current although the new index moves it to
    // the end.
    ds.SetIndexName(QStringLiteral("BySection"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("GUID")).AsInteger(), 15);
    EXPECT_EQ(Column(ds), (std::vector<int>{10, 11, 14, 16, 12, 13, 15}));

    // An index with an unknown field or an unknown index name throws and leaves the index as it
    // was.
    EXPECT_THROW(ds.SetIndexName(QStringLiteral("Bad")), DbError);
    EXPECT_THROW(ds.SetIndexName(QStringLiteral("Unknown")), DbError);
    EXPECT_EQ(ds.IndexName(), QStringLiteral("BySection"));
    // An empty index name brings back the fetched order.
    ds.SetIndexName(QString());
    EXPECT_EQ(Column(ds), (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
}

// "Owners" rows 1..3 (in place of the seeded ones) and a data set over them that writes back into "Owners" by "Ident".
class EditingOwners : public QueryTest {
protected:
    // The data set is built with the fixture but opened in SetUp, after the table holds its three
    // rows.
    TClientDataSet ds{&Data().Connection};

    void SetUp() override
    {
        QueryTest::SetUp();
        // The seeded owners are removed so that every test starts from exactly rows 1 to 3.
        db.connection().execute(R"(delete from "Owners")");
        for (int i = 1; i <= 3; ++i)
            db.connection().execute(R"(insert into "Owners" ("Ident", "Name") values (?, ?))",
                                    {i, QStringLiteral("Owner %1").arg(i)});
        ds.SetCommandText(QStringLiteral(R"(select "Ident", "Name" from "Owners" order by "Ident")"));
        ds.Open();
        // The update table can be set after Open.
        ds.SetUpdateTable(QStringLiteral("Owners"), {QStringLiteral("Ident")});
    }

    TField& name() { return ds.FieldByName(QStringLiteral("Name")); }
    TField& ident() { return ds.FieldByName(QStringLiteral("Ident")); }

    // The table as it stands: "Ident=Name" lines in key order.
    QStringList table()
    {
        QStringList rows;
        SqlStatement& s = db.connection().execute(R"(select "Ident", "Name" from "Owners" order by "Ident")");
        // IntValue and TextValue turn each column value into the text that is compared.
        while (s.next())
            rows << QStringLiteral("%1=%2").arg(IntValue(s.value(0))).arg(TextValue(s.value(1)));
        s.finish();
        return rows;
    }

    QStringList rows()
    {
        QStringList result;
        // A row that is inserted but not applied has no Ident, so it shows as "=Name".
        for (ds.First(); !ds.Eof(); ds.Next())
            result << QStringLiteral("%1=%2").arg(ident().AsString(), name().AsString());
        return result;
    }

    // Renames row 1, deletes row 2, inserts "New".
    void change()
    {
        ds.First();
        ds.Edit();
        name().SetValue(QStringLiteral("Renamed"));
        ds.Post();
        ds.Next();
        // Deleting row 2 and appending "New" at the end make three log entries with the rename of
        // row 1.
        ds.Delete();
        ds.Append();
        name().SetValue(QStringLiteral("New"));
        ds.Post();
    }
};

TEST_F(EditingOwners, ChangesStayInTheLogUntilCancelled)
{
    change();
    EXPECT_EQ(ds.ChangeCount(), 3);
    EXPECT_EQ(rows(), (QStringList{"1=Renamed", "3=Owner 3", "=New"}));
    EXPECT_EQ(table(), (QStringList{"1=Owner 1", "2=Owner 2", "3=Owner 3"})) << "nothing written yet";

    // Editing back to the fetched value is no change; a cancelled edit or insert leaves nothing.
    ds.Last();
    // An edit of row 3 and an insert, both cancelled, add nothing to the log.
    ds.Prior();
    ds.Edit();
    name().SetValue(QStringLiteral("Changed"));
    ds.Cancel();
    ds.Insert();
    ds.Cancel();
    EXPECT_EQ(ds.ChangeCount(), 3);
    ds.First();
    ds.Edit();
    // Giving row 1 back its fetched name removes its edit from the log, so the count drops from 3
    // to 2.
    name().SetValue(QStringLiteral("Owner 1"));
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 2);

    // Insert goes before the current row; a required field must have a value.
    ds.First();
    ds.Next();
    // Required is checked at Post. The empty insert throws, and the same insert then posts once it
    // has a value.
    name().Required = true;
    ds.Insert();
    EXPECT_THROW(ds.Post(), DbError);
    name().SetValue(QStringLiteral("Before 3"));
    ds.Post();
    // The inserted row takes the second place, ahead of row 3.
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(rows(), (QStringList{"1=Owner 1", "=Before 3", "3=Owner 3", "=New"}));

    // CancelUpdates drops the whole log, which also brings back the deleted row 2.
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(rows(), (QStringList{"1=Owner 1", "2=Owner 2", "3=Owner 3"}));
}

TEST_F(EditingOwners, ApplyUpdatesWritesTheLogIntoTheTable)
{
    change();
    // ApplyUpdates returns the number of failed changes. With none, the log is emptied.
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
    const int newIdent = db.scalar(R"(select "Ident" from "Owners" where "Name"='New')");
    // The new row was posted without an Ident, so the table's insert trigger gives it one, and the
    // data set reads it back.
    EXPECT_GT(newIdent, 3) << "the key comes from the insert trigger";
    EXPECT_EQ(table(), (QStringList{"1=Renamed", "3=Owner 3", QStringLiteral("%1=New").arg(newIdent)}));
    EXPECT_EQ(rows(), table()) << "the inserted row took the key the database gave it";

    // The applied rows are the new starting point.
    ds.Last();
    ds.Edit();
    name().SetValue(QStringLiteral("Newer"));
    ds.Post();
    // After a successful apply, CancelUpdates drops only the later edit, so the rows match the
    // table again.
    ds.CancelUpdates();
    EXPECT_EQ(rows(), table());
    ds.Last();
    ds.Delete();
    // A limit of -1 sets no bound on failures.
    EXPECT_EQ(ds.ApplyUpdates(-1), 0);
    EXPECT_EQ(table(), (QStringList{"1=Renamed", "3=Owner 3"}));
}

TEST_F(EditingOwners, FailedApplyRollsBackOrKeepsTheRowsThatFailed)
{
    change();
    // Row 3 vanishes behind the data set's back, and a second new row collides with row 1's key.
    db.connection().execute(R"(delete from "Owners" where "Ident"=3)");
    // Renaming row 3, which was just deleted from the table, gives an update that finds no row.
    // The appended row's Ident 1 collides with row 1, for five changes in all.
    ds.Last();
    ds.Prior();
    ds.Edit();
    name().SetValue(QStringLiteral("Gone"));
    ds.Post();
    ds.Append();
    ident().SetValue(1);
    name().SetValue(QStringLiteral("Duplicate"));
    ds.Post();
    ASSERT_EQ(ds.ChangeCount(), 5);

    // Within the limit nothing is written and the log stays.
    EXPECT_EQ(ds.ApplyUpdates(1), 2);
    EXPECT_EQ(ds.ApplyErrors().size(), 2);
    EXPECT_EQ(ds.ChangeCount(), 5);
    EXPECT_EQ(table(), (QStringList{"1=Owner 1", "2=Owner 2"}));

    // Without a limit the rest is written; what failed stays in the log.
    EXPECT_EQ(ds.ApplyUpdates(-1), 2);
    // The three changes that were written leave the log, and the two that failed remain.
    EXPECT_EQ(ds.ChangeCount(), 2);
    const int newIdent = db.scalar(R"(select "Ident" from "Owners" where "Name"='New')");
    EXPECT_EQ(table(), (QStringList{"1=Renamed", QStringLiteral("%1=New").arg(newIdent)}));
    EXPECT_TRUE(ds.ApplyErrors()[0].contains(QStringLiteral("Owners"))) << ds.ApplyErrors()[0].toStdString();
    // A transactionIndex of -1 shows that no transaction is left open.
    EXPECT_EQ(Data().Connection.transactionIndex(), -1) << "the transaction ended";

    // Without an update table there is nowhere to write.
    TClientDataSet plain(&Data().Connection);
    plain.SetCommandText(QStringLiteral(R"(select "Ident" from "Owners")"));
    plain.Open();
    // A data set without an update table throws on apply.
    EXPECT_THROW(plain.ApplyUpdates(-1), DbError);
    // A table name that holds a double quote is refused.
    EXPECT_THROW(plain.SetUpdateTable(QStringLiteral("Own\"ers"), {}), DbError);
}

} // namespace
