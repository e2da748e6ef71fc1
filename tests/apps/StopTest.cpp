// Both programs told to end while they hold a database: by SIGTERM, SIGINT or SIGHUP, and the desktop
// program also by the loss of its display. Each runs as a child process on a target made for the test
// (embedded, or on the run's server); it must end within seconds with the stop's code, leave nothing of
// an import in the target, and let another process (the test) open the target right away.
#include "database/DbConnection.h"

#include "support/TestDatabase.h"

#include "ToolRuns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include <signal.h>

namespace {

// An orderly end (rollback, release of the attachments) comes well before the watcher's forced end
// (kForcedExitSeconds).
constexpr double kEndsWithinSeconds = 8;

const char* SignalName(int signal)
{
    return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
}

class ProgramStop : public ::testing::Test {
protected:
    // The exchange file of a demo network of `feeders`, made once for a suite.
    static void MakeExchangeFile(int feeders)
    {
        folder_ = new QTemporaryDir;
        const QString source = folder_->filePath(QStringLiteral("source.fdb"));
        file_ = new QString(folder_->filePath(QStringLiteral("exchange.xml")));
        WriteProgramSettings(folder_->filePath(QStringLiteral("config")), Environment());
        MakeDemoExchangeFile(source, *file_, feeders, 5, true, Environment());
    }

    static void TearDownTestSuite()
    {
        delete file_;
        delete folder_;
    }

    // The programs' environment: settings in a folder of the test's own; credentials from the run (the
    // server's) or the embedded engine's defaults.
    static QProcessEnvironment Environment() { return ToolEnvironment(folder_->filePath(QStringLiteral("config"))); }

    // A target holding one company; no connection of the test stays on it (an embedded database is
    // one process's at a time).
    static std::unique_ptr<TestDatabase> Target()
    {
        auto target = std::make_unique<TestDatabase>();
        target->connection().execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))"),
                                     {QVariant(77), QVariant(QStringLiteral("Приёмник"))});
        target->connection().close();
        return target;
    }

    // Waits until the child has attached the target: its file is among the child's open files (the
    // embedded engine), or the server lists an attachment of the child.
    static bool Attached(QProcess& child, TestDatabase& target)
    {
        if (!child.waitForStarted(30000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && child.processId() > 0 && ::kill(pid_t(child.processId()), 0) == 0) {
            if (TestServer().isEmpty()) {
                const QDir fds(QStringLiteral("/proc/%1/fd").arg(child.processId()));
                for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
                    if (fd.symLinkTarget() == QFileInfo(target.database()).canonicalFilePath())
                        return true;
            } else {
                const int attachments =
                    target.scalar(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$REMOTE_PID=?"),
                                  {QVariant(qint64(child.processId()))});
                target.connection().close();
                if (attachments > 0)
                    return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    // Signals the child and waits for its end; the seconds it took.
    static double StopAndWait(QProcess& child, int signal)
    {
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(child.processId()), signal);
        EXPECT_TRUE(child.waitForFinished(60000));
        return double(clock.elapsed()) / 1000;
    }

    static QTemporaryDir* folder_;
    static QString* file_;
};

QTemporaryDir* ProgramStop::folder_ = nullptr;
QString* ProgramStop::file_ = nullptr;

// Importing a 300-feeder file takes seconds, so that a signal a moment after the start meets the
// import at work.
class ImportStop : public ProgramStop, public ::testing::WithParamInterface<int> {
protected:
    static void SetUpTestSuite() { MakeExchangeFile(300); }
};

TEST_P(ImportStop, RollsBackReleasesTheTargetAndEndsWithinSeconds)
{
    const int signal = GetParam();
    auto target = Target();
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start(QStringLiteral(MOX_EXCHANGE_TOOL), {QStringLiteral("import"), target->database(), *file_,
                                                   QStringLiteral("--samples"), QStringLiteral("--results")});
    ASSERT_TRUE(Attached(tool, *target)) << tool.readAllStandardError().toStdString();
    QThread::msleep(700); // reading the file or storing it

    const double seconds = StopAndWait(tool, signal);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_LT(seconds, kEndsWithinSeconds) << err.toStdString();
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 128 + signal) << err.toStdString();
    // One Russian line that says why.
    const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("moxexchange: ")) && lines[0].contains(QStringLiteral("прервана")) &&
                lines[0].contains(QLatin1String(SignalName(signal))))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("не завершилась вовремя"))) << err.toStdString();

    // Opened at once by this process: nothing of the import is there.
    for (const char* table : {"PES", "Fiders", "Nodes", "Lines", "LVFiders", "PSamples", "MVResults"})
        EXPECT_EQ(target->scalar(QStringLiteral("select count(*) from \"%1\"").arg(QLatin1String(table))), 0) << table;
}

INSTANTIATE_TEST_SUITE_P(Signals, ImportStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(SignalName(info.param)); });

// The desktop program with the import window open on the target (the command-line import), on Qt's
// offscreen platform.
class DesktopStop : public ProgramStop, public ::testing::WithParamInterface<int> {
protected:
    static void SetUpTestSuite() { MakeExchangeFile(3); }
};

TEST_P(DesktopStop, ReleasesTheTargetAndEndsWithinSeconds)
{
    const int signal = GetParam();
    auto target = Target();
    QProcess program;
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(MOX_DESKTOP_PROGRAM), {QStringLiteral("I"), target->database(), *file_});
    ASSERT_TRUE(Attached(program, *target));
    QThread::msleep(300);

    const double seconds = StopAndWait(program, signal);
    EXPECT_LT(seconds, kEndsWithinSeconds);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + signal);
    EXPECT_EQ(target->scalar(QStringLiteral(R"(select count(*) from "AOEnergo")")), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, DesktopStop, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(SignalName(info.param)); });

// The display goes away under the desktop program (an X server of the test's own, Xvfb, ends), alone or
// together with a SIGTERM, as when a session ends.
class DisplayLoss : public ProgramStop, public ::testing::WithParamInterface<bool> {
protected:
    static void SetUpTestSuite() { MakeExchangeFile(3); }
};

TEST_P(DisplayLoss, ReleasesTheTargetAndEndsWithinSeconds)
{
    const bool withSignal = GetParam();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "needs Xvfb (package xvfb)";
    QProcess display;
    display.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    ASSERT_TRUE(display.waitForReadyRead(30000)) << display.readAllStandardError().toStdString();
    const QString number = QString::fromLatin1(display.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(number.isEmpty());

    auto target = Target();
    QProcess program;
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(MOX_DESKTOP_PROGRAM), {QStringLiteral("I"), target->database(), *file_});
    ASSERT_TRUE(Attached(program, *target)) << program.readAllStandardError().toStdString();
    QThread::msleep(300);

    QElapsedTimer clock;
    clock.start();
    display.terminate();
    if (withSignal)
        ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_LT(double(clock.elapsed()) / 1000, kEndsWithinSeconds);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_EQ(target->scalar(QStringLiteral(R"(select count(*) from "AOEnergo")")), 1);
    display.waitForFinished(10000);
}

INSTANTIATE_TEST_SUITE_P(Display, DisplayLoss, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "WithSigterm" : "Alone"); });

} // namespace
