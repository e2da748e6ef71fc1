/*
 * Buffers rows for one table in a flat vector of values and writes them in blocks through prepared
 * statements, cached by row count. The constructor picks the block size as the largest power of
 * two allowed by both the parameter limit and the row limit. add fills the buffer and writes a
 * block as soon as it is full; flush writes whatever is left in smaller pieces. Before either one
 * writes, the parent tables are flushed so that the rows being referenced already exist.
 * statementFor builds either a one-row INSERT or an EXECUTE BLOCK of several INSERTs and keeps it
 * for reuse.
 */
#include "demo/BulkInsert.h"

#include "database/DbError.h"

#include <algorithm>

namespace {

// Rows per block. The driver's cost per statement is spread thin by about 16 rows; beyond that its
// cost per bound value grows with the parameter count of the statement, and larger blocks get slower
// again (measured on the embedded engine). Wide tables take fewer rows per block.
constexpr int kMaxParameters = 640;
constexpr int kMaxBlockRows = 16;

} // namespace

BulkInsert::BulkInsert(DbConnection& connection, const char* table, std::initializer_list<Column> columns,
                       std::initializer_list<BulkInsert*> parents)
    : connection_(connection), table_(QString::fromUtf8(table)), columns_(columns), parents_(parents)
{
    // Caps the rows so that rows times columns stays within kMaxParameters. For example, 50
    // columns give 640/50 = 12, so blockRows_ doubles 1, 2, 4, 8 and stops because 16 > 12. Over
    // 640 columns still give at least 1.
    const int byParameters = std::max(1, kMaxParameters / int(columns_.size()));
    // Whole powers of two, so that any remainder is written with at most a few block sizes.
    while (blockRows_ * 2 <= std::min(byParameters, kMaxBlockRows))
        blockRows_ *= 2;
    // Reserves one full block, which is the most the buffer ever holds between writes.
    pending_.reserve(size_t(blockRows_) * columns_.size());
}

void BulkInsert::add(std::initializer_list<QVariant> values)
{
    // A row of the wrong width is rejected before anything is buffered, so pending_ holds only
    // whole rows.
    if (values.size() != columns_.size())
        throw DbError(QStringLiteral("%1: %2 values for %3 columns")
                          .arg(table_)
                          .arg(values.size())
                          .arg(columns_.size()));
    pending_.insert(pending_.end(), values.begin(), values.end());
    ++added_;
    if (pending_.size() == size_t(blockRows_) * columns_.size()) {
        // Parents go first because foreign keys are checked when this block's statement runs.
        flushParents();
        write(0, blockRows_);
        pending_.clear();
    }
}

void BulkInsert::flush()
{
    flushParents();
    const int rows = int(pending_.size() / columns_.size());
    int done = 0;
    // Greedy descent through powers of two. With blockRows_ 8 and 13 buffered rows it writes 8,
    // then 4, then 1, so statements are prepared only for power-of-two sizes. An empty buffer
    // writes nothing, but the parents are still flushed.
    for (int size = blockRows_; size >= 1; size /= 2) {
        while (rows - done >= size) {
            write(done, size);
            done += size;
        }
    }
    pending_.clear();
}

void BulkInsert::flushParents()
{
    for (BulkInsert* parent : parents_)
        parent->flush();
}

void BulkInsert::write(int firstRow, int rows)
{
    SqlStatement& statement = statementFor(rows);
    const size_t width = columns_.size();
    const size_t first = size_t(firstRow) * width;
    // Values are bound row by row, in column order, to positions 0 onward, which is the order in
    // which statementFor numbers its parameters.
    for (size_t i = 0; i < size_t(rows) * width; ++i)
        statement.bind(int(i), pending_[first + i]);
    statement.exec();
}

SqlStatement& BulkInsert::statementFor(int rows)
{
    auto found = statements_.find(rows);
    if (found != statements_.end())
        return *found->second;

    QString names;
    for (const Column& column : columns_) {
        if (!names.isEmpty())
            names += QStringLiteral(", ");
        names += QString::fromUtf8(column.name);
    }
    QString sql;
    // A single row needs no block: a plain INSERT with one positional mark per column.
    if (rows == 1) {
        QString marks;
        for (size_t i = 0; i < columns_.size(); ++i)
            marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table_, names, marks);
    } else {
        QString parameters;
        QString body;
        int n = 0;
        for (int row = 0; row < rows; ++row) {
            QString values;
            for (const Column& column : columns_) {
                const QString name = QStringLiteral("p%1").arg(n++);
                if (!parameters.isEmpty())
                    parameters += QStringLiteral(", ");
                // Each value becomes a typed block input parameter fed by '?'. With 2 columns and
                // 2 rows this gives p0 and p1 for the first row and p2 and p3 for the second, and
                // the body inserts (:p0, :p1) then (:p2, :p3).
                parameters += name + QLatin1Char(' ') + QString::fromUtf8(column.type) + QStringLiteral(" = ?");
                if (!values.isEmpty())
                    values += QStringLiteral(", ");
                values += QLatin1Char(':') + name;
            }
            body += QStringLiteral("insert into %1 (%2) values (%3); ").arg(table_, names, values);
        }
        sql = QStringLiteral("execute block (%1) as begin %2end").arg(parameters, body);
    }
    SqlStatement& statement = connection_.statement(sql);
    // Caching by row count means each block size is prepared once for the object's lifetime.
    statements_.emplace(rows, &statement);
    return statement;
}
