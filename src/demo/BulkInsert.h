#pragma once
// Fast inserts of many rows into one table: rows are buffered and written several at a time by one
// prepared EXECUTE BLOCK whose input parameters carry the values of all its rows, so that a round trip
// through the driver serves many rows. Every value is bound; the statement text holds only names and
// our own counts.
//
// Foreign keys are checked when a statement runs, so a table names the tables its rows point into:
// before it writes, the buffered rows of those tables are written first.

#include "database/DbConnection.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <map>
#include <vector>

class BulkInsert {
public:
    struct Column {
        const char* name; // as written in SQL: "\"Name\"" or GUID
        const char* type; // type of the block parameter: INTEGER, DOUBLE PRECISION, VARCHAR(48), ...
    };

    // Statements are prepared in the connection's innermost transaction when first needed; the object
    // must not outlive that transaction.
    BulkInsert(DbConnection& connection, const char* table, std::initializer_list<Column> columns,
               std::initializer_list<BulkInsert*> parents = {});
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // Buffers one row (values in column order; an invalid QVariant is NULL) and writes a full block.
    void add(std::initializer_list<QVariant> values);

    // Writes every buffered row (and first those of the parent tables). Throws DbError.
    void flush();

    qint64 rowsAdded() const { return added_; }

private:
    SqlStatement& statementFor(int rows);
    void write(int firstRow, int rows);
    void flushParents();

    DbConnection& connection_;
    QString table_;
    std::vector<Column> columns_;
    std::vector<BulkInsert*> parents_;
    int blockRows_ = 1;
    std::vector<QVariant> pending_;
    std::map<int, SqlStatement*> statements_;
    qint64 added_ = 0;
};
