#pragma once
// What a benchmark program keeps for its whole run (databases made once, containers read from them) and
// how it lets it go. EndBenchmarks() frees all of it, then the data modules, before main returns: a
// database on a server is dropped, and a connection closed, through the database layer, which nothing
// may use once main has returned (static destructors run when the helpers it needs may be gone).

#include "database/DataModules.h"

#include <functional>
#include <utility>
#include <vector>

inline std::vector<std::function<void()>>& BenchEndActions()
{
    static auto* actions = new std::vector<std::function<void()>>;
    return *actions;
}

// One object of type T for the whole run: made on first use, freed by EndBenchmarks() (the objects in
// the reverse order of their making).
template <class T>
T& KeptForTheRun()
{
    static T* kept = nullptr;
    if (!kept) {
        kept = new T;
        BenchEndActions().push_back([] { delete std::exchange(kept, nullptr); });
    }
    return *kept;
}

inline void EndBenchmarks()
{
    auto& actions = BenchEndActions();
    while (!actions.empty()) {
        const std::function<void()> action = std::move(actions.back());
        actions.pop_back();
        action();
    }
    ReleaseDataModules();
}
