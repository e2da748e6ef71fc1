// Which database errors a store may skip as a refusal of the row's values, and which end it; and the
// real engine's errors for a row that is refused and for a row another transaction holds.
#include "database/DataRefusal.h"

#include "support/TestDatabase.h"

#include <ibase.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each case pairs a status vector with the verdict expected from IsDataRefusal; name is only
// streamed on failure, because the generated test names are bare indexes.
struct RefusalCase {
    const char* name;
    std::vector<long> codes; // the engine's status, in its order
    bool refusal;
};

class DataRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DataRefusal, IsToldByTheEnginesCodes)
{
    const RefusalCase& c = GetParam();
    // Each code becomes a DbEngineError whose second member is left empty, so only the codes and
    // their order decide the verdict.
    std::vector<DbEngineError> engine;
    for (const long code : c.codes)
        engine.push_back({code, {}});
    // The case name follows the check so a failing case is recognisable despite its index-only
    // test name.
    EXPECT_EQ(IsDataRefusal(DbError(QStringLiteral("x"), QStringLiteral("insert"), engine)), c.refusal) << c.name;
}

// The cases show that a leading code alone does not decide: a unique key violation followed by a
// lock time-out and a concurrent transaction is expected not to be a refusal, since the clashing
// row is still uncommitted. Lock, connection, shutdown, trigger exception and missing table errors
// end the store, and an empty status vector is not a refusal either.
INSTANTIATE_TEST_SUITE_P(
    Codes, DataRefusal,
    ::testing::Values(
        RefusalCase{"unique key", {isc_unique_key_violation, isc_random, isc_idx_key_value}, true},
        RefusalCase{"duplicate in a unique index", {isc_no_dup}, true},
        RefusalCase{"foreign key", {isc_foreign_key, isc_foreign_key_target_doesnt_exist}, true},
        RefusalCase{"check", {isc_check_constraint}, true},
        RefusalCase{"not null", {isc_not_valid_for_var}, true},
        RefusalCase{"not null (column)", {isc_not_valid}, true},
        RefusalCase{"string truncation", {isc_arith_except, isc_string_truncation, isc_trunc_limits}, true},
        RefusalCase{"numeric overflow", {isc_arith_except, isc_numeric_out_of_range}, true},
        RefusalCase{"conversion", {isc_convert_error}, true},
        RefusalCase{"malformed text", {isc_malformed_string}, true},
        RefusalCase{"lock conflict", {isc_lock_conflict, isc_concurrent_transaction}, false},
        RefusalCase{"lock time-out", {isc_lock_timeout, isc_concurrent_transaction}, false},
        RefusalCase{"deadlock", {isc_deadlock, isc_update_conflict, isc_concurrent_transaction}, false},
        RefusalCase{"unique key of an uncommitted row",
                    {isc_unique_key_violation, isc_lock_timeout, isc_concurrent_transaction}, false},
        RefusalCase{"lost connection", {isc_network_error, isc_net_read_err}, false},
        RefusalCase{"connection gone", {isc_conn_lost}, false},
        RefusalCase{"shut down", {isc_shutdown}, false},
        RefusalCase{"exception of a trigger", {isc_except, isc_random}, false},
        RefusalCase{"unknown table", {isc_dsql_relation_err}, false},
        RefusalCase{"the program's own error", {}, false}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return "case" + std::to_string(info.index); });

// What the engine says, not what a table of codes assumes: a too long text and a duplicate key are
// refusals; a row that another attachment holds uncommitted is not.
TEST(DataRefusalEngine, TellsARefusedRowFromALockedOne)
{
    // The first connection creates T with a five-character Name and a committed row with ID 1,
    // which the statements below collide with.
    TestDatabase db;
    DbConnection& first = db.connection();
    first.executeOnce(QStringLiteral(R"(create table "T" (ID integer not null primary key, "Name" varchar(5)))"));
    first.execute(QStringLiteral(R"(insert into "T" (ID, "Name") values (1, 'a'))"));

    // errorOf returns a copy of the thrown DbError, or an empty pointer when the statement
    // succeeds, so each ASSERT_TRUE below checks that the engine did refuse; any other exception
    // type propagates and fails the test.
    const auto errorOf = [](DbConnection& c, const QString& sql, const std::vector<QVariant>& values) {
        try {
            c.execute(sql, values);
        } catch (const DbError& error) {
            return std::make_unique<DbError>(error);
        }
        return std::unique_ptr<DbError>();
    };
    const QString insert = QStringLiteral(R"(insert into "T" (ID, "Name") values (?, ?))");
    // ID 1 already exists, so the primary key refuses the row.
    const auto duplicate = errorOf(first, insert, {1, QStringLiteral("b")});
    ASSERT_TRUE(duplicate);
    EXPECT_TRUE(IsDataRefusal(*duplicate)) << duplicate->message().toStdString();
    // A 26-letter text against varchar(5) is refused as a truncation.
    const auto tooLong = errorOf(first, insert, {2, QStringLiteral("abcdefghijklmnopqrstuvwxyz")});
    ASSERT_TRUE(tooLong);
    EXPECT_TRUE(IsDataRefusal(*tooLong)) << tooLong->message().toStdString();
    // The bound "bcdef" fits a five-character value by itself; only the concatenation with the
    // stored "a" gives six characters, so the length is exceeded while the engine computes the new
    // value.
    const auto tooLongForTheEngine =
        errorOf(first, QStringLiteral(R"(update "T" set "Name" = "Name" || ? where ID = 1)"), {QStringLiteral("bcdef")});
    ASSERT_TRUE(tooLongForTheEngine);
    EXPECT_TRUE(IsDataRefusal(*tooLongForTheEngine)) << tooLongForTheEngine->message().toStdString();

    // A second attachment changes the row and keeps its transaction open.
    DbConnection second;
    // Same parameters but a separate attachment, whose open transaction holds row 1 uncommitted.
    second.setParams(db.params());
    second.startTransaction();
    second.execute(QStringLiteral(R"(update "T" set "Name" = 'z' where ID = 1)"));
    // A lock timeout of 1 makes the first connection's update of the held row fail quickly instead
    // of waiting for the second transaction to end.
    first.setLockTimeout(1);
    first.startTransaction();
    const auto locked = errorOf(first, QStringLiteral(R"(update "T" set "Name" = 'y' where ID = 1)"), {});
    // Both transactions are rolled back before the assertions, so a failing ASSERT does not leave
    // them open.
    first.rollback();
    second.rollback();
    ASSERT_TRUE(locked);
    // A row held by another transaction must not be skipped as refused data.
    EXPECT_FALSE(IsDataRefusal(*locked)) << locked->message().toStdString();
}

} // namespace
