// Cost of one 64-sample stereo block of the delay effect at 48 kHz, with flush-to-zero /
// denormals-are-zero set as the host sets them.
//   Steady     1000 ms, feedback 0.5, stereo width 0.1: integer reads.
//   Modulated  the delay-time input connected: four-point polynomial reads on both lines.
//   PingPong   ping-pong at full width, integer reads.
#include "engine/effects/delay/Delay.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Norvane::dsp::Delay;
using Norvane::dsp::ModuleParam;
using Norvane::dsp::ProcessContext;

constexpr uint32_t kBlock = 64;

void BM_DelayBlock(benchmark::State& state)
{
    const unsigned savedCsr = _mm_getcsr();
    _mm_setcsr(savedCsr | 0x8040);
    Norvane::engine::BuildEngineTables();
    const int scenario = static_cast<int>(state.range(0));

    Delay delay("Delay");
    delay.SetPlainValue(Delay::kDelayTimeMs, 1000.0f);
    delay.SetPlainValue(Delay::kFeedback, 0.5f);
    delay.SetPlainValue(Delay::kWet, 0.5f);
    delay.SetPlainValue(Delay::kLPFreq, 8000.0f);
    delay.SetPlainValue(Delay::kHPFreq, 100.0f);
    delay.SetPlainValue(Delay::kStereoWidth, 0.1f);
    if (scenario == 2)
    {
        delay.SetPlainValue(Delay::kStereoMode, 1.0f);
        delay.SetPlainValue(Delay::kStereoWidthPP, 1.0f);
    }
    delay.Prepare(48000.0f, kBlock);

    std::vector<float> storage(10 * (kBlock + 4), 0.0f);
    std::vector<float*> inputs(10);
    for (uint32_t k = 0; k < 10; ++k)
        inputs[k] = storage.data() + k * (kBlock + 4) + 4;
    if (scenario == 1)
        inputs[Delay::kModDelayTime][-1] = ModuleParam::kModulationMarker;
    std::vector<float> outLeft(kBlock), outRight(kBlock);
    float* outputs[2] = {outLeft.data(), outRight.data()};
    ProcessContext context;
    context.mInputs = inputs.data();
    context.mNumInputs = 10;
    context.mOutputs = outputs;
    context.mNumOutputs = 2;
    context.mNumSamples = kBlock;
    context.mTempo = 120.0f;

    // The input of 256 blocks, worked out beforehand so that the loop times the delay alone.
    constexpr uint32_t kInputBlocks = 256;
    std::vector<float> source[2] = {std::vector<float>(kInputBlocks * kBlock), std::vector<float>(kInputBlocks * kBlock)};
    for (uint32_t i = 0; i < kInputBlocks * kBlock; ++i)
    {
        source[0][i] = std::sin(0.031f * static_cast<float>(i));
        source[1][i] = std::sin(0.017f * static_cast<float>(i));
    }

    uint32_t block = 0;
    for (auto _ : state)
    {
        const uint32_t start = (block % kInputBlocks) * kBlock;
        for (uint32_t c = 0; c < 2; ++c)
            std::copy(source[c].begin() + start, source[c].begin() + start + kBlock, inputs[c]);
        if (scenario == 1)
            inputs[Delay::kModDelayTime][0] = 0.01f * std::sin(0.01f * static_cast<float>(block));
        Norvane::dsp::RunModule(delay, context);
        benchmark::DoNotOptimize(outLeft.data());
        ++block;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
    _mm_setcsr(savedCsr);
}
// 0 steady, 1 modulated delay time, 2 ping-pong.
BENCHMARK(BM_DelayBlock)->Arg(0)->Arg(1)->Arg(2);

} // namespace
