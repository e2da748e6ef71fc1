/*
 * Tests the three query wrappers TMOXSQL, TMOXStoredProc and TMOXQuery against the QueryTest
 * fixture's data, the parsing done by IndexDefForFieldNames, and the link between a wrapper and
 * the data set component behind it. Each wrapper takes SQL text and parameters, opens with
 * SetActive or runs with ExecSQL, and moves its cursor over DataSet(). TMOXQuery also forwards its
 * lines, filter and index field names to a TMOXSimpleDataSet. A failing open shows the statement
 * and a readable error through the scripted interaction and then rethrows. The link tests free one
 * side and check that the other is freed with it or left alive, depending on who made the data
 * set.
 */
#include "database/MoxQuery.h"

#include "database/DbError.h"
#include "database/DbMessage.h"

#include "QueryTestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using MoxQuery = QueryTest;

// One parameter, :Section, which the wrappers find in the text when ParamCheck is on.
const QString kSectionFeeders = QStringLiteral(R"(select "Name" from "Fiders" where "OwnerGUID"=:Section)");

// Reads from the current row to the end and leaves the cursor at Eof, so a second call returns
// nothing until the query is reopened.
QStringList Names(TMOXCommonQuery& query)
{
    QStringList names;
    for (; !query.Eof(); query.Next())
        names << query.DataSet()->FieldValues(QStringLiteral("Name")).toString();
    return names;
}

TEST_F(MoxQuery, SqlRunsItsStatementOnTheMainConnection)
{
    TMOXSQL sql(Data().Connection);
    EXPECT_TRUE(sql.ParamCheck());
    // SetSQL joins the lines with "\n", and ParamCheck finds the one parameter in the joined text.
    sql.SetSQL({kSectionFeeders, QStringLiteral("order by GUID")});
    EXPECT_EQ(sql.SQLText(), kSectionFeeders + QStringLiteral("\norder by GUID"));
    ASSERT_EQ(sql.Params().Count(), 1);
    sql.Params().ParamByName(QStringLiteral("Section")).Value = 6;
    sql.SetActive(true);
    EXPECT_TRUE(sql.Active());
    EXPECT_TRUE(sql.Bof());
    EXPECT_EQ(Names(sql), (QStringList{"Ф-1", "Ф-3", "Ф'4"}));
    EXPECT_TRUE(sql.Eof());

    // A change of the text closes the query; a parameter that keeps its name keeps its value.
    sql.SQL()->Add(QStringLiteral("rows 2"));
    EXPECT_FALSE(sql.Active());
    sql.SetActive(true);
    EXPECT_EQ(Names(sql), (QStringList{"Ф-1", "Ф-3"}));

    // ExecSQL runs a change without opening.
    sql.SetSQLText(QStringLiteral(R"(update "Fiders" set "Name"=:Name where GUID=:GUID)"));
    EXPECT_FALSE(sql.Active());
    sql.Params().ParamByName(QStringLiteral("Name")).Value = QStringLiteral("Ф-9");
    sql.Params().ParamByName(QStringLiteral("GUID")).Value = 13;
    // TMOXSQL runs the update without opening; the count query confirms the row changed.
    sql.ExecSQL();
    EXPECT_FALSE(sql.Active());
    EXPECT_EQ(db.scalar(R"(select count(*) from "Fiders" where GUID=13 and "Name"='Ф-9')"), 1);

    // Without ParamCheck the parameters are the caller's: a new text leaves them as they are.
    sql.SetParamCheck(false);
    TParams params;
    params.Add(QStringLiteral("Section"), 5);
    sql.SetParams(params);
    sql.SetSQLText(kSectionFeeders + QStringLiteral(" and \"Name\" is null"));
    ASSERT_EQ(sql.Params().Count(), 1);
    sql.SetActive(true);
    // One row whose Name is null reads back as an empty string.
    EXPECT_EQ(Names(sql), QStringList{QString()});

    sql.SetSQLText(QStringLiteral("select nothing"));
    // A statement the server cannot prepare throws DbError from Prepare.
    EXPECT_THROW(sql.Prepare(), DbError);
}

TEST_F(MoxQuery, FailingOpenShowsTheStatementAndTheErrorThenRethrows)
{
    const QString bad = QStringLiteral(R"(select "Nope" from "Fiders")");
    // Both wrapper kinds must behave alike on a failing open.
    std::unique_ptr<TMOXCommonQuery> wrappers[] = {std::make_unique<TMOXSQL>(Data().Connection),
                                                   std::make_unique<TMOXQuery>(Data().Connection)};
    for (auto& wrapper : wrappers) {
        ui.messages.clear();
        wrapper->SetSQLText(bad);
        try {
            wrapper->SetActive(true);
            ADD_FAILURE() << "the statement cannot run";
        } catch (const DbError& error) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
            // The error in the user's words.
            EXPECT_EQ(ui.messages[0].text, bad + QLatin1Char('\n') + ReadableMessage(error));
            EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("нет поля «Nope»"))) << ui.messages[0].text.toStdString();
        }
        EXPECT_FALSE(wrapper->Active());
    }
}

TEST_F(MoxQuery, StoredProcHasNoTextAndRunsTheProcedure)
{
    // A stored procedure has no SQL lines: SQL() is null and SetSQL only records two messages
    // naming the methods, leaving the text empty.
    TMOXStoredProc proc(Data().Connection);
    EXPECT_EQ(proc.SQL(), nullptr);
    proc.SetSQL({QStringLiteral("select 1 from rdb$database")});
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("TMOXStoredProc.GetSQL"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("TMOXStoredProc.SetSQL"));
    EXPECT_EQ(proc.SQLText(), QString());

    // An executable procedure: inputs in order, the output filled.
    proc.SetProcName(QStringLiteral("InsertUsersInfo"));
    EXPECT_EQ(proc.ProcName(), QStringLiteral("InsertUsersInfo"));
    QStringList names;
    for (const TParam& p : proc.Params())
        names << (p.Output ? QStringLiteral("out ") : QString()) + p.Name;
    EXPECT_EQ(names, (QStringList{"ComputerName", "UserName", "ConnectedTime", "DisconnectedTime", "out Ident"}));
    proc.Params().ParamByName(QStringLiteral("ComputerName")).Value = QStringLiteral("PC-7");
    proc.Params().ParamByName(QStringLiteral("UserName")).Value = QStringLiteral("Тестер");
    proc.Prepare();
    // Inputs left unset still run; the output Ident comes back above 0 and matches the new row.
    proc.ExecSQL();
    const int ident = proc.Params().ParamByName(QStringLiteral("Ident")).Value.toInt();
    EXPECT_GT(ident, 0);
    EXPECT_EQ(db.scalar(R"(select count(*) from "UsersInfo" where "Ident"=? and "UserName"='Тестер'
                           and "ComputerName"='PC-7' and "ConnectedTime" is not null)",
                        {ident}),
              1);

    // A selectable procedure opens.
    proc.SetProcName(QStringLiteral("ChildrenGUIDs"));
    const int values[] = {1, 0, 5, 1};
    for (int i = 0; i < 4; ++i)
        proc.Params()[i].Value = values[i];
    proc.SetActive(true);
    std::vector<int> guids;
    for (; !proc.Eof(); proc.Next())
        guids.push_back(proc.DataSet()->FieldByName(QStringLiteral("GUID")).AsInteger());
    std::sort(guids.begin(), guids.end());
    EXPECT_EQ(guids, (std::vector<int>{1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16}));

    // A name containing a double quote is refused and the old name is kept.
    EXPECT_THROW(proc.SetProcName(QStringLiteral("Children\"GUIDs")), DbError);
    EXPECT_EQ(proc.ProcName(), QStringLiteral("ChildrenGUIDs"));
}

TEST_F(MoxQuery, QueryCopiesItsLinesIntoTheDataSetAndOpens)
{
    TMOXQuery query(Data().Connection);
    TMOXSimpleDataSet& ds = *query.ClientDataSet();
    query.SQL()->Add(QStringLiteral(R"(select GUID, "Name", "Dkor" from "Fiders")"));
    query.SQL()->Add(QStringLiteral("order by GUID"));
    // Lines added through SQL() reach the data set's CommandText joined with "\n".
    EXPECT_EQ(ds.CommandText(), QStringLiteral("select GUID, \"Name\", \"Dkor\" from \"Fiders\"\norder by GUID"));

    // CreateFields makes the three fields without opening; for TMOXQuery, ExecSQL opens the data
    // set.
    query.CreateFields();
    EXPECT_EQ(ds.FieldCount(), 3);
    EXPECT_FALSE(query.Active());
    query.ExecSQL();
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(Column(ds), (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));

    // Filter: a new text switches filtering on, the same text changes nothing, "" switches it off.
    query.SetFilter(QStringLiteral("Name = 'Ф-1'"));
    EXPECT_TRUE(ds.Filtered());
    EXPECT_EQ(Column(ds), (std::vector<int>{10, 12, 16}));
    ds.SetFiltered(false);
    query.SetFilter(QStringLiteral("Name = 'Ф-1'"));
    EXPECT_FALSE(ds.Filtered()) << "the same text changes nothing";
    EXPECT_EQ(ds.RecordCount(), 7);
    query.SetFilter(QStringLiteral("GUID > 14"));
    EXPECT_EQ(Column(ds), (std::vector<int>{15, 16}));
    query.SetFilter(QString());
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(query.Filter(), QString());
    EXPECT_EQ(ds.RecordCount(), 7);

    // IndexFieldNames: one index of the text, current; the same text changes nothing; a new text
    // starts the definitions afresh; "" leaves none current.
    query.SetIndexFieldNames(QStringLiteral("Name;Dkor DESC"));
    ASSERT_EQ(ds.IndexDefs.size(), 1u);
    EXPECT_EQ(ds.IndexDefs[0].Fields, QStringLiteral("Name;Dkor"));
    EXPECT_EQ(ds.IndexDefs[0].DescFields, QStringLiteral(" Dkor"));
    EXPECT_EQ(ds.IndexName(), ds.IndexDefs[0].Name);
    EXPECT_EQ(Column(ds), (std::vector<int>{14, 15, 12, 10, 16, 11, 13}));
    ds.IndexDefs.push_back({QStringLiteral("Other"), QStringLiteral("GUID"), QString()});
    query.SetIndexFieldNames(QStringLiteral("Name;Dkor DESC"));
    EXPECT_EQ(ds.IndexDefs.size(), 2u);
    query.SetIndexFieldNames(QStringLiteral("GUID DESC"));
    ASSERT_EQ(ds.IndexDefs.size(), 1u);
    EXPECT_EQ(Column(ds), (std::vector<int>{16, 15, 14, 13, 12, 11, 10}));
    query.SetIndexFieldNames(QString());
    EXPECT_TRUE(ds.IndexDefs.empty());
    EXPECT_EQ(ds.IndexName(), QString());
    EXPECT_EQ(Column(ds), (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
}

// DescFields starts with a space and lists, separated by ";", the names written with " DESC"; only
// the upper-case form counts, so "A desc" stays a field name.
TEST(IndexFieldNames, DescendingNamesAreThoseBeforeADesc)
{
    struct Case {
        const char* text;
        const char* fields;
        const char* desc;
    };
    const Case cases[] = {
        {"Name;Dkor DESC", "Name;Dkor", " Dkor"},
        {"Name", "Name", ""},
        {"Name DESC", "Name", " Name"},
        {"A DESC;B;C DESC", "A;B;C", " A;C"},
        {"A;B DESC;C", "A;B;C", " B"},
        {"A desc;B", "A desc;B", ""}, // only " DESC" as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TIndexDef def = IndexDefForFieldNames(QString::fromUtf8(c.text));
        EXPECT_EQ(def.Fields, QString::fromUtf8(c.fields));
        EXPECT_EQ(def.DescFields, QString::fromUtf8(c.desc));
    }
}

TEST_F(MoxQuery, QueryPreparesAppliesAndCancelsThroughItsDataSet)
{
    TMOXQuery query(Data().Connection);
    // Preparing with no text throws a DbError whose message names the method.
    try {
        query.Prepare();
        ADD_FAILURE() << "nothing to prepare";
    } catch (const DbError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("TMOXQuery.Prepare"));
    }
    query.SetSQLText(QStringLiteral(R"(select "Ident", "Name" from "Owners" where "Ident"=:Ident)"));
    query.Prepare();
    EXPECT_TRUE(query.ClientDataSet()->Prepared());

    TParams params;
    params.Add(QStringLiteral("Ident"), 5);
    query.SetParams(params);
    // The table and key field tell the data set where to write changes.
    query.ClientDataSet()->SetUpdateTable(QStringLiteral("Owners"), {QStringLiteral("Ident")});
    query.SetActive(true);
    TClientDataSet& ds = *query.ClientDataSet();
    ASSERT_EQ(ds.RecordCount(), 1);
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name")).SetValue(QStringLiteral("Транзит-2"));
    ds.Post();
    // CancelUpdates drops the posted but unapplied change, so the loaded name is back.
    query.CancelUpdates();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Транзит"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name")).SetValue(QStringLiteral("Транзит-2"));
    // The edit is not posted before ApplyUpdates, yet the call returns 0 and the database holds
    // the new name, so the open edit is written too.
    EXPECT_EQ(query.ApplyUpdates(), 0);
    EXPECT_EQ(db.scalar(R"(select count(*) from "Owners" where "Ident"=5 and "Name"='Транзит-2')"), 1);
}

// A wrapper that reports when it is freed.
template <class Wrapper>
struct Observed : Wrapper {
    // freed must outlive the wrapper, since the destructor writes through the reference.
    Observed(DbConnection& connection, bool& freed) : Wrapper(connection), freed_(freed) {}
    ~Observed() override { freed_ = true; }
    bool& freed_;
};

struct SharedObserved : TMOXQuery {
    // Built over an existing data set rather than one the wrapper makes itself.
    SharedObserved(TMOXSimpleDataSet& dataSet, bool& freed) : TMOXQuery(dataSet), freed_(freed) {}
    ~SharedObserved() override { freed_ = true; }
    bool& freed_;
};

// Freeing either side frees the other once. A field attached to the component tells whether the
// component is gone (its data set link is cleared then).
TEST(MoxQueryLinks, FreeingEitherSideFreesTheOtherOnce)
{
    using Make = std::function<TMOXCommonQuery*(bool&)>;
    // No statement runs in these tests, so the connection is never opened.
    DbConnection connection; // never opened: nothing runs
    const std::pair<const char*, Make> kinds[] = {
        {"TMOXSQL", [&connection](bool& freed) { return new Observed<TMOXSQL>(connection, freed); }},
        {"TMOXStoredProc", [&connection](bool& freed) { return new Observed<TMOXStoredProc>(connection, freed); }},
        {"TMOXQuery", [&connection](bool& freed) { return new Observed<TMOXQuery>(connection, freed); }},
    };
    // Every wrapper kind is freed both ways: through the wrapper and through its component. A
    // field attached to the component loses its data set when the component is destroyed, and
    // FMOXSQL is the component's link back to the wrapper.
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        for (const bool wrapperFirst : {true, false}) {
            bool freed = false;
            TMOXCommonQuery* wrapper = make(freed);
            TMOXComponent* component = wrapper->DataSet();
            ASSERT_NE(component, nullptr);
            EXPECT_EQ(component->FMOXSQL, wrapper);
            TField probe(QStringLiteral("Probe"), TFieldType::Integer);
            probe.SetDataSet(component);
            if (wrapperFirst)
                delete wrapper;
            else
                delete component;
            EXPECT_TRUE(freed);
            EXPECT_EQ(probe.DataSet(), nullptr) << "the component is gone";
        }
    }
}

TEST(MoxQueryLinks, AWrapperOfAnExistingDataSetLeavesItAlive)
{
    bool freed = false;
    auto* dataSet = new TMOXSimpleDataSet;
    TField probe(QStringLiteral("Probe"), TFieldType::Integer);
    probe.SetDataSet(dataSet);

    // Freeing the wrapper leaves the data set, unlinked.
    TMOXQuery* wrapper = TMOXQuery::CreateForDataSet(*dataSet);
    EXPECT_EQ(dataSet->FMOXSQL, wrapper);
    EXPECT_THROW(TMOXQuery::CreateForDataSet(*dataSet), DbError) << "one wrapper per data set";
    wrapper->SQL()->Add(QStringLiteral("select 1 from rdb$database"));
    EXPECT_EQ(dataSet->CommandText(), QStringLiteral("select 1 from rdb$database"));
    // Freeing the wrapper clears the back link but keeps the data set, so the probe is still
    // attached.
    delete wrapper;
    EXPECT_EQ(dataSet->FMOXSQL, nullptr);
    EXPECT_EQ(probe.DataSet(), dataSet);

    // With the link cleared first, freeing either side leaves the other.
    wrapper = new SharedObserved(*dataSet, freed);
    // After ClearDataSet neither side points at the other; the wrapper reports Eof and refuses to
    // open.
    wrapper->ClearDataSet();
    EXPECT_EQ(wrapper->DataSet(), nullptr);
    EXPECT_EQ(dataSet->FMOXSQL, nullptr);
    EXPECT_TRUE(wrapper->Eof());
    EXPECT_THROW(wrapper->SetActive(true), DbError);
    delete wrapper;
    EXPECT_EQ(probe.DataSet(), dataSet);

    // Freeing the data set first frees its wrapper.
    freed = false;
    wrapper = new SharedObserved(*dataSet, freed);
    // Freeing the data set while still linked frees its wrapper and detaches the probe.
    delete dataSet;
    EXPECT_TRUE(freed);
    EXPECT_EQ(probe.DataSet(), nullptr);
}

} // namespace
