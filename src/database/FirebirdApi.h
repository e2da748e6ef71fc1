#pragma once
// Internal to the connection layer: the Firebird client's own interface, its status handling and the
// parameter blocks the layer builds.

#include "database/DbConnection.h"
#include "database/DbError.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

namespace fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// A status for one call; errors of the call raise Firebird::FbException.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// The engine's message of a failed call, one line per status entry.
QString ErrorText(const Firebird::FbException& error);

// A failed call as DbError: the engine's message, its status entries and the system's error number.
DbError ErrorOf(const Firebird::FbException& error, const QString& statement = {});

// Runs a call of the client interface; its failure becomes DbError (with the statement, when given).
template <class Call>
auto Guard(const QString& statement, Call call)
{
    try {
        Status status;
        return call(status);
    } catch (const Firebird::FbException& error) {
        throw ErrorOf(error, statement);
    }
}

// Runs a call on an object of `connection`'s attachment, as Guard does; when its failure says that the
// attachment is gone, the connection is cut off from it as well (DbConnection::lost()).
template <class Call>
auto Guard(DbConnection& connection, const QString& statement, Call call)
{
    try {
        Status status;
        return call(status);
    } catch (const Firebird::FbException& failure) {
        DbError error = ErrorOf(failure, statement);
        CutOffIfLost(connection, error);
        throw error;
    }
}

// Whether a call failed with "operation was cancelled".
bool Cancelled(const Firebird::FbException& error);

// Runs a call that ends an object of an attachment (a rollback, a detach). A cancel request that reached
// the attachment while nothing ran on it (a stop's, database/ProcessStop.h) fails the next call made on
// it; that call is made once more.
template <class Call>
void EndPastCancel(Status& status, Call call)
{
    try {
        call(status);
    } catch (const Firebird::FbException& error) {
        if (!Cancelled(error))
            throw;
        status.init();
        call(status);
    }
}

// Attachment parameters: credentials, the UTF8 connection character set; for a new database also page
// size, dialect, default character set and forced writes.
QByteArray AttachParameters(const ConnectionParams& params, bool create, bool forcedWrites);

enum class TransactionKind { Change, Read, Snapshot };
// How long a change waits for a row another transaction holds, unless the connection says otherwise.
inline constexpr int kLockTimeoutSeconds = 30;
// Change and Read: read committed, record versions; changes wait for locks up to `lockTimeout` seconds
// (1 to 255), reads are read-only. Snapshot: read-only concurrency (every statement sees the database as
// it stood when the transaction started); it may still fill temporary tables of transaction scope.
QByteArray TransactionParameters(TransactionKind kind, int lockTimeout = kLockTimeoutSeconds);

// The database string Firebird is given (file paths made absolute).
QByteArray DatabaseString(const QString& database);

// The attachments a stop request cancels (database/ProcessStop.h): a connection adds its attachment when
// it attaches and takes it away before it lets it go.
void WatchAttachment(Firebird::IAttachment* attachment, bool server);
void UnwatchAttachment(Firebird::IAttachment* attachment);
int WatchedAttachments();

// Releases an interface object once (tolerates null).
template <class T>
void Release(T*& object)
{
    if (object) {
        object->release();
        object = nullptr;
    }
}

} // namespace fb
