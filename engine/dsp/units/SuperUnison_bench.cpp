// Cost of one 44-sample block of the super unison at 44.1 kHz, by tap count.
#include "engine/dsp/units/SuperUnison.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Norvane::dsp::ProcessContext;
using Norvane::dsp::SuperUnison;

void BM_SuperUnisonBlock(benchmark::State& state)
{
    constexpr uint32_t block = 44;
    SuperUnison unit("SuperUnison");
    unit.SetPlainValue(SuperUnison::kNumChildParams + SuperUnison::kVoices, static_cast<float>(state.range(0)));
    unit.Prepare(44100.0f, block);

    std::vector<float> storage(8 * (block + 4), 0.0f);
    std::vector<float*> inputs(8);
    for (uint32_t k = 0; k < 8; ++k)
        inputs[k] = storage.data() + k * (block + 4) + 4;
    for (uint32_t i = 0; i < block; ++i)
    {
        inputs[0][i] = std::sin(0.05f * static_cast<float>(i));
        inputs[1][i] = std::sin(0.07f * static_cast<float>(i));
    }
    std::vector<float> outLeft(block), outRight(block);
    float* outputs[2] = {outLeft.data(), outRight.data()};
    ProcessContext context;
    context.mInputs = inputs.data();
    context.mNumInputs = 8;
    context.mOutputs = outputs;
    context.mNumOutputs = 2;
    context.mNumSamples = block;

    for (auto _ : state)
    {
        Norvane::dsp::RunModule(unit, context);
        benchmark::DoNotOptimize(outLeft.data());
    }
}
BENCHMARK(BM_SuperUnisonBlock)->Arg(1)->Arg(5)->Arg(8);

} // namespace
