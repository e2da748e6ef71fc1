// A database file another program holds: the embedded engine of another process has it open (the
// desktop program, with its import window open on it; not this test, whose open files the tool it starts
// would inherit, the lock on the database with them). The command-line tool says so in Russian wherever the engine's text would show; an import waits
// for it as for another import's lock (saying so once), up to the time the settings give, and then
// either goes on or fails with that reason. Embedded databases only (a server shares its files).
#include "database/DbConnection.h"

#include "support/TestDatabase.h"

#include "ToolRuns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <signal.h>

namespace {

const QString kHeld = QStringLiteral("открыта другой программой");
const QString kWaiting = QStringLiteral("Ожидание: база данных открыта другой программой…");

struct HeldCase {
    const char* name;
    QStringList arguments;  // "DB" stands for the held database, "FILE" for the exchange file, "OUT" for a new one
    int waitSeconds;        // the setting HeldDatabaseWaitSeconds
    int releaseAfterMs;     // when the holder lets the database go (-1: not while the tool runs)
    int signal;             // sent to the tool once it waits (0: none)
    int code;               // the tool's exit code
    bool waits;             // the tool says once that it waits
    bool stored;            // the import's feeders are in the database afterwards
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldDatabase : public ::testing::TestWithParam<HeldCase> {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        const QString source = folder_->filePath(QStringLiteral("source.fdb"));
        file_ = new QString(folder_->filePath(QStringLiteral("exchange.xml")));
        MakeDemoExchangeFile(source, *file_, 3, 2, false, Environment(0));
    }

    static void TearDownTestSuite()
    {
        delete file_;
        delete folder_;
    }

    void SetUp() override
    {
        if (!TestServer().isEmpty())
            GTEST_SKIP() << "a server shares its database files: nothing holds them";
    }

    // Settings of their own for the tool, with the wait for a held database.
    static QProcessEnvironment Environment(int waitSeconds)
    {
        const QString config = folder_->filePath(QStringLiteral("config-%1").arg(waitSeconds));
        const QProcessEnvironment env = ToolEnvironment(config, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        WriteProgramSettings(config, env, {QStringLiteral("HeldDatabaseWaitSeconds=%1").arg(waitSeconds)});
        return env;
    }

    static QTemporaryDir* folder_;
    static QString* file_;
};

QTemporaryDir* HeldDatabase::folder_ = nullptr;
QString* HeldDatabase::file_ = nullptr;

// The desktop program holding `target`, started with the import window open on it.
class Holder {
public:
    Holder(TestDatabase& target, const QString& file, const QProcessEnvironment& env) : target_(target)
    {
        QProcessEnvironment offscreen = env;
        offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program_.setProcessEnvironment(offscreen);
        program_.start(QStringLiteral(MOX_DESKTOP_PROGRAM), {QStringLiteral("I"), target.database(), file});
    }
    ~Holder() { release(); }

    // Whether the program has the file open, within a minute.
    bool holds()
    {
        QElapsedTimer clock;
        clock.start();
        if (!program_.waitForStarted(30000))
            return false;
        const QString file = QFileInfo(target_.database()).canonicalFilePath();
        while (clock.elapsed() < 60000 && ::kill(pid_t(program_.processId()), 0) == 0) {
            for (const QFileInfo& fd : QDir(QStringLiteral("/proc/%1/fd").arg(program_.processId()))
                                           .entryInfoList(QDir::Files | QDir::System))
                if (fd.symLinkTarget() == file)
                    return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Ends the program, which lets the database go.
    void release()
    {
        if (program_.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(program_.processId()), SIGTERM);
        program_.waitForFinished(30000);
    }

private:
    TestDatabase& target_;
    QProcess program_;
};

TEST_P(HeldDatabase, IsNamedInRussianAndAnImportWaitsForIt)
{
    const HeldCase& c = GetParam();
    TestDatabase target;
    target.connection().execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))"),
                                {QVariant(7), QVariant(QStringLiteral("Приёмник"))});
    target.connection().close();
    Holder holder(target, *file_, Environment(0));
    ASSERT_TRUE(holder.holds());

    QStringList arguments;
    for (const QString& a : c.arguments)
        arguments << (a == QLatin1String("DB")     ? target.database()
                      : a == QLatin1String("FILE") ? *file_
                      : a == QLatin1String("OUT")  ? folder_->filePath(QStringLiteral("written.xml"))
                                                   : a);
    QProcess tool;
    tool.setProcessEnvironment(Environment(c.waitSeconds));
    QElapsedTimer clock;
    clock.start();
    tool.start(QStringLiteral(MOX_EXCHANGE_TOOL), arguments);
    ASSERT_TRUE(tool.waitForStarted());
    QString out;
    if (c.signal != 0 || c.releaseAfterMs >= 0) {
        // Until the tool says it waits.
        while (!out.contains(kWaiting) && tool.state() == QProcess::Running && clock.elapsed() < 60000) {
            tool.waitForReadyRead(100);
            out += QString::fromUtf8(tool.readAllStandardOutput());
        }
        ASSERT_TRUE(out.contains(kWaiting)) << out.toStdString();
        if (c.signal != 0)
            ::kill(pid_t(tool.processId()), c.signal);
        if (c.releaseAfterMs >= 0) {
            QThread::msleep(ulong(c.releaseAfterMs));
            holder.release();
        }
    }
    ASSERT_TRUE(tool.waitForFinished(60000));
    const double seconds = double(clock.elapsed()) / 1000;
    out += QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    holder.release();

    EXPECT_EQ(tool.exitCode(), c.code) << out.toStdString() << err.toStdString();
    EXPECT_EQ(out.count(kWaiting), c.waits ? 1 : 0) << out.toStdString();
    // The engine's own words never show.
    EXPECT_FALSE(err.contains(QStringLiteral("engine instance")) || err.contains(QStringLiteral("I/O error")))
        << err.toStdString();
    if (c.code == 1) {
        EXPECT_TRUE(err.startsWith(QStringLiteral("moxexchange: ")) && err.contains(kHeld)) << err.toStdString();
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
        // A wait that gives up does so once its time is over, not before.
        if (c.waits) {
            EXPECT_GE(seconds, c.waitSeconds);
        }
    }
    if (c.signal != 0) {
        EXPECT_LT(seconds, 10.0);
    }
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Fiders")")), c.stored ? 3 : 0) << out.toStdString();
}

const QString kDb = QStringLiteral("DB");
const QString kFile = QStringLiteral("FILE");

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldDatabase,
    ::testing::Values(
        HeldCase{"DbInfo", {QStringLiteral("db-info"), kDb}, 60, -1, 0, 1, false, false},
        HeldCase{"Export", {QStringLiteral("export"), kDb, QStringLiteral("OUT")}, 60, -1, 0, 1, false, false},
        HeldCase{"ImportWithoutWait", {QStringLiteral("import"), kDb, kFile}, 0, -1, 0, 1, false, false},
        HeldCase{"ImportGivesUp", {QStringLiteral("import"), kDb, kFile}, 2, -1, 0, 1, true, false},
        HeldCase{"ImportGoesOnOnceLetGo", {QStringLiteral("import"), kDb, kFile}, 60, 1500, 0, 0, true, true},
        HeldCase{"ImportStoppedWhileWaiting", {QStringLiteral("import"), kDb, kFile}, 60, -1, SIGTERM, 128 + SIGTERM,
                 true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
