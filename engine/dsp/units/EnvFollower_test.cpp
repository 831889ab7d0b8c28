#include "engine/dsp/units/EnvFollower.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 48;

class EnvFollowerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }

    // Renders `samples` samples of source into input 0 (and 1) and returns output 0.
    std::vector<float> Render(EnvFollower& unit, std::size_t samples, const std::function<float(std::size_t)>& left,
                              const std::function<float(std::size_t)>& right = nullptr)
    {
        std::vector<std::vector<float>> out;
        mRunner.RunBlocks(unit, samples / kBlock, {0, 1},
                          [&](uint32_t input, std::size_t k) { return input == 1 && right ? right(k) : left(k); }, out);
        return out[0];
    }

    BlockRunner mRunner{3, 1, kBlock};
};

TEST_F(EnvFollowerTest, RmsOfAConstantSettlesAtAmplitudeTimesFixedGain)
{
    for (const float amplitude : {0.05f, 0.5f, 1.0f, -0.8f})
    {
        EnvFollower unit("EnvFollower");
        unit.Prepare(kRate, kBlock);
        const std::vector<float> out = Render(unit, 9600, [=](std::size_t) { return amplitude; });
        EXPECT_NEAR(out.back(), std::fabs(amplitude) * 1.4142135f, 1e-5f * std::fabs(amplitude)) << amplitude;
    }
}

TEST_F(EnvFollowerTest, RmsOfASineTimesRootTwoIsItsAmplitude)
{
    EnvFollower unit("EnvFollower");  // 10 ms window: ten periods of 1 kHz
    unit.Prepare(kRate, kBlock);
    const double w = 2.0 * std::numbers::pi * 1000.0 / kRate;
    const std::vector<float> out = Render(unit, 9600, [w](std::size_t k) { return static_cast<float>(0.6 * std::sin(w * k)); });
    EXPECT_NEAR(out.back(), 0.6f, 1e-4f);
}

TEST_F(EnvFollowerTest, WindowOfAtMostOneSampleDetectsPeaks)
{
    for (const float windowMs : {0.0f, 0.03f})  // 0 and 1.44 samples: both peak detection
    {
        EnvFollower unit("EnvFollower");
        unit.SetPlainValue(EnvFollower::kRmsWindowDurationMs, windowMs);
        unit.SetPlainValue(EnvFollower::kFixedLinearGain, 1.0f);
        unit.Prepare(kRate, kBlock);
        // A single spike: a peak detector answers at once, an RMS window would spread it.
        const std::vector<float> out = Render(unit, kBlock, [](std::size_t k) { return k == 10 ? 1.0f : 0.0f; });
        const float attackCoef = 1.0f - std::exp(-5.0f / (0.005f * kRate));
        EXPECT_FLOAT_EQ(out[10], attackCoef) << windowMs;
        EXPECT_EQ(out[9], 0.0f);
    }
}

TEST_F(EnvFollowerTest, AttackAndReleaseReachTheirTargetWithinTheirTimes)
{
    EnvFollower unit("EnvFollower");
    unit.SetPlainValue(EnvFollower::kRmsWindowDurationMs, 0.0f);
    unit.SetPlainValue(EnvFollower::kFixedLinearGain, 1.0f);
    unit.SetPlainValue(EnvFollower::kAttack, 0.05f);
    unit.SetPlainValue(EnvFollower::kRelease, 0.2f);
    unit.Prepare(kRate, kBlock);
    const std::size_t attackSamples = static_cast<std::size_t>(0.05f * kRate);
    const std::size_t releaseSamples = static_cast<std::size_t>(0.2f * kRate);
    const std::size_t onFor = 2 * attackSamples;
    const std::vector<float> out =
        Render(unit, onFor + 2 * releaseSamples, [=](std::size_t k) { return k < onFor ? 1.0f : 0.0f; });
    EXPECT_LT(out[attackSamples / 2 - 1], 0.95f);
    EXPECT_GT(out[attackSamples - 1], 1.0f - 0.0075f);  // e^-5 of the distance left
    EXPECT_GT(out[onFor + releaseSamples / 2 - 1], 0.05f);
    EXPECT_LT(out[onFor + releaseSamples - 1], 0.0075f);
}

TEST_F(EnvFollowerTest, SilenceDecaysToExactlyZero)
{
    EnvFollower unit("EnvFollower");
    unit.Prepare(kRate, kBlock);
    const std::vector<float> out = Render(unit, 48000, [](std::size_t k) { return k < 4800 ? 0.7f : 0.0f; });
    EXPECT_GT(out[4799], 0.9f);
    EXPECT_EQ(out.back(), 0.0f);
}

TEST_F(EnvFollowerTest, ThresholdGatesQuietInputOnlyWhenActiveAndAboveItsMinimum)
{
    struct Case
    {
        float mThresholdDb;
        float mActive;
        float mInput;
        bool mExpectSilence;
    };
    const Case cases[] = {
        {-40.0f, 1.0f, 0.005f, true},     // -46 dB level (x 1.414 = -43 dB) under -40 dB: gated
        {-40.0f, 1.0f, 0.05f, false},     // -26 dB: passes
        {-40.0f, 0.0f, 0.005f, false},    // gate switched off
    };
    for (const Case& c : cases)
    {
        for (const float windowMs : {10.0f, 0.0f})  // RMS and peak paths
        {
            EnvFollower unit("EnvFollower");
            unit.SetPlainValue(EnvFollower::kThreshold, c.mThresholdDb);
            unit.SetPlainValue(EnvFollower::kThresholdActive, c.mActive);
            unit.SetPlainValue(EnvFollower::kRmsWindowDurationMs, windowMs);
            unit.Prepare(kRate, kBlock);
            const std::vector<float> out = Render(unit, 4800, [&](std::size_t) { return c.mInput; });
            if (c.mExpectSilence)
                EXPECT_EQ(out.back(), 0.0f) << c.mThresholdDb << " " << c.mInput << " " << windowMs;
            else
                EXPECT_NEAR(out.back(), c.mInput * 1.4142135f, 1e-3f * c.mInput) << c.mThresholdDb << " " << c.mInput;
        }
    }
}

TEST_F(EnvFollowerTest, InputGainScalesTheLevel)
{
    EnvFollower unit("EnvFollower");
    unit.SetPlainValue(EnvFollower::kGain, 12.0f);
    unit.Prepare(kRate, kBlock);
    const std::vector<float> out = Render(unit, 9600, [](std::size_t) { return 0.1f; });
    EXPECT_NEAR(out.back(), 0.1f * 1.4142135f * std::pow(10.0f, 12.0f / 20.0f), 1e-4f);
}

TEST_F(EnvFollowerTest, StereoInputAveragesBothChannels)
{
    EnvFollower unit("EnvFollower");
    unit.SetPlainValue(EnvFollower::kStereoInput, 1.0f);
    unit.SetPlainValue(EnvFollower::kRmsWindowDurationMs, 0.0f);
    unit.SetPlainValue(EnvFollower::kFixedLinearGain, 1.0f);
    unit.Prepare(kRate, kBlock);
    const std::vector<float> out = Render(
        unit, 4800, [](std::size_t) { return 0.8f; }, [](std::size_t) { return -0.2f; });
    EXPECT_NEAR(out.back(), 0.5f, 1e-5f);
}

TEST_F(EnvFollowerTest, ControlRateWritesOneValuePerBlockAndClipClampsIt)
{
    EnvFollower unit("EnvFollower");
    unit.SetPlainValue(EnvFollower::kConfCntrlRateOutput, 1.0f);
    unit.SetPlainValue(EnvFollower::kConfClipOutput, 1.0f);
    unit.SetPlainValue(EnvFollower::kRmsWindowDurationMs, 0.0f);
    unit.SetPlainValue(EnvFollower::kFixedLinearGain, 4.0f);
    unit.Prepare(kRate, kBlock);
    mRunner.Fill(0, 0.9f);
    for (int block = 0; block < 20; ++block)
    {
        std::fill(mRunner.Out(0), mRunner.Out(0) + kBlock, 7.0f);
        mRunner.Run(unit);
        for (uint32_t k = 1; k < kBlock; ++k)
            ASSERT_EQ(mRunner.Out(0)[k], 7.0f);
    }
    EXPECT_EQ(mRunner.Out(0)[0], 1.0f);  // 3.6 clamped
}

TEST_F(EnvFollowerTest, SideChainSourceIsAnalysedWhenSelected)
{
    EnvFollower unit("EnvFollower");
    unit.SetPlainValue(EnvFollower::kSource, 1.0f);
    unit.SetPlainValue(EnvFollower::kRmsWindowDurationMs, 0.0f);
    unit.SetPlainValue(EnvFollower::kFixedLinearGain, 1.0f);
    unit.Prepare(kRate, kBlock);
    std::vector<float> sideChain(kBlock, 0.25f);
    float* extra[1] = {sideChain.data()};
    mRunner.Context().mExtraBuffers = extra;
    mRunner.Context().mNumExtraBuffers = 1;
    mRunner.Fill(0, 0.9f);
    for (int block = 0; block < 100; ++block)
        mRunner.Run(unit);
    EXPECT_NEAR(mRunner.Out(0)[kBlock - 1], 0.25f, 1e-5f);
}

TEST_F(EnvFollowerTest, FeedbacksCarryTheGainedSignalAndTheEnvelope)
{
    EnvFollower unit("EnvFollower");
    unit.SetPlainValue(EnvFollower::kEnableFeedbacks, 1.0f);
    unit.SetPlainValue(EnvFollower::kGain, 6.0f);
    unit.mFeedbackOutput = 1;
    unit.Prepare(kRate, kBlock);
    std::vector<std::vector<float>> feedback(3, std::vector<float>(kBlock, -1.0f));
    float* feedbackPointers[3] = {feedback[0].data(), feedback[1].data(), feedback[2].data()};
    mRunner.Context().mFeedbackBuffers = feedbackPointers;
    mRunner.Context().mNumFeedbackBuffers = 3;
    mRunner.Fill(0, 0.3f);
    mRunner.Run(unit);
    const float gain = std::pow(10.0f, 6.0f / 20.0f);
    EXPECT_EQ(feedback[0][0], -1.0f);
    EXPECT_NEAR(feedback[1][5], 0.3f * gain, 1e-6f);
    EXPECT_EQ(feedback[2][kBlock - 1], mRunner.Out(0)[kBlock - 1]);
}

} // namespace
} // namespace Norvane::dsp
