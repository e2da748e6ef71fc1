#pragma once
// What the benchmarks share: timing a piece of work in turns with its baseline, and the main function.

#include "BenchRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

// Mean seconds per iteration of the work and of its baseline, and their ratio.
struct TInTurns {
    double work = 0;
    double baseline = 0;
    double Ratio() const { return baseline > 0 ? work / baseline : 0; }
};

// Runs `work`, then `baseline`, once each per iteration of the benchmark, timed by the clock; `prepare`
// runs before the work, outside the timing (to undo what the last turn built, say).
template <class Work, class Baseline, class Prepare>
TInTurns TimeInTurns(benchmark::State& state, Work work, Baseline baseline, Prepare prepare)
{
    TInTurns sums;
    for (auto _ : state) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        sums.work += double(t.nsecsElapsed()) / 1e9;
        t.restart();
        baseline();
        sums.baseline += double(t.nsecsElapsed()) / 1e9;
    }
    const double runs = double(state.iterations());
    return {sums.work / runs, sums.baseline / runs};
}

template <class Work, class Baseline>
TInTurns TimeInTurns(benchmark::State& state, Work work, Baseline baseline)
{
    return TimeInTurns(state, work, baseline, [] {});
}

// The benchmarks' main: a Qt core application around Google Benchmark; what the run kept and the data
// modules are released before the end.
#define MOX_BENCHMARK_MAIN()                                                                                 \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QCoreApplication app(argc, argv);                                                                    \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        EndBenchmarks();                                                                                     \
        return 0;                                                                                            \
    }
