#pragma once
// A prepared statement on one attachment: bind by name or position, execute, walk the rows. Errors
// become DbError carrying the statement text. Connections cache these per statement text, so a
// statement that runs many times is prepared once.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

class SqlStatement {
public:
    // `transactionEpoch`, when given, counts the transactions begun and ended on the attachment: the
    // driver ties a prepared statement to the transaction it was prepared in, so a statement whose epoch
    // is out of date is prepared again before it runs.
    SqlStatement(const QSqlDatabase& database, const QString& sql, const int* transactionEpoch = nullptr);

    const QString& sql() const { return sql_; }

    // Binds ":name" (with or without the colon) or the zero-based position of a "?".
    SqlStatement& bind(const QString& name, const QVariant& value);
    SqlStatement& bind(int position, const QVariant& value);

    // Executes with the bound values; throws DbError. Closes the previous result first.
    SqlStatement& exec();

    bool next() { return query_.next(); }
    QVariant value(int column) const { return query_.value(column); }
    QVariant value(const QString& column) const { return query_.value(column); }
    int columnCount() const;
    QString columnName(int column) const;

    // Releases the result set (keeps the statement prepared).
    void finish() { query_.finish(); }

    QSqlQuery& query() { return query_; }

private:
    void prepare();

    QString sql_;
    QSqlQuery query_;
    const int* transactionEpoch_ = nullptr;
    int preparedEpoch_ = 0;
};

// Database values read as plain numbers and texts: NULL reads as 0 or "".
int IntValue(const QVariant& value);
double RealValue(const QVariant& value);
QString TextValue(const QVariant& value);

// A NULL of the given type, for binding.
QVariant NullOf(QMetaType::Type type);
