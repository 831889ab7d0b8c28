#include "basictools/perf/PerfLogger.h"

#include <benchmark/benchmark.h>

using Norvane::PerfLogger;

namespace {

struct BenchSet
{
    explicit BenchSet(bool enabled) : set({"a", "b"}, &bufferIndex, enabled) {}
    std::atomic<int32_t> bufferIndex{0};
    PerfLogger::MeasureSet set;
};

} // namespace

// The cost a measured section pays on the audio thread: one Start and one Stop.
static void BM_StartStop(benchmark::State& state)
{
    BenchSet bench(state.range(0) != 0);
    for (auto _ : state)
    {
        bench.set.Start(0);
        benchmark::DoNotOptimize(bench.set.Stop(0));
    }
}
BENCHMARK(BM_StartStop)->Arg(0)->Arg(1);

static void BM_AddMeasureWithBudgetAndHistogram(benchmark::State& state)
{
    BenchSet bench(true);
    Norvane::PerfLoggerConf conf;
    conf.mHistoMinRatio = 0.0f;
    conf.mHistoMaxRatio = 1.0f;
    bench.set.SetColumnBudget(1, 1000000);
    bench.set.ConfigureHistogram(1, conf);
    int64_t duration = 0;
    for (auto _ : state)
    {
        bench.set.AddMeasure(1, duration);
        duration = (duration + 7919) % 1500000;
    }
}
BENCHMARK(BM_AddMeasureWithBudgetAndHistogram);
