// create-db and db-info: making databases and looking into them.
#include "Arguments.h"
#include "Checks.h"
#include "Commands.h"

#include "common/FileCheck.h"
#include "common/Readable.h"
#include "database/DataModules.h"
#include "database/DbError.h"
#include "database/DbMessage.h"
#include "database/Schema.h"
#include "database/SettingsStore.h"
#include "demo/DemoNetwork.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace {

void Print(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); }

// What a new database is filled with once its schema is in.
using Fill = std::function<void(DbConnection&)>;

// Creates the database with the schema and fills it. `created` is set once the database exists, so that
// a caller can remove what a failure left half made.
void Build(const ConnectionParams& params, bool forcedWrites, const Fill& fill, bool& created)
{
    CreateDatabaseFile(params, forcedWrites);
    created = true;
    DbConnection connection;
    connection.setParams(params);
    connection.open();
    ApplySchema(connection);
    fill(connection);
    connection.close();
}

// A database file: built under a free name beside the target and renamed over it only when complete, so
// that a failure leaves an old file as it was and no half-made file behind.
void CreateFile(const ConnectionParams& params, bool force, bool forcedWrites, const Fill& fill)
{
    const QString& target = params.database;
    const QFileInfo info(target);
    const bool existed = info.exists() || info.isSymLink();
    if (existed && !force && !info.isDir())
        throw CommandError(QStringLiteral("файл %1 уже существует (--force заменяет его)").arg(QuotedPath(target)));
    const QString reason = CannotWriteReason(target);
    if (!reason.isEmpty())
        throw CommandError(QStringLiteral("базу данных %1 нельзя создать: %2").arg(QuotedPath(target), reason));

    const QString kept = existed ? QStringLiteral(", прежний файл остался как был") : QString();
    ConnectionParams building = params;
    building.database = FreeNameBeside(target);
    bool created = false;
    try {
        Build(building, forcedWrites, fill, created);
    } catch (const std::exception& error) {
        QFile::remove(building.database);
        throw CommandError(QStringLiteral("база данных %1 не создана%2: %3").arg(QuotedPath(target), kept, ReadableMessage(error)));
    }
    const QString replaced = ReplaceFile(building.database, target);
    if (!replaced.isEmpty()) {
        QFile::remove(building.database);
        throw CommandError(QStringLiteral("база данных %1 не создана%2: %3").arg(QuotedPath(target), kept, replaced));
    }
}

// Whether the error says that the database is not there. A server sends the system's reason as text
// only, in its own language: a database it could not open counts as missing then, and creating it fails
// by itself when a file is in the way.
bool DatabaseMissing(const DbError& error)
{
    return error.systemError() == ENOENT || (error.systemError() == 0 && FileNotOpened(error));
}

// A database on a server: there is no renaming there. --force drops the old database first; then a
// failure leaves neither, which the message says. A half-made new database is dropped again.
void CreateOnServer(const ConnectionParams& params, bool force, bool forcedWrites, const Fill& fill)
{
    const QString target = Quoted(params.database);
    bool dropped = false;
    if (force) {
        try {
            DropDatabase(params);
            dropped = true;
        } catch (const DbError& error) {
            if (!DatabaseMissing(error))
                throw CommandError(QStringLiteral("базу данных %1 нельзя заменить: %2").arg(target, ReadableMessage(error)));
        }
    }
    bool created = false;
    try {
        Build(params, forcedWrites, fill, created);
    } catch (const std::exception& error) {
        if (created) {
            try {
                DropDatabase(params);
            } catch (const std::exception&) {
                // The failure is reported below; what is left on the server is its administrator's.
            }
        }
        throw CommandError(dropped ? QStringLiteral("прежняя база данных %1 удалена (--force), новая не создана: %2")
                                         .arg(target, ReadableMessage(error))
                                   : QStringLiteral("база данных %1 не создана: %2").arg(target, ReadableMessage(error)));
    }
}

} // namespace

int RunCreateDb(const QStringList& list)
{
    const Arguments args(list, {QStringLiteral("--demo"), QStringLiteral("--force")},
                         {QStringLiteral("--feeders"), QStringLiteral("--seed"), QStringLiteral("--company")});
    args.expectPositional({QStringLiteral("база данных")});
    const QString database = args.positional().front();
    DemoOptions demo;
    demo.feeders = int(args.integer(QStringLiteral("--feeders"), demo.feeders, 1, 100000));
    demo.seed = quint32(args.integer(QStringLiteral("--seed"), demo.seed, 0, 0xFFFFFFFFLL));
    const bool isDemo = args.has(QStringLiteral("--demo"));
    if (!isDemo && (!args.value(QStringLiteral("--feeders")).isEmpty() || !args.value(QStringLiteral("--seed")).isEmpty()))
        throw UsageError(QStringLiteral("--feeders и --seed задают только демонстрационную сеть (--demo)"));
    const QString company = args.value(QStringLiteral("--company"));
    if (isDemo && !company.isEmpty())
        throw UsageError(QStringLiteral("--company создаёт пустую базу данных с одной компанией, а не демонстрационную"));
    const int companyLength = SchemaTextLength(QStringLiteral("AOEnergo"), QStringLiteral("Name"));
    if (companyLength > 0 && company.toUcs4().size() > companyLength)
        throw UsageError(QStringLiteral("название компании %2 длиннее, чем допускает поле «Name» таблицы «AOEnergo» "
                                        "(допустимая длина %1)")
                             .arg(companyLength)
                             .arg(Quoted(company)));

    QElapsedTimer timer;
    timer.start();
    const Fill fill = [&](DbConnection& connection) {
        if (isDemo)
            FillDemoNetwork(connection, demo);
        if (!company.isEmpty())
            connection.execute(QStringLiteral(R"(insert into "AOEnergo" ("Name") values (?))"), {QVariant(company)});
    };
    // A demo database is a fixture: it trades forced writes for speed.
    const ConnectionParams params = UnattendedParams(database);
    if (IsServerDatabaseString(database))
        CreateOnServer(params, args.has(QStringLiteral("--force")), !isDemo, fill);
    else
        CreateFile(params, args.has(QStringLiteral("--force")), !isDemo, fill);

    if (isDemo)
        Print(QStringLiteral("Демонстрационная сеть: %1 фидеров, начальное число %2, %3 с")
                  .arg(demo.feeders)
                  .arg(demo.seed)
                  .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    if (!company.isEmpty())
        Print(QStringLiteral("Компания: %1").arg(company));
    Print(QStringLiteral("База данных создана: %1").arg(database));
    return 0;
}

int RunDbInfo(const QStringList& list)
{
    const Arguments args(list, {}, {});
    args.expectPositional({QStringLiteral("база данных")});
    const QString database = args.positional().front();
    RequireDatabase(database);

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
