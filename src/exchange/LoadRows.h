#pragma once
// Internal to the loaders: one-off queries over lists of keys, read column by column with the rules of
// the model (NULL as 0, 16-bit members range-checked).

#include "database/DbConnection.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// "k1,k2,..." of keys[from, to).
QString KeyText(const std::vector<qint32>& keys, size_t from, size_t to);

using Keys = std::vector<qint32>;

// Runs `work` for consecutive slices of at most `size` keys (a statement holds one slice).
void ForEachSlice(const Keys& keys, size_t size, const std::function<void(const Keys& slice)>& work);

// Keys per statement. The engine tests a row against the whole list, so a row costs in proportion to the
// list's length: lists of some tens of keys keep that small while statements stay few.
inline constexpr size_t kKeysPerStatement = 50;

// A query on the database that loading reads (the source's connection, handed down by the loader).
class Rows {
public:
    // Prepares and runs a statement made for this one use.
    Rows(DbConnection& source, const QString& sql);
    // Runs a cached statement with the values bound in order.
    Rows(DbConnection& source, const QString& sql, const std::vector<QVariant>& values);
    // Runs a cached statement over a slice of keys: every "{keys}" in the text stands for a list of
    // kKeysPerStatement parameters that receive the slice (the rest NULL, which matches nothing), so
    // that all slices share one prepared statement.
    Rows(DbConnection& source, const QString& sql, const Keys& slice);
    ~Rows();

    bool next() { return statement().next(); }
    // The index of a column by name (the first of that name); throws DbError when there is none.
    int column(const char* name) const;
    bool isNull(int column) const { return value(column).isNull(); }
    QVariant value(int column) const { return statement().value(column); }
    qint32 i32(int column) const;
    // A 16-bit member's value; RangeError when it does not fit.
    qint16 i16(int column, const char* member) const;
    double real(int column) const;
    QString text(int column) const;
    QDateTime dateTime(int column) const;
    int columnCount() const { return statement().columnCount(); }
    QString columnName(int column) const { return statement().columnName(column); }

private:
    SqlStatement& statement() const { return owned_ ? *owned_ : *cached_; }

    std::unique_ptr<SqlStatement> owned_;
    SqlStatement* cached_ = nullptr;
};

// Range check of a 16-bit member.
qint16 To16(qint64 value, const char* member);
