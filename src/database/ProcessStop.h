#pragma once
// Stopping the process when it is told to end (SIGTERM, SIGINT, SIGHUP) or its display went away: the
// work in progress is interrupted, what it had not committed is rolled back, the attachments are let go
// and the process ends with a non-zero code.
//
// The signals are taken by a watcher thread of our own. StartStopWatcher() blocks them in the calling
// thread, which must be the main thread before any other thread exists: every thread started later (the
// Firebird engine's, Qt's) inherits the block, and only the watcher takes them. The Firebird client puts
// handlers of its own on SIGINT and SIGTERM at the first attachment (they shut the engine down under the
// program's feet and let the process run on without it); a signal blocked in every thread never reaches
// them.
//
// A stop request tells every attachment the process holds to cancel what it runs (a statement waiting for
// a lock or for the server comes back with an error at once), and from then on every statement, fetch,
// new transaction, commit and attachment of the database layer fails with StopRequestedError: the work
// unwinds, and its rollback and the release of the attachments still run (an engine in the process
// writes out the pages it holds in its cache on the way: at most its cache, a few seconds with forced
// writes). When the process has not ended kCutOffSeconds after the request, the attachments to a server
// are cut off (their network connections closed; the server rolls back what they left); when it has not
// ended kForcedExitSeconds after the request, or a second signal comes, the watcher ends it (an engine
// in the process leaves its uncommitted work behind as a dead transaction, which the next attachment
// ignores: the database file is consistent on disk at every moment).

#include "database/DbError.h"

#include <functional>

inline constexpr int kCutOffSeconds = 3;
inline constexpr int kForcedExitSeconds = 10;

// The error of every database call made after a stop request.
class StopRequestedError : public DbError {
public:
    using DbError::DbError;
};

struct StopHooks {
    // Runs on the watcher thread once the attachments were told to cancel (the desktop program ends its
    // event loops from here).
    std::function<void()> stopping;
    // Runs on the watcher thread right before it ends the process (the last words on stderr).
    std::function<void()> forcedExit;
};

// Takes SIGTERM, SIGINT and SIGHUP (a signal the process was started with ignored is taken all the same,
// and dropped). Call it first thing in main, before any thread is started. Once per process.
void StartStopWatcher(StopHooks hooks);

// Asks the process to stop, from any thread; the first request counts. `exitCode` is the code the
// process ends with, `reason` says why in the user's words.
void RequestStop(int exitCode, const QString& reason);

bool StopRequested();
int StopExitCode();   // 0 while no stop was requested
QString StopReason(); // "" while no stop was requested

// Throws StopRequestedError once a stop was requested.
void ThrowIfStopRequested();

// Ends the process at once with `code`, after flushing stdout and stderr: no clean-up at exit runs. The
// programs end so when a stop was requested, once ReleaseDataModules() has let the attachments go; the
// Firebird client's own clean-up at exit, with nothing left to end, can still wait seconds for its
// threads.
[[noreturn]] void EndStoppedProcess(int code);
