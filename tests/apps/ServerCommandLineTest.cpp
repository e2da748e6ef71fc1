// The command-line tool on a Firebird server, run by an ordinary account: the owner (SYSDBA) makes the
// databases, another user looks into one, exports it and imports the file into the other with nothing
// but the rights the schema grants. Run only against a server (MOX_TEST_SERVER, MOX_TEST_SERVER_DIR and
// the second account of the test run).
#include "database/DbConnection.h"
#include "database/DbError.h"

#include "support/TestDatabase.h"

#include "ToolRuns.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Account {
    QString user;
    QString password;
};

class ServerCommandLine : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Account owner{qEnvironmentVariable("ISC_USER"), qEnvironmentVariable("ISC_PASSWORD")};
    Account other{qEnvironmentVariable("MOX_TEST_OTHER_USER"), qEnvironmentVariable("MOX_TEST_OTHER_PASSWORD")};
    std::vector<QString> made;

    void SetUp() override
    {
        if (TestServer().isEmpty() || TestServerFile(QStringLiteral("cli")).isEmpty() || other.user.isEmpty())
            GTEST_SKIP() << "needs a Firebird server with a second account (MOX_TEST_SERVER, MOX_TEST_SERVER_DIR, "
                            "MOX_TEST_OTHER_USER)";
    }

    void TearDown() override
    {
        for (const QString& database : made) {
            ConnectionParams params;
            params.database = database;
            params.userName = owner.user;
            params.password = owner.password;
            try {
                DropDatabase(params);
            } catch (const DbError& error) {
                ADD_FAILURE() << "cannot drop " << database.toStdString() << ": " << error.message().toStdString();
            }
        }
    }

    ToolRun Tool(const Account& account, const QStringList& arguments)
    {
        return RunTool(arguments, ToolEnvironment(folder.filePath(QStringLiteral("config")), account.user, account.password));
    }

    // A new database on the server, made by the owner with create-db.
    QString Create(const QStringList& options)
    {
        const QString database = TestServer() + QLatin1Char(':') + TestServerFile(QStringLiteral("cli"));
        const ToolRun run = Tool(owner, QStringList{QStringLiteral("create-db"), database} + options);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        if (run.code == 0)
            made.push_back(database);
        return database;
    }

    // The first column of every row a query gives, read as the owner.
    QStringList Values(const QString& database, const QString& sql)
    {
        DbConnection connection;
        ConnectionParams params;
        params.database = database;
        params.userName = owner.user;
        params.password = owner.password;
        connection.setParams(params);
        SqlStatement& query = connection.execute(sql);
        QStringList values;
        while (query.next())
            values << query.value(0).toString();
        return values;
    }

    int Count(const QString& database, const char* table)
    {
        const QStringList count = Values(database, QStringLiteral("select count(*) from \"%1\"").arg(QLatin1String(table)));
        return count.isEmpty() ? -1 : count.front().toInt();
    }
};

TEST_F(ServerCommandLine, OrdinaryUserSeesTheVersionExportsAndImports)
{
    const QString source = Create({QStringLiteral("--demo"), QStringLiteral("--feeders"), QStringLiteral("4"),
                                   QStringLiteral("--seed"), QStringLiteral("5")});
    const QString target = Create({QStringLiteral("--company"), QStringLiteral("Приёмник")});
    ASSERT_EQ(made.size(), 2u);

    const ToolRun info = Tool(other, {QStringLiteral("db-info"), source});
    ASSERT_EQ(info.code, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Firebird версия 3."))) << info.out.toStdString();
    EXPECT_FALSE(info.out.contains(QStringLiteral("1.5.0 или младше"))) << info.out.toStdString();

    const QString file = folder.filePath(QStringLiteral("exchange.xml"));
    const ToolRun exported = Tool(other, {QStringLiteral("export"), source, file, QStringLiteral("--samples"),
                                          QStringLiteral("--results")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();

    const ToolRun imported = Tool(other, {QStringLiteral("import"), target, file, QStringLiteral("--samples"),
                                          QStringLiteral("--results")});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Фидеры: новых 4 (записано 4)"))) << imported.out.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Пропущено: 0"))) << imported.out.toStdString();
    EXPECT_EQ(Count(target, "Fiders"), 4);
    EXPECT_EQ(Count(target, "Nodes"), Count(source, "Nodes"));
    EXPECT_EQ(Count(target, "PLoads"), Count(source, "PLoads"));
    EXPECT_EQ(Count(target, "MVResults"), Count(source, "MVResults"));
}

// --force on a server makes a database that is not there yet, and replaces one that is.
TEST_F(ServerCommandLine, CreateDbForceMakesAMissingDatabaseAndReplacesAnExistingOne)
{
    const QString database = Create({QStringLiteral("--force"), QStringLiteral("--company"), QStringLiteral("Первая")});
    ASSERT_EQ(made.size(), 1u);
    const ToolRun again = Tool(owner, {QStringLiteral("create-db"), database, QStringLiteral("--force"),
                                       QStringLiteral("--company"), QStringLiteral("Вторая")});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    const QStringList companies = Values(database, QStringLiteral(R"(select "Name" from "AOEnergo")"));
    EXPECT_EQ(companies, QStringList{QStringLiteral("Вторая")});
}

// Two users import one file into one database at the same moment: the imports go one after the other,
// the second only adds samples and results to what the first stored, and the target ends as after one
// import: every feeder, level and reference entry once.
TEST_F(ServerCommandLine, TwoImportsStartedTogetherStoreEverythingOnce)
{
    const QString source = Create({QStringLiteral("--demo"), QStringLiteral("--feeders"), QStringLiteral("4"),
                                   QStringLiteral("--seed"), QStringLiteral("9")});
    const QString together = Create({QStringLiteral("--company"), QStringLiteral("Приёмник")});
    const QString alone = Create({QStringLiteral("--company"), QStringLiteral("Приёмник")});
    ASSERT_EQ(made.size(), 3u);
    const QString file = folder.filePath(QStringLiteral("exchange.xml"));
    const ToolRun exported = Tool(other, {QStringLiteral("export"), source, file, QStringLiteral("--samples"),
                                          QStringLiteral("--results")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    const QStringList import{QStringLiteral("import"), together, file, QStringLiteral("--samples"), QStringLiteral("--results")};

    // Both started before either ends.
    const QProcessEnvironment env = ToolEnvironment(folder.filePath(QStringLiteral("config")), other.user, other.password);
    QProcess first;
    QProcess second;
    for (QProcess* tool : {&first, &second}) {
        tool->setProcessEnvironment(env);
        tool->start(QStringLiteral(MOX_EXCHANGE_TOOL), import);
        ASSERT_TRUE(tool->waitForStarted());
    }
    QStringList outputs;
    for (QProcess* tool : {&first, &second}) {
        ASSERT_TRUE(tool->waitForFinished(300000));
        const QString out = QString::fromUtf8(tool->readAllStandardOutput());
        EXPECT_EQ(tool->exitCode(), 0) << out.toStdString() << QString::fromUtf8(tool->readAllStandardError()).toStdString();
        outputs << out;
    }
    // One wrote the feeders, the other found them (placed so, or told so once it had the lock).
    const QString wrote = QStringLiteral("Фидеры: новых 4 (записано 4), только замеры и результаты 0");
    const QString found = QStringLiteral("Фидеры: новых 0 (записано 0), только замеры и результаты 4");
    EXPECT_TRUE((outputs[0].contains(wrote) && outputs[1].contains(found)) || (outputs[1].contains(wrote) && outputs[0].contains(found)))
        << outputs.join(QStringLiteral("\n----\n")).toStdString();

    const ToolRun once = Tool(other, {QStringLiteral("import"), alone, file, QStringLiteral("--samples"), QStringLiteral("--results")});
    ASSERT_EQ(once.code, 0) << once.err.toStdString();
    for (const char* table : {"PES", "RES", "Centers", "Sections", "Fiders", "Nodes", "Lines", "LVFiders", "LVNodes",
                              "Provods", "Owners", "Structures", "Periods", "SamplesDates", "PSamples", "PLoads", "MVResults"})
        EXPECT_EQ(Count(together, table), Count(alone, table)) << table;
    EXPECT_EQ(Count(together, "Fiders"), 4);
}

} // namespace
