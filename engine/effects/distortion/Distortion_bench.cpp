// Cost of one 44-sample stereo block of the distortion at 44.1 kHz, per distortion type (argument:
// "Type"), with the post filter on (24 dB low-pass) and the dark low-pass; type 1 uses the
// multi-distortion at twice the rate, 3 the waveshaper, 0 the tube screamer, 9 the wavefolder.
#include "engine/effects/distortion/DistoContainer.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Distortion = Norvane::Processor::DistoContainer<Norvane::Processor::DistoDefaultFilterModes>;
using Norvane::Processor::DistoVariant;

void BM_DistortionBlock(benchmark::State& state)
{
    constexpr uint32_t block = 44;
    Norvane::engine::BuildEngineTables();
    Distortion distortion("Distortion");
    constexpr uint32_t own = Distortion::kNumChildParams;
    distortion.SetPlainValue(own + Distortion::kType, static_cast<float>(state.range(0)));
    distortion.SetPlainValue(own + Distortion::kDryWet, 0.8f);
    distortion.SetPlainValue(own + Distortion::kFilterOnOff, 1.0f);
    distortion.SetPlainValue(own + Distortion::kFilterRouting, 1.0f);
    distortion.SetPlainValue(own + Distortion::kFilterType, 1.0f);
    distortion.SetPlainValue(own + Distortion::kFilterDarkOn, 1.0f);
    distortion.SetNormalizedValue(DistoVariant::kNumChildParams + DistoVariant::kDrive, 0.6f);
    distortion.SetNormalizedValue(DistoVariant::kNumChildParams + DistoVariant::kAutoGain, 1.0f);
    distortion.Prepare(44100.0f, block);

    std::vector<float> storage(10 * (block + 4), 0.0f);
    std::vector<float*> buffers(10);
    for (uint32_t k = 0; k < 10; ++k)
        buffers[k] = storage.data() + k * (block + 4) + 4;
    for (uint32_t i = 0; i < block; ++i)
        buffers[0][i] = buffers[1][i] = 0.5f * std::sin(0.06f * static_cast<float>(i));
    Norvane::dsp::ProcessContext context;
    context.mInputs = buffers.data();
    context.mNumInputs = 8;
    context.mOutputs = buffers.data() + 8;
    context.mNumOutputs = 2;
    context.mNumSamples = block;
    for (auto _ : state)
    {
        Norvane::dsp::RunModule(distortion, context);
        benchmark::DoNotOptimize(buffers[8][0]);
    }
}
BENCHMARK(BM_DistortionBlock)->Arg(0)->Arg(1)->Arg(3)->Arg(9);

} // namespace
