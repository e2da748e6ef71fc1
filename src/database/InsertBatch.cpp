#include "database/InsertBatch.h"

#include "database/DataRefusal.h"
#include "database/DbError.h"

#include <algorithm>
#include <limits>

namespace {

// A block's text and parameters stay well inside what the engine takes for one statement (64 KB of
// text).
constexpr int kMaxBlockText = 48 * 1024;
constexpr int kMaxBlockParameters = 1024;

// One block for up to `rows` rows of the insert. Its first parameter says how many rows this execution
// carries: rows past it are skipped (their parameters are NULL), so a block serves any count of rows up
// to its own, and a write costs one round trip per full block and one for the rows left over.
QString BlockText(const SqlStatement& single, int rows)
{
    const int columns = single.parameterCount();
    const int outputs = single.columnCount();
    QStringList parameters{QStringLiteral("n INTEGER = ?")};
    QStringList results;
    QString body;
    const QString insert = single.positionalSql().trimmed();
    for (int row = 0; row < rows; ++row) {
        for (int k = 0; k < columns; ++k)
            parameters << QStringLiteral("p%1_%2 %3 = ?").arg(row).arg(k).arg(single.parameterType(k));
        if (row > 0)
            body += QStringLiteral("IF (n > %1) THEN ").arg(row);
        body += ReplacePlaceholders(insert, [row](int k) { return QStringLiteral(":p%1_%2").arg(row).arg(k); });
        if (outputs > 0) {
            QStringList into;
            for (int k = 0; k < outputs; ++k) {
                results << QStringLiteral("r%1_%2 %3").arg(row).arg(k).arg(single.columnType(k));
                into << QStringLiteral(":r%1_%2").arg(row).arg(k);
            }
            body += QStringLiteral(" INTO ") + into.join(QStringLiteral(", "));
        }
        body += QStringLiteral(";\n");
    }
    // A block that hands values back gives them as its one row (SUSPEND), with its execution.
    if (outputs > 0)
        body += QStringLiteral("SUSPEND;\n");
    QString text = QStringLiteral("EXECUTE BLOCK (") + parameters.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!results.isEmpty())
        text += QStringLiteral(" RETURNS (") + results.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text + QStringLiteral(" AS BEGIN\n") + body + QStringLiteral("END");
}

// The most rows one block of the insert carries: at most `maxRows`, and within the limits above.
int BlockRows(const SqlStatement& single, int maxRows)
{
    const int columns = std::max(1, single.parameterCount());
    int rows = std::max(1, std::min(maxRows, (kMaxBlockParameters - 1) / columns));
    // The text grows by about the same for every row.
    if (rows > 1) {
        const qsizetype one = BlockText(single, 1).size();
        const qsizetype perRow = BlockText(single, 2).size() - one;
        rows = std::min<qsizetype>(rows, std::max<qsizetype>(1, (kMaxBlockText - one) / perRow + 1));
        while (rows > 1 && BlockText(single, rows).size() > kMaxBlockText)
            --rows;
    }
    return rows;
}

// Whether the insert can run inside a block: a plain INSERT (with RETURNING when it hands values back)
// whose parameters and results all have a type a declaration can name.
bool Blockable(const SqlStatement& single)
{
    const QString text = single.positionalSql().trimmed();
    if (!text.startsWith(QLatin1String("insert"), Qt::CaseInsensitive))
        return false;
    if (single.columnCount() > 0 && !text.contains(QLatin1String("returning"), Qt::CaseInsensitive))
        return false;
    for (int k = 0; k < single.parameterCount(); ++k)
        if (single.parameterType(k).isEmpty())
            return false;
    for (int k = 0; k < single.columnCount(); ++k)
        if (single.columnType(k).isEmpty())
            return false;
    return true;
}

} // namespace

struct InsertBatches::Batch {
    SqlStatement& single;
    int columns = 0;
    int outputs = 0;
    int blockRows = 1;                 // rows of a full block
    std::map<int, SqlStatement*> blocks; // prepared blocks by rows (the connection's, until it closes)
    std::vector<QVariant> values;      // queued rows, `columns` values each
    std::vector<Done> done;
    quint64 first = 0;                 // sequence number of the first row queued
    std::vector<Batch*> parents;       // written before this one

    Batch(SqlStatement& statement, int maxRows) : single(statement)
    {
        columns = single.parameterCount();
        outputs = single.columnCount();
        if (maxRows > 1 && Blockable(single))
            blockRows = BlockRows(single, maxRows);
    }
};

QVariant InsertBatches::Outcome::value(int column) const
{
    if (!returned_ || column < 0 || column >= columns_)
        throw DbError(QStringLiteral("Нет столбца с номером %1").arg(column + 1));
    return returned_[column];
}

InsertBatches::InsertBatches(DbConnection& connection, int maxRows)
    : connection_(connection), outer_(connection.pendingWrites()), maxRows_(std::max(1, maxRows))
{
    // Rows held back by an outer holder go in before this one takes over.
    connection_.writePending();
    connection_.setPendingWrites(this);
}

InsertBatches::~InsertBatches() { connection_.setPendingWrites(outer_); }

InsertBatches::Batch& InsertBatches::batchOf(SqlStatement& insert)
{
    auto found = batches_.find(&insert);
    if (found == batches_.end())
        found = batches_.emplace(&insert, std::make_unique<Batch>(insert, maxRows_)).first;
    return *found->second;
}

void InsertBatches::writeAfter(SqlStatement& child, SqlStatement& parent)
{
    batchOf(child).parents.push_back(&batchOf(parent));
}

void InsertBatches::queue(SqlStatement& insert, Done done)
{
    Batch& batch = batchOf(insert);
    if (batch.done.empty())
        batch.first = ++sequence_;
    const std::vector<QVariant>& values = insert.boundValues();
    batch.values.insert(batch.values.end(), values.begin(), values.end());
    batch.done.push_back(std::move(done));
}

void InsertBatches::write() { connection_.writePending(); }

void InsertBatches::writePending()
{
    for (;;) {
        Batch* next = nullptr;
        for (auto& [statement, batch] : batches_)
            if (!batch->done.empty() && (!next || batch->first < next->first))
                next = batch.get();
        if (!next)
            return;
        // Parents with rows queued go first (a few levels at most; a circle stops the climb).
        for (int depth = 0; depth < 8; ++depth) {
            Batch* parent = nullptr;
            for (Batch* p : next->parents)
                if (!p->done.empty() && (!parent || p->first < parent->first))
                    parent = p;
            if (!parent)
                break;
            next = parent;
        }
        // The rows are taken out first: callbacks may queue more rows into the same batch.
        std::vector<QVariant> values;
        std::vector<Done> done;
        values.swap(next->values);
        done.swap(next->done);
        const int rows = int(done.size());
        for (int at = 0; at < rows; at += next->blockRows)
            writeRows(*next, values, done, at, std::min(next->blockRows, rows - at));
    }
}

void InsertBatches::dropPending()
{
    // Also called when the connection lets its statements go: the blocks are prepared anew.
    for (auto& [statement, batch] : batches_) {
        batch->values.clear();
        batch->done.clear();
        batch->blocks.clear();
    }
}

void InsertBatches::writeRows(Batch& batch, std::vector<QVariant>& values, std::vector<Done>& done, int first, int rows)
{
    if (rows == 1) {
        writeOneByOne(batch, values, done, first, rows);
        return;
    }
    // The smallest block of a power of two rows (or the full block) that holds the rows: a block costs
    // the engine for every row it could carry, used or not.
    int size = 2;
    while (size < rows)
        size *= 2;
    size = std::min(size, batch.blockRows);
    auto prepared = batch.blocks.find(size);
    if (prepared == batch.blocks.end())
        prepared = batch.blocks.emplace(size, &connection_.statement(BlockText(batch.single, size))).first;
    SqlStatement& block = *prepared->second;
    const size_t width = size_t(batch.columns);
    const size_t from = size_t(first) * width;
    const size_t used = size_t(rows) * width;
    block.bind(0, rows);
    for (size_t i = 0; i < size_t(size) * width; ++i)
        block.bind(int(1 + i), i < used ? values[from + i] : QVariant());
    std::vector<QVariant> returned;
    try {
        block.exec();
        if (batch.outputs > 0) {
            if (!block.next())
                throw DbError(QStringLiteral("Блок вставки не вернул ключей"), block.sql());
            returned.reserve(size_t(rows * batch.outputs));
            for (int i = 0; i < rows * batch.outputs; ++i)
                returned.push_back(block.value(i));
            block.finish();
        }
    } catch (const DbError& error) {
        block.finish();
        if (!IsDataRefusal(error))
            throw;
        // The engine undid the whole block: each row goes again on its own.
        writeOneByOne(batch, values, done, first, rows);
        return;
    }
    ++blocks_;
    for (int row = 0; row < rows; ++row) {
        Outcome outcome;
        if (batch.outputs > 0) {
            outcome.returned_ = returned.data() + size_t(row * batch.outputs);
            outcome.columns_ = batch.outputs;
        }
        if (Done& callback = done[size_t(first + row)])
            callback(outcome);
    }
}

void InsertBatches::writeOneByOne(Batch& batch, std::vector<QVariant>& values, std::vector<Done>& done, int first, int rows)
{
    SqlStatement& single = batch.single;
    // The statement's own values are put back afterwards: its user may rely on values bound once.
    const std::vector<QVariant> bound = single.boundValues();
    const size_t width = size_t(batch.columns);
    for (int row = first; row < first + rows; ++row) {
        for (size_t k = 0; k < width; ++k)
            single.bind(int(k), values[size_t(row) * width + k]);
        Outcome outcome;
        std::vector<QVariant> returned;
        std::unique_ptr<DbError> refusal;
        try {
            single.exec();
            if (batch.outputs > 0 && single.next()) {
                for (int k = 0; k < batch.outputs; ++k)
                    returned.push_back(single.value(k));
                outcome.returned_ = returned.data();
                outcome.columns_ = batch.outputs;
            }
            single.finish();
        } catch (const DbError& error) {
            if (!IsDataRefusal(error))
                throw;
            refusal = std::make_unique<DbError>(error);
            outcome.refusal_ = refusal.get();
        }
        ++blocks_;
        if (Done& callback = done[size_t(row)])
            callback(outcome);
    }
    for (size_t k = 0; k < width; ++k)
        single.bind(int(k), bound[k]);
}
