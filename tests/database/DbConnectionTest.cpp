#include "database/DbConnection.h"
#include "database/DbError.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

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
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0], QStringLiteral("create table \"A;B\" (x varchar(5) default 'a;b')"));
    EXPECT_EQ(statements[1], QStringLiteral("insert into t values ('it''s;')"));
    EXPECT_EQ(statements[2], QStringLiteral("create trigger t1 for t before insert as begin new.x = 1; end"));
    EXPECT_EQ(statements[3], QStringLiteral("select 1 from rdb$database"));
}

TEST(ServerString, TellsServersFromFilePaths)
{
    EXPECT_TRUE(IsServerDatabaseString(QStringLiteral("localhost:/data/net.fdb")));
    EXPECT_TRUE(IsServerDatabaseString(QStringLiteral("db.example/3051:C:\\bases\\net.gdb")));
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("/data/net.fdb")));
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("C:\\bases\\net.gdb")));
    EXPECT_FALSE(IsServerDatabaseString(QStringLiteral("demo/source.fdb")));
}

class DbConnectionTest : public ::testing::Test {
protected:
    TestDatabase db{TestDatabase::Content::Empty};

    void SetUp() override
    {
        db.connection().executeOnce(QStringLiteral("create table \"T\" (\"N\" integer, \"Name\" varchar(10))"));
    }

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
    EXPECT_FALSE(c.isOpen());
    SqlStatement& insert = c.statement(QStringLiteral("insert into \"T\" (\"N\",\"Name\") values (:N,:Name)"));
    EXPECT_TRUE(c.isOpen());
    for (int i = 1; i <= 3; ++i)
        insert.bind(QStringLiteral("N"), i).bind(QStringLiteral(":Name"), QStringLiteral("Фидер %1").arg(i)).exec();
    EXPECT_EQ(&c.statement(insert.sql()), &insert);
    EXPECT_EQ(count(c), 3);

    SqlStatement& read = c.execute(QStringLiteral("select \"Name\" from \"T\" where \"N\"=?"), {2});
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.value(0).toString(), QStringLiteral("Фидер 2"));
}

TEST_F(DbConnectionTest, ChangingTheDatabaseClosesAndTheNextStatementReopens)
{
    DbConnection c;
    c.setParams(db.params());
    int connects = 0;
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
        EXPECT_EQ(error.statement(), QStringLiteral("select \"Missing\" from \"T\""));
        EXPECT_TRUE(error.message().contains(QStringLiteral("Missing"))) << error.message().toStdString();
    }
    ConnectionParams missing = db.params();
    missing.database += QStringLiteral(".none");
    DbConnection nowhere;
    nowhere.setParams(missing);
    EXPECT_THROW(nowhere.open(), DbError);
    EXPECT_FALSE(nowhere.isOpen());
}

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
    EXPECT_EQ(c.transactionCapacity(), 1);
    for (int i = 0; i < 6; ++i)
        c.startTransaction();
    EXPECT_EQ(c.transactionCapacity(), 9);
    for (int i = 0; i < 6; ++i)
        c.commit();
    EXPECT_THROW(c.commit(), std::out_of_range);
    EXPECT_THROW(c.rollback(), std::out_of_range);
    EXPECT_EQ(c.transactionIndex(), -1);
}

TEST_F(DbConnectionTest, CachedStatementsFollowTheTransactionTheyRunIn)
{
    DbConnection c;
    c.setParams(db.params());
    const QString insert = QStringLiteral("insert into \"T\" (\"N\") values (?)");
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
    EXPECT_EQ(s.value(0).toString(), QStringLiteral("1,2,10,11"));
}

TEST_F(DbConnectionTest, ClosingRollsBackWhatIsOpen)
{
    DbConnection c;
    c.setParams(db.params());
    c.startTransaction();
    c.execute(QStringLiteral("insert into \"T\" (\"N\") values (?)"), {1});
    c.close();
    EXPECT_EQ(c.transactionIndex(), -1);
    EXPECT_EQ(count(c), 0);
}

} // namespace
