#include "database/Schema.h"

#include "database/DbError.h"

#include <QDir>
#include <QFile>

void ApplySchema(DbConnection& connection)
{
    const QDir folder(QStringLiteral(":/schema"));
    const QStringList scripts = folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (scripts.isEmpty())
        throw DbError(QStringLiteral("Схема базы данных не встроена в программу"));
    for (const QString& name : scripts) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Не удалось прочитать %1").arg(name));
        try {
            RunScript(connection, QString::fromUtf8(file.readAll()));
        } catch (const DbError& error) {
            throw DbError(name + QStringLiteral(": ") + error.message(), error.statement());
        }
    }
}

void CreateMoxDatabase(const ConnectionParams& params, bool forcedWrites)
{
    CreateDatabaseFile(params, forcedWrites);
    DbConnection connection;
    connection.setParams(params);
    connection.open();
    ApplySchema(connection);
    connection.close();
}

void RefreshIndexStatistics(DbConnection& connection)
{
    connection.executeOnce(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE VARIABLE index_name VARCHAR(63); BEGIN "
        "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :index_name DO "
        "EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || REPLACE(index_name, '\"', '\"\"') || '\"'; END"));
}
