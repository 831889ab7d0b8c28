// Cost of the CPU usage limiter's measures on the audio thread: one block's worth (the full block,
// the voices section and one voice start, each started and stopped, the start counted and decided),
// with the performance logger off (its default) and on (statistics recorded, no report thread).
// Also one Start/Stop pair alone and one decision alone.
#include "engine/voices/CpuUsageLimiter.h"

#include "basictools/testsupport/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace Norvane::engine {
namespace {

struct BenchTarget : CpuUsageLimiter::Target
{
    uint32_t GetActiveVoiceCount() const override { return 4; }
    uint32_t GetRunningVoiceCount() const override { return 5; }
    uint32_t GetFadingVoiceCount() const override { return 1; }
    uint32_t GetWaitingNoteCount() const override { return 0; }
};

/// A limiter at 48 kHz, 48-sample blocks, 80 % limit, with the logger on or off.
struct LimiterFixture
{
    explicit LimiterFixture(bool perfLoggerOn)
        : mPerfLogger("PERF_LOGGER", perfLoggerOn ? "1" : "0"),
          mKeep(std::make_unique<CRefCountedSingleton<PerfLogger>::Ref>())
    {
        PerfLogger::GetInstance()->mPeriodMs = 0;  // no report thread printing into the results
        mLimiter = std::make_unique<CpuUsageLimiter>(&mTarget);
        mLimiter->Configure(80.0f);
        mLimiter->SetTiming(48000.0f, 48);
    }

    Norvane::testing::TempFolder mProgramData;
    Norvane::testing::ScopedEnv mProgramDataEnv{"KESTREL_PROGRAMDATA", mProgramData.Path().string()};
    Norvane::testing::ScopedEnv mPerfLogger;
    std::unique_ptr<CRefCountedSingleton<PerfLogger>::Ref> mKeep;
    BenchTarget mTarget;
    std::unique_ptr<CpuUsageLimiter> mLimiter;
};

void BM_MeasuresOfOneBlock(benchmark::State& state)
{
    LimiterFixture fixture(state.range(0) != 0);
    CpuUsageLimiter& limiter = *fixture.mLimiter;
    for (auto _ : state)
    {
        limiter.BeginBlock();
        limiter.StartMeasure(CpuUsageLimiter::kFullProcess);
        limiter.StartMeasure(CpuUsageLimiter::kStartVoice);
        limiter.CountVoiceStart();
        benchmark::DoNotOptimize(limiter.Decide(false));
        limiter.StopMeasure(CpuUsageLimiter::kStartVoice);
        limiter.StartMeasure(CpuUsageLimiter::kVoicesProcess);
        limiter.StopMeasure(CpuUsageLimiter::kVoicesProcess);
        limiter.StopMeasure(CpuUsageLimiter::kFullProcess);
    }
    state.SetLabel(state.range(0) ? "perf logger on" : "perf logger off");
}
BENCHMARK(BM_MeasuresOfOneBlock)->Arg(0)->Arg(1);

void BM_StartAndStopOneMeasure(benchmark::State& state)
{
    LimiterFixture fixture(state.range(0) != 0);
    CpuUsageLimiter& limiter = *fixture.mLimiter;
    for (auto _ : state)
    {
        limiter.StartMeasure(CpuUsageLimiter::kVoicesProcess);
        limiter.StopMeasure(CpuUsageLimiter::kVoicesProcess);
    }
    state.SetLabel(state.range(0) ? "perf logger on" : "perf logger off");
}
BENCHMARK(BM_StartAndStopOneMeasure)->Arg(0)->Arg(1);

void BM_Decide(benchmark::State& state)
{
    LimiterFixture fixture(false);
    CpuUsageLimiter& limiter = *fixture.mLimiter;
    limiter.RecordMeasure(CpuUsageLimiter::kVoicesProcess, 80000);
    limiter.RecordMeasure(CpuUsageLimiter::kStartVoice, 3000);
    limiter.RecordMeasure(CpuUsageLimiter::kFullProcess, 150000);
    for (auto _ : state)
        benchmark::DoNotOptimize(limiter.Decide(false));
}
BENCHMARK(BM_Decide);

} // namespace
} // namespace Norvane::engine
