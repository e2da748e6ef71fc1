/*
 * Reads and writes named values through QSettings under a fixed organisation and application.
 * Reading looks first in the user scope, then in the system scope; writing goes only to the user
 * scope. Typed wrappers turn missing values into "" or -1. The default credentials prefer the
 * environment, then the stored settings, then a built-in fallback. The recent-database list is
 * cleaned of blank and repeated entries on every read, and written back cut to
 * kRecentDatabaseCount.
 */
#include "database/SettingsStore.h"

#include <QRandomGenerator>
#include <QSettings>

namespace {

const char* const kOrganisation = "MOX 3";
const char* const kApplication = "3.1";

QString GroupOf(const QString& subKey)
{
    QString group = subKey;
    // Registry-style sub-keys are accepted: "\Servers\Main" becomes "Servers/Main".
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    return group;
}

QVariant ReadValue(const QString& name, const QString& subKey)
{
    const QString key = subKey.isEmpty() ? name : GroupOf(subKey) + QLatin1Char('/') + name;
    QSettings user(QSettings::UserScope, QLatin1String(kOrganisation), QLatin1String(kApplication));
    // Without this, the user-scope object would also return system values, and contains() could
    // not tell which scope answered.
    user.setFallbacksEnabled(false);
    // A user value wins even when it is empty; only an absent key falls through to the system
    // scope.
    if (user.contains(key))
        return user.value(key);
    QSettings system(QSettings::SystemScope, QLatin1String(kOrganisation), QLatin1String(kApplication));
    system.setFallbacksEnabled(false);
    return system.value(key);
}

void WriteValue(const QString& name, const QVariant& value)
{
    QSettings user(QSettings::UserScope, QLatin1String(kOrganisation), QLatin1String(kApplication));
    user.setValue(name, value);
    // Written to storage at once rather than when the object is destroyed.
    user.sync();
}

QString SettingOr(const char* environment, const QString& name, const QString& fallback)
{
    // A variable that is set but empty counts as unset.
    const QString fromEnvironment = qEnvironmentVariable(environment);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString stored = ReadRegString(name);
    return stored.isEmpty() ? fallback : stored;
}

} // namespace

QString ReadRegString(const QString& name, const QString& subKey)
{
    const QVariant value = ReadValue(name, subKey);
    return value.isValid() ? value.toString() : QString();
}

void WriteRegString(const QString& name, const QString& value) { WriteValue(name, value); }

int ReadRegInteger(const QString& name, const QString& subKey)
{
    const QVariant value = ReadValue(name, subKey);
    if (!value.isValid())
        return -1;
    bool ok = false;
    // A stored value that does not convert to an integer also reads as -1.
    const int result = value.toInt(&ok);
    return ok ? result : -1;
}

void WriteRegInteger(const QString& name, int value) { WriteValue(name, value); }

void InitRegistryStore()
{
    // The value is drawn only when it is missing or unreadable; a value once stored is kept. The
    // cast of the 32-bit draw may give a negative number.
    if (ReadRegInteger(QStringLiteral("CW")) == -1)
        WriteRegInteger(QStringLiteral("CW"), int(QRandomGenerator::global()->generate()));
}

QString DefaultUserName()
{
    return SettingOr("ISC_USER", QStringLiteral("DefaultUserName"), QStringLiteral("qum5berty"));
}

QString DefaultPassword()
{
    return SettingOr("ISC_PASSWORD", QStringLiteral("DefaultPassword"), QStringLiteral("qum5berty"));
}

ConnectionParams UnattendedParams(const QString& database)
{
    ConnectionParams params;
    params.database = database;
    params.userName = DefaultUserName();
    params.password = DefaultPassword();
    return params;
}

QStringList RecentDatabases()
{
    const QVariant value = ReadValue(QStringLiteral("RecentDatabases"), {});
    QStringList list;
    for (const QString& entry : value.toStringList())
        if (!entry.trimmed().isEmpty() && !list.contains(entry))
            list << entry;
    return list.mid(0, kRecentDatabaseCount);
}

void RememberDatabase(const QString& database)
{
    if (database.trimmed().isEmpty())
        return;
    QStringList list = RecentDatabases();
    // For example, with [B, A, C] stored, remembering A writes [A, B, C]; with ten entries stored,
    // remembering a new one drops the oldest.
    list.removeAll(database);
    list.prepend(database);
    WriteValue(QStringLiteral("RecentDatabases"), list.mid(0, kRecentDatabaseCount));
}
