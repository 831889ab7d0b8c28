// Cost of one 64-sample block of the generic generators and envelopes at 48 kHz.
#include "engine/dsp/generators/ADSR.h"
#include "engine/dsp/generators/DADSR.h"
#include "engine/dsp/generators/GeneratorTestHarness.h"
#include "engine/dsp/generators/LFO.h"
#include "engine/dsp/generators/RandomAndHold.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 64;

template <typename Unit>
void RunBlocks(benchmark::State& state, Unit& unit, testing::BlockDriver& driver)
{
    for (auto _ : state)
    {
        driver.Run(unit);
        benchmark::DoNotOptimize(driver.Output(0)[0]);
    }
}

void BM_LFOSineStereo(benchmark::State& state)
{
    engine::BuildEngineTables();
    LFO lfo("LFO");
    lfo.Prepare(48000.0f, kBlock);
    lfo.SetPlainValue(IGenerator::kRateUnSynced, 3.0f);
    lfo.SetPlainValue(LFO::kStereo, 1.0f);
    lfo.SetPlainValue(LFO::kStereoSpread, 90.0f);
    testing::BlockDriver driver(3, 2, kBlock);
    RunBlocks(state, lfo, driver);
}
BENCHMARK(BM_LFOSineStereo);

void BM_RandomAndHoldSmooth(benchmark::State& state)
{
    engine::BuildEngineTables();
    RandomAndHold unit("RandomAndHold");
    unit.Prepare(48000.0f, kBlock);
    unit.SetPlainValue(IGenerator::kRateUnSynced, 8.0f);
    unit.SetPlainValue(RandomAndHold::kSmooth, 0.5f);
    testing::BlockDriver driver(5, 1, kBlock);
    RunBlocks(state, unit, driver);
}
BENCHMARK(BM_RandomAndHoldSmooth);

void BM_ADSRDecay(benchmark::State& state)
{
    ADSR env("Env");
    env.Prepare(48000.0f, kBlock);
    env.SetPlainValue(ADSR::kDecay, 1000.0f); // stays in the decay stage
    env.SetPlainValue(ADSR::kSustain, 0.3f);
    testing::PulseGate(env, ADSR::kGateIn);
    testing::BlockDriver driver(7, 1, kBlock);
    driver.Run(env);
    RunBlocks(state, env, driver);
}
BENCHMARK(BM_ADSRDecay);

void BM_DADSRControlRate(benchmark::State& state)
{
    DADSR env("Env");
    env.Prepare(48000.0f, kBlock);
    env.SetPlainValue(ADSR::kDecay, 1000.0f);
    env.SetPlainValue(DADSR::kKeyboardOn, 1.0f);
    env.SetNormalizedValue(DADSR::kDADSRGate, 1.0f);
    testing::BlockDriver driver(12, 1, kBlock);
    RunBlocks(state, env, driver);
}
BENCHMARK(BM_DADSRControlRate);

} // namespace
} // namespace Norvane::dsp
