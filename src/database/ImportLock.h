#pragma once
// One import at a time into a database. An import holds this lock from before it compares reference
// books and plans until its write transaction has ended; a second import into the same database waits
// for it and then sees everything the first one committed.
//
// The lock is a row lock on the row of "Locks" whose GUID is 0 (the database as a whole), held by a
// transaction of a connection of its own (the same database and login as the import's), so that it is
// independent of the import's write transaction. The transaction never commits: releasing the lock
// rolls it back and leaves the database as it was. A database without that row gets it on the first
// import (an insert, which every user of the database may do).

#include "database/DbConnection.h"

#include <functional>

// The row of "Locks" that stands for the whole database.
inline constexpr qint32 kImportLockKey = 0;

// What a waiting import tells the user.
QString ImportLockWaitText();

// An import's target held by another program (the engine of another process has the file open) is
// waited for as the import lock is: the import says so (HeldDatabaseWaitText(), through the status
// line) and tries again, for HeldDatabaseWaitSeconds() at most, then fails with the reason.
QString HeldDatabaseWaitText();
inline constexpr int kHeldDatabaseWaitSeconds = 120;
// The settings value "HeldDatabaseWaitSeconds" when set (0: no wait), else kHeldDatabaseWaitSeconds.
int HeldDatabaseWaitSeconds();

// While it lives, `connection` waits so when it attaches to a database another program holds.
class ImportHeldWait {
public:
    explicit ImportHeldWait(DbConnection& connection);
    ~ImportHeldWait();
    ImportHeldWait(const ImportHeldWait&) = delete;
    ImportHeldWait& operator=(const ImportHeldWait&) = delete;

private:
    DbConnection& connection_;
};

class ImportLock {
public:
    // Takes the lock on the database of `params`, trying again for as long as another connection holds
    // it: each try waits at most `trySeconds` (1 to 255) for the holder to let go, and each try that
    // finds it held calls `waiting`. Throws DbError when the database cannot be reached or refuses the
    // lock for any other reason.
    ImportLock(const ConnectionParams& params, const std::function<void()>& waiting, int trySeconds = 1);
    // Releases the lock.
    ~ImportLock();
    ImportLock(const ImportLock&) = delete;
    ImportLock& operator=(const ImportLock&) = delete;

    // Lets the lock go now (the destructor then has nothing left to do). Never throws: a connection that
    // is gone has let the lock go with it.
    void release() noexcept;
    bool held() const { return connection_.transactionIndex() >= 0; }

private:
    // Makes the lock row when the database lacks it (committed at once).
    void ensureRow();
    // One try: true when the lock is taken.
    bool tryTake();

    DbConnection connection_;
};
