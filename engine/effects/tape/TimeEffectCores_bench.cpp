// Cost of one 44-sample block at 44.1 kHz of the tape echo core (stereo, 350 ms, feedback 0.7),
// one pitch-shift voice (+7 semitones, detuned, stereo) and the panner's gain stage (sine law,
// auto-pan).
#include "engine/effects/pitch/PitchShiftDelayCore.h"
#include "engine/effects/stereo/StereoPanCore.h"
#include "engine/effects/tape/TapeEchoCore.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kBlock = 44;
constexpr float kRate = 44100.0f;

std::vector<float> TestTone()
{
    std::vector<float> tone(kBlock);
    for (uint32_t k = 0; k < kBlock; ++k)
        tone[k] = 0.3f * std::sin(0.07f * static_cast<float>(k));
    return tone;
}

void BM_TapeEchoBlock(benchmark::State& state)
{
    Norvane::engine::BuildEngineTables();
    Norvane::dsp::TapeEchoCore core;
    Norvane::dsp::TapeEchoControls controls;
    controls.mDelayTimeMs = 350.0f;
    controls.mDelayTimeFineMs = 0.0f;
    controls.mIntensity = 0.7f;
    controls.mDryWet = 0.5f;
    controls.mStereoWidth = controls.mStereoWidthModulated = 0.5f;
    core.Init(kRate, kBlock);
    core.ClearState(true);
    const std::vector<float> tone = TestTone();
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    bool first = true;
    for (auto _ : state)
    {
        core.UpdateParameters(controls, first);
        first = false;
        benchmark::DoNotOptimize(core.Process(controls, tone.data(), tone.data(), left.data(), right.data(), kBlock));
    }
}
BENCHMARK(BM_TapeEchoBlock);

void BM_PitchShiftVoiceBlock(benchmark::State& state)
{
    Norvane::engine::BuildEngineTables();
    Norvane::dsp::PitchShiftDelayCore core;
    Norvane::dsp::PitchShiftDelayControls controls;
    controls.mDelayTimeMs = 300.0f;
    controls.mPitchShift = 7.0f;
    controls.mDetuneCents = 20.0f;
    controls.mFeedback = 0.5f;
    controls.mLPFreq = 12000.0f;
    core.Init(kRate, kBlock);
    core.ClearState();
    const std::vector<float> tone = TestTone();
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    bool first = true;
    for (auto _ : state)
    {
        core.UpdateParameters(controls, first);
        first = false;
        core.Process(120.0f, tone.data(), tone.data(), left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
    }
}
BENCHMARK(BM_PitchShiftVoiceBlock);

void BM_StereoPanBlock(benchmark::State& state)
{
    Norvane::dsp::StereoPanCore core;
    core.Init(kRate, kBlock);
    core.ClearState(150.0f);
    const std::vector<float> tone = TestTone();
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    Norvane::dsp::StereoPanBlock block;
    block.mLeft = tone.data();
    block.mRight = tone.data();
    block.mOutLeft = left.data();
    block.mOutRight = right.data();
    block.mAmount = 0.8f;
    block.mPanLaw = Norvane::dsp::StereoPanCore::kSineLaw;
    block.mNumSamples = kBlock;
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase += 0.01f;
        block.mOscillator0 = std::sin(phase);
        block.mOscillator1 = -block.mOscillator0;
        core.Render(block);
        benchmark::DoNotOptimize(left.data());
    }
}
BENCHMARK(BM_StereoPanBlock);

} // namespace
