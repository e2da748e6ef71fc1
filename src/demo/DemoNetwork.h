#pragma once
// The demo network: a deterministic, consistent network of a loss-calculation database, with Russian
// names, for the demo run, the larger tests and the benchmarks. The same options always give the same
// rows (keys included, in a fresh database).

#include "database/DbConnection.h"

#include <QtGlobal>

struct DemoOptions {
    int feeders = 40;  // medium-voltage feeders in all
    quint32 seed = 1;  // the same seed gives the same network
};

// Fills an empty database made from the schema, in one transaction with prepared statements.
// Throws DbError (the transaction is rolled back).
void FillDemoNetwork(DbConnection& connection, const DemoOptions& options);
