/*
 * Checks the files named on the command line before any work starts. Each function turns a
 * non-empty reason from CannotReadReason or CannotWriteReason, or a failed test, into a
 * CommandError with the path quoted. A server database string names no local file, so the file
 * tests skip it. RequireNodeLinks reads the whole links file once, so a bad file stops the run
 * before the import.
 */
#include "Checks.h"

#include "Commands.h"

#include "common/FileCheck.h"
#include "common/Readable.h"
#include "database/DbConnection.h"
#include "exchange/ExchangeFile.h"
#include "exchange/GUIDEx.h"

void RequireDatabase(const QString& database)
{
    // Only file paths are tested for readability.
    if (IsServerDatabaseString(database))
        return;
    const QString reason = CannotReadReason(database);
    if (!reason.isEmpty())
        throw CommandError(QStringLiteral("базу данных %1 нельзя открыть: %2").arg(QuotedPath(database), reason));
}

void RequireReadable(const QString& file, const QString& what)
{
    const QString reason = CannotReadReason(file);
    if (!reason.isEmpty())
        throw CommandError(QStringLiteral("%1 %2 нельзя прочитать: %3").arg(what, QuotedPath(file), reason));
}

void RequireWritable(const QString& file, const QString& what)
{
    const QString reason = CannotWriteReason(file);
    if (!reason.isEmpty())
        throw CommandError(QStringLiteral("%1 %2 нельзя записать: %3").arg(what, QuotedPath(file), reason));
}

void RequireOtherFile(const QString& output, const QString& what, const QString& input, const QString& inputWhat)
{
    // The comparison is skipped for a server input; for files, SameFile decides.
    if (!IsServerDatabaseString(input) && SameFile(output, input))
        throw CommandError(QStringLiteral("%1 %2 — это тот же файл, что %3 %4: его нельзя перезаписать")
                               .arg(what, QuotedPath(output), inputWhat, QuotedPath(input)));
}

void RequireNodeLinks(const QString& file)
{
    RequireReadable(file, QStringLiteral("файл связей узлов"));
    const QString notLinks = QStringLiteral("%1 не является файлом связей узлов (его пишет импорт с --save-links): %2");
    pugi::xml_document document;
    try {
        LoadExchangeDocument(document, file);
    } catch (const ExchangeFormatError&) {
        // A format error from LoadExchangeDocument is reported as this file not being a links
        // file, rather than passed on.
        throw CommandError(notLinks.arg(QuotedPath(file), QStringLiteral("это не документ XML")));
    }
    const pugi::xml_node root = document.document_element();
    // The root must be MOXStorage with at least one MOXConnection child.
    if (QLatin1String(root.name()) != QLatin1String("MOXStorage") || !root.child("MOXConnection"))
        throw CommandError(notLinks.arg(QuotedPath(file), QStringLiteral("в нём нет связей (элемента MOXConnection)")));
    // Keys that are no integers are reported here, before the import begins.
    TGUIDEx links;
    // The parsed links are discarded; every MOXConnection is read only so that its keys are
    // checked.
    for (const pugi::xml_node& connection : root.children("MOXConnection"))
        links.ReadXML(connection);
}
