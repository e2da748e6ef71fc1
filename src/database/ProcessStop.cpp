#include "database/ProcessStop.h"

#include "database/FirebirdApi.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_stopRequested{false};
std::atomic<int> g_exitCode{0};

// The state below is made once and never destroyed: the watcher may use it while the process ends.

// The reason is written once, by the first request, before the flag is raised.
struct Reason {
    QMutex mutex;
    QString text;
};
Reason& StopReasonState()
{
    static auto* reason = new Reason;
    return *reason;
}

// The attachments the process holds, and whether each reaches a server.
struct Watched {
    Firebird::IAttachment* attachment;
    bool server;
};
struct WatchedList {
    QMutex mutex;
    std::vector<Watched> attachments;
};
WatchedList& Attachments()
{
    static auto* list = new WatchedList;
    return *list;
}

// Tells each attachment (those to a server only, or all) to cancel or to abort. The attachments are held
// by a reference of their own while the calls run, so that an attachment the main thread lets go
// meanwhile stays a valid object (the call then fails, which is fine): the list's lock is not held
// during calls that may wait on the network.
void CancelAttachments(int how, bool serversOnly)
{
    std::vector<Firebird::IAttachment*> held;
    {
        QMutexLocker lock(&Attachments().mutex);
        for (const Watched& w : Attachments().attachments)
            if (!serversOnly || w.server) {
                w.attachment->addRef();
                held.push_back(w.attachment);
            }
    }
    for (Firebird::IAttachment* attachment : held) {
        try {
            fb::Status status;
            attachment->cancelOperation(&status, how);
        } catch (const Firebird::FbException&) {
            // Nothing running, an attachment already gone, or an engine in the process that has no
            // network connection to close: nothing to cancel.
        }
        attachment->release();
    }
}

QString SignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("сигнал %1").arg(signal);
    }
}

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Waits until `until` (a time of Now()) for a signal of `taken`: its number, or 0 when the time came. A
// signal the process was started with ignored is taken and dropped (the Firebird client's handler would
// not ignore it).
int WaitForSignal(const sigset_t& taken, const sigset_t& ignored, double until)
{
    for (;;) {
        const double left = until - Now();
        if (left <= 0)
            return 0;
        const timespec wait{time_t(left), long((left - double(time_t(left))) * 1e9)};
        siginfo_t info{};
        const int signal = sigtimedwait(&taken, &info, &wait);
        if (signal > 0 && sigismember(&ignored, signal) != 1)
            return signal;
    }
}

// The watcher: waits for a signal (and looks now and then for a request made without one, the desktop
// program's when its display went away); once a stop is requested, takes the steps that follow it, each
// at its time unless a second signal comes first.
void Watch(sigset_t taken, sigset_t ignored, StopHooks hooks)
{
    while (!g_stopRequested.load()) {
        if (const int signal = WaitForSignal(taken, ignored, Now() + 0.5))
            RequestStop(128 + signal, QStringLiteral("работа прервана: программа получила сигнал завершения (%1)")
                                          .arg(SignalName(signal)));
    }
    const double requested = Now();
    if (hooks.stopping)
        hooks.stopping();
    // A statement that set out while the first cancel went out is cancelled by a second one.
    if (!WaitForSignal(taken, ignored, requested + 0.3)) {
        CancelAttachments(fb_cancel_raise, false);
        if (!WaitForSignal(taken, ignored, requested + kCutOffSeconds)) {
            // A server that does not answer: its connections are closed on this side.
            CancelAttachments(fb_cancel_abort, true);
            WaitForSignal(taken, ignored, requested + kForcedExitSeconds);
        }
    }
    if (hooks.forcedExit)
        hooks.forcedExit();
    EndStoppedProcess(g_exitCode.load());
}

} // namespace

void StartStopWatcher(StopHooks hooks)
{
    sigset_t taken;
    sigset_t ignored;
    sigemptyset(&taken);
    sigemptyset(&ignored);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&taken, signal);
        // A signal the process was started with ignored ("nohup", a background job) stays ignored.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            sigaddset(&ignored, signal);
    }
    pthread_sigmask(SIG_BLOCK, &taken, nullptr);
    // Detached: it waits until the process ends, whichever way.
    std::thread(Watch, taken, ignored, std::move(hooks)).detach();
}

void RequestStop(int exitCode, const QString& reason)
{
    {
        QMutexLocker lock(&StopReasonState().mutex);
        if (g_stopRequested.load())
            return;
        StopReasonState().text = reason;
        g_exitCode.store(exitCode);
        g_stopRequested.store(true);
    }
    CancelAttachments(fb_cancel_raise, false);
}

bool StopRequested() { return g_stopRequested.load(); }

int StopExitCode() { return g_exitCode.load(); }

QString StopReason()
{
    QMutexLocker lock(&StopReasonState().mutex);
    return StopReasonState().text;
}

void ThrowIfStopRequested()
{
    if (g_stopRequested.load())
        throw StopRequestedError(StopReason());
}

void EndStoppedProcess(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

namespace fb {

void WatchAttachment(Firebird::IAttachment* attachment, bool server)
{
    QMutexLocker lock(&Attachments().mutex);
    Attachments().attachments.push_back({attachment, server});
}

void UnwatchAttachment(Firebird::IAttachment* attachment)
{
    QMutexLocker lock(&Attachments().mutex);
    std::erase_if(Attachments().attachments, [attachment](const Watched& w) { return w.attachment == attachment; });
}

int WatchedAttachments()
{
    QMutexLocker lock(&Attachments().mutex);
    return int(Attachments().attachments.size());
}

} // namespace fb
