// create-db and db-info: making databases and looking into them.
#include "Arguments.h"
#include "Commands.h"

#include "database/DataModules.h"
#include "database/DbError.h"
#include "database/Schema.h"
#include "database/SettingsStore.h"
#include "demo/DemoNetwork.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

ConnectionParams UnattendedParams(const QString& database)
{
    ConnectionParams params;
    params.database = database;
    params.userName = DefaultUserName();
    params.password = DefaultPassword();
    return params;
}

void Print(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); }

} // namespace

int RunCreateDb(const QStringList& list)
{
    const Arguments args(list, {QStringLiteral("--demo"), QStringLiteral("--force")},
                         {QStringLiteral("--feeders"), QStringLiteral("--seed"), QStringLiteral("--company")});
    args.expectPositional(1);
    const QString database = args.positional().front();
    DemoOptions demo;
    demo.feeders = int(args.integer(QStringLiteral("--feeders"), demo.feeders, 1, 100000));
    demo.seed = quint32(args.integer(QStringLiteral("--seed"), demo.seed, 0, 0xFFFFFFFFLL));
    if (!args.has(QStringLiteral("--demo")) && (!args.value(QStringLiteral("--feeders")).isEmpty()
                                                || !args.value(QStringLiteral("--seed")).isEmpty()))
        throw UsageError(QStringLiteral("--feeders and --seed apply to --demo only"));
    const QString company = args.value(QStringLiteral("--company"));
    if (args.has(QStringLiteral("--demo")) && !company.isEmpty())
        throw UsageError(QStringLiteral("--company makes an empty database with one company, not a demo one"));

    const ConnectionParams params = UnattendedParams(database);
    const bool server = IsServerDatabaseString(database);
    if (!server && QFileInfo::exists(database)) {
        if (!args.has(QStringLiteral("--force")))
            throw DbError(QStringLiteral("файл %1 уже существует (--force заменяет его)").arg(database));
        if (!QFile::remove(database))
            throw DbError(QStringLiteral("не удалось удалить файл %1").arg(database));
    } else if (server && args.has(QStringLiteral("--force"))) {
        try {
            DropDatabase(params);
        } catch (const DbError&) {
            // Nothing to replace on the server.
        }
    }

    QElapsedTimer timer;
    timer.start();
    // A demo database is a fixture: it trades forced writes for speed.
    CreateMoxDatabase(params, !args.has(QStringLiteral("--demo")));
    if (args.has(QStringLiteral("--demo"))) {
        DbConnection connection;
        connection.setParams(params);
        FillDemoNetwork(connection, demo);
        connection.close();
        Print(QStringLiteral("Демонстрационная сеть: %1 фидеров, начальное число %2, %3 с")
                  .arg(demo.feeders)
                  .arg(demo.seed)
                  .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    }
    if (!company.isEmpty()) {
        DbConnection connection;
        connection.setParams(params);
        connection.execute(QStringLiteral(R"(insert into "AOEnergo" ("Name") values (?))"), {QVariant(company)});
        connection.close();
        Print(QStringLiteral("Компания: %1").arg(company));
    }
    Print(QStringLiteral("База данных создана: %1").arg(database));
    return 0;
}

int RunDbInfo(const QStringList& list)
{
    const Arguments args(list, {}, {});
    args.expectPositional(1);
    const QString database = args.positional().front();
    if (!IsServerDatabaseString(database) && !QFileInfo::exists(database))
        throw DbError(QStringLiteral("нет файла базы данных %1").arg(database));

    TData& data = Data();
    if (!data.SetDataBaseName(database))
        return 1;
    Print(data.ServerVersionText());
    Print(QStringLiteral("Версия структуры базы данных: %1").arg(data.DataBaseVersion()));
    struct Count {
        const char* label;
        const char* sql;
    };
    static const Count counts[] = {
        {"Предприятия", R"(select count(*) from "AOEnergo")"},
        {"Фидеры", R"(select count(*) from "Fiders")"},
        {"Узлы", R"(select count(*) from "Nodes")"},
        {"Линии", R"(select count(*) from "Lines")"},
        {"Линии 0,38 кВ", R"(select count(*) from "LVFiders")"},
        {"Замеры", R"(select (select count(*) from "PSamples") + (select count(*) from "WSamples") + )"
                   R"((select count(*) from "LVWSamples") from RDB$DATABASE)"},
        {"Результаты", R"(select (select count(*) from "MVResults") + (select count(*) from "LVResults") )"
                       R"(from RDB$DATABASE)"},
    };
    for (const Count& c : counts) {
        SqlStatement& statement = data.Connection.statement(QString::fromUtf8(c.sql));
        statement.exec();
        const int value = statement.next() ? IntValue(statement.value(0)) : 0;
        statement.finish();
        Print(QStringLiteral("%1: %2").arg(QString::fromUtf8(c.label)).arg(value));
    }
    return 0;
}
