#pragma once
// The demo networks the benchmarks work on: one per size, made on first use and kept for the run.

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
    static std::map<int, BenchNetwork> networks;
    BenchNetwork& n = networks[size];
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
