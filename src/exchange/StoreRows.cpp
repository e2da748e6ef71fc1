#include "exchange/StoreRows.h"

#include "common/Value.h"
#include "database/DbConnection.h"
#include "database/DbError.h"
#include "database/DbMessage.h"

namespace {
InsertBatches* g_batches = nullptr;

// Rows per block. Blocks save round trips to a server; the embedded engine has none to save, and there
// a block costs more than its rows one by one (measured: about a tenth more CPU, and with forced
// writes much more time), so rows go in one at a time, each as it comes. Into a server, blocks of 64
// rows took the 1,000-feeder demo import about a tenth less time than blocks of 32; larger ones gained
// nothing more.
int BlockRows(const DbConnection& target)
{
    return IsServerDatabaseString(target.params().database) ? 64 : 1;
}
quint64 g_storeGeneration = 0;
} // namespace

StoreBatchesScope::StoreBatchesScope(DbConnection& target) : outer_(g_batches)
{
    // Rows one at a time go in at once, as they come: nothing is queued.
    const int rows = BlockRows(target);
    if (rows > 1)
        batches_ = std::make_unique<InsertBatches>(target, rows);
    g_batches = batches_.get();
    ++g_storeGeneration;
}

StoreBatchesScope::~StoreBatchesScope()
{
    g_batches = outer_;
    ++g_storeGeneration;
}

InsertBatches* StoreBatches() { return g_batches; }

quint64 StoreGeneration() { return g_storeGeneration; }

void WriteQueued()
{
    if (g_batches)
        g_batches->write();
}

void QueueOrFail(SqlStatement& insert, StoredKey then)
{
    InsertBatches* batches = StoreBatches();
    if (!batches) {
        insert.exec();
        if (then)
            then(insert.columnCount() > 0 ? ReturnedKey(insert) : 0);
        return;
    }
    batches->queue(insert, [&insert, then = std::move(then)](const InsertBatches::Outcome& outcome) {
        if (!outcome.stored())
            throw outcome.refusal();
        if (then)
            then(insert.columnCount() > 0 ? IntValue(outcome.value(0)) : 0);
    });
}

QVariant OrNull(double value) { return value != 0 ? QVariant(value) : NullOf(QMetaType::Double); }
QVariant OrNull(qint32 value) { return value != 0 ? QVariant(value) : NullOf(QMetaType::Int); }
QVariant OrNull(const QString& text) { return HasValue(text) ? QVariant(text) : NullOf(QMetaType::QString); }
QVariant OrNull(const QDateTime& value)
{
    return value.isValid() && HasValue(QVariant(value)) ? QVariant(value) : NullOf(QMetaType::QDateTime);
}

QString InsertedTable(const QString& sql)
{
    const int into = sql.indexOf(QLatin1String("into"), 0, Qt::CaseInsensitive);
    if (into < 0)
        return {};
    const int open = sql.indexOf(QLatin1Char('"'), into);
    const int close = open < 0 ? -1 : sql.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? QString() : sql.mid(open + 1, close - open - 1);
}

void CountStored(TALLFiders& all, const SqlStatement& statement)
{
    int*& counter = all.StoredCounters()[&statement];
    if (!counter)
        counter = &all.StoredRows()[InsertedTable(statement.sql())];
    ++*counter;
}

bool RunOrSkip(TALLFiders& all, SqlStatement& statement, const QString& row)
{
    return RunOrSkip(all, statement, [&row] { return row; });
}

std::optional<qint32> InsertReturningKey(TALLFiders& all, SqlStatement& insert, const QString& row)
{
    return InsertReturningKey(all, insert, [&row] { return row; });
}

void ListRefused(TALLFiders& all, const QString& row, const DbError& error)
{
    all.AddError(row + QStringLiteral(": ") + ReadableMessage(error));
}

qint32 ReturnedKey(SqlStatement& insert)
{
    insert.next();
    const qint32 key = IntValue(insert.value(0));
    insert.finish();
    return key;
}
