// Cost of one TolvanVCO block at 48 kHz: both oscillators, the sub-oscillator and the noise
// audible, pitch modulated by an envelope. The counter "ns_per_sample" is the time per rendered
// sample (printed with its SI prefix, e.g. "25n" for 25 ns).
#include "engine/tolvan/oscillators/TolvanVCO.h"

#include "engine/dsp/oscillators/OscillatorTestSupport.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Norvane;
using Norvane::Processor::TolvanPolyBLEP;
using Norvane::Processor::TolvanVCO;

void BM_TolvanVCOBlock(benchmark::State& state)
{
    engine::BuildEngineTables();
    const auto blockSize = static_cast<uint32_t>(state.range(0));
    constexpr uint32_t C = TolvanVCO::kNumChildParams;
    TolvanVCO vco("", 1u);
    std::vector<dsp::testing::SignalBuffer> inputs(TolvanVCO::kNumInputs, dsp::testing::SignalBuffer(blockSize));
    dsp::testing::ModuleRunner runner(TolvanVCO::kNumInputs, TolvanVCO::kNumOutputs, blockSize);
    for (uint32_t k = 0; k < TolvanVCO::kNumInputs; ++k)
        runner.Connect(k, inputs[k].data());
    for (uint32_t k = 0; k < blockSize; ++k)
        inputs[1][k] = 0.5f * static_cast<float>(k) / static_cast<float>(blockSize);
    vco.Prepare(48000.0f, static_cast<int>(blockSize));
    vco.SetPlainValue(C + TolvanVCO::kFreq, 220.0f);
    vco.SetNormalizedValue(C + TolvanVCO::kComputeOutput, 1.0f);
    vco.SetNormalizedValue(TolvanPolyBLEP::kVolume, 1.0f);
    vco.SetNormalizedValue(6 + TolvanPolyBLEP::kVolume, 1.0f);
    vco.SetNormalizedValue(6 + TolvanPolyBLEP::kWaveform, 0.5f);
    vco.SetNormalizedValue(C + TolvanVCO::kOsc1ModulationSource, 1.0f / 3.0f);
    vco.SetNormalizedValue(C + TolvanVCO::kOsc1ModulationDest, 0.4f);
    vco.SetNormalizedValue(C + TolvanVCO::kSubOscMix, 0.3f);
    vco.SetNormalizedValue(C + TolvanVCO::kSubOscMixVolume, 0.8f);
    vco.SetNormalizedValue(C + TolvanVCO::kSync, static_cast<float>(state.range(1)));
    for (auto _ : state)
    {
        runner.Run(vco);
        benchmark::DoNotOptimize(runner.Output(0)[0]);
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Arguments: block size, hard sync off/on.
BENCHMARK(BM_TolvanVCOBlock)->Args({48, 0})->Args({48, 1})->Args({192, 0});

// The oscillator section as the instrument's patches use it: two saws (the second a little
// detuned and quieter), no pitch or width modulation, the sub-oscillator mixed in at half its
// volume knob and the noise at level 0 (argument 0), or the sub/noise mix silent as well (1).
void BM_TolvanVCOPatchBlock(benchmark::State& state)
{
    engine::BuildEngineTables();
    constexpr uint32_t blockSize = 48;
    constexpr uint32_t C = TolvanVCO::kNumChildParams;
    TolvanVCO vco("", 1u);
    std::vector<dsp::testing::SignalBuffer> inputs(TolvanVCO::kNumInputs, dsp::testing::SignalBuffer(blockSize));
    dsp::testing::ModuleRunner runner(TolvanVCO::kNumInputs, TolvanVCO::kNumOutputs, blockSize);
    for (uint32_t k = 0; k < TolvanVCO::kNumInputs; ++k)
        runner.Connect(k, inputs[k].data());
    vco.Prepare(48000.0f, static_cast<int>(blockSize));
    vco.SetPlainValue(C + TolvanVCO::kFreq, 261.6f);
    vco.SetNormalizedValue(C + TolvanVCO::kComputeOutput, 1.0f);
    vco.SetNormalizedValue(TolvanPolyBLEP::kVolume, 1.0f);
    vco.SetNormalizedValue(6 + TolvanPolyBLEP::kVolume, 0.92f);
    vco.SetNormalizedValue(C + TolvanVCO::kOsc2Fine, 0.52f);
    vco.SetNormalizedValue(C + TolvanVCO::kOsc1ModulationSource, 1.0f);
    vco.SetNormalizedValue(C + TolvanVCO::kOsc2ModulationSource, 1.0f);
    vco.SetNormalizedValue(C + TolvanVCO::kSubOscMix, 0.0f);
    vco.SetNormalizedValue(C + TolvanVCO::kSubOscMixVolume, state.range(0) == 0 ? 0.5f : 0.0f);
    for (auto _ : state)
    {
        runner.Run(vco);
        benchmark::DoNotOptimize(runner.Output(0)[0]);
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TolvanVCOPatchBlock)->Arg(0)->Arg(1);

} // namespace
