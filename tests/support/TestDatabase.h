#pragma once
// A fresh database for one test. By default an embedded database file in a temporary folder, copied
// from a schema-only template made once per test program; when MOX_TEST_SERVER names a Firebird server
// ("localhost/3050"), the database is created on that server instead (same tests, real server), in the
// folder MOX_TEST_SERVER_DIR names.

#include "support/QtPrinters.h"
#include "database/DbConnection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TestDatabase {
public:
    enum class Content { Schema, Empty };
    explicit TestDatabase(Content content = Content::Schema);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The database string a connection is given (a file path, or server:path).
    const QString& database() const { return database_; }
    ConnectionParams params() const;

    // An open connection for filling and checking; closed before the database is dropped.
    DbConnection& connection();

    // Runs a query that returns one integer (count(*) and the like).
    int scalar(const QString& sql, const std::vector<QVariant>& values = {});

private:
    QTemporaryDir folder_;
    QString database_;
    bool onServer_ = false; // made on the test server (and dropped there)
    std::unique_ptr<DbConnection> connection_;
};

// The server named by MOX_TEST_SERVER, empty for the embedded engine.
QString TestServer();

// A new, unused file name for a database on the test server, in the folder MOX_TEST_SERVER_DIR names
// (a folder the server's own user can write in); empty when no such folder is named.
QString TestServerFile(const QString& stem);
