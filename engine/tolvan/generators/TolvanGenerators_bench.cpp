// Cost of one 64-sample block of the voice LFO and the voice envelope at 48 kHz, and of one
// 96-sample block of the envelope's decay and release stages at 96 kHz (the voices' rate).
#include "engine/dsp/generators/GeneratorTestHarness.h"
#include "engine/tables/EngineTables.h"
#include "engine/tolvan/generators/TolvanEnv.h"
#include "engine/tolvan/generators/TolvanLFO.h"

#include <benchmark/benchmark.h>

namespace Norvane::Processor {
namespace {

constexpr uint32_t kBlock = 64;

void BM_TolvanLFO(benchmark::State& state)
{
    engine::BuildEngineTables();
    TolvanLFO lfo("LFO");
    lfo.Prepare(48000.0f, kBlock);
    lfo.SetNormalizedValue(TolvanLFO::kUnSyncedHardware, 0.6f);
    dsp::testing::BlockDriver driver(1, 1, kBlock);
    for (auto _ : state)
    {
        driver.Run(lfo);
        benchmark::DoNotOptimize(driver.Output(0)[0]);
    }
}
BENCHMARK(BM_TolvanLFO);

void BM_TolvanEnvSustainWithDrift(benchmark::State& state)
{
    TolvanEnv env("Env1");
    env.Prepare(48000.0f, kBlock);
    env.SetPlainValue(TolvanEnv::kSustain, 0.5f);
    env.SetNormalizedValue(TolvanEnv::kDrift, 0.5f);
    env.SetNormalizedValue(TolvanEnv::kDriftDispAmount, 1.0f);
    env.SetNormalizedValue(TolvanEnv::kTolvanGateIn, 1.0f);
    dsp::testing::BlockDriver driver(7, 1, kBlock);
    for (int b = 0; b < 50; ++b)
        driver.Run(env);
    for (auto _ : state)
    {
        driver.Run(env);
        benchmark::DoNotOptimize(driver.Output(0)[0]);
    }
}
BENCHMARK(BM_TolvanEnvSustainWithDrift);

// Puts the envelope back into a stage at a position, so that a benchmark stays in that stage.
class StagedEnv : public TolvanEnv
{
public:
    using TolvanEnv::TolvanEnv;
    void Place(int32_t stage, float position, float level)
    {
        mStage = stage;
        mStagePosition = position;
        mLastLevel = level;
    }
};

// A 2 s decay (and release) with the default curve, restarted every 400 blocks (0.4 s): the release
// includes its 4.7 ms hold at each restart, the decay its logistic drop.
void RunStage(benchmark::State& state, int32_t stage)
{
    constexpr uint32_t kVoiceBlock = 96;
    StagedEnv env("Env1");
    env.Prepare(96000.0f, kVoiceBlock);
    env.SetPlainValue(TolvanEnv::kDecay, 2.0f);
    env.SetPlainValue(TolvanEnv::kSustain, 0.4f);
    env.SetNormalizedValue(TolvanEnv::kTolvanGateIn, 1.0f);
    dsp::testing::BlockDriver driver(7, 1, kVoiceBlock);
    for (int b = 0; b < 10; ++b)
        driver.Run(env);
    uint32_t blocks = 0;
    for (auto _ : state)
    {
        if (blocks++ % 400 == 0)
            env.Place(stage, 0.0f, 0.8f);
        driver.Run(env);
        benchmark::DoNotOptimize(driver.Output(0)[0]);
    }
}

void BM_TolvanEnvDecay(benchmark::State& state)
{
    RunStage(state, TolvanEnv::kDecayStage);
}
BENCHMARK(BM_TolvanEnvDecay);

void BM_TolvanEnvRelease(benchmark::State& state)
{
    RunStage(state, TolvanEnv::kReleaseStage);
}
BENCHMARK(BM_TolvanEnvRelease);

} // namespace
} // namespace Norvane::Processor
