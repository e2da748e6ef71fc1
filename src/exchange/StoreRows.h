#pragma once
// What the writers of an import share: values stored as NULL when they carry nothing, and inserts
// whose refusal skips one row (named with the database's reason in the container's error list) while
// the import goes on. Only a refusal of the row's own values is skipped (database/DataRefusal.h): any
// other database error (a lock conflict, a lost connection) propagates and ends the import.

#include "database/DataRefusal.h"
#include "database/DbError.h"
#include "database/InsertBatch.h"
#include "database/SqlStatement.h"
#include "exchange/AllFiders.h"

#include <QDateTime>
#include <QVariant>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DbConnection;

// While a store into a server runs, its inserts are queued on the target's connection and written in
// blocks (see database/InsertBatch.h): one round trip serves many rows. The scope opens the queue for
// the store's transaction on `target` (on the embedded engine there is none: rows go in at once); rows
// still queued when it closes are dropped (the transaction was rolled back).
class StoreBatchesScope {
public:
    explicit StoreBatchesScope(DbConnection& target);
    ~StoreBatchesScope();
    StoreBatchesScope(const StoreBatchesScope&) = delete;
    StoreBatchesScope& operator=(const StoreBatchesScope&) = delete;

private:
    std::unique_ptr<InsertBatches> batches_;
    InsertBatches* outer_;
};
// The running store's queue; nullptr outside a store (rows then go in at once).
InsertBatches* StoreBatches();
// A number that changes with every store, for what a store remembers of its own rows.
quint64 StoreGeneration();
// Writes every queued row now: callbacks that refer to the caller's state have run when it returns.
void WriteQueued();

// What became of a queued insert: its key (0 for an insert that hands none back), none when refused.
using StoredKey = std::function<void(std::optional<qint32>)>;

// Zero, an empty text (also "0" and " ") and an unset date are stored as NULL.
QVariant OrNull(double value);
QVariant OrNull(qint32 value);
QVariant OrNull(const QString& text);
QVariant OrNull(const QDateTime& value);

// The table an insert writes into ("" when the text names none).
QString InsertedTable(const QString& sql);

// Executes and counts the row under its table (TALLFiders::StoredRows); when the database refuses the
// row's values, `row` and the reason go to the error list and false returns; other errors propagate.
bool RunOrSkip(TALLFiders& all, SqlStatement& statement, const QString& row);
// Executes an insert that returns the new key (RETURNING); no key when the database refused (listed).
std::optional<qint32> InsertReturningKey(TALLFiders& all, SqlStatement& insert, const QString& row);

// The same with the row named by a function called only when the database refused it: an import
// stores hundreds of thousands of rows, and a name made up front is thrown away for nearly all of them.
template <std::invocable RowName>
bool RunOrSkip(TALLFiders& all, SqlStatement& statement, RowName&& row);
template <std::invocable RowName>
std::optional<qint32> InsertReturningKey(TALLFiders& all, SqlStatement& insert, RowName&& row);

// Queues an insert with the values bound now. When the database refuses the row's values, `row` (called
// only then: it must hold copies, not references to what changes meanwhile) and the reason go to the
// error list; other errors propagate from whatever writes the rows. `then` runs once the row was written
// or refused. Outside a store the insert runs at once.
template <std::invocable RowName>
void QueueOrSkip(TALLFiders& all, SqlStatement& insert, RowName row, StoredKey then = {});
// Queues an insert whose refusal ends the store (the database's error propagates).
void QueueOrFail(SqlStatement& insert, StoredKey then = {});

// Counts a stored row under its statement's table (TALLFiders::StoredRows).
void CountStored(TALLFiders& all, const SqlStatement& statement);
// Under this name StoredRows counts the transformer branches stored (the "Lines" rows with "Provod" -1
// that reading adds between a node and the low-voltage side it feeds): they are among the "Lines" rows,
// and no exchange file carries them.
inline const QString kStoredBranchLines = QStringLiteral("Lines with Provod -1");
// Lists a row the database refused, with its reason.
void ListRefused(TALLFiders& all, const QString& row, const DbError& error);
// The key an insert just handed back (its RETURNING row).
qint32 ReturnedKey(SqlStatement& insert);

template <std::invocable RowName>
bool RunOrSkip(TALLFiders& all, SqlStatement& statement, RowName&& row)
{
    try {
        statement.exec();
        CountStored(all, statement);
        return true;
    } catch (const DbError& error) {
        if (!IsDataRefusal(error))
            throw;
        ListRefused(all, row(), error);
        return false;
    }
}

template <std::invocable RowName>
std::optional<qint32> InsertReturningKey(TALLFiders& all, SqlStatement& insert, RowName&& row)
{
    if (!RunOrSkip(all, insert, std::forward<RowName>(row)))
        return std::nullopt;
    return ReturnedKey(insert);
}

template <std::invocable RowName>
void QueueOrSkip(TALLFiders& all, SqlStatement& insert, RowName row, StoredKey then)
{
    InsertBatches* batches = StoreBatches();
    if (!batches) {
        std::optional<qint32> key;
        if (RunOrSkip(all, insert, row))
            key = insert.columnCount() > 0 ? ReturnedKey(insert) : 0;
        if (then)
            then(key);
        return;
    }
    batches->queue(insert, [&all, &insert, row = std::move(row), then = std::move(then)](const InsertBatches::Outcome& outcome) {
        std::optional<qint32> key;
        if (outcome.stored()) {
            CountStored(all, insert);
            key = insert.columnCount() > 0 ? IntValue(outcome.value(0)) : 0;
        } else {
            ListRefused(all, row(), outcome.refusal());
        }
        if (then)
            then(key);
    });
}
