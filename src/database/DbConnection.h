#pragma once
// A connection to one Firebird database: a plain file path opens it with the embedded engine,
// "host:path" or "host/port:path" reaches a server. It opens by itself when the first statement runs,
// caches prepared statements by their text and keeps a stack of nested transactions.
//
// Nested transactions are independent read-committed transactions of the one attachment; statements
// always run in the innermost open transaction. Without an open transaction every change commits by
// itself and queries read the latest committed data, or, with snapshot reads on, one snapshot of it.

#include "database/SqlStatement.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
}
class DbConnection;
class DbError;
namespace fb {
class Status;
// Cuts a connection off from its attachment when a call on it failed because the attachment is gone.
void CutOffIfLost(DbConnection& connection, const DbError& error);
}

// Rows a connection holds back to write several at a time (see InsertBatch.h). The connection has them
// written before any other statement runs, before a nested transaction starts and before a commit,
// so that every statement sees what was queued before it; a rollback drops them.
class PendingWrites {
public:
    virtual ~PendingWrites() = default;
    virtual void writePending() = 0;
    virtual void dropPending() = 0;
};

struct ConnectionParams {
    QString database;  // file path or server string
    QString userName;
    QString password;
    QString charset = QStringLiteral("UTF8");
};

// True for "host:path" and "host/port:path" (a one-letter host is a drive letter, not a server).
bool IsServerDatabaseString(const QString& database);

// How many attachments the connections of the process hold now.
int OpenAttachmentCount();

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

    // A statement prepared for one use and not kept (texts that are made up once, such as a query over
    // a given list of keys). It must not outlive the connection's attachment.
    std::unique_ptr<SqlStatement> prepareOnce(const QString& sql);

    // Prepares (cached), binds the values in order of their placeholders and executes.
    SqlStatement& execute(const QString& sql, const std::vector<QVariant>& values = {});

    // Runs a statement that is not worth caching (DDL, one-off probes).
    void executeOnce(const QString& sql);

    // What open() does when it finds the database held by another program (IsDatabaseHeld: the engine of
    // another process has the file open): with `seconds` > 0 it calls `waiting` and tries again every
    // half second, for `seconds` at most, and then fails with the engine's error; with 0 (as set at
    // first) it fails at once. A stop request ends the wait (database/ProcessStop.h).
    void setHeldWait(int seconds, std::function<void()> waiting);

    // How long a change waits for a row that another transaction holds before it fails with a lock
    // conflict (seconds, 1 to 255); it takes effect for the transactions started afterwards.
    void setLockTimeout(int seconds) { lockTimeout_ = seconds; }
    int lockTimeout() const { return lockTimeout_; }

    // The rows held back to be written later (nullptr: none); the holder unsets itself before it goes.
    void setPendingWrites(PendingWrites* pending) { pending_ = pending; }
    PendingWrites* pendingWrites() const { return pending_; }
    // Has the rows held back written now (nothing while they are being written).
    void writePending();

    // Whether the attachment is gone: a call on it failed with an error that says so (the server, the
    // network or an administrator ended it; IsLostConnection). Such a connection is cut off at once: its
    // end of the network connection is closed on this side and nothing more is sent on it, neither a
    // rollback nor a detach (a server that has answered "connection shutdown" may never read what comes
    // after, and a request it does not read is waited for without end). The server rolls back what the
    // attachment left open. While a transaction level is still open every statement, commit and new
    // level throws the error that cut it off; the rollback lets the attachment go (it throws that error
    // too), and so does close(), without the work before a disconnect. With no level open, the next
    // statement or level attaches anew.
    bool lost() const { return lost_ != nullptr; }

    // Nested transactions. Commit and rollback with no open transaction throw std::out_of_range. A
    // rollback that fails ends its level all the same; when the server no longer answers for the
    // attachment (it ended it, or the connection broke), the attachment is let go as well, without the
    // work before a disconnect, and the next statement attaches anew.
    void startTransaction();
    void commit();
    void rollback();
    int transactionIndex() const { return int(transactions_.size()) - 1; }
    // Capacity of the handle array: grows by 4 whenever a level goes past it.
    int transactionCapacity() const { return capacity_; }

    // Snapshot reads (for work that must see the database as of one moment, such as an export). While
    // they are on, the queries that run outside an explicit transaction share one read-only snapshot
    // (concurrency) transaction, started by the first of them: they see the database as it stood then,
    // whatever other connections commit meanwhile. A level started by startTransaction() while no
    // explicit transaction is open (or inside such a level) is a savepoint of that snapshot, so what
    // runs in it sees the same data; it may fill temporary tables of transaction scope ("tmpGUIDs")
    // and nothing else, and its rollback takes those rows back. Switching them off with no such level
    // open ends the snapshot (std::logic_error otherwise); closing the connection ends it too, and the
    // first query after the connection opens again starts a new one.
    void setSnapshotReads(bool on);
    bool snapshotReads() const { return snapshot_; }

private:
    friend class SqlStatement;
    friend void fb::CutOffIfLost(DbConnection& connection, const DbError& error);
    // What statements run in (all open the connection when it is closed).
    Firebird::IAttachment* attachment();
    Firebird::ITransaction* explicitTransaction() const;   // the innermost one, or none
    Firebird::ITransaction* readTransaction();             // read-only, read committed, kept open
    Firebird::ITransaction* beginChangeTransaction();      // a read-committed one the caller ends
    // Runs a change in the innermost explicit transaction, or in one of its own that commits when the
    // change succeeds and rolls back when it fails. Errors become DbError naming `sql`.
    void runChange(const QString& sql, const std::function<void(fb::Status&, Firebird::ITransaction*)>& work);
    void endTransaction(bool commit);
    void closeResultsOf(Firebird::ITransaction* transaction);
    // Runs a statement without parameters in `transaction` (savepoint commands).
    void runIn(Firebird::ITransaction* transaction, const QString& sql);
    void endReadTransaction();
    // Closes without the work before a disconnect: statements, transactions (rolled back), attachment.
    void releaseAttachment();
    // Lets the attachment go when the server no longer answers for it.
    void releaseIfLost();
    // Cuts the connection off when `error` says the attachment is gone (see lost()).
    void cutOffIfLost(const DbError& error);
    // Throws the error that cut the connection off, if one did.
    void throwIfLost() const;
    // Before a statement or level: a connection cut off with no level open lets its attachment go, so
    // that what follows attaches anew; with a level open it throws the error that cut it off.
    void reattachIfLost();

    ConnectionParams params_;
    Firebird::IAttachment* attachment_ = nullptr;
    Firebird::ITransaction* read_ = nullptr;
    std::vector<Firebird::ITransaction*> transactions_;
    // Per level: 0 for a transaction of its own, otherwise the number of its savepoint in the snapshot.
    std::vector<int> savepoints_;
    int lastSavepoint_ = 0;
    bool snapshot_ = false;
    int capacity_ = 1;
    int lockTimeout_ = 30; // fb::kLockTimeoutSeconds
    int heldWaitSeconds_ = 0;
    std::function<void()> heldWaiting_;
    std::map<QString, std::unique_ptr<SqlStatement>> statements_;
    PendingWrites* pending_ = nullptr;
    bool writingPending_ = false;
    std::unique_ptr<DbError> lost_; // what cut the connection off
};

// Snapshot reads on a connection for as long as the scope lives (what was set before comes back).
class SnapshotReads {
public:
    explicit SnapshotReads(DbConnection& connection);
    ~SnapshotReads();
    SnapshotReads(const SnapshotReads&) = delete;
    SnapshotReads& operator=(const SnapshotReads&) = delete;

private:
    DbConnection& connection_;
    bool before_;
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
