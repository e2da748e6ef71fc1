#pragma once
// A prepared statement of one connection: bind by name (":p1", ":Ident") or by position ("?"), execute,
// walk the rows. Prepared once, it runs in whatever transaction its connection has open when it is
// executed: the innermost explicit transaction, or, without one, a transaction of its own that commits
// right away (a query reads through the connection's read-only read-committed transaction). Errors become
// DbError carrying the statement text.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class DbConnection;

class SqlStatement {
public:
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    const QString& sql() const { return sql_; }

    // Binds ":name" (with or without the colon; every occurrence) or the zero-based position of a
    // parameter. An unknown name or position throws DbError. Values stay bound for later executions;
    // an unbound parameter is NULL.
    SqlStatement& bind(const QString& name, const QVariant& value);
    SqlStatement& bind(int position, const QVariant& value);
    // Binds the values to ":p1", ":p2", ... in order (each name at every place it occurs).
    SqlStatement& bindNumbered(const std::vector<QVariant>& values);
    int parameterCount() const;
    // The values bound now, by position.
    const std::vector<QVariant>& boundValues() const;
    // The text as the engine runs it: named parameters turned into "?".
    const QString& positionalSql() const;
    // The SQL type of a parameter as the statement declares it and of a result column, as written in a
    // declaration ("INTEGER", "VARCHAR(100) CHARACTER SET UTF8", "NUMERIC(9,2)"); "" for a type that
    // cannot be declared so (a blob, an untyped parameter).
    QString parameterType(int position) const;
    QString columnType(int column) const;

    // Executes with the bound values; closes the previous result first. Throws DbError.
    SqlStatement& exec();

    // The next row of a query, or the one row a change hands back (RETURNING, EXECUTE PROCEDURE, an
    // EXECUTE BLOCK with results: such a block hands back one row, which comes with its execution).
    bool next();

    // Column values of the current row: NULL is a null QVariant of the column's type; texts are
    // QString, integers int or qlonglong, decimals and floats double, time stamps QDateTime.
    QVariant value(int column) const;
    QVariant value(const QString& column) const;
    int columnCount() const;
    QString columnName(int column) const;

    // What a result column holds: the type of the values value() hands out for it, the width of a
    // text in characters, and for exact numbers the digits they can hold and those after the point.
    struct ColumnInfo {
        QString name;
        QMetaType::Type type = QMetaType::UnknownType;
        int textLength = 0;
        int precision = 0;
        int scale = 0;
        bool smallInteger = false;
    };
    ColumnInfo columnInfo(int column) const;

    // Rows inserted, updated or deleted by the last execution of a change.
    quint64 affectedRows() const;

    // Closes the result (the statement stays prepared).
    void finish();

private:
    friend class DbConnection;
    struct Impl;
    SqlStatement(DbConnection& connection, const QString& sql);
    // Closes the result when it was opened in that transaction (which is about to end).
    void closeIfIn(const void* transaction);

    QString sql_;
    std::unique_ptr<Impl> d_;
};

// Records the changes a program makes, so that the same workload can be replayed elsewhere (the import
// benchmark replays an import's statements without the model around them). While a recorder is set,
// every statement without a result set (insert, update, delete, execute procedure, execute block; a
// select is not one) is handed to it after it executed successfully, with its text and its bound values by position, in
// the order the statements ran; texts run by executeOnce are not. Process-wide and not thread-safe: set
// it while no statement runs. Unset (the usual case), an execution pays one test of an empty function.
using ChangeRecorder = std::function<void(const QString& sql, const std::vector<QVariant>& values)>;
void SetChangeRecorder(ChangeRecorder recorder);

// Database values read as plain numbers and texts: NULL reads as 0 or "".
int IntValue(const QVariant& value);
double RealValue(const QVariant& value);
QString TextValue(const QVariant& value);

// A NULL of the given type, for binding.
QVariant NullOf(QMetaType::Type type);

// Turns ":name" parameters into "?" outside literals, quoted names and comments; `names` receives the
// name of each position. Statements that already use "?" and PSQL (EXECUTE BLOCK, CREATE, ALTER,
// RECREATE), whose ":name" are variables, are left as they are.
QString PositionalParameters(const QString& sql, QStringList& names);

// The statement with each "?" outside literals, quoted names and comments replaced by `name(position)`
// (zero-based).
QString ReplacePlaceholders(const QString& sql, const std::function<QString(int)>& name);
