/*
 * Builds a database from the .sql scripts embedded under the :/schema resource folder, running
 * them in file-name order. It also answers questions about the schema text itself without touching
 * any database. ApplySchema runs each script through RunScript and prefixes any DbError with the
 * script's name, keeping its statement, engine entries and values. SchemaTextLength reads the same
 * scripts again through SplitScript and scans the bodies of their CREATE TABLE statements with
 * regular expressions. CreateMoxDatabase chains creating the file, opening it, ApplySchema and
 * closing.
 */
#include "database/Schema.h"

#include "database/DataModules.h"
#include "database/DbError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

void ApplySchema(DbConnection& connection)
{
    const QDir folder(QStringLiteral(":/schema"));
    // Sorting by name makes the file names the order of application, so a script that depends on
    // another must sort after it.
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
            // A new error is built so that its message names the script; the statement, engine
            // entries, system error and bound values are all carried over.
            DbError named(name + QStringLiteral(": ") + error.message(), error.statement(), error.engine(),
                          error.systemError());
            named.setValues(error.values());
            throw named;
        }
    }
    // The temporary table the login makes when missing: made here, with the rights every other table
    // has, so that users other than the owner (who may not create tables) find it in place.
    CreateKeyTableIfMissing(connection);
    connection.executeOnce(QStringLiteral("GRANT ALL ON \"tmpGUIDs\" TO PUBLIC"));
}

namespace {

// The statements of the schema scripts, in order.
std::vector<QString> SchemaStatements()
{
    std::vector<QString> statements;
    const QDir folder(QStringLiteral(":/schema"));
    for (const QString& name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        // An unreadable file is skipped here, unlike in ApplySchema, so a length lookup does not
        // throw for it.
        if (file.open(QIODevice::ReadOnly))
            for (QString& statement : SplitScript(QString::fromUtf8(file.readAll())))
                statements.push_back(std::move(statement));
    }
    return statements;
}

// A name as the engine keeps it: quoted as written, bare upper-cased.
QString EngineName(const QString& quoted, const QString& bare) { return quoted.isEmpty() ? bare.toUpper() : quoted; }

} // namespace

int SchemaTextLength(const QString& table, const QString& column)
{
    // Group 1 captures a quoted table name and group 2 a bare one; the match ends at the
    // parenthesis that opens the column list.
    static const QRegularExpression create(QStringLiteral(R"re(^\s*CREATE\s+TABLE\s+(?:"([^"]+)"|(\w+))\s*\()re"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression text(
        QStringLiteral(R"re(^\s*(?:"([^"]+)"|(\w+))\s+(?:VARCHAR|CHAR|CHARACTER(?:\s+VARYING)?)\s*\(\s*(\d+)\s*\))re"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : SchemaStatements()) {
        const QRegularExpressionMatch head = create.match(statement);
        if (!head.hasMatch() || EngineName(head.captured(1), head.captured(2)) != table)
            continue;
        // The column definitions: the body, without comments, split at commas outside parentheses.
        static const QRegularExpression comments(QStringLiteral(R"re(--[^\n]*|/\*.*?\*/)re"),
                                                 QRegularExpression::DotMatchesEverythingOption);
        // The body starts just after that opening parenthesis, so the table's closing parenthesis
        // is the first point where depth goes below zero.
        const QString body = statement.mid(head.capturedEnd()).remove(comments);
        int depth = 0;
        qsizetype start = 0;
        // The walk runs one place past the end, reading a virtual comma there, so the last
        // definition is tested too. For `"A" VARCHAR(40), N NUMERIC(9,2))`, the comma inside
        // NUMERIC(9,2) is at depth 1 and does not split. The final ')' takes depth to -1, which
        // tests "N NUMERIC(9,2)" and ends the scan.
        for (qsizetype i = 0; i <= body.size(); ++i) {
            const QChar c = i < body.size() ? body[i] : QLatin1Char(',');
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            if ((c == QLatin1Char(',') && depth == 0) || depth < 0) {
                // The piece may start with whitespace or a newline; the expression allows leading
                // spaces and needs a VARCHAR, CHAR or CHARACTER VARYING type with a length right
                // after the name.
                const QRegularExpressionMatch m = text.match(body.mid(start, i - start));
                if (m.hasMatch() && EngineName(m.captured(1), m.captured(2)) == column)
                    return m.captured(3).toInt();
                if (depth < 0)
                    break;
                start = i + 1;
            }
        }
    }
    // Also 0 when the table exists but the column is missing or is not a text column with a
    // declared length.
    return 0;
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
    // Only indices whose system flag is null or 0 are refreshed. Each name is trimmed and its
    // double quotes are doubled, so it stays one quoted identifier inside the dynamic statement.
    connection.executeOnce(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE VARIABLE index_name VARCHAR(63); BEGIN "
        "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :index_name DO "
        "EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || REPLACE(index_name, '\"', '\"\"') || '\"'; END"));
}
