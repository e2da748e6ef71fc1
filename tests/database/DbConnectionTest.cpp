/*
 * Exercises DbConnection against a real database provided by TestDatabase, after first checking
 * its text helpers: script splitting, named-to-positional parameter rewriting and telling server
 * strings from file paths. A connection opens lazily on its first statement, caches prepared
 * statements by their SQL text, and keeps a stack of independent transactions whose top is
 * transactionIndex, -1 meaning none. A statement run outside any transaction commits by itself,
 * and a cached statement joins whatever transaction is current when it runs. Most tests confirm
 * effects by reading back, often through a second connection, so that they see only what was
 * committed.
 */
#include "database/DbConnection.h"
#include "database/DbError.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <stdexcept>

namespace {

// Semicolons hide in a line comment, a quoted identifier, a string default, a doubled-quote
// literal and a block comment. SET TERM switches the terminator to ^, so the trigger body's inner
// semicolon stays, and the SET TERM lines themselves yield no statement.
TEST(SplitScript, SplitsOnTheTerminatorOutsideLiteralsAndComments)
{
    const QString script = QStringLiteral(
        "-- a comment; with a semicolon\n"
        "create table \"A;B\" (x varchar(5) default 'a;b');\n"
        "/* block; comment */ insert into t values ('it''s;');\n"
        "SET TERM ^ ;\n"
        "create trigger t1 for t before insert as begin new.x = 1; end^\n"
        "SET TERM ; ^\n"
        "select 1 from rdb$database;  \n   -- trailing comment\n");
    const std::vector<QString> statements = SplitScript(script);
    // Four statements: leading comments, terminators and trailing blanks are stripped, and the
    // trailing comment after the last terminator yields nothing.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0], QStringLiteral("create table \"A;B\" (x varchar(5) default 'a;b')"));
    EXPECT_EQ(statements[1], QStringLiteral("insert into t values ('it''s;')"));
    EXPECT_EQ(statements[2], QStringLiteral("create trigger t1 for t before insert as begin new.x = 1; end"));
    EXPECT_EQ(statements[3], QStringLiteral("select 1 from rdb$database"));
}

// sql is the input and positional the expected rewrite; names lists the parameter names in order
// of appearance, once per occurrence.
struct ParameterCase {
    const char* sql;
    const char* positional;
    std::vector<const char*> names;
};

class NamedParameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(NamedParameters, BecomePositionalOutsideLiteralsAndPsql)
{
    // PositionalParameters fills names as an output argument.
    QStringList names;
    EXPECT_EQ(PositionalParameters(QString::fromUtf8(GetParam().sql), names), QString::fromUtf8(GetParam().positional));
    QStringList expected;
    for (const char* n : GetParam().names)
        expected << QString::fromUtf8(n);
    EXPECT_EQ(names, expected);
}

// The cases show a repeated name listed once per use (p1 twice), a numeric name ":5", a literal
// 'NOW' left alone, and colons inside quotes and comments ignored. Existing "?" markers pass
// through with no names, and an execute block is left unchanged because its ":p0" is a PSQL
// variable.
INSTANTIATE_TEST_SUITE_P(
    Texts, NamedParameters,
    ::testing::Values(
        ParameterCase{R"(select * from "Cables" where "Ident"=:p1)", R"(select * from "Cables" where "Ident"=?)", {"p1"}},
        ParameterCase{R"(UPDATE "Cables" set "Ident"=:p1,"NumberPhases"=:p2 WHERE "Ident"=:p1)",
                      R"(UPDATE "Cables" set "Ident"=?,"NumberPhases"=? WHERE "Ident"=?)", {"p1", "p2", "p1"}},
        ParameterCase{R"(UPDATE "Busbars" set "X"=:p4 WHERE "Ident"=:5)", R"(UPDATE "Busbars" set "X"=? WHERE "Ident"=?)",
                      {"p4", "5"}},
        ParameterCase{R"(update "UsersInfo" set "DisconnectedTime"='NOW' where "Ident"=:Ident)",
                      R"(update "UsersInfo" set "DisconnectedTime"='NOW' where "Ident"=?)", {"Ident"}},
        ParameterCase{R"(select ':x', ":y" from t -- :z
 where a=:a /* :b */)", R"(select ':x', ":y" from t -- :z
 where a=? /* :b */)", {"a"}},
        ParameterCase{R"(insert into t values (?, ?))", R"(insert into t values (?, ?))", {}},
        ParameterCase{R"(execute block (p0 integer = ?) as begin insert into t values (:p0); end)",
                      R"(execute block (p0 integer = ?) as begin insert into t values (:p0); end)", {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A server string is a host, optionally "/port", then a colon and a path. The negative cases show
// what makes the text a file path instead: a single letter before the colon (a drive, with either
// slash), a one-letter host with a port, an empty port, a second slash, a backslash, or no colon
// at all.
TEST(ServerString, TellsServersFromFilePaths)
{
    EXPECT_TRUE(IsServerDatabaseString(QStringLiteral("localhost:/data/net.fdb")));
    EXPECT_TRUE(IsServerDatabaseString(QStringLiteral("db.example/3051:C:\\bases\\net.gdb")));
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("/data/net.fdb")));
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("C:\\bases\\net.gdb")));
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("demo/source.fdb")));
    EXPECT_TRUE(IsServerDatabaseString(QStringLiteral("127.0.0.1/3050:/tmp/x.fdb")));
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("C:/bases/net.gdb")));
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("db/:/data/net.fdb")));   // no port after the slash
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("h/3050:/data/net.fdb"))); // a one-letter host
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("a/b/c:/data/net.fdb")));
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("bases\\x:net.gdb")));
}

class DbConnectionTest : public ::testing::Test {
protected:
    // Starts from an empty database; SetUp adds T and Keys, a global temporary table whose rows
    // last only until the transaction ends.
    TestDatabase db{TestDatabase::Content::Empty};

    void SetUp() override
    {
        db.connection().executeOnce(QStringLiteral("create table \"T\" (\"N\" integer, \"Name\" varchar(10))"));
        db.connection().executeOnce(
            QStringLiteral("create global temporary table \"Keys\" (ID integer) on commit delete rows"));
    }

    // Runs the cached count query, reads its single row and calls finish on the statement before
    // returning the value, so every caller reuses the same prepared statement.
    int count(DbConnection& c)
    {
        SqlStatement& s = c.statement(QStringLiteral("select count(*) from \"T\""));
        s.exec();
        s.next();
        const int n = IntValue(s.value(0));
        s.finish();
        return n;
    }
};

TEST_F(DbConnectionTest, OpensOnTheFirstStatementAndReusesPreparedStatements)
{
    DbConnection c;
    c.setParams(db.params());
    // Setting parameters does not connect; asking for a statement does.
    EXPECT_FALSE(c.isOpen());
    SqlStatement& insert = c.statement(QStringLiteral("insert into \"T\" (\"N\",\"Name\") values (:N,:Name)"));
    EXPECT_TRUE(c.isOpen());
    for (int i = 1; i <= 3; ++i)
        insert.bind(QStringLiteral("N"), i).bind(QStringLiteral(":Name"), QStringLiteral("Фидер %1").arg(i)).exec();
    // A second request for the same SQL text returns the very same object from the cache.
    EXPECT_EQ(&c.statement(insert.sql()), &insert);
    EXPECT_EQ(count(c), 3);

    // A value vector binds by position, and the returned statement is ready for next().
    SqlStatement& read = c.execute(QStringLiteral("select \"Name\" from \"T\" where \"N\"=?"), {2});
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.value(0).toString(), QStringLiteral("Фидер 2"));
}

TEST_F(DbConnectionTest, ChangingTheDatabaseClosesAndTheNextStatementReopens)
{
    DbConnection c;
    c.setParams(db.params());
    int connects = 0;
    // afterConnect fires on each open; setDatabase closes even when given the same database, so
    // the second count reconnects and connects reaches 2.
    c.afterConnect = [&] { ++connects; };
    count(c);
    c.setDatabase(db.database());
    EXPECT_FALSE(c.isOpen());
    count(c);
    EXPECT_EQ(connects, 2);
}

TEST_F(DbConnectionTest, ErrorsCarryTheStatement)
{
    DbConnection c;
    c.setParams(db.params());
    try {
        c.execute(QStringLiteral("select \"Missing\" from \"T\""));
        ADD_FAILURE() << "no error";
    } catch (const DbError& error) {
        // The error keeps the SQL text that failed, and its engine message names the missing
        // column.
        EXPECT_EQ(error.statement(), QStringLiteral("select \"Missing\" from \"T\""));
        EXPECT_TRUE(error.message().contains(QStringLiteral("Missing"))) << error.message().toStdString();
    }
    ConnectionParams missing = db.params();
    missing.database += QStringLiteral(".none");
    DbConnection nowhere;
    nowhere.setParams(missing);
    // A nonexistent file makes open throw and leaves the connection closed.
    EXPECT_THROW(nowhere.open(), DbError);
    EXPECT_FALSE(nowhere.isOpen());
}

// Each startTransaction pushes a separate transaction rather than a savepoint: after two the index
// is 1. The commit ends the inner one (row 2 kept), the rollback ends the outer one (row 1
// discarded), so only 2 is read back.
TEST_F(DbConnectionTest, NestedTransactionsAreIndependent)
{
    DbConnection c;
    c.setParams(db.params());
    c.startTransaction();
    c.execute(QStringLiteral("insert into \"T\" (\"N\") values (?)"), {1});
    c.startTransaction();
    c.execute(QStringLiteral("insert into \"T\" (\"N\") values (?)"), {2});
    EXPECT_EQ(c.transactionIndex(), 1);
    c.commit(); // the inner row is committed on its own
    c.rollback(); // the outer row is not
    EXPECT_EQ(c.transactionIndex(), -1);
    SqlStatement& s = c.execute(QStringLiteral("select \"N\" from \"T\""));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(IntValue(s.value(0)), 2);
    EXPECT_FALSE(s.next());
}

TEST_F(DbConnectionTest, TransactionArrayGrowsByFourAndUnderflowIsARangeError)
{
    DbConnection c;
    c.setParams(db.params());
    // The capacity starts at 1 and grows by four when full: the second push makes it 5 and the
    // sixth makes it 9.
    EXPECT_EQ(c.transactionCapacity(), 1);
    for (int i = 0; i < 6; ++i)
        c.startTransaction();
    EXPECT_EQ(c.transactionCapacity(), 9);
    for (int i = 0; i < 6; ++i)
        c.commit();
    // Popping an empty stack throws std::out_of_range for both commit and rollback and leaves the
    // index at -1.
    EXPECT_THROW(c.commit(), std::out_of_range);
    EXPECT_THROW(c.rollback(), std::out_of_range);
    EXPECT_EQ(c.transactionIndex(), -1);
}

TEST_F(DbConnectionTest, CachedStatementsFollowTheTransactionTheyRunIn)
{
    DbConnection c;
    c.setParams(db.params());
    const QString insert = QStringLiteral("insert into \"T\" (\"N\") values (?)");
    // Row 1 commits on its own. In each round the same cached statement is bound and run inside
    // the open transaction and committed with it (10, 11). Row 99 is rolled back with its
    // transaction, and row 2 again commits by itself.
    c.execute(insert, {1}); // prepared outside any transaction: commits by itself
    for (int round = 0; round < 2; ++round) {
        c.startTransaction();
        c.statement(insert).bind(0, 10 + round);
        c.statement(insert).exec();
        c.commit();
    }
    c.startTransaction();
    c.execute(insert, {99});
    c.rollback(); // the statement ran inside the transaction, so its row goes with it
    c.execute(insert, {2});
    SqlStatement& s = c.execute(QStringLiteral("select list(\"N\") from (select \"N\" from \"T\" order by 1)"));
    ASSERT_TRUE(s.next());
    // list() over rows ordered as integers gives "1,2,10,11".
    EXPECT_EQ(s.value(0).toString(), QStringLiteral("1,2,10,11"));
}

// The reader's cached count sees rows committed by db.connection() both outside and inside its own
// transaction, i.e. read committed.
TEST_F(DbConnectionTest, QueriesOutsideATransactionSeeWhatOthersCommitted)
{
    DbConnection reader;
    reader.setParams(db.params());
    EXPECT_EQ(count(reader), 0);
    db.connection().execute(QStringLiteral("insert into \"T\" (\"N\") values (?)"), {1});
    EXPECT_EQ(count(reader), 1) << "the cached query reads the latest committed rows";
    reader.startTransaction();
    db.connection().execute(QStringLiteral("insert into \"T\" (\"N\") values (?)"), {2});
    EXPECT_EQ(count(reader), 2) << "read committed inside a transaction too";
    reader.rollback();
}

// An insert with returning run outside a transaction still commits: a second connection counts the
// row. The fresh sequence yields Id 1, in a single returned row.
TEST_F(DbConnectionTest, ChangesThatReturnValuesCommitOutsideATransaction)
{
    db.connection().executeOnce(QStringLiteral("create sequence \"S\""));
    db.connection().executeOnce(QStringLiteral("create table \"K\" (\"Id\" integer, \"Name\" varchar(10))"));
    DbConnection writer;
    writer.setParams(db.params());
    SqlStatement& insert = writer.execute(
        QStringLiteral("insert into \"K\" (\"Id\",\"Name\") values (next value for \"S\", ?) returning \"Id\""),
        {QStringLiteral("а")});
    ASSERT_TRUE(insert.next());
    EXPECT_EQ(insert.value(0).toInt(), 1);
    EXPECT_FALSE(insert.next());
    DbConnection other;
    other.setParams(db.params());
    SqlStatement& s = other.execute(QStringLiteral("select count(*) from \"K\""));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toInt(), 1);
}

TEST_F(DbConnectionTest, TheChangeRecorderGetsEachChangeThatRanWithItsValuesButNoQuery)
{
    std::vector<std::pair<QString, std::vector<QVariant>>> recorded;
    // The recorder is global; Unset clears it on any exit from the test, so a failed ASSERT does
    // not leave the lambda referring to destroyed locals.
    SetChangeRecorder([&](const QString& sql, const std::vector<QVariant>& values) { recorded.push_back({sql, values}); });
    struct Unset {
        ~Unset() { SetChangeRecorder({}); } // also when the test ends early
    } unset;
    DbConnection c;
    c.setParams(db.params());
    const QString insert = QStringLiteral("insert into \"T\" (\"N\",\"Name\") values (:N,:Name)");
    c.statement(insert).bind(QStringLiteral("N"), 1).bind(QStringLiteral("Name"), QStringLiteral("Фидер")).exec();
    count(c);
    // Nineteen letters into varchar(10) fail, so this execution is not recorded.
    EXPECT_THROW(c.execute(insert, {2, QStringLiteral("Слишком длинное имя")}), DbError) << "refused by the engine";
    SetChangeRecorder({});
    c.execute(QStringLiteral("delete from \"T\""));

    // Only the first insert is recorded: the count query is no change, the long insert failed, and
    // the delete ran after the recorder was cleared. Values arrive in parameter order.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].first, insert);
    EXPECT_EQ(recorded[0].second, (std::vector<QVariant>{QVariant(1), QVariant(QStringLiteral("Фидер"))}));
}

TEST_F(DbConnectionTest, ValuesKeepTheirTypesBothWays)
{
    db.connection().executeOnce(QStringLiteral(
        "create table \"V\" (\"S\" smallint, \"I\" integer, \"B\" bigint, \"N2\" numeric(9,2), "
        "\"N3\" numeric(9,3), \"D\" double precision, \"Txt\" varchar(8), \"Ch\" char(3), "
        "\"Ts\" timestamp, \"Dt\" date, \"Bo\" boolean, \"Memo\" blob sub_type text)"));
    DbConnection c;
    c.setParams(db.params());
    const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 45, 7, 250));
    c.startTransaction(); // text blobs are written inside a transaction
    c.execute(QStringLiteral("insert into \"V\" values (?,?,?,?,?,?,?,?,?,?,?,?)"),
              {-7, 2147483647, qlonglong(1) << 40, 0.38, 1.2345, 1.0 / 3.0, QStringLiteral("Фидер №1"),
               QStringLiteral("ab"), stamp, QDate(1899, 12, 30), true, QStringLiteral("Длинный текст")});
    c.execute(QStringLiteral("insert into \"V\" (\"I\") values (?)"), {QVariant()});
    c.commit();

    // "nulls last" makes the full row come first.
    SqlStatement& s = c.execute(QStringLiteral("select * from \"V\" order by \"S\" nulls last"));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0), QVariant(-7));
    EXPECT_EQ(s.value(1), QVariant(2147483647));
    EXPECT_EQ(s.value(2), QVariant(qlonglong(1) << 40));
    EXPECT_DOUBLE_EQ(s.value(3).toDouble(), 0.38);
    EXPECT_DOUBLE_EQ(s.value(4).toDouble(), 1.235) << "rounded to the column's scale";
    EXPECT_DOUBLE_EQ(s.value(5).toDouble(), 1.0 / 3.0);
    EXPECT_EQ(s.value(6), QVariant(QStringLiteral("Фидер №1")));
    // char(3) pads "ab" to three characters.
    EXPECT_EQ(s.value(7), QVariant(QStringLiteral("ab ")));
    EXPECT_EQ(s.value(8).toDateTime(), stamp);
    EXPECT_EQ(s.value(9).toDate(), QDate(1899, 12, 30));
    EXPECT_EQ(s.value(10), QVariant(true));
    EXPECT_EQ(s.value(11), QVariant(QStringLiteral("Длинный текст")));
    EXPECT_EQ(s.value(QStringLiteral("Txt")), s.value(6)) << "by column name";
    ASSERT_TRUE(s.next());
    EXPECT_TRUE(s.value(0).isNull());
    EXPECT_EQ(s.value(0).typeId(), QMetaType::Int) << "a NULL keeps its column's type";
    EXPECT_TRUE(s.value(3).isNull());
    EXPECT_FALSE(s.next());
}

TEST_F(DbConnectionTest, BadValuesAndNamesAreErrors)
{
    db.connection().executeOnce(QStringLiteral("create table \"W\" (\"S\" smallint, \"Name\" varchar(3))"));
    DbConnection c;
    c.setParams(db.params());
    SqlStatement& insert = c.statement(QStringLiteral("insert into \"W\" values (:S, :Name)"));
    // An unknown name and index 2 (the statement has parameters 0 and 1) are refused at bind time.
    EXPECT_THROW(insert.bind(QStringLiteral("Missing"), 1), DbError);
    EXPECT_THROW(insert.bind(2, 1), DbError);
    insert.bind(QStringLiteral("S"), 70000).bind(QStringLiteral("Name"), QStringLiteral("abc"));
    // 70000 exceeds the smallint maximum of 32767; the error appears only at exec.
    EXPECT_THROW(insert.exec(), DbError) << "out of the small integer range";
    insert.bind(QStringLiteral("S"), 1).bind(QStringLiteral("Name"), QStringLiteral("abcd"));
    try {
        insert.exec();
        ADD_FAILURE() << "a text longer than its column was stored";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("truncation"))) << error.message().toStdString();
    }
    // The earlier failed executions leave the statement usable, and S keeps its bound 1, so
    // bindings persist between executions.
    insert.bind(QStringLiteral("Name"), QStringLiteral("абв")).exec(); // three letters, six bytes
    SqlStatement& read = c.execute(QStringLiteral("select \"Name\" from \"W\""));
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.value(0).toString(), QStringLiteral("абв"));
}

TEST_F(DbConnectionTest, ClosingRollsBackWhatIsOpen)
{
    DbConnection c;
    c.setParams(db.params());
    c.startTransaction();
    c.execute(QStringLiteral("insert into \"T\" (\"N\") values (?)"), {1});
    // close rolls back the open transaction and empties the stack; the following count reopens and
    // finds no row.
    c.close();
    EXPECT_EQ(c.transactionIndex(), -1);
    EXPECT_EQ(count(c), 0);
}

TEST_F(DbConnectionTest, SnapshotReadsSeeOneMomentUntilTheyEnd)
{
    DbConnection reader;
    reader.setParams(db.params());
    const QString insert = QStringLiteral("insert into \"T\" (\"N\") values (?)");
    db.connection().execute(insert, {1});
    {
        // SnapshotReads switches snapshot reads on for its scope and off again at its end, as
        // checked after the block.
        SnapshotReads snapshot(reader);
        EXPECT_TRUE(reader.snapshotReads());
        EXPECT_EQ(count(reader), 1) << "the snapshot starts with the first read";
        db.connection().execute(insert, {2});
        EXPECT_EQ(count(reader), 1) << "a commit of another connection stays outside the snapshot";
        // A level started inside is a savepoint of the snapshot: same data, and a temporary table of
        // transaction scope takes rows that its rollback takes back.
        reader.startTransaction();
        EXPECT_EQ(count(reader), 1);
        // Keys gets 7 in the outer level and 8 in the inner one; rolling back the inner level
        // removes only 8.
        reader.execute(QStringLiteral("insert into \"Keys\" (ID) values (?)"), {7});
        reader.startTransaction();
        reader.execute(QStringLiteral("insert into \"Keys\" (ID) values (?)"), {8});
        // The switch cannot change while a level of the snapshot is open.
        EXPECT_THROW(reader.setSnapshotReads(false), std::logic_error) << "a level of the snapshot is open";
        reader.rollback();
        SqlStatement& keys = reader.execute(QStringLiteral("select list(ID) from \"Keys\""));
        ASSERT_TRUE(keys.next());
        EXPECT_EQ(keys.value(0).toString(), QStringLiteral("7"));
        keys.finish();
        EXPECT_THROW(reader.execute(insert, {3}), DbError) << "the snapshot changes no table of the database";
        // Rolling back the outer level empties Keys and closes the stack, yet the snapshot still
        // shows the one row it started with.
        reader.rollback();
        EXPECT_EQ(reader.transactionIndex(), -1);
        SqlStatement& none = reader.execute(QStringLiteral("select count(*) from \"Keys\""));
        ASSERT_TRUE(none.next());
        EXPECT_EQ(none.value(0).toInt(), 0);
        none.finish();
        EXPECT_EQ(count(reader), 1);
    }
    EXPECT_FALSE(reader.snapshotReads());
    EXPECT_EQ(count(reader), 2) << "after the snapshot the latest committed rows";
}

TEST_F(DbConnectionTest, ASnapshotStartsAgainWhenTheConnectionReopensAndChangesStillCommitOnTheirOwn)
{
    DbConnection reader;
    reader.setParams(db.params());
    const QString insert = QStringLiteral("insert into \"T\" (\"N\") values (?)");
    SnapshotReads snapshot(reader);
    EXPECT_EQ(count(reader), 0);
    db.connection().execute(insert, {1});
    // Closing ends the snapshot; the next read starts a new one that includes row 1 but not row 2,
    // which commits afterwards.
    reader.setDatabase(db.database()); // closes: the next read starts a new snapshot
    EXPECT_EQ(count(reader), 1);
    db.connection().execute(insert, {2});
    EXPECT_EQ(count(reader), 1);
    // A change outside any level commits in a transaction of its own, as it always does; the snapshot
    // does not see it.
    reader.execute(insert, {3});
    // The reader's own insert committed, since another connection counts three rows while the
    // reader's snapshot still shows one.
    EXPECT_EQ(count(db.connection()), 3);
    EXPECT_EQ(count(reader), 1);
    reader.close();
    // The switch belongs to the DbConnection object, not to the open attachment.
    EXPECT_TRUE(reader.snapshotReads()) << "the switch outlives the connection";
}

} // namespace
