/*
 * Points the process's native user and system settings into one temporary folder, and empties both
 * scopes of the program's settings before each settings test.
 */
#include "support/TestSettings.h"

#include <QSettings>
#include <QTemporaryDir>

void UseTestSettingsFolder()
{
    // Static, so the folder and the paths set into it stay valid until the process ends; a second
    // call keeps the same folder.
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("system")));
}

void ClearTestSettings()
{
    for (const auto scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings settings(scope, QStringLiteral("MOX 3"), QStringLiteral("3.1"));
        settings.clear();
        settings.sync();
    }
}
