#include "engine/dsp/units/SuperUnison.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;

constexpr uint32_t kBlock = 44;
constexpr uint32_t kOwn = SuperUnison::kNumChildParams;

void SetOwn(SuperUnison& unit, SuperUnison::OwnParam param, float plain)
{
    unit.SetPlainValue(kOwn + param, plain);
}

// All taps parked at their shortest delay: LFOs stopped ("Rate" 0) and restarted at phase 0,
// where the triangle is 0, so every tap reads the line one sample back.
void ParkTapsAtOneSample(SuperUnison& unit)
{
    SetOwn(unit, SuperUnison::kRate, 0.0f);
    SetOwn(unit, SuperUnison::kResetLfo, 1.0f);
}

std::vector<float> RenderLeft(SuperUnison& unit, BlockRunner& runner, std::size_t samples,
                              const std::function<float(std::size_t)>& source)
{
    std::vector<std::vector<float>> out;
    runner.RunBlocks(unit, samples / runner.BlockSize(), {0, 1},
                     [&](uint32_t, std::size_t k) { return source(k); }, out);
    return out[0];
}

TEST(SuperUnison, DelayLineHoldsThirtyMillisecondsPlusMargin)
{
    struct Case
    {
        float mRate;
        int32_t mLength;  // ceil(0.03 fs) + 5
    };
    for (const Case c : {Case{44100.0f, 1328}, Case{48000.0f, 1445}, Case{96000.0f, 2885}, Case{22050.0f, 667}})
    {
        SuperUnison unit("SuperUnison");
        unit.Prepare(c.mRate, kBlock);
        EXPECT_EQ(unit.GetDelayLineLength(), c.mLength) << c.mRate;
    }
}

TEST(SuperUnison, WetZeroReturnsTheDryInputBitExactly)
{
    SuperUnison unit("SuperUnison");
    SetOwn(unit, SuperUnison::kWet, 0.0f);
    SetOwn(unit, SuperUnison::kVoices, 8.0f);
    BlockRunner runner(8, 2, kBlock);
    unit.Prepare(44100.0f, kBlock);
    for (std::size_t block = 0; block < 50; ++block)
    {
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            const float t = static_cast<float>(block * kBlock + i);
            runner.In(0)[i] = 0.7f * std::sin(0.05f * t);
            runner.In(1)[i] = -0.4f * std::sin(0.013f * t + 0.3f);
        }
        runner.Run(unit);
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            ASSERT_EQ(runner.Out(0)[i], runner.In(0)[i]) << block << " " << i;
            ASSERT_EQ(runner.Out(1)[i], runner.In(1)[i]) << block << " " << i;
        }
    }
}

TEST(SuperUnison, TapsNeverComeCloserThanOneSample)
{
    // Shortest depth and triangle 0: the impulse must come out one sample late, never at once.
    SuperUnison unit("SuperUnison");
    ParkTapsAtOneSample(unit);
    SetOwn(unit, SuperUnison::kDetune, 2.0f);
    SetOwn(unit, SuperUnison::kWet, 1.0f);
    SetOwn(unit, SuperUnison::kVoices, 8.0f);
    SetOwn(unit, SuperUnison::kHpfCutoff, 10.0f);
    BlockRunner runner(8, 2, kBlock);
    unit.Prepare(44100.0f, kBlock);
    unit.RetriggerLfos();
    const std::vector<float> out = RenderLeft(unit, runner, 4 * kBlock, [](std::size_t k) { return k == 0 ? 1.0f : 0.0f; });
    EXPECT_LT(std::fabs(out[0]), 1e-6f);
    EXPECT_GT(std::fabs(out[1]), 0.5f);
}

// Steady sine level of the wet output with all taps at one sample.
double ParkedWetGain(float voices, float sampleRate, double frequencyHz)
{
    SuperUnison unit("SuperUnison");
    ParkTapsAtOneSample(unit);
    SetOwn(unit, SuperUnison::kWet, 1.0f);
    SetOwn(unit, SuperUnison::kVoices, voices);
    SetOwn(unit, SuperUnison::kHpfCutoff, 10.0f);
    BlockRunner runner(8, 2, kBlock);
    unit.Prepare(sampleRate, kBlock);
    unit.RetriggerLfos();
    const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    const std::size_t samples = 440 * kBlock;
    const std::vector<float> out =
        RenderLeft(unit, runner, samples, [w](std::size_t k) { return static_cast<float>(std::sin(w * k)); });
    const std::size_t window = static_cast<std::size_t>(sampleRate / 10.0);  // 0.1 s: whole periods
    return testing::MeasureTone(out.data() + out.size() - window, window, frequencyHz, sampleRate).mAmplitude;
}

TEST(SuperUnison, TapCountIsCompensatedByNToTheMinusThreeEighths)
{
    // With all taps reading the same sample the sum is n times one tap; the level table takes
    // n^-0.375 off it.
    const double one = ParkedWetGain(1.0f, 44100.0f, 1000.0);
    EXPECT_NEAR(one, 1.0, 0.01);  // a single tap at gain 1 (filters flat at 1 kHz)
    const double eight = ParkedWetGain(8.0f, 44100.0f, 1000.0);
    EXPECT_NEAR(eight / one / 8.0, std::pow(8.0, -0.375), 1e-4);
    const double three = ParkedWetGain(3.0f, 44100.0f, 1000.0);
    EXPECT_NEAR(three / one / 3.0, std::pow(3.0, -0.375), 1e-4);
}

TEST(SuperUnison, LowPassAboveTheCeilingIsDesignedAtPoint495OfTheRate)
{
    // At 32 kHz the 20 kHz default lies beyond Nyquist; the filter sits at 15840 Hz instead, where
    // the Butterworth section is 3 dB down.
    const double atCeiling = ParkedWetGain(1.0f, 32000.0f, 15840.0);
    const double passband = ParkedWetGain(1.0f, 32000.0f, 1000.0);
    EXPECT_NEAR(testing::ToDb(atCeiling / passband), -3.01, 0.15);
}

TEST(SuperUnison, TapsSweepBetweenOneSampleAndTheDepth)
{
    // One tap, 30 ms depth, 1 Hz: clicks every 1500 samples come out delayed by the tap's current
    // delay, which must travel the whole range over two seconds. The delay moves by about 90
    // samples between two clicks, so the extremes are seen to within that.
    const float rate = 44100.0f;
    SuperUnison unit("SuperUnison");
    SetOwn(unit, SuperUnison::kVoices, 1.0f);
    SetOwn(unit, SuperUnison::kDetune, 30.0f);
    SetOwn(unit, SuperUnison::kRate, 1.0f);
    SetOwn(unit, SuperUnison::kWet, 1.0f);
    SetOwn(unit, SuperUnison::kHpfCutoff, 10.0f);
    BlockRunner runner(8, 2, kBlock);
    unit.Prepare(rate, kBlock);
    const std::size_t period = 1500;
    const std::size_t samples = 2200 * kBlock;
    const std::vector<float> out =
        RenderLeft(unit, runner, samples, [](std::size_t k) { return k % period == 0 ? 1.0f : 0.0f; });
    int shortest = 1 << 30;
    int longest = 0;
    for (std::size_t start = 0; start + period <= out.size(); start += period)
    {
        std::size_t peak = start;
        for (std::size_t k = start; k < start + period; ++k)
            if (std::fabs(out[k]) > std::fabs(out[peak]))
                peak = k;
        const int delay = static_cast<int>(peak - start);
        shortest = std::min(shortest, delay);
        longest = std::max(longest, delay);
    }
    const int depth = static_cast<int>(0.030f * rate);
    EXPECT_LE(shortest, 100);
    EXPECT_GE(shortest, 1);
    EXPECT_GE(longest, depth - 100);
    EXPECT_LE(longest, depth + 1);
}

TEST(SuperUnison, RetriggerActsOnlyWithResetLfoOn)
{
    for (const float resetLfo : {0.0f, 1.0f})
    {
        SuperUnison reference("SuperUnison");
        SetOwn(reference, SuperUnison::kWet, 1.0f);
        SetOwn(reference, SuperUnison::kResetLfo, resetLfo);
        reference.Prepare(44100.0f, kBlock);
        SuperUnison retriggered(reference);  // same random start phases
        BlockRunner runnerA(8, 2, kBlock);
        BlockRunner runnerB(8, 2, kBlock);
        const auto source = [](std::size_t k) { return static_cast<float>(std::sin(0.07 * k)); };
        RenderLeft(reference, runnerA, 100 * kBlock, source);
        RenderLeft(retriggered, runnerB, 100 * kBlock, source);
        retriggered.RetriggerLfos();
        const std::vector<float> a = RenderLeft(reference, runnerA, 20 * kBlock, source);
        const std::vector<float> b = RenderLeft(retriggered, runnerB, 20 * kBlock, source);
        double difference = 0.0;
        double largestStep = 0.0;
        for (std::size_t k = 0; k < a.size(); ++k)
        {
            difference = std::max(difference, static_cast<double>(std::fabs(a[k] - b[k])));
            if (k > 0)
                largestStep = std::max(largestStep, static_cast<double>(std::fabs(b[k] - b[k - 1])));
        }
        if (resetLfo < 0.5f)
        {
            EXPECT_EQ(difference, 0.0);
        }
        else
        {
            EXPECT_GT(difference, 0.01);
            // The crossfade keeps the restart smooth: no step larger than the signal's own slope.
            EXPECT_LT(largestStep, 0.3);
        }
    }
}

} // namespace
} // namespace Norvane::dsp
