#include "support/TestDatabase.h"

#include "database/DbError.h"
#include "database/Schema.h"
#include "database/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>

#include <gtest/gtest.h>

namespace {

// The schema-only database every embedded test copies, so that a test's set-up is a file copy. The
// test run makes it once (MOX_TEST_TEMPLATE names it); a test program run on its own makes its own.
const QString& TemplateFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString shared = qEnvironmentVariable("MOX_TEST_TEMPLATE");
        if (!shared.isEmpty() && QFile::exists(shared))
            return shared;
        const QString file = folder.filePath(QStringLiteral("template.fdb"));
        CreateMoxDatabase(UnattendedParams(file), false);
        return file;
    }();
    return path;
}

} // namespace

QString TestServer() { return qEnvironmentVariable("MOX_TEST_SERVER"); }

QString TestServerFile(const QString& stem)
{
    // The server opens its files as its own user: the test's private folder is out of its reach, so
    // the run names a folder both can write in. Names are unique across the run's test processes.
    const QString folder = qEnvironmentVariable("MOX_TEST_SERVER_DIR");
    if (folder.isEmpty())
        return {};
    static std::atomic<int> counter{0};
    return QDir(folder).filePath(QStringLiteral("%1-%2-%3-%4.fdb")
                                     .arg(stem)
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(++counter)
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

TestDatabase::TestDatabase(Content content)
{
    const QString file = folder_.filePath(QStringLiteral("test.fdb"));
    const QString server = TestServer();
    if (!server.isEmpty()) {
        onServer_ = true;
        const QString serverFile = TestServerFile(QStringLiteral("test"));
        database_ = server + QLatin1Char(':') + (serverFile.isEmpty() ? file : serverFile);
        if (content == Content::Schema)
            CreateMoxDatabase(params(), false);
        else
            CreateDatabaseFile(params(), false);
        return;
    }
    database_ = file;
    if (content == Content::Schema) {
        if (!QFile::copy(TemplateFile(), file))
            throw DbError(QStringLiteral("cannot copy the template database"));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        CreateDatabaseFile(params(), false);
    }
}

TestDatabase::~TestDatabase()
{
    connection_.reset();
    if (onServer_) {
        try {
            DropDatabase(params());
        } catch (const DbError& error) {
            ADD_FAILURE() << "cannot drop the test database: " << error.message().toStdString();
        }
    }
}

ConnectionParams TestDatabase::params() const { return UnattendedParams(database_); }

DbConnection& TestDatabase::connection()
{
    if (!connection_) {
        connection_ = std::make_unique<DbConnection>();
        connection_->setParams(params());
        connection_->open();
    }
    return *connection_;
}

int TestDatabase::scalar(const QString& sql, const std::vector<QVariant>& values)
{
    SqlStatement& statement = connection().execute(sql, values);
    const int value = statement.next() ? IntValue(statement.value(0)) : -1;
    statement.finish();
    return value;
}
