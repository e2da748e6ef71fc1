/*
 * Answers the program's interaction calls on a terminal. Information goes to stdout as given, an
 * error or warning becomes one stderr line prefixed with "moxexchange:", login takes the stored
 * defaults without asking, and an error list prints indented under its caption.
 */
#include "CliInteraction.h"

#include "database/SettingsStore.h"

#include <cstdio>

void CliInteraction::showMessage(MessageKind kind, const QString& text, const QString&)
{
    QString line = text;
    // A carriage return counts as a line break, so "a\r\nb" splits into "a" and "b", and the empty
    // piece between them is skipped.
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (kind == MessageKind::Information) {
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        return;
    }
    // An error or a warning is one line on stderr: a message box's lines ("Ошибка при подключении к
    // базе данных", then the reason) joined.
    QStringList parts;
    for (const QString& part : line.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    // Every part but the last gets a colon unless it already ends in ':' or '.'; "…к базе данных"
    // and a reason join as "…к базе данных: reason".
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        if (!parts[i].endsWith(QLatin1Char(':')) && !parts[i].endsWith(QLatin1Char('.')))
            parts[i] += QLatin1Char(':');
    std::fprintf(stderr, "moxexchange: %s\n", parts.join(QLatin1Char(' ')).toUtf8().constData());
}

bool CliInteraction::askLogin(LoginRequest& request)
{
    request.userName = DefaultUserName();
    request.password = DefaultPassword();
    // The password is never saved, and true lets the login proceed.
    request.savePassword = false;
    return true;
}

void CliInteraction::showErrorList(const QStringList& lines, const QString& caption)
{
    std::fprintf(stderr, "%s:\n", caption.toUtf8().constData());
    for (const QString& line : lines)
        std::fprintf(stderr, "  %s\n", line.toUtf8().constData());
}
