// Cost of one 64-sample block of the voice LFO and the voice envelope at 48 kHz.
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

} // namespace
} // namespace Norvane::Processor
