// Inserts queued and written in blocks: the same rows, keys and refusals as the inserts run one by one,
// written before anything reads them, in an order that keeps foreign keys whole, and with every failure
// that is not a refusal of a row's values ending the work.
#include "database/InsertBatch.h"

#include "database/DataRefusal.h"
#include "database/DbError.h"
#include "support/TestDatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// A table with a key from a generator (as the target's tables have), a unique name and a limited text.
void MakeTables(DbConnection& c)
{
    RunScript(c, QStringLiteral(R"(
create generator "G";
create table "Parents" (GUID integer not null primary key, "Name" varchar(10) not null unique, "Weight" double precision);
create table "Children" (GUID integer not null primary key, "Parent" integer not null references "Parents"(GUID), "Note" varchar(20));
set term ^ ;
create trigger "ParentsKey" for "Parents" before insert as
begin
  if (new.GUID is null or new.GUID = 0) then new.GUID = gen_id("G", 1);
end^
set term ; ^
)"));
}

const QString kInsertParent =
    QStringLiteral(R"(insert into "Parents" (GUID, "Name", "Weight") values (:GUID, :Name, :Weight) returning GUID)");
const QString kInsertChild = QStringLiteral(R"(insert into "Children" (GUID, "Parent", "Note") values (:GUID, :Parent, :Note))");

// The outcome of one queued row as its callback saw it.
struct Seen {
    int row = 0;
    std::optional<int> key;
    QString refusal;
};

class InsertBatchTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        MakeTables(db.connection());
        db.connection().startTransaction();
    }
    void TearDown() override
    {
        if (db.connection().transactionIndex() >= 0)
            db.connection().rollback();
    }

    // Queues parents by name; the callbacks record what became of each, in the order they ran.
    void QueueParents(InsertBatches& batches, const QStringList& names)
    {
        SqlStatement& insert = db.connection().statement(kInsertParent);
        for (const QString& name : names) {
            const int row = int(seen.size() + pending++);
            insert.bind(QStringLiteral("GUID"), 0).bind(QStringLiteral("Name"), name.isNull() ? QVariant() : QVariant(name)).bind(QStringLiteral("Weight"), row * 0.5);
            batches.queue(insert, [this, row](const InsertBatches::Outcome& outcome) {
                Seen s{row, std::nullopt, QString()};
                if (outcome.stored())
                    s.key = outcome.value(0).toInt();
                else
                    s.refusal = outcome.refusal().message();
                seen.push_back(s);
                --pending;
            });
        }
    }

    TestDatabase db;
    std::vector<Seen> seen;
    int pending = 0;
};

QStringList Names(int count, const QString& stem = QStringLiteral("n"))
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << stem + QString::number(i);
    return names;
}

// Every row gets its own key from the trigger, in the order queued, with few round trips; blocks of
// one row (the plain inserts) give the same.
TEST_P(InsertBatchTest, RowsGetTheirKeysInOrder)
{
    InsertBatches batches(db.connection(), GetParam());
    QueueParents(batches, Names(75));
    EXPECT_TRUE(seen.empty()) << "written before they were asked for";
    batches.write();
    ASSERT_EQ(seen.size(), 75u);
    for (int i = 0; i < 75; ++i) {
        EXPECT_EQ(seen[size_t(i)].row, i);
        ASSERT_TRUE(seen[size_t(i)].key) << seen[size_t(i)].refusal.toStdString();
        EXPECT_EQ(db.scalar(QStringLiteral(R"(select GUID from "Parents" where "Name"=?)"), {QStringLiteral("n%1").arg(i)}),
                  *seen[size_t(i)].key);
        if (i > 0) {
            EXPECT_GT(*seen[size_t(i)].key, *seen[size_t(i - 1)].key);
        }
    }
    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Parents")")), 75);
    // One round trip per full block, and one for the rows left over however many they are.
    EXPECT_EQ(batches.blocksWritten(), (75 + GetParam() - 1) / GetParam());
}

// A row refused for its values (a duplicate name, a name too long, a missing name) is told with the
// engine's own reason; the rows before and after it in the same block are stored.
TEST_P(InsertBatchTest, ARefusedRowIsToldAndTheOthersStored)
{
    InsertBatches batches(db.connection(), GetParam());
    QStringList names = Names(40);
    names[5] = QStringLiteral("n3");            // twin of row 3
    names[17] = QStringLiteral("far too long"); // 12 characters for 10
    names[30] = QString();                      // NULL: not null
    QueueParents(batches, names);
    batches.write();
    ASSERT_EQ(seen.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(seen[size_t(i)].row, i);
        const bool refused = i == 5 || i == 17 || i == 30;
        EXPECT_EQ(!seen[size_t(i)].key, refused) << i;
    }
    EXPECT_TRUE(seen[5].refusal.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive)) << seen[5].refusal.toStdString();
    EXPECT_TRUE(seen[17].refusal.contains(QStringLiteral("truncation"), Qt::CaseInsensitive)) << seen[17].refusal.toStdString();
    EXPECT_TRUE(seen[30].refusal.contains(QStringLiteral("null"), Qt::CaseInsensitive)) << seen[30].refusal.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Parents")")), 37);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, InsertBatchTest, ::testing::Values(1, 8, 32));

// The two tables in a transaction, with the batches and both inserts.
class InsertBatchOrder : public ::testing::Test {
protected:
    InsertBatchOrder() : c(db.connection())
    {
        MakeTables(c);
        c.startTransaction();
        batches = std::make_unique<InsertBatches>(c);
        parent = &c.statement(kInsertParent);
        child = &c.statement(kInsertChild);
    }
    void QueueParent(int key, const QString& name, InsertBatches::Done done = {})
    {
        parent->bind(QStringLiteral("GUID"), key).bind(QStringLiteral("Name"), name).bind(QStringLiteral("Weight"), 1);
        batches->queue(*parent, std::move(done));
    }
    void QueueChild(int key, const QVariant& of)
    {
        child->bind(QStringLiteral("GUID"), key).bind(QStringLiteral("Parent"), of).bind(QStringLiteral("Note"), QStringLiteral("a"));
        batches->queue(*child);
    }
    int Count(const char* table) { return db.scalar(QStringLiteral(R"(select count(*) from "%1")").arg(QLatin1String(table))); }

    TestDatabase db;
    DbConnection& c;
    std::unique_ptr<InsertBatches> batches;
    SqlStatement* parent = nullptr;
    SqlStatement* child = nullptr;
};

// Rows queued are in the database for any statement that runs after them, and a child queued after its
// parent goes in after it even when its own insert was queued first.
TEST_F(InsertBatchOrder, QueuedRowsAreWrittenBeforeTheyAreReadAndParentsBeforeChildren)
{
    batches->writeAfter(*child, *parent);
    // A child row first (its parent exists), then a new parent and children that point at it.
    QueueParent(1000, QStringLiteral("old"));
    batches->write();
    QueueChild(1, 1000);
    for (int i = 0; i < 3; ++i) {
        QueueParent(2000 + i, QStringLiteral("p%1").arg(i));
        QueueChild(10 + i, 2000 + i);
    }
    // The count runs on the same connection: the rows are written first.
    EXPECT_EQ(Count("Children"), 4);
    EXPECT_EQ(Count("Parents"), 4);
    c.commit();
}

// Callbacks may queue rows that depend on the key just handed back; they are written in the same
// write. A rollback drops what is still queued.
TEST_F(InsertBatchOrder, CallbacksQueueDependentRowsAndARollbackDropsQueuedRows)
{
    for (int i = 0; i < 20; ++i)
        QueueParent(0, QStringLiteral("p%1").arg(i), [this, i](const InsertBatches::Outcome& outcome) { QueueChild(100 + i, outcome.value(0)); });
    batches->write();
    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Children" c join "Parents" p on p.GUID = c."Parent")")), 20);
    c.commit();

    c.startTransaction();
    QueueParent(0, QStringLiteral("dropped"));
    c.rollback();
    batches->write();
    EXPECT_EQ(Count("Parents"), 20);
}

// The values reach the table as the plain insert would store them, for every type a block declares.
TEST(InsertBatchTypes, ValuesAreStoredAsThePlainInsertStoresThem)
{
    TestDatabase db;
    DbConnection& c = db.connection();
    c.executeOnce(QStringLiteral(
        R"(create table "V" (K integer not null, "I" integer, "S" smallint, "B" bigint, "D" double precision, "F" float,)"
        R"( "N" numeric(9,2), "M" numeric(15,4), "T" varchar(12), "C" char(3), "TS" timestamp, "DT" date))"));
    const QString insert = QStringLiteral(
        R"(insert into "V" (K, "I", "S", "B", "D", "F", "N", "M", "T", "C", "TS", "DT") values (:K, :I, :S, :B, :D, :F, :N, :M, :T, :C, :TS, :DT))");
    const std::vector<std::vector<QVariant>> rows = {
        {7, -5, 300, qlonglong(1) << 40, 0.1, 2.5, 12.345, 1.23456, QStringLiteral("Узел №1"), QStringLiteral("ab"),
         QDateTime(QDate(2025, 3, 1), QTime(12, 30, 15)), QDate(2024, 12, 31)},
        {7, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant()},
        {7, 0, -1, -2, -1e300, 0, -0.005, 99999999999.9999, QString(), QStringLiteral("xyz"), QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
         QDate(2000, 2, 29)},
    };
    c.startTransaction();
    SqlStatement& single = c.statement(insert);
    for (const auto& row : rows) {
        for (size_t k = 0; k < row.size(); ++k)
            single.bind(int(k), row[k]);
        single.exec();
    }
    {
        InsertBatches batches(c);
        for (const auto& row : rows) {
            for (size_t k = 0; k < row.size(); ++k)
                single.bind(int(k), k == 0 ? QVariant(8) : row[k]);
            batches.queue(single);
        }
        batches.write();
        EXPECT_GE(batches.blocksWritten(), 1);
    }
    const QString columns = QStringLiteral(R"("I", "S", "B", "D", "F", "N", "M", "T", "C", "TS", "DT")");
    SqlStatement& plain = c.statement(QStringLiteral(R"(select %1 from "V" where K = 7 order by "I" nulls first, "S")").arg(columns));
    SqlStatement& batched = c.statement(QStringLiteral(R"(select %1 from "V" where K = 8 order by "I" nulls first, "S")").arg(columns));
    plain.exec();
    batched.exec();
    int count = 0;
    while (plain.next()) {
        ASSERT_TRUE(batched.next());
        for (int k = 0; k < plain.columnCount(); ++k)
            EXPECT_EQ(batched.value(k), plain.value(k)) << "row " << count << ", column " << plain.columnName(k).toStdString();
        ++count;
    }
    EXPECT_FALSE(batched.next());
    EXPECT_EQ(count, 3);
    c.rollback();
}

// Rows of wide texts go in whole, with every character, however large their blocks' messages grow.
TEST(InsertBatchTypes, WideRowsGoInWhole)
{
    TestDatabase db;
    DbConnection& c = db.connection();
    c.executeOnce(QStringLiteral(R"(create table "W" (K integer not null, "T" varchar(4000), "U" varchar(8000)))"));
    c.startTransaction();
    SqlStatement& wide = c.statement(QStringLiteral(R"(insert into "W" (K, "T") values (:K, :T))"));
    SqlStatement& wider = c.statement(QStringLiteral(R"(insert into "W" (K, "U") values (:K, :U))"));
    const auto text = [](int k, int length) { return QString(length, QChar(0x0410 + k % 32)); };
    InsertBatches batches(c, 32);
    for (int k = 0; k < 20; ++k) {
        wide.bind(QStringLiteral("K"), k).bind(QStringLiteral("T"), text(k, 4000));
        batches.queue(wide);
        wider.bind(QStringLiteral("K"), 100 + k).bind(QStringLiteral("U"), text(k, 8000));
        batches.queue(wider);
    }
    batches.write();
    EXPECT_LE(batches.blocksWritten(), 4);
    for (int k = 0; k < 20; ++k) {
        SqlStatement& read = c.execute(QStringLiteral(R"(select "T", "U" from "W" where K = ? or K = ? order by K)"), {k, 100 + k});
        ASSERT_TRUE(read.next()) << k;
        EXPECT_EQ(read.value(0).toString(), text(k, 4000)) << k;
        ASSERT_TRUE(read.next()) << k;
        EXPECT_EQ(read.value(1).toString(), text(k, 8000)) << k;
        read.finish();
    }
    c.rollback();
}

// A row that another transaction holds is no refusal: the write fails, and nothing queued is skipped
// silently. (The engine reports an insert that meets a twin key or a parent another transaction holds
// as a plain refusal; a trigger's update of a held row is a lock conflict.)
TEST(InsertBatchFailure, ALockConflictEndsTheWrite)
{
    TestDatabase db;
    DbConnection& c = db.connection();
    MakeTables(c);
    RunScript(c, QStringLiteral(R"(
create table "Counter" (N integer);
insert into "Counter" (N) values (0);
set term ^ ;
create trigger "ParentsCount" for "Parents" after insert as
begin
  if (new."Name" = 'counted') then update "Counter" set N = N + 1;
end^
set term ; ^
)"));
    DbConnection other;
    other.setParams(db.params());
    other.startTransaction();
    other.execute(QStringLiteral(R"(update "Counter" set N = 10)"));

    c.setLockTimeout(1);
    c.startTransaction();
    InsertBatches batches(c);
    SqlStatement& parent = c.statement(kInsertParent);
    int called = 0;
    for (int i = 0; i < 8; ++i) {
        parent.bind(QStringLiteral("GUID"), 0)
            .bind(QStringLiteral("Name"), i == 4 ? QStringLiteral("counted") : QStringLiteral("q%1").arg(i))
            .bind(QStringLiteral("Weight"), i);
        batches.queue(parent, [&called](const InsertBatches::Outcome&) { ++called; });
    }
    try {
        batches.write();
        FAIL() << "the held row was skipped";
    } catch (const DbError& error) {
        EXPECT_FALSE(IsDataRefusal(error)) << error.message().toStdString();
    }
    EXPECT_EQ(called, 0);
    c.rollback();
    other.rollback();
}

} // namespace
