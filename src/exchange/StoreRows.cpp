#include "exchange/StoreRows.h"

#include "common/Value.h"
#include "database/DataModules.h"
#include "database/DbError.h"
#include "database/DbMessage.h"

DbConnection& TargetConnection() { return RefData().SQLConnection; }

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
