/*
 * Sorts a typed database text into a kind and sets a user-facing problem text when it cannot be
 * used: blank text keeps kind Blank, a server string passes unchecked, and a local path must name
 * an existing file.
 */
#include "common/Readable.h"
#include "database/DatabaseChoice.h"

#include "database/DbConnection.h"

#include <QDir>
#include <QFileInfo>

TDatabaseChoice CheckDatabaseChoice(const QString& text)
{
    TDatabaseChoice choice;
    choice.database = text.trimmed();
    if (choice.database.isEmpty()) {
        choice.problem = QStringLiteral("Укажите базу данных: путь к файлу или строку сервера «сервер:путь».");
        return choice;
    }
    // Checked before the disk, since only the server sees its paths: "srv:C:\db.fdb" counts as a
    // server string (host "srv"), while "C:\db.fdb" has a one-letter host and stays local.
    if (IsServerDatabaseString(choice.database)) {
        choice.kind = TDatabaseChoiceKind::Server;
        return choice;
    }
    const QFileInfo file(choice.database);
    const QString shown = QuotedPath(QDir::toNativeSeparators(choice.database));
    if (!file.exists()) {
        choice.kind = TDatabaseChoiceKind::MissingFile;
        choice.problem = QStringLiteral("Файл базы данных %1 не найден.").arg(shown);
    } else if (!file.isFile()) {
        choice.kind = TDatabaseChoiceKind::NotAFile;
        // A path that exists but is not a file gets a folder-specific message only when it is a
        // directory.
        choice.problem = file.isDir() ? QStringLiteral("%1 — папка, а не файл базы данных.").arg(shown)
                                      : QStringLiteral("%1 — не файл базы данных.").arg(shown);
    } else {
        choice.kind = TDatabaseChoiceKind::LocalFile;
    }
    return choice;
}
