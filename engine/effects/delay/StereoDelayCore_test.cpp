#include "engine/effects/delay/StereoDelayCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/tables/TempoSyncTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 64;

struct Rendered
{
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

/// A core prepared at `rate`, cleared with the controls' width, wet and filters, its delay snapped
/// to the controls' delay (as the module does on its first block).
StereoDelayCore MakeCore(float rate, const StereoDelayControls& controls)
{
    StereoDelayCore core;
    core.Init(rate, static_cast<int>(kBlock));
    core.SetHighPassFrequency(controls.mHighPassHz);
    core.SetLowPassFrequency(controls.mLowPassHz);
    core.Clear(controls.mStereoWidth, controls.mWet, controls.mLowPassHz, controls.mHighPassHz);
    core.SnapDelay(controls.mDelaySamples);
    return core;
}

/// Renders `length` samples (rounded up to whole blocks) of input(channel, sample).
template <typename Source>
Rendered Render(StereoDelayCore& core, const StereoDelayControls& controls, std::size_t length, Source input,
                bool stereoInput = true)
{
    Rendered out;
    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    for (std::size_t start = 0; start < length; start += kBlock)
    {
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            left[k] = input(0, start + k);
            right[k] = input(1, start + k);
        }
        core.Process(left.data(), stereoInput ? right.data() : nullptr, outLeft.data(),
                     stereoInput ? outRight.data() : nullptr, kBlock, controls);
        out.mLeft.insert(out.mLeft.end(), outLeft.begin(), outLeft.end());
        out.mRight.insert(out.mRight.end(), outRight.begin(), outRight.end());
    }
    return out;
}

auto Impulse(bool left, bool right)
{
    return [=](int channel, std::size_t sample) {
        return sample == 0 && ((channel == 0 && left) || (channel == 1 && right)) ? 1.0f : 0.0f;
    };
}

/// Index of the first sample at or after `from` whose magnitude exceeds the threshold; -1 if none.
long Onset(const std::vector<float>& x, std::size_t from = 0, float threshold = 0.05f)
{
    for (std::size_t k = from; k < x.size(); ++k)
        if (std::abs(x[k]) > threshold)
            return static_cast<long>(k);
    return -1;
}

double Peak(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double peak = 0.0;
    for (std::size_t k = from; k < std::min(to, x.size()); ++k)
        peak = std::max(peak, static_cast<double>(std::abs(x[k])));
    return peak;
}

StereoDelayControls WetOnly(float delaySamples)
{
    StereoDelayControls c;
    c.mDelaySamples = delaySamples;
    c.mWet = 1.0f;
    c.mHighPassHz = 20.0f;
    c.mLowPassHz = 20000.0f;
    return c;
}

TEST(StereoDelayCoreTest, SyncedStepsAt120BpmRepeatAfterTheirNoteLengths)
{
    const std::vector<float> table(detail::DelaySyncTimeData.begin(), detail::DelaySyncTimeData.end());
    ASSERT_EQ(table.size(), 9u);
    const double expectedSeconds[9] = {0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 2.0, 2.0};
    const float rate = 48000.0f;
    for (std::size_t step = 0; step < 9; ++step)
    {
        const float seconds = SyncedDelayTimeSeconds(table, step, 120.0f, 1.0f);
        const StereoDelayControls controls = WetOnly(seconds * rate);
        StereoDelayCore core = MakeCore(rate, controls);
        const auto expected = static_cast<long>(std::lround(expectedSeconds[step] * rate));
        const Rendered out = Render(core, controls, static_cast<std::size_t>(expected) + kBlock, Impulse(true, true));
        EXPECT_EQ(Onset(out.mLeft), expected) << "step " << step;
        EXPECT_EQ(Onset(out.mRight), expected) << "step " << step;
    }
}

TEST(StereoDelayCoreTest, SyncedTypesStretchAQuarterNote)
{
    const std::vector<float> table(detail::DelaySyncTimeData.begin(), detail::DelaySyncTimeData.end());
    const float rate = 48000.0f;
    const struct
    {
        float mFactor;
        long mSamples;
    } cases[] = {{1.0f, 24000}, {TripletFactor, 16000}, {DottedFactor, 36000}};
    for (const auto& c : cases)
    {
        const StereoDelayControls controls = WetOnly(SyncedDelayTimeSeconds(table, 3, 120.0f, c.mFactor) * rate);
        StereoDelayCore core = MakeCore(rate, controls);
        const Rendered out = Render(core, controls, 40000, Impulse(true, false));
        EXPECT_NEAR(static_cast<double>(Onset(out.mLeft)), static_cast<double>(c.mSamples), 1.0);
    }
}

TEST(StereoDelayCoreTest, ShortestDelayIsTwoMilliseconds)
{
    const struct
    {
        float mRate;
        long mShortest;
    } cases[] = {{48000.0f, 96}, {44100.0f, 88}};
    for (const auto& c : cases)
    {
        // "DelayTimeMs" 2 with "DelayFineMs" -50 asks for a negative delay; a tempo of 0 asks for
        // 0.0001 s. Both end at the shortest delay.
        for (const float askedMs : {2.0f - 50.0f, 0.0001f * 1000.0f})
        {
            StereoDelayControls controls = WetOnly(2.0f * c.mRate * 0.001f);
            StereoDelayCore core = MakeCore(c.mRate, controls);
            EXPECT_EQ(core.GetShortestDelay(), static_cast<float>(c.mShortest));
            controls.mDelaySamples = askedMs * core.GetSamplesPerMs();
            // At 44.1 kHz 2 ms is 88.2 samples, which glides down to the whole 88 first.
            Render(core, controls, 44100, [](int, std::size_t) { return 0.0f; });
            const Rendered out = Render(core, controls, 512, Impulse(true, false));
            EXPECT_EQ(Onset(out.mLeft), c.mShortest) << c.mRate;
        }
    }
}

TEST(StereoDelayCoreTest, LongestDelayIsFourSeconds)
{
    // A target of 5 s (beyond any parameter combination) is cut to the 4 s line.
    const float rate = 48000.0f;
    const StereoDelayControls controls = WetOnly(4.0f * rate);
    StereoDelayCore core = MakeCore(rate, controls);
    StereoDelayControls tooLong = controls;
    tooLong.mDelaySamples = 5.0f * rate;
    const Rendered out = Render(core, tooLong, 5 * 48000, Impulse(true, false));
    EXPECT_EQ(Onset(out.mLeft), 4 * 48000);
    EXPECT_EQ(core.GetLongestDelay(), 4.0f * rate);
}

TEST(StereoDelayCoreTest, StereoWidthStretchesTheRightDelay)
{
    const float rate = 48000.0f;
    StereoDelayControls controls = WetOnly(1.0f * rate);
    controls.mStereoWidth = 0.2f;
    StereoDelayCore core = MakeCore(rate, controls);
    const Rendered out = Render(core, controls, 60000, Impulse(true, true));
    EXPECT_EQ(Onset(out.mLeft), 48000);
    EXPECT_EQ(Onset(out.mRight), 57600);
    EXPECT_FALSE(core.LastBlockInterpolated());
}

TEST(StereoDelayCoreTest, PingPongAlternatesStartingLeft)
{
    const float rate = 48000.0f;
    const long d = 4800;
    StereoDelayControls controls = WetOnly(static_cast<float>(d));
    controls.mStereo = false;
    controls.mPingPongWidth = 1.0f;
    controls.mFeedback = 0.5f;
    StereoDelayCore core = MakeCore(rate, controls);
    // Let the ping-pong width reach 1 before the impulse matters (it ramps over 2 ms).
    const Rendered out = Render(core, controls, 4 * d + 200, Impulse(true, false));

    // The mono sum (0.5) of the impulse enters the left line: heard left at d, then right at 2d.
    EXPECT_EQ(Onset(out.mLeft), d);
    EXPECT_LT(Peak(out.mRight, 0, 2 * d), 1e-6);
    EXPECT_EQ(Onset(out.mRight), 2 * d);
    EXPECT_NEAR(Peak(out.mLeft, d, d + 200), 0.5, 0.2);
    EXPECT_LT(Peak(out.mLeft, d + 200, 3 * d), 0.01);
    // Third repeat: back on the left, scaled by the feedback.
    EXPECT_EQ(Onset(out.mLeft, d + 200, 0.05f * 0.5f), 3 * d);
    EXPECT_LT(Peak(out.mRight, 2 * d + 200, 4 * d), 0.01);
}

TEST(StereoDelayCoreTest, PingPongWidthZeroGivesTheSameMidOnBothSides)
{
    const float rate = 48000.0f;
    StereoDelayControls controls = WetOnly(800.0f);
    controls.mStereo = false;
    controls.mPingPongWidth = 0.0f;
    controls.mFeedback = 0.5f;
    StereoDelayCore core = MakeCore(rate, controls);
    const Rendered out = Render(core, controls, 4000, Impulse(true, false));
    EXPECT_EQ(Onset(out.mLeft, 0, 0.01f), 800);
    for (std::size_t k = 0; k < out.mLeft.size(); ++k)
        ASSERT_EQ(out.mLeft[k], out.mRight[k]) << k;
}

TEST(StereoDelayCoreTest, WetControlSetsDryAndWetGains)
{
    const float rate = 48000.0f;
    const struct
    {
        float mWet;
        double mDry;
        double mWetGain;
    } cases[] = {{0.0f, 1.0, 0.0}, {0.25f, 1.0, 0.5}, {0.5f, 1.0, 1.0}, {0.75f, 0.5, 1.0}, {1.0f, 0.0, 1.0}};
    for (const auto& c : cases)
    {
        StereoDelayControls controls = WetOnly(400.0f);
        controls.mWet = c.mWet;
        StereoDelayCore core = MakeCore(rate, controls);
        const Rendered out = Render(core, controls, 1024, Impulse(true, true));
        EXPECT_NEAR(out.mLeft[0], c.mDry, 1e-6) << c.mWet;
        EXPECT_NEAR(out.mRight[0], c.mDry, 1e-6) << c.mWet;
        const double repeat = Peak(out.mLeft, 400, 420);
        if (c.mWetGain == 0.0)
            EXPECT_EQ(repeat, 0.0);
        else
            EXPECT_GT(repeat, 0.3 * c.mWetGain);
        if (c.mWet == 0.0f)
        {
            for (std::size_t k = 1; k < out.mLeft.size(); ++k)
                ASSERT_EQ(out.mLeft[k], 0.0f);
        }
    }
}

TEST(StereoDelayCoreTest, FeedbackScalesEachRepeatOfATone)
{
    // A 1 kHz burst repeats every 0.25 s; the open filters pass it within 0.1 %, so each repeat is
    // the previous one times the feedback.
    const double rate = 48000.0;
    StereoDelayControls controls = WetOnly(12000.0f);
    controls.mFeedback = 0.5f;
    StereoDelayCore core = MakeCore(static_cast<float>(rate), controls);
    const auto burst = [&](int, std::size_t k) {
        return k < 4800 ? static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * k / rate)) : 0.0f;
    };
    const Rendered out = Render(core, controls, 4 * 12000, burst);
    double previous = 1.0;
    for (int repeat = 1; repeat <= 3; ++repeat)
    {
        const std::size_t from = static_cast<std::size_t>(repeat) * 12000 + 960;
        const double amplitude = testing::MeasureTone(out.mLeft.data() + from, 2880, 1000.0, rate).mAmplitude;
        EXPECT_NEAR(amplitude / previous, repeat == 1 ? 1.0 : 0.5, 0.003) << repeat;
        previous = amplitude;
    }
}

TEST(StereoDelayCoreTest, FeedbackFiltersCutAtTheirFrequencies)
{
    // One repeat of a tone at the low-pass (or high-pass) frequency comes out 3 dB down.
    const double rate = 48000.0;
    const struct
    {
        float mHighPass;
        float mLowPass;
        double mTone;
    } cases[] = {{20.0f, 2000.0f, 2000.0}, {500.0f, 20000.0f, 500.0}};
    for (const auto& c : cases)
    {
        StereoDelayControls controls = WetOnly(4800.0f);
        controls.mHighPassHz = c.mHighPass;
        controls.mLowPassHz = c.mLowPass;
        StereoDelayCore core = MakeCore(static_cast<float>(rate), controls);
        const auto tone = [&](int, std::size_t k) {
            return static_cast<float>(std::sin(2.0 * std::numbers::pi * c.mTone * k / rate));
        };
        const Rendered out = Render(core, controls, 4800 + 9600, tone);
        const double amplitude = testing::MeasureTone(out.mLeft.data() + 4800 + 4800, 4800, c.mTone, rate).mAmplitude;
        EXPECT_NEAR(20.0 * std::log10(amplitude), -3.01, 0.05) << c.mTone;
    }
}

TEST(StereoDelayCoreTest, DelayChangeGlidesAndReadsInterpolated)
{
    const float rate = 48000.0f;
    StereoDelayControls controls = WetOnly(800.0f);
    StereoDelayCore core = MakeCore(rate, controls);
    const auto silence = [](int, std::size_t) { return 0.0f; };
    Render(core, controls, 256, silence);
    EXPECT_FALSE(core.LastBlockInterpolated());

    controls.mDelaySamples = 400.0f;
    // 0.2 s = 9600 samples = 150 blocks: by then 99.3 % of the step is covered.
    Render(core, controls, 9600, silence);
    EXPECT_TRUE(core.LastBlockInterpolated());
    EXPECT_NEAR(core.GetCurrentDelay(), 400.0 + 400.0 * std::exp(-5.0), 0.5);
    Render(core, controls, 96000, silence);
    EXPECT_EQ(core.GetCurrentDelay(), 400.0f);
    EXPECT_FALSE(core.LastBlockInterpolated());

    // Now measure it: an impulse repeats after exactly 400 samples again.
    const Rendered out = Render(core, controls, 512, Impulse(true, false));
    EXPECT_EQ(Onset(out.mLeft), 400);
}

TEST(StereoDelayCoreTest, ClearSilencesTheLinesAtOnce)
{
    const float rate = 48000.0f;
    StereoDelayControls controls = WetOnly(1000.0f);
    controls.mFeedback = 0.9f;
    StereoDelayCore core = MakeCore(rate, controls);
    const auto noise = [seed = 1u](int, std::size_t) mutable {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    };
    Render(core, controls, 4000, noise);
    core.Clear(0.0f, 1.0f, 20000.0f, 20.0f);
    const Rendered out = Render(core, controls, 4000, [](int, std::size_t) { return 0.0f; });
    EXPECT_EQ(Peak(out.mLeft, 0, out.mLeft.size()), 0.0);
    EXPECT_EQ(Peak(out.mRight, 0, out.mRight.size()), 0.0);
}

TEST(StereoDelayCoreTest, MonoInputWritesTheLeftOutputOnly)
{
    const float rate = 48000.0f;
    StereoDelayControls controls = WetOnly(100.0f);
    controls.mWet = 0.5f;
    StereoDelayCore core = MakeCore(rate, controls);
    const Rendered out = Render(core, controls, 256, Impulse(true, false), false);
    EXPECT_EQ(out.mLeft[0], 1.0f);
    EXPECT_EQ(Onset(out.mLeft, 1), 100);
}

// The two channels' filters side by side give the bits of channel by channel: block lengths that
// change from block to block, delay glides, modulated (polynomial) reads, width, wet, feedback and
// cutoff changes, in-place buffers on some blocks, and a clear on the way.
TEST(StereoDelayCorePairs, PairedChannelsMatchChannelByChannel)
{
    constexpr uint32_t kLengths[] = {64, 4, 48, 20, 44, 8};
    StereoDelayControls controls;
    controls.mDelaySamples = 700.0f;
    controls.mStereoWidth = 0.1f;
    controls.mWet = 0.6f;
    controls.mFeedback = 0.7f;
    controls.mHighPassHz = 150.0f;
    controls.mLowPassHz = 6000.0f;
    StereoDelayCore paired = MakeCore(48000.0f, controls);
    StereoDelayCore reference = MakeCore(48000.0f, controls);
    reference.SetPairedChannels(false);
    uint32_t seed = 3;
    std::vector<float> in[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> expected[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> inPlace[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    for (uint32_t b = 0; b < 900; ++b)
    {
        const uint32_t n = kLengths[b % std::size(kLengths)];
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t k = 0; k < n; ++k)
            {
                seed = seed * 1664525u + 1013904223u;
                in[c][k] = b % 200 < 120 ? static_cast<float>(seed >> 8) / 16777216.0f - 0.5f : 0.0f;
            }
        if (b == 150)
            controls.mDelaySamples = 1900.0f;
        controls.mModulated = b >= 300 && b < 400;
        if (controls.mModulated)
            controls.mDelaySamples = 1200.0f + 300.0f * std::sin(0.05f * static_cast<float>(b));
        if (b == 450)
        {
            controls.mStereoWidth = 0.2f;
            controls.mWet = 0.9f;
            controls.mFeedback = 0.95f;
            controls.mHighPassHz = 2000.0f;
            controls.mLowPassHz = 900.0f;
        }
        if (b == 600)
        {
            paired.Clear(0.05f, 0.3f, 12000.0f, 40.0f);
            reference.Clear(0.05f, 0.3f, 12000.0f, 40.0f);
        }
        reference.Process(in[0].data(), in[1].data(), expected[0].data(), expected[1].data(), n, controls);
        if (b % 3 == 0)
        {
            for (uint32_t c = 0; c < 2; ++c)
                std::copy(in[c].begin(), in[c].end(), inPlace[c].begin());
            paired.Process(inPlace[0].data(), inPlace[1].data(), inPlace[0].data(), inPlace[1].data(), n, controls);
            for (uint32_t c = 0; c < 2; ++c)
                std::copy(inPlace[c].begin(), inPlace[c].end(), out[c].begin());
        }
        else
        {
            paired.Process(in[0].data(), in[1].data(), out[0].data(), out[1].data(), n, controls);
        }
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t k = 0; k < n; ++k)
                ASSERT_EQ(out[c][k], expected[c][k]) << "block " << b << " channel " << c << " sample " << k;
    }
}

} // namespace
} // namespace Norvane::dsp
