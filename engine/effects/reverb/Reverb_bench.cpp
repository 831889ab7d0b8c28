// Cost of one 64-sample stereo block of the reverb effect at 48 kHz (input filters, Dattorro tank,
// equal-power mix), with flush-to-zero / denormals-are-zero set as the host sets them.
//   Steady       noise in, size steady: integer reads except the two modulated all-passes.
//   SizeGlide    the size target changes every 64 blocks: fractional reads of every line and
//                all lengths recomputed per sample while it glides.
//   Frozen       freeze on.
//   TinyInput    noise of 1e-37: the tank's products fall below the normal range. Arg 1 runs it
//                without FTZ/DAZ, for comparison only (the host never does).
#include "engine/effects/reverb/Reverb.h"

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cstdint>
#include <vector>

namespace {

using Norvane::dsp::DattorroCore;
using Norvane::dsp::ProcessContext;
using Norvane::dsp::Reverb;

constexpr uint32_t kBlock = 64;
constexpr uint32_t kOwn = DattorroCore::kNumParams;

enum Scenario { kSteady, kSizeGlide, kFrozen, kTinyInput };

void RunReverb(benchmark::State& state, Scenario scenario)
{
    const unsigned savedCsr = _mm_getcsr();
    const bool flushToZero = state.range(0) == 0;
    _mm_setcsr(flushToZero ? (savedCsr | 0x8040) : (savedCsr & ~0x8040u));

    Reverb reverb("Reverb");
    reverb.SetPlainValue(DattorroCore::kDecay, 0.85f);
    reverb.SetNormalizedValue(kOwn + Reverb::kWet, 0.5f);
    if (scenario == kFrozen)
        reverb.SetPlainValue(DattorroCore::kFreeze, 1.0f);
    reverb.Prepare(48000.0f, kBlock);

    const float level = scenario == kTinyInput ? 1e-37f : 0.5f;
    std::vector<float> storage(11 * (kBlock + 4), 0.0f);
    std::vector<float*> inputs(11);
    for (uint32_t k = 0; k < 11; ++k)
        inputs[k] = storage.data() + k * (kBlock + 4) + 4;
    uint32_t seed = 1;
    std::vector<float> noise(64 * kBlock);
    for (float& x : noise)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        x = level * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    std::vector<float> outLeft(kBlock), outRight(kBlock);
    float* outputs[2] = {outLeft.data(), outRight.data()};
    ProcessContext context;
    context.mInputs = inputs.data();
    context.mNumInputs = 11;
    context.mOutputs = outputs;
    context.mNumOutputs = 2;
    context.mNumSamples = kBlock;

    uint32_t block = 0;
    for (auto _ : state)
    {
        const float* source = noise.data() + (block % 64) * kBlock;
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            inputs[0][i] = source[i];
            inputs[1][i] = -source[i];
        }
        if (scenario == kSizeGlide && block % 64 == 0)
            reverb.SetPlainValue(DattorroCore::kE_Size, (block / 64) % 2 == 0 ? 0.7f : 1.3f);
        Norvane::dsp::RunModule(reverb, context);
        benchmark::DoNotOptimize(outLeft.data());
        ++block;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
    _mm_setcsr(savedCsr);
}

void BM_ReverbSteady(benchmark::State& state) { RunReverb(state, kSteady); }
void BM_ReverbSizeGlide(benchmark::State& state) { RunReverb(state, kSizeGlide); }
void BM_ReverbFrozen(benchmark::State& state) { RunReverb(state, kFrozen); }
void BM_ReverbTinyInput(benchmark::State& state) { RunReverb(state, kTinyInput); }

BENCHMARK(BM_ReverbSteady)->Arg(0);
BENCHMARK(BM_ReverbSizeGlide)->Arg(0);
BENCHMARK(BM_ReverbFrozen)->Arg(0);
BENCHMARK(BM_ReverbTinyInput)->Arg(0)->Arg(1);

} // namespace
