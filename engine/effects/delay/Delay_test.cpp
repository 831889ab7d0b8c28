#include "engine/effects/delay/Delay.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 64;
constexpr float kRate = 48000.0f;

class DelayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }

    DelayTest() : mDelay("Delay"), mRunner(10, 2, kBlock)
    {
        // Wide-open feedback filters and wet only, so an impulse's repeat starts sharply.
        mDelay.SetPlainValue(Delay::kWet, 1.0f);
        mDelay.SetPlainValue(Delay::kHPFreq, 20.0f);
        mDelay.SetPlainValue(Delay::kLPFreq, 20000.0f);
    }

    /// Prepares the delay, feeds an impulse into the chosen channels at sample 0 and records `length`
    /// samples of both outputs.
    void RenderImpulse(std::size_t length, bool left = true, bool right = true, float tempo = 120.0f)
    {
        mDelay.Prepare(kRate, static_cast<int>(kBlock));
        mRunner.Context().mTempo = tempo;
        mRunner.RunBlocks(mDelay, (length + kBlock - 1) / kBlock, {0, 1},
                          [&](uint32_t input, std::size_t k) {
                              return k == 0 && ((input == 0 && left) || (input == 1 && right)) ? 1.0f : 0.0f;
                          },
                          mOut);
    }

    long Onset(uint32_t channel, std::size_t from = 0, float threshold = 0.05f) const
    {
        const std::vector<float>& x = mOut[channel];
        for (std::size_t k = from; k < x.size(); ++k)
            if (std::abs(x[k]) > threshold)
                return static_cast<long>(k);
        return -1;
    }

    double Peak(uint32_t channel, std::size_t from, std::size_t to) const
    {
        double peak = 0.0;
        for (std::size_t k = from; k < to && k < mOut[channel].size(); ++k)
            peak = std::max(peak, static_cast<double>(std::abs(mOut[channel][k])));
        return peak;
    }

    Delay mDelay;
    testing::BlockRunner mRunner;
    std::vector<std::vector<float>> mOut;
};

TEST_F(DelayTest, SyncedStepsAt120Bpm)
{
    // 1/32 .. 4 bars straight; 4 and 8 bars would exceed 4 s and fall back to the longest time
    // below 4 s (4 s itself is excluded).
    const double expectedSeconds[9] = {0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 2.0, 2.0};
    mDelay.SetPlainValue(Delay::kMidiSync, 1.0f);
    for (uint32_t step = 0; step < 9; ++step)
    {
        mDelay.SetPlainValue(Delay::kDelayTimeSynced, static_cast<float>(step));
        const auto expected = static_cast<long>(std::lround(expectedSeconds[step] * kRate));
        mOut.clear();
        RenderImpulse(static_cast<std::size_t>(expected) + kBlock);
        EXPECT_EQ(Onset(0), expected) << "step " << step;
        EXPECT_EQ(Onset(1), expected) << "step " << step;
    }
}

TEST_F(DelayTest, SyncedTypeTripletAndDotted)
{
    mDelay.SetPlainValue(Delay::kMidiSync, 1.0f);
    mDelay.SetPlainValue(Delay::kDelayTimeSynced, 3.0f);  // a quarter note: 0.5 s at 120 BPM
    const struct
    {
        float mType;
        long mSamples;
    } cases[] = {{0.0f, 24000}, {1.0f, 16000}, {2.0f, 36000}};
    for (const auto& c : cases)
    {
        mDelay.SetPlainValue(Delay::kRateSyncedType, c.mType);
        mOut.clear();
        RenderImpulse(40000, true, false);
        EXPECT_NEAR(static_cast<double>(Onset(0)), static_cast<double>(c.mSamples), 1.0) << c.mType;
    }
}

TEST_F(DelayTest, ShortestDelayIs96SamplesAt48kHz)
{
    // "DelayTimeMs" 2 with "DelayFineMs" -50; and a synced delay at tempo 0.
    mDelay.SetPlainValue(Delay::kDelayFineMs, -50.0f);
    RenderImpulse(1024);
    EXPECT_EQ(Onset(0), 96);

    Delay synced("Delay");
    synced.SetPlainValue(Delay::kWet, 1.0f);
    synced.SetPlainValue(Delay::kLPFreq, 20000.0f);
    synced.SetPlainValue(Delay::kMidiSync, 1.0f);
    synced.SetPlainValue(Delay::kDelayTimeSynced, 4.0f);
    synced.Prepare(kRate, static_cast<int>(kBlock));
    mRunner.Context().mTempo = 0.0f;
    std::vector<std::vector<float>> out;
    mRunner.RunBlocks(synced, 16, {0, 1}, [](uint32_t, std::size_t k) { return k == 0 ? 1.0f : 0.0f; }, out);
    mOut = out;
    EXPECT_EQ(Onset(0), 96);
}

TEST_F(DelayTest, StereoWidthRepeatsTheRightChannelLater)
{
    mDelay.SetPlainValue(Delay::kDelayTimeMs, 1000.0f);
    mDelay.SetPlainValue(Delay::kStereoWidth, 0.2f);
    RenderImpulse(60000);
    EXPECT_EQ(Onset(0), 48000);
    EXPECT_EQ(Onset(1), 57600);
}

TEST_F(DelayTest, PingPongStartsOnTheLeftAndCrossesToTheRight)
{
    mDelay.SetPlainValue(Delay::kDelayTimeMs, 100.0f);
    mDelay.SetPlainValue(Delay::kStereoMode, 1.0f);
    mDelay.SetPlainValue(Delay::kStereoWidthPP, 1.0f);
    mDelay.SetPlainValue(Delay::kFeedback, 0.5f);
    RenderImpulse(4 * 4800 + 400, true, false);
    EXPECT_EQ(Onset(0), 4800);
    EXPECT_LT(Peak(1, 0, 9600), 1e-6);
    EXPECT_EQ(Onset(1), 9600);
    EXPECT_LT(Peak(0, 4800 + 400, 14400), 0.01);
    EXPECT_EQ(Onset(0, 4800 + 400, 0.02f), 14400);
}

TEST_F(DelayTest, VibratoInputLengthensTheDelay)
{
    // The first sample of input 9 (1.0) times "VibratoMaxAmount" (100 ms) is added to 1000 ms;
    // the delay glides there from the snapped 1000 ms long before the impulse comes back.
    mDelay.SetPlainValue(Delay::kDelayTimeMs, 1000.0f);
    mRunner.Connect(9, 1.0f);
    RenderImpulse(54000, true, false);
    EXPECT_NEAR(static_cast<double>(Onset(0)), 52800.0, 1.0);
}

TEST_F(DelayTest, WetZeroPassesTheInputUnchanged)
{
    mDelay.SetPlainValue(Delay::kWet, 0.0f);
    mDelay.SetPlainValue(Delay::kFeedback, 0.8f);
    mDelay.Prepare(kRate, static_cast<int>(kBlock));
    mRunner.RunBlocks(mDelay, 200, {0, 1},
                      [](uint32_t input, std::size_t k) {
                          return std::sin(0.01f * static_cast<float>(k) * static_cast<float>(input + 1));
                      },
                      mOut);
    for (std::size_t k = 0; k < mOut[0].size(); ++k)
    {
        ASSERT_EQ(mOut[0][k], std::sin(0.01f * static_cast<float>(k))) << k;
        ASSERT_EQ(mOut[1][k], std::sin(0.02f * static_cast<float>(k))) << k;
    }
}

} // namespace
} // namespace Norvane::dsp
