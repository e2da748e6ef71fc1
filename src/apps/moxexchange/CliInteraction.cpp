#include "CliInteraction.h"

#include "database/SettingsStore.h"

#include <cstdio>

void CliInteraction::showMessage(MessageKind kind, const QString& text, const QString&)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::FILE* stream = kind == MessageKind::Information ? stdout : stderr;
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
}

bool CliInteraction::askLogin(LoginRequest& request)
{
    request.userName = DefaultUserName();
    request.password = DefaultPassword();
    request.savePassword = false;
    return true;
}

void CliInteraction::showErrorList(const QStringList& lines, const QString& caption)
{
    std::fprintf(stderr, "%s:\n", caption.toUtf8().constData());
    for (const QString& line : lines)
        std::fprintf(stderr, "  %s\n", line.toUtf8().constData());
}
