// The schema the program works on: keys drawn by triggers, the reference-kind bookkeeping, cascading
// deletes, the service procedures and the seed rows.
#include "database/DbConnection.h"
#include "database/Schema.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Each test gets its own TestDatabase, built from the schema and holding only the seed rows.
class Schema : public ::testing::Test {
protected:
    TestDatabase db;

    // Inserts a row and returns the key the database gave it.
    int insert(const QString& sql, const std::vector<QVariant>& values = {})
    {
        // Each statement ends in a returning clause, so the first row's first value is the key
        // that the triggers gave the row.
        SqlStatement& s = db.connection().execute(sql, values);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions that
        // return void.
        EXPECT_TRUE(s.next()) << sql.toStdString();
        const int key = IntValue(s.value(0));
        s.finish();
        return key;
    }

    // The keys of one object at each level of the network, from the company down to the
    // low-voltage segment.
    struct Network {
        int company, pes, res, centre, section, feeder, node, line, lvLine, lvNode, lvSegment;
    };

    // Builds a single chain: company, PES, RES, centre, section, feeder, two nodes, a line between
    // them, a low-voltage line, its node and its segment.
    Network buildNetwork()
    {
        Network n{};
        n.company = insert(R"(insert into "AOEnergo" ("Name") values (?) returning GUID)", {QStringLiteral("АО Энерго")});
        n.pes = insert(R"(insert into "PES" ("Name","OwnerGUID") values (?,?) returning GUID)", {QStringLiteral("ПЭС"), n.company});
        // RES is given GUID 0 on purpose; the NetworkKeys test expects the triggers to replace it
        // with a drawn key.
        n.res = insert(R"(insert into "RES" (GUID,"Name","OwnerGUID") values (0,?,?) returning GUID)", {QStringLiteral("РЭС"), n.pes});
        n.centre = insert(R"(insert into "Centers" ("Name","OwnerGUID") values (?,?) returning GUID)", {QStringLiteral("ПС"), n.res});
        n.section = insert(R"(insert into "Sections" ("Name","OwnerGUID","Unom") values (?,?,10) returning GUID)",
                           {QStringLiteral("1СШ"), n.centre});
        n.feeder = insert(R"(insert into "Fiders" ("Name","OwnerGUID") values (?,?) returning GUID)", {QStringLiteral("Ф-1"), n.section});
        // This node takes the feeder's own key and its returned key is not kept, so it is not one
        // of the 11 distinct keys counted later.
        insert(R"(insert into "Nodes" (GUID,"OwnerGUID","Info") values (?,?,'РУ') returning GUID)", {n.feeder, n.feeder});
        n.node = insert(R"(insert into "Nodes" ("OwnerGUID","Info") values (?,'ТП-1') returning GUID)", {n.feeder});
        // The line joins the node that shares the feeder's key to the node drawn just above.
        n.line = insert(R"(insert into "Lines" ("OwnerGUID","Node1","Node2") values (?,?,?) returning GUID)",
                        {n.feeder, n.feeder, n.node});
        n.lvLine = insert(R"(insert into "LVFiders" ("OwnerGUID","Name","Unom") values (?,'Л-1',0.38) returning GUID)", {n.node});
        n.lvNode = insert(R"(insert into "LVNodes" ("OwnerGUID") values (?) returning GUID)", {n.lvLine});
        n.lvSegment = insert(R"(insert into "LVLines" ("OwnerGUID","Node1","Node2") values (?,?,?) returning GUID)",
                             {n.lvLine, n.lvLine, n.lvNode});
        return n;
    }
};

TEST_F(Schema, NetworkKeysComeFromOneGeneratorSoNoTwoObjectsShareOne)
{
    const Network n = buildNetwork();
    const std::set<int> keys{n.company, n.pes, n.res, n.centre, n.section, n.feeder,
                             n.node,    n.line, n.lvLine, n.lvNode, n.lvSegment};
    EXPECT_EQ(keys.size(), 11u);
    // The RES insert supplied 0, so a 0 here would mean the supplied value was kept.
    EXPECT_EQ(keys.count(0), 0u) << "a supplied 0 is replaced like a missing key";
    // With an increment of 0, gen_id reads the generator without moving it, so the largest key
    // must be the generator's current value.
    EXPECT_EQ(db.scalar(R"(select gen_id("GUIDIdent",0) from rdb$database)"), *keys.rbegin());
}

TEST_F(Schema, SuppliedKeyLargerThanTheGeneratorMovesItAlong)
{
    const int company = insert(R"(insert into "AOEnergo" ("Name") values ('А') returning GUID)");
    // The supplied key is 100 above the one just drawn, so the trigger must move the generator up
    // to it rather than leave it behind.
    insert(R"(insert into "PES" (GUID,"Name","OwnerGUID") values (?,'П',?) returning GUID)", {company + 100, company});
    EXPECT_EQ(db.scalar(R"(select gen_id("GUIDIdent",0) from rdb$database)"), company + 100);
}

// One reference book: its table, and the kind its entries are expected to get in "References".
struct ReferenceKind {
    const char* table;
    int kind;
};

// Runs the parameterised test on Schema's fresh database, once for each table and kind pair listed
// below.
class ReferenceKinds : public Schema, public ::testing::WithParamInterface<ReferenceKind> {};

TEST_P(ReferenceKinds, EachEntryIsRecordedWithTheKindOfItsBook)
{
    const QString table = QString::fromLatin1(GetParam().table);
    const int before = db.scalar(R"(select gen_id("ReferenceIdent",0) from rdb$database)");
    // An insert with no columns given, so the "Ident" returned comes only from the triggers.
    const int ident = insert(QStringLiteral("insert into \"%1\" default values returning \"Ident\"").arg(table));
    EXPECT_EQ(ident, before + 1) << "the next value of the shared generator";
    const QString kindOf = QStringLiteral("select \"ReferenceType\" from \"References\" where \"Ident\"=%1").arg(ident);
    // The trigger on the book must record the new entry in the shared "References" table under
    // that book's kind.
    EXPECT_EQ(db.scalar(kindOf), GetParam().kind);
    // Deleting the entry must also remove its "References" row, which the next check counts.
    db.connection().executeOnce(QStringLiteral("delete from \"%1\" where \"Ident\"=%2").arg(table).arg(ident));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from \"References\" where \"Ident\"=%1").arg(ident)), 0);
}

// The table name becomes the test name suffix; every listed name uses only letters and digits, as
// gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Books, ReferenceKinds,
    ::testing::Values(ReferenceKind{"Provods", 1}, ReferenceKind{"SwitchGR", 2}, ReferenceKind{"Transforms2", 4},
                      ReferenceKind{"TransformsSS", 5}, ReferenceKind{"Transforms3", 6}, ReferenceKind{"TransformsA", 7},
                      ReferenceKind{"SynchronousMotors", 8}, ReferenceKind{"AsynchronousMotors", 9},
                      ReferenceKind{"SynchronousCondensers", 10}, ReferenceKind{"CapacitorBanks", 11},
                      ReferenceKind{"TiristorCondensers", 12}, ReferenceKind{"ShuntReactorsRef", 13},
                      ReferenceKind{"CurrentLimitReactorsRef", 14}, ReferenceKind{"Busbars", 15},
                      ReferenceKind{"ValveArresters", 17}, ReferenceKind{"ExcessVoltageSuppressors", 18},
                      ReferenceKind{"MetersRef", 19}, ReferenceKind{"TransformsIRef", 20},
                      ReferenceKind{"TransformsVRef", 21}),
    [](const auto& info) { return std::string(info.param.table); });

// Attaches coordinates, samples, loads, results and low-voltage consumers to the feeder's objects,
// then checks that deleting the feeder empties each of those tables.
TEST_F(Schema, DeletingAFeederRemovesEverythingBelowIt)
{
    const Network n = buildNetwork();
    auto& c = db.connection();
    c.execute(R"(insert into "Coors" (GUID,"X","Y") values (?,1,2))", {n.node});
    // The samples and results below point to this sample "Ident" 7.
    c.execute(R"(insert into "SamplesDates" ("Ident","Name") values (7,'Зима'))");
    c.execute(R"(insert into "PSamples" ("SampleIdent",GUID) values (7,?))", {n.feeder});
    c.execute(R"(insert into "WSamples" ("SampleIdent",GUID) values (7,?))", {n.feeder});
    c.execute(R"(insert into "PLoads" ("SampleIdent",GUID) values (7,?))", {n.node});
    c.execute(R"(insert into "MVResults" ("CalcType","SampleIdent",GUID) values (0,7,?))", {n.feeder});
    c.execute(R"(insert into "LVConsumers" (GUID) values (?))", {n.lvNode});
    c.execute(R"(insert into "LVResults" ("CalcType","SampleIdent",GUID) values (0,7,?))", {n.lvLine});

    c.execute(R"(delete from "Fiders" where GUID=?)", {n.feeder});
    for (const char* table : {"Nodes", "Lines", "Coors", "PSamples", "WSamples", "PLoads", "MVResults", "LVFiders",
                              "LVNodes", "LVLines", "LVConsumers", "LVResults"})
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from \"%1\"").arg(QLatin1String(table))), 0) << table;
    // The network holds one section, so a count of 1 shows the delete did not climb up to the
    // feeder's owner.
    EXPECT_EQ(db.scalar(R"(select count(*) from "Sections")"), 1) << "the owner stays";

    // A delete at the top must cascade through every level down to the sections.
    c.execute(R"(delete from "AOEnergo" where GUID=?)", {n.company});
    for (const char* table : {"PES", "RES", "Centers", "Sections"})
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from \"%1\"").arg(QLatin1String(table))), 0) << table;
}

TEST_F(Schema, ChildrenProcedureAnswersExactlyForObjectsWithSomethingBelow)
{
    const int company = insert(R"(insert into "AOEnergo" ("Name") values ('А') returning GUID)");
    // The select against the one-row rdb$database yields 1 if the procedure returns any row for
    // the object and 0 otherwise.
    const QString below = QStringLiteral("select count(*) from rdb$database where exists "
                                         "(select * from \"ChildrenGUIDs\"(%1,0,6,0))");
    // A company with nothing under it must give no rows.
    EXPECT_EQ(db.scalar(below.arg(company)), 0);
    const Network n = buildNetwork();
    // Every level from the company down to the feeder has something below it in the built network.
    for (const int object : {n.company, n.pes, n.res, n.centre, n.section, n.feeder})
        EXPECT_EQ(db.scalar(below.arg(object)), 1) << object;
    // Building a second network must not make the procedure report rows for the first, empty
    // company.
    EXPECT_EQ(db.scalar(below.arg(company)), 0) << "the other company is still empty";
}

TEST_F(Schema, ConnectionRecordProcedureReturnsTheNewRow)
{
    // Two text arguments and two nulls; the procedure answers with one row whose first value is
    // the new record's "Ident".
    SqlStatement& s = db.connection().execute(R"(execute procedure "InsertUsersInfo"(?,?,?,?))",
                                              {QStringLiteral("ПК-1"), QStringLiteral("оператор"), QVariant(), QVariant()});
    ASSERT_TRUE(s.next());
    const int ident = IntValue(s.value(0));
    s.finish();
    EXPECT_GT(ident, 0);
    // The new record must have no disconnect time yet.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from \"UsersInfo\" where \"Ident\"=%1 and "
                                       "\"DisconnectedTime\" is null").arg(ident)),
              1);
}

TEST_F(Schema, SeedRowsAndTheOlderSettingsConstraintArePresent)
{
    EXPECT_EQ(db.scalar(R"(select count(*) from "Version")"), 1);
    EXPECT_EQ(db.scalar(R"(select count(*) from "Structures" where "Ident"=0)"), 1);
    EXPECT_GT(db.scalar(R"(select count(*) from "Owners")"), 0);
    EXPECT_EQ(db.scalar(R"(select count(*) from "Unom" where "Unom" in (0.38, 6, 10))"), 3);
    // The constraint and the domain are looked up by name in the system tables, since no user
    // table reveals them.
    EXPECT_EQ(db.scalar(R"(select count(*) from rdb$relation_constraints where rdb$constraint_name='CHK_InitParams_Values')"), 1);
    EXPECT_EQ(db.scalar(R"(select count(*) from rdb$fields where rdb$field_name='TIntegerIdent')"), 1);
    EXPECT_EQ(db.scalar(R"(select count(*) from "AOEnergo")"), 0) << "a new database holds no network";
}

TEST_F(Schema, TextLengthsReadFromTheSchemaAreThoseOfTheDatabaseMadeFromIt)
{
    // Lists every non-system column of the selected field types with its character length; trim
    // strips the padding from the fixed-width system names.
    SqlStatement& s = db.connection().execute(QStringLiteral(
        "select trim(r.rdb$relation_name), trim(r.rdb$field_name), f.rdb$character_length "
        "from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
        "where coalesce(r.rdb$system_flag, 0) = 0 and f.rdb$field_type in (14, 37)"));
    int columns = 0;
    while (s.next()) {
        const QString table = TextValue(s.value(0)), column = TextValue(s.value(1));
        // SchemaTextLength must agree with the built database for each column listed.
        EXPECT_EQ(SchemaTextLength(table, column), IntValue(s.value(2))) << table.toStdString() << "." << column.toStdString();
        ++columns;
    }
    s.finish();
    // Without this check, an empty query result would let the loop pass without checking anything.
    EXPECT_GT(columns, 0);
    // A column that is not text and a table that does not exist both give 0.
    EXPECT_EQ(SchemaTextLength(QStringLiteral("AOEnergo"), QStringLiteral("GUID")), 0) << "no text column";
    EXPECT_EQ(SchemaTextLength(QStringLiteral("Nope"), QStringLiteral("Name")), 0);
}

} // namespace
