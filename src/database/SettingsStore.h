#pragma once
// The program's store of connection settings: organisation "MOX 3", application "3.1" (on Windows the
// registry key "\Software\MOX 3\3.1"). Reading tries the user's settings and falls back to the
// system-wide ones; writing always goes to the user's. Values: "MOXCurrentBase", "user_name",
// "Password" (only read, from older installations), "CW", "VendorLib", "AOEnergo", and the default
// credentials of unattended connections.

#include "database/DbConnection.h"

#include <QString>
#include <QStringList>

// A missing text reads as "", a missing integer as -1. The optional sub-key is a group below the key.
QString ReadRegString(const QString& name, const QString& subKey = {});
void WriteRegString(const QString& name, const QString& value);
int ReadRegInteger(const QString& name, const QString& subKey = {});
void WriteRegInteger(const QString& name, int value);

// Program start: draws a random "CW" when the store has none.
void InitRegistryStore();

// User name and password of connections that no person logs into (the command line, the reference
// connection) and the initial values of the main connection: the environment's ISC_USER and
// ISC_PASSWORD when set, else the settings "DefaultUserName" and "DefaultPassword", whose defaults are
// the system's built-in account.
QString DefaultUserName();
QString DefaultPassword();
// The parameters of such a connection to `database`.
ConnectionParams UnattendedParams(const QString& database);

// The databases used last (file paths or server strings), the latest first, at most
// kRecentDatabaseCount of them ("RecentDatabases").
inline constexpr int kRecentDatabaseCount = 10;
QStringList RecentDatabases();
// Puts a database at the head of that list (once; the oldest beyond the limit drop off).
void RememberDatabase(const QString& database);
