#include "database/ImportLock.h"

#include "common/UserInteraction.h"
#include "database/DataRefusal.h"
#include "database/DbError.h"
#include "database/SettingsStore.h"

namespace {

const QString kSelectLocked = QStringLiteral(R"(select GUID from "Locks" where GUID=? with lock)");
const QString kSelectRow = QStringLiteral(R"(select count(*) from "Locks" where GUID=?)");
const QString kInsertRow = QStringLiteral(R"(insert into "Locks" (GUID) values (?))");

} // namespace

QString ImportLockWaitText()
{
    return QStringLiteral("Ожидание: в эту базу данных сейчас импортирует другой пользователь…");
}

QString HeldDatabaseWaitText()
{
    return QStringLiteral("Ожидание: база данных открыта другой программой…");
}

int HeldDatabaseWaitSeconds()
{
    const int setting = ReadRegInteger(QStringLiteral("HeldDatabaseWaitSeconds"));
    return setting >= 0 ? setting : kHeldDatabaseWaitSeconds;
}

ImportHeldWait::ImportHeldWait(DbConnection& connection) : connection_(connection)
{
    connection_.setHeldWait(HeldDatabaseWaitSeconds(), [] { Interaction().showStatus(HeldDatabaseWaitText()); });
}

ImportHeldWait::~ImportHeldWait() { connection_.setHeldWait(0, {}); }

ImportLock::ImportLock(const ConnectionParams& params, const std::function<void()>& waiting, int trySeconds)
{
    connection_.setParams(params);
    connection_.setLockTimeout(trySeconds);
    ensureRow();
    while (!tryTake())
        if (waiting)
            waiting();
}

ImportLock::~ImportLock() { release(); }

void ImportLock::release() noexcept
{
    try {
        while (connection_.transactionIndex() >= 0)
            connection_.rollback();
    } catch (...) {
        // The transaction went with a lost connection; closing below lets go of what is left.
    }
    try {
        connection_.close();
    } catch (...) {
    }
}

void ImportLock::ensureRow()
{
    SqlStatement& count = connection_.statement(kSelectRow);
    count.bind(0, kImportLockKey).exec();
    const bool there = count.next() && count.value(0).toInt() > 0;
    count.finish();
    if (there)
        return;
    try {
        connection_.statement(kInsertRow).bind(0, kImportLockKey).exec();
    } catch (const DbError& error) {
        // Another import made the row meanwhile: it is there, which is all that counts.
        if (!IsDataRefusal(error))
            throw;
    }
}

bool ImportLock::tryTake()
{
    connection_.startTransaction();
    try {
        SqlStatement& take = connection_.statement(kSelectLocked);
        take.bind(0, kImportLockKey).exec();
        const bool taken = take.next();
        take.finish();
        if (taken)
            return true;
        // The row was deleted since: made again, then the next try takes it.
        connection_.rollback();
        ensureRow();
        return tryTake();
    } catch (const DbError& error) {
        try {
            connection_.rollback();
        } catch (const std::exception&) {
            // A connection that is gone took the transaction with it; the error below says why.
        }
        if (!IsLockConflict(error))
            throw;
        return false;
    }
}
