// Cost of one 44-sample stereo block of the filter effect at 44.1 kHz, per effect "Mode" (argument:
// 0 low-pass, 2 band-pass, 3 feedback comb) at 36 dB/oct, with the wet mix at 0.7.
#include "engine/effects/filter/MultiModeFilterPresetVelmoraFX.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Effect = Norvane::dsp::MultiModeFilterPresetVelmoraFX;

void BM_FilterEffectBlock(benchmark::State& state)
{
    constexpr uint32_t block = 44;
    Norvane::engine::BuildEngineTables();
    Effect effect("MultiModeFilter");
    constexpr uint32_t own = Effect::kNumChildParams;
    effect.SetPlainValue(own + Effect::kWet, 0.7f);
    effect.SetPlainValue(own + Effect::kMode, static_cast<float>(state.range(0)));
    effect.SetPlainValue(own + Effect::kSlope, 36.0f);
    effect.SetPlainValue(own + Effect::kFreq, 1200.0f);
    effect.SetPlainValue(own + Effect::kCombFreq, 300.0f);
    effect.Prepare(44100.0f, block);

    std::vector<float> storage(7 * (block + 4), 0.0f);
    std::vector<float*> buffers(7);
    for (uint32_t k = 0; k < 7; ++k)
        buffers[k] = storage.data() + k * (block + 4) + 4;
    for (uint32_t i = 0; i < block; ++i)
        buffers[0][i] = buffers[1][i] = 0.5f * std::sin(0.06f * static_cast<float>(i));
    Norvane::dsp::ProcessContext context;
    context.mInputs = buffers.data();
    context.mNumInputs = 5;
    context.mOutputs = buffers.data() + 5;
    context.mNumOutputs = 2;
    context.mNumSamples = block;
    for (auto _ : state)
    {
        Norvane::dsp::RunModule(effect, context);
        benchmark::DoNotOptimize(buffers[5][0]);
    }
}
BENCHMARK(BM_FilterEffectBlock)->Arg(0)->Arg(2)->Arg(3);

} // namespace
