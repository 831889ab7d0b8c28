#include "engine/effects/dynamics/CompressorCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;

// Runs a core over whole blocks of a stereo (or mono) signal and collects both outputs.
class CompressorRig
{
public:
    CompressorRig() : mCore(mLevel, mGainReduction)
    {
        mCore.Init(kRate, kBlock);
        mCore.Clear(1.0f, 1.0f, 1.0f, -20.0f, 1.0f);
        SetTimes(0.01f, 1.0f);
    }

    void SetTimes(float attackMs, float levelMs)
    {
        mGainReduction.mAttack = DynamicsTools::TimeToCoefficient(attackMs, kRate);
        mLevel.mAttack = mLevel.mRelease = DynamicsTools::TimeToCoefficient(levelMs, kRate);
    }

    /// Renders `blocks` blocks; source(channel, sample) gives the input; inputs counts the context's inputs.
    void Render(std::size_t blocks, const std::function<float(uint32_t, std::size_t)>& source, uint32_t inputs = 2)
    {
        std::vector<std::vector<float>> in(8, std::vector<float>(kBlock, 0.0f));
        std::vector<std::vector<float>> out(2, std::vector<float>(kBlock, 0.0f));
        std::vector<float*> inPtr(8, nullptr);
        for (uint32_t c = 0; c < inputs; ++c)
            inPtr[c] = in[c].data();
        float* outPtr[2] = {out[0].data(), out[1].data()};
        ProcessContext context;
        context.mInputs = inPtr.data();
        context.mNumInputs = inputs;
        context.mOutputs = outPtr;
        context.mNumOutputs = 2;
        context.mNumSamples = kBlock;
        for (std::size_t b = 0; b < blocks; ++b)
        {
            for (uint32_t c = 0; c < inputs; ++c)
                for (uint32_t k = 0; k < kBlock; ++k)
                    in[c][k] = source(c, b * kBlock + k);
            mCore.StepGains();
            mReduction = mCore.Process(context, mControls);
            for (uint32_t c = 0; c < 2; ++c)
                mOut[c].insert(mOut[c].end(), out[c].begin(), out[c].end());
        }
    }

    DynamicsTools::SmootherAR mLevel;
    DynamicsTools::SmootherAR mGainReduction;
    CompressorCore mCore;
    CompressorCore::BlockControls mControls{1.0f, 50.0f, -20.0f, 1.0f};
    std::vector<float> mOut[2];
    float mReduction = 0.0f;
};

float Sine(std::size_t k, float amplitude = 1.0f, double hz = 1000.0)
{
    return amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(k) / kRate));
}

TEST(CompressorCore, RatioOneLeavesALoudSignalUntouched)
{
    CompressorRig rig;
    rig.mControls.mThresholdDb = -60.0f;
    rig.Render(100, [](uint32_t, std::size_t k) { return Sine(k); });
    float worst = 0.0f;
    for (std::size_t k = 0; k < rig.mOut[0].size(); ++k)
        worst = std::max(worst, std::fabs(rig.mOut[0][k] - Sine(k)));
    EXPECT_LT(worst, 1e-6f);
    EXPECT_EQ(rig.mReduction, 0.0f);
}

TEST(CompressorCore, LookaheadOfTenMsDelaysAnImpulseBy480Samples)
{
    CompressorRig rig;
    rig.mCore.SetLookahead(true, 10.0f);
    ASSERT_EQ(rig.mCore.GetLookaheadSamples(), 480);
    rig.Render(20, [](uint32_t, std::size_t k) { return k == 100 ? 1.0f : 0.0f; });
    for (uint32_t c = 0; c < 2; ++c)
    {
        const auto& out = rig.mOut[c];
        const auto peak = std::max_element(out.begin(), out.end(),
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(peak - out.begin(), 580);
        EXPECT_FLOAT_EQ(*peak, 1.0f);
    }
}

// A constant level (DC) makes the gain computer's output exact after the smoothers settle.
struct StaticCase
{
    float mRatio;
    bool mInfinite;
    float mKneeDb;
    float mInputDb;
    float mExpectedOutputDb;
};

class CompressorStaticCurve : public ::testing::TestWithParam<StaticCase>
{
};

TEST_P(CompressorStaticCurve, SettledOutputLevel)
{
    const StaticCase& c = GetParam();
    CompressorRig rig;
    rig.mControls.mRatio = c.mRatio;
    rig.mCore.SetInfiniteRatio(c.mInfinite);
    rig.mCore.SetKneeWidth(c.mKneeDb);
    rig.mCore.Clear(1.0f, 1.0f, c.mRatio, -20.0f, 1.0f);
    const float level = std::pow(10.0f, c.mInputDb / 20.0f);
    rig.Render(200, [level](uint32_t, std::size_t) { return level; });
    const float outDb = 20.0f * std::log10(rig.mOut[0].back());
    EXPECT_NEAR(outDb, c.mExpectedOutputDb, 0.01f);
    EXPECT_NEAR(rig.mReduction, c.mInputDb - c.mExpectedOutputDb, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, CompressorStaticCurve,
    ::testing::Values(StaticCase{4.0f, false, 0.0f, -6.0f, -16.5f},          // 14 dB over: 3/4 of it removed
                      StaticCase{1.0f, true, 0.0f, -6.0f, -20.0f},           // held at the threshold
                      StaticCase{4.0f, false, 0.0f, -20.0f, -20.0f},         // at the threshold: none
                      StaticCase{4.0f, false, 0.0f, -30.0f, -30.0f},         // below: none
                      StaticCase{4.0f, false, 10.0f, -15.0f, -18.75f},       // knee top: (1 - 1/4) W/2
                      StaticCase{4.0f, false, 10.0f, -20.0f, -20.9375f},     // knee centre: 0.75 (W/2)^2 / 2W
                      StaticCase{4.0f, false, 10.0f, -25.0f, -25.0f}));      // knee bottom

TEST(CompressorCore, MeterFollowsTheGainReductionPolynomial)
{
    for (const float e : {0.0f, 3.0f, 10.0f, 20.0f, 40.0f, 60.0f, 80.0f})
    {
        const float expected = std::clamp(((3.465e-6f * e - 5.11e-4f) * e + 0.03486f) * e, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(CompressorCore::GainReductionMeter(e), expected) << e;
    }
    EXPECT_EQ(CompressorCore::GainReductionMeter(0.0f), 0.0f);
    EXPECT_EQ(CompressorCore::GainReductionMeter(60.0f), 1.0f);
    EXPECT_NEAR(CompressorCore::GainReductionMeter(20.0f), 0.52052f, 1e-4f);
}

TEST(CompressorCore, FloorLimitsTheReductionButNotTheReading)
{
    CompressorRig rig;
    rig.mCore.SetInfiniteRatio(true);
    rig.mCore.SetGainReductionFloor(true, -6.0f);
    rig.Render(200, [](uint32_t, std::size_t) { return 0.5f; });  // -6 dB, 14 dB over
    EXPECT_NEAR(20.0f * std::log10(rig.mOut[0].back()), -6.0206f - 6.0f, 0.01f);
    EXPECT_NEAR(rig.mReduction, 13.98f, 0.01f);
}

TEST(CompressorCore, WetZeroPassesTheDelayedInput)
{
    CompressorRig rig;
    rig.mControls.mWet = 0.0f;
    rig.mCore.Clear(1.0f, 1.0f, 4.0f, -40.0f, 0.0f);
    rig.mControls.mRatio = 4.0f;
    rig.mControls.mThresholdDb = -40.0f;
    rig.mCore.SetLookahead(true, 1.0f);
    rig.Render(20, [](uint32_t, std::size_t k) { return Sine(k); });
    for (std::size_t k = 48; k < rig.mOut[0].size(); ++k)
        ASSERT_EQ(rig.mOut[0][k], Sine(k - 48)) << k;
}

TEST(CompressorCore, LookaheadRampsTheGainDownBeforeATransient)
{
    // Quiet DC that jumps 40 dB over a -20 dB threshold: with look-ahead the gain has (nearly)
    // reached its new value by the time the loud part leaves the delay; without it the first loud
    // samples pass with the attack's first steps (17.5 dB reduction: 0.133).
    auto overshoot = [](bool lookahead) {
        CompressorRig rig;
        rig.mCore.SetInfiniteRatio(true);
        rig.mCore.SetLookahead(lookahead, 10.0f);
        rig.Render(40, [](uint32_t, std::size_t k) { return k < 1000 ? 0.01f : 1.0f; });
        return *std::max_element(rig.mOut[0].begin(), rig.mOut[0].end());
    };
    EXPECT_LT(overshoot(true), 0.105f);
    EXPECT_GT(overshoot(false), 0.13f);
}

TEST(CompressorCore, SideChainWithoutItsInputActsAsSideChainOff)
{
    auto render = [](bool sideChain) {
        CompressorRig rig;
        rig.mControls.mRatio = 8.0f;
        rig.mCore.SetSideChain(sideChain);
        rig.Render(30, [](uint32_t, std::size_t k) { return Sine(k, 0.8f); }, 2);
        return rig.mOut[0];
    };
    EXPECT_EQ(render(true), render(false));
}

TEST(CompressorCore, SideChainDrivesTheReduction)
{
    CompressorRig rig;
    rig.mCore.SetInfiniteRatio(true);
    rig.mCore.SetSideChain(true);
    // Quiet programme (-40 dB, under the threshold) ducked by a loud key on input 6.
    rig.Render(200, [](uint32_t c, std::size_t) { return c == 6 ? 1.0f : (c < 2 ? 0.01f : 0.0f); }, 7);
    EXPECT_NEAR(rig.mReduction, 20.0f, 0.01f);
    EXPECT_NEAR(rig.mOut[0].back(), 0.001f, 1e-5f);
}

TEST(CompressorCore, UnlinkedChannelsAreCompressedSeparately)
{
    CompressorRig rig;
    rig.mCore.SetInfiniteRatio(true);
    rig.Render(200, [](uint32_t c, std::size_t) { return c == 0 ? 1.0f : 0.01f; });
    EXPECT_NEAR(rig.mOut[0].back(), 0.1f, 1e-4f);
    EXPECT_NEAR(rig.mOut[1].back(), 0.01f, 1e-6f);

    CompressorRig linked;
    linked.mCore.SetInfiniteRatio(true);
    linked.mCore.SetLinked(true);
    linked.Render(200, [](uint32_t c, std::size_t) { return c == 0 ? 1.0f : 0.01f; });
    EXPECT_NEAR(linked.mOut[1].back(), 0.001f, 1e-6f);  // ducked by the left channel
}

TEST(CompressorCore, MonoLeavesOutputOneUnwritten)
{
    CompressorRig rig;
    rig.mCore.SetStereo(false);
    rig.Render(4, [](uint32_t, std::size_t k) { return Sine(k); });
    for (const float v : rig.mOut[1])
        ASSERT_EQ(v, 0.0f);
}

} // namespace
} // namespace Norvane::dsp
