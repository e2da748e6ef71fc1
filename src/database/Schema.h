#pragma once
// The loss-calculation database's schema as this program uses it, built into the program: new
// databases for the demo, the tests and the benchmarks are made from it.

#include "database/DbConnection.h"

// Creates the database file and every table, generator, trigger and procedure in it (plus the fixed
// rows: voltages, the default structure, balance groups, the version row, the import lock's row; the
// temporary table "tmpGUIDs" open to every user). Throws DbError.
void CreateMoxDatabase(const ConnectionParams& params, bool forcedWrites = true);

// Applies the schema scripts, in order, to an open, empty database, then makes "tmpGUIDs".
void ApplySchema(DbConnection& connection);

// How many characters a text column of the schema holds (its declared VARCHAR or CHAR length); 0 when
// the schema has no such text column. Lets a value be checked before any database is touched.
int SchemaTextLength(const QString& table, const QString& column);

// Recomputes the selectivity of every index of the database's own tables (after a bulk fill).
void RefreshIndexStatistics(DbConnection& connection);
