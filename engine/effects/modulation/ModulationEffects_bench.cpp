// Cost of the modulation effects per 64-sample stereo block at 44.1 kHz, with the bucket-brigade
// models at their worst case: the most clock ticks per sample.
#include "engine/effects/modulation/BucketBrigadeFlangerCore.h"
#include "engine/effects/modulation/ChorusCore.h"
#include "engine/effects/modulation/EnsembleChorusCore.h"
#include "engine/effects/modulation/PhaserCore.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 64;
constexpr float kSampleRate = 44100.0f;

struct StereoBlock
{
    StereoBlock()
    {
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            mLeft[k] = 0.3f * std::sin(0.07f * static_cast<float>(k));
            mRight[k] = 0.3f * std::sin(0.05f * static_cast<float>(k));
        }
        mContext.mInputs = mInputs;
        mContext.mOutputs = mOutputs;
        mContext.mNumInputs = 2;
        mContext.mNumOutputs = 2;
        mContext.mNumSamples = kBlock;
    }
    float mLeft[kBlock] = {};
    float mRight[kBlock] = {};
    float mOutLeft[kBlock] = {};
    float mOutRight[kBlock] = {};
    float* mInputs[2] = {mLeft, mRight};
    float* mOutputs[2] = {mOutLeft, mOutRight};
    ProcessContext mContext;
};

// "ManualRange" 0, no sweep: control voltage 5.45, clock 578 kHz, about 13 ticks per sample.
void BM_BucketBrigadeFlangerShortestDelay(benchmark::State& state)
{
    BucketBrigadeFlangerCore core;
    core.Init(kSampleRate, kBlock);
    core.Clear(0.0f, 0.5f);
    core.SetRegen(0.7f);
    StereoBlock block;
    bool first = true;
    for (auto _ : state)
    {
        for (uint32_t c = 0; c < 2; ++c)
            std::fill(core.LfoOutput(c), core.LfoOutput(c) + kBlock, -1.0f);
        core.UpdateMixGains(0.5f, kBlock, first);
        core.Process(block.mContext, false, first);
        first = false;
        benchmark::DoNotOptimize(block.mOutLeft);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_BucketBrigadeFlangerShortestDelay);

void RunEnsemble(benchmark::State& state, bool manualShortest)
{
    EnsembleChorusCore core(512);
    core.SetNoiseSeed(1);
    core.Init(kSampleRate, kBlock);
    core.Clear(0.0f);
    if (manualShortest)
        core.SetManualDepth(10.0f);  // 0.1 .. 10.1 ms
    else
        core.ApplyPresetMode(0);
    core.SetNoiseGain(0.01f);
    StereoBlock block;
    bool first = true;
    for (auto _ : state)
    {
        // LFO at -1 holds the shortest delay: 512 cells in 0.1 ms, about 116 ticks per sample.
        for (uint32_t c = 0; c < 2; ++c)
            std::fill(core.LfoOutput(c), core.LfoOutput(c) + kBlock, manualShortest ? -1.0f : 0.0f);
        core.Process(block.mContext, 0.5f, true, first);
        first = false;
        benchmark::DoNotOptimize(block.mOutLeft);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_EnsembleChorusManualShortestDelay(benchmark::State& state)
{
    RunEnsemble(state, true);
}
BENCHMARK(BM_EnsembleChorusManualShortestDelay);

void BM_EnsembleChorusPresetMode(benchmark::State& state)
{
    RunEnsemble(state, false);
}
BENCHMARK(BM_EnsembleChorusPresetMode);

void BM_ChorusThreeVoicesStereo(benchmark::State& state)
{
    engine::BuildEngineTables();
    ChorusCore core;
    core.Init(kSampleRate, kBlock, ChorusRanges{});
    ChorusControls controls;
    controls.mVoices = 3.0f;
    controls.mStereoModeNorm = 1.0f;
    controls.mFeedback = 0.5f;
    controls.mLpfOnNorm = 1.0f;
    controls.mHpfOnNorm = 1.0f;
    controls.mLpfHz = 8000.0f;
    core.Clear(true, controls);
    core.Update(controls, kChorusAllChanged);
    StereoBlock block;
    bool first = true;
    for (auto _ : state)
    {
        core.Update(controls, 0);
        core.Process(block.mContext, 0.5f, 0.5f, nullptr, first);
        first = false;
        benchmark::DoNotOptimize(block.mOutLeft);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ChorusThreeVoicesStereo);

void BM_PhaserTwelvePolesSwept(benchmark::State& state)
{
    PhaserCore core;
    core.Init(kSampleRate, kBlock);
    core.Clear(0.7f, 1.0f, 1000.0f);
    core.SetPoles(12);
    StereoBlock block;
    float frequency = 300.0f;
    for (auto _ : state)
    {
        frequency = frequency > 5000.0f ? 300.0f : frequency * 1.01f;
        core.Process(block.mContext, 1.0f, 0.7f, core.CoefficientFor(frequency), core.CoefficientFor(frequency * 1.1f));
        benchmark::DoNotOptimize(block.mOutLeft);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PhaserTwelvePolesSwept);

} // namespace
} // namespace Norvane::dsp
