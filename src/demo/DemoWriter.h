#pragma once
// The tables the demo network fills, each a batched insert that knows the tables its rows point
// into, and the writing of one planned feeder scheme into them.

#include "demo/BulkInsert.h"
#include "demo/DemoFeeder.h"

struct DemoTables {
    explicit DemoTables(DbConnection& connection);

    // Writes every buffered row. Throws DbError.
    void flush();

    BulkInsert fiders, nodes, coors, generators, lines, doubleLines, exLines;
    BulkInsert lvFiders, lvNodes, lvConsumers, lvConsumersA, lvLines;
    BulkInsert pSamples, wSamples, pLoads, wLoads, pLoadsGenerators, wLoadsGenerators, lvPLoads, lvWSamples;
    BulkInsert mvResults, pResultsAdd, wResultsAdd, lvResults, lvPResultsAdd, lvWResultsAdd;
};

// Writes the feeder row, its nodes with coordinates and generator data, its lines and sections, its
// 0.38 kV lines with their nodes, consumers and segments, and the consumers fed straight from its
// substations. `base` is the first key of the feeder's block, `section` the busbar section it hangs on.
void WriteFeederScheme(DemoTables& tables, const DemoFeederPlan& plan, int base, int section);
