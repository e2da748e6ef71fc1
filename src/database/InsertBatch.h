#pragma once
// Many single-row inserts written with few round trips to the database. An insert is prepared and bound
// as usual, then queued instead of executed: the batches keep the values it is bound to now and write
// queued rows several at a time, by one EXECUTE BLOCK that runs the same insert once per row (its input
// parameters carry the values of all its rows) and hands back what each row's RETURNING gives. Over a
// network one round trip then serves a block of rows instead of one row.
//
// A block the database refuses (one of its rows' values) is undone by the engine as a whole; its rows
// then run again one at a time through the single-row statement, so that each row meets the same
// checks in the same order as when it runs alone and a refused row is told by the engine's own message.
// Only such refusals (database/DataRefusal.h) reach a row's callback; any other failure (a lock
// conflict, a lost connection) propagates from whatever asked for the rows to be written.
//
// Queued rows are written before any other statement of the connection runs, before a nested
// transaction starts and before a commit (the connection asks for them), so every statement sees what
// was queued before it; rows of different inserts are written in the order their first rows were
// queued, so a row never goes in before the row it points at. A rollback drops them. Each row's callback
// runs once its row was written or refused, in the order the rows of that insert were queued; a
// callback may queue more rows but must not run statements of its own.
//
//   InsertBatches batches(connection);
//   insert.bind("Name", name).bind("OwnerGUID", owner);
//   batches.queue(insert, [&](const InsertBatches::Outcome& row) { if (row.stored()) use(row.value(0)); });
//   batches.write(); // or any other statement, or the commit

#include "database/DbConnection.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class DbError;

class InsertBatches : private PendingWrites {
public:
    // What became of a queued row: stored, with the values its RETURNING gave, or refused.
    class Outcome {
    public:
        bool stored() const { return refusal_ == nullptr; }
        const DbError& refusal() const { return *refusal_; }
        QVariant value(int column) const;

    private:
        friend class InsertBatches;
        const QVariant* returned_ = nullptr;
        int columns_ = 0;
        const DbError* refusal_ = nullptr;
    };
    using Done = std::function<void(const Outcome&)>;

    // `maxRows`: the most rows one block carries (fewer when the block's text or parameters would grow
    // too large); 1 writes every row by its own statement.
    explicit InsertBatches(DbConnection& connection, int maxRows = 32);
    // Drops what is still queued (the transaction it was queued in is being rolled back).
    ~InsertBatches() override;
    InsertBatches(const InsertBatches&) = delete;
    InsertBatches& operator=(const InsertBatches&) = delete;

    // Queues the insert with the values bound to it now. The statement must stay prepared until the row
    // was written (a statement of the connection's cache does).
    void queue(SqlStatement& insert, Done done = {});
    // Rows of `child` are written only after every row of `parent` queued before them: for rows that
    // point at keys given to rows not yet written (rows whose keys the database hands back are
    // written before anything can point at them).
    void writeAfter(SqlStatement& child, SqlStatement& parent);
    // Writes every queued row now (rows queued by callbacks meanwhile too). Throws DbError.
    void write();
    // Round trips spent on blocks, for measuring.
    qint64 blocksWritten() const { return blocks_; }

private:
    struct Batch;
    void writePending() override;
    void dropPending() override;
    void writeRows(Batch& batch, std::vector<QVariant>& values, std::vector<Done>& done, int first, int rows);
    void writeOneByOne(Batch& batch, std::vector<QVariant>& values, std::vector<Done>& done, int first, int rows);
    Batch& batchOf(SqlStatement& insert);

    DbConnection& connection_;
    PendingWrites* outer_; // what the connection held back before
    int maxRows_;
    std::map<SqlStatement*, std::unique_ptr<Batch>> batches_;
    quint64 sequence_ = 0;
    qint64 blocks_ = 0;
};
