#pragma once
// A connection to one Firebird database: a plain file path opens it with the embedded engine,
// "host:path" or "host/port:path" reaches a server. It opens by itself when the first statement runs,
// caches prepared statements by their text and keeps a stack of nested transactions.
//
// Nested transactions are independent: each level runs on an attachment of its own (level 0 on the
// connection's first attachment, deeper levels on further attachments opened when first needed), and
// statements always run in the innermost open transaction. Without an open transaction every statement
// commits by itself.

#include "database/SqlStatement.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct ConnectionParams {
    QString database;  // file path or server string
    QString userName;
    QString password;
    QString charset = QStringLiteral("UTF8");
};

// True for "host:path" and "host/port:path" (a one-letter host is a drive letter, not a server).
bool IsServerDatabaseString(const QString& database);

class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    const ConnectionParams& params() const { return params_; }
    // Changing the parameters closes the connection; the next statement opens it again.
    void setParams(const ConnectionParams& params);
    void setDatabase(const QString& database);

    void open(); // throws DbError
    void close();
    bool isOpen() const;

    // Run after each successful open and before each close of an open connection.
    std::function<void()> afterConnect;
    std::function<void()> beforeDisconnect;

    // The prepared statement for this text in the innermost open transaction (opens the connection
    // when it is closed). The reference stays valid until the connection closes.
    SqlStatement& statement(const QString& sql);

    // Prepares (cached), binds the values in order of their placeholders and executes.
    SqlStatement& execute(const QString& sql, const std::vector<QVariant>& values = {});

    // Runs a statement that is not worth caching (DDL, one-off probes).
    void executeOnce(const QString& sql);

    // Nested transactions. Commit and rollback with no open transaction throw std::out_of_range.
    void startTransaction();
    void commit();
    void rollback();
    int transactionIndex() const { return transactionIndex_; }
    // Capacity of the handle array: grows by 4 whenever a level goes past it.
    int transactionCapacity() const { return capacity_; }

    // The driver's attachment of the innermost open transaction (the first attachment when none is open).
    QSqlDatabase currentDatabase();

private:
    struct Attachment;
    Attachment& attachment(int level);
    Attachment& current();
    void openAttachment(Attachment& attachment);
    void endTransaction(bool commit);

    ConnectionParams params_;
    QString name_;
    std::vector<std::unique_ptr<Attachment>> attachments_;
    int transactionIndex_ = -1;
    int capacity_ = 1;
};

// Creates a new, empty database file (UTF8, dialect 3). Forced writes off suits scratch and demo
// databases that trade durability for speed. Throws DbError, e.g. when the file exists.
void CreateDatabaseFile(const ConnectionParams& params, bool forcedWrites = true);

// Runs a script of statements separated by ";" (isql's "SET TERM" changes the terminator).
void RunScript(DbConnection& connection, const QString& script);

// Splits a script into statements, outside string literals, quoted names and comments.
std::vector<QString> SplitScript(const QString& script);

// Drops (deletes) a database; nobody else may be attached. Throws DbError.
void DropDatabase(const ConnectionParams& params);
