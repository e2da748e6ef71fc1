#pragma once
// The demo networks the benchmarks work on: one per size, made on first use and kept for the run
// (dropped by EndBenchmarks()).

#include "BenchRun.h"

#include "demo/DemoNetwork.h"
#include "support/TestDatabase.h"

#include <map>
#include <memory>
#include <vector>

struct BenchNetwork {
    std::unique_ptr<TestDatabase> db;
    std::vector<qint32> feeders;
};

inline BenchNetwork& NetworkOf(int size)
{
    BenchNetwork& n = KeptForTheRun<std::map<int, BenchNetwork>>()[size];
    if (!n.db) {
        n.db = std::make_unique<TestDatabase>();
        FillDemoNetwork(n.db->connection(), {size, 1});
        SqlStatement& s = n.db->connection().execute(R"(select GUID from "Fiders" order by GUID)");
        while (s.next())
            n.feeders.push_back(IntValue(s.value(0)));
        n.db->connection().close();
    }
    return n;
}
