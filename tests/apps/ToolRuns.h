#pragma once
// What the tests of the programs share: the command-line tool run as a user runs it, with settings of
// the test's own, the exchange file of a small demo network made with it, and a look into a database the
// tool wrote.

#include "database/DbConnection.h"
#include "database/PasswordCipher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// The programs' environment: settings in the folder `config` (not the user's), and the account
// `user` / `password`; an empty user keeps the run's credentials (a server's) where it has them and
// takes the embedded engine's defaults otherwise.
inline QProcessEnvironment ToolEnvironment(const QString& config, const QString& user = {}, const QString& password = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    if (!user.isEmpty()) {
        env.insert(QStringLiteral("ISC_USER"), user);
        env.insert(QStringLiteral("ISC_PASSWORD"), password);
    } else if (!env.contains(QStringLiteral("ISC_USER"))) {
        env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    }
    return env;
}

// Writes the programs' settings under `config` (the folder ToolEnvironment names): the "Key=value" lines
// of `settings`, and a saved login of the environment's user, its password enciphered as an older
// installation kept it (what a machine without a credential store finds), so that the desktop program
// logs in to its target without the dialog.
inline void WriteProgramSettings(const QString& config, const QProcessEnvironment& env, const QStringList& settings = {})
{
    QDir().mkpath(config + QStringLiteral("/MOX 3"));
    QFile file(config + QStringLiteral("/MOX 3/3.1.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
    constexpr qint32 kKey = 4242;
    QStringList lines{QStringLiteral("[General]"), QStringLiteral("CW=%1").arg(kKey),
                      QStringLiteral("user_name=") + env.value(QStringLiteral("ISC_USER")),
                      QStringLiteral("Password=") + EncipherPassword(env.value(QStringLiteral("ISC_PASSWORD")), kKey)};
    lines += settings;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// Runs the command-line tool to its end (five minutes at the most).
inline ToolRun RunTool(const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(MOX_EXCHANGE_TOOL), arguments);
    EXPECT_TRUE(tool.waitForFinished(300000)) << arguments.join(' ').toStdString();
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

// The exchange file `file` of a demo network of `feeders` (seed `seed`) that the tool makes in the
// database `source` and exports, with samples and results when `measurements`. A failure is the test's.
inline void MakeDemoExchangeFile(const QString& source, const QString& file, int feeders, int seed, bool measurements,
                                 const QProcessEnvironment& env)
{
    QStringList exportArguments{QStringLiteral("export"), source, file};
    if (measurements)
        exportArguments << QStringLiteral("--samples") << QStringLiteral("--results");
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("create-db"), source, QStringLiteral("--demo"), QStringLiteral("--feeders"),
                      QString::number(feeders), QStringLiteral("--seed"), QString::number(seed)},
          exportArguments}) {
        const ToolRun run = RunTool(arguments, env);
        ASSERT_EQ(run.code, 0) << arguments.join(' ').toStdString() << ": " << run.err.toStdString();
    }
}

// A connection's parameters for a database the tools made on the embedded engine.
inline ConnectionParams EmbeddedParams(const QString& database)
{
    ConnectionParams params;
    params.database = database;
    params.userName = QStringLiteral("SYSDBA");
    params.password = QStringLiteral("masterkey");
    return params;
}

// The first value of a query on an embedded database the tool wrote (as SYSDBA), null when there is no
// row.
inline QVariant DatabaseValue(const QString& database, const QString& sql, const std::vector<QVariant>& values = {})
{
    DbConnection db;
    db.setParams(EmbeddedParams(database));
    SqlStatement& s = db.execute(sql, values);
    const QVariant value = s.next() ? s.value(0) : QVariant();
    s.finish();
    db.close();
    return value;
}
