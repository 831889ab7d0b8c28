#include "engine/dsp/generators/ADSR.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/generators/GeneratorTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockDriver;
using testing::PulseGate;

TEST(FastExpTest, KernelAccuracy)
{
    EXPECT_EQ(FastExp(0.0f), 1.0f);
    for (float x : {-20.0f, -3.5f, -1.0f, -0.25f, 0.3f, 1.0f, 5.0f, 20.0f})
        EXPECT_NEAR(FastExp(x), std::exp(x), std::exp(x) * 2e-4) << x;
    EXPECT_NEAR(FastDbToGain(-6.0f), 0.5011872f, 1e-4);
    EXPECT_NEAR(FastDbToGain(20.0f), 10.0f, 2e-3);
    for (float y : {0.01f, 0.5f, 1.0f, 2.718282f, 100.0f})
        EXPECT_NEAR(FastLn(y), std::log(y), 1e-3) << y;
}

class ADSRTest : public ::testing::Test
{
protected:
    static constexpr float kSampleRate = 48000.0f;
    static constexpr uint32_t kBlock = 64;

    void SetUp() override
    {
        mEnv.Prepare(kSampleRate, kBlock);
        mEnv.SetPlainValue(ADSR::kAttack, 0.01f);
        mEnv.SetPlainValue(ADSR::kDecay, 0.02f);
        mEnv.SetPlainValue(ADSR::kSustain, 0.6f);
        mEnv.SetPlainValue(ADSR::kRelease, 0.05f);
        mEnv.SetPlainValue(ADSR::kAttackCurve, 0.0f);
    }

    std::vector<float> Run(uint32_t blocks) { return mDriver.Collect(mEnv, blocks); }

    ADSR mEnv{"Env"};
    BlockDriver mDriver{7, 1, kBlock};
};

TEST_F(ADSRTest, StraightAttackWithinTheDeadBand)
{
    for (float curve : {0.0f, 0.009f, -0.009f})
    {
        SCOPED_TRACE(curve);
        SetUp();
        mEnv.SetPlainValue(ADSR::kAttackCurve, curve);
        PulseGate(mEnv, ADSR::kGateIn);
        const std::vector<float> out = Run(8);
        for (std::size_t j = 0; j < 480; ++j)
            ASSERT_NEAR(out[j], j / 480.0f, 1e-5) << j;
        EXPECT_EQ(mEnv.GetStage(), ADSR::kDecayStage);
    }
}

TEST_F(ADSRTest, ReachesSustainThenReleasesToIdle)
{
    PulseGate(mEnv, ADSR::kGateIn);
    const std::vector<float> out = Run(100);
    EXPECT_EQ(mEnv.GetStage(), ADSR::kSustainStage);
    EXPECT_NEAR(out.back(), 0.6f, 1e-4);
    float peak = 0.0f;
    for (float v : out)
        peak = std::max(peak, v);
    EXPECT_NEAR(peak, 1.0f, 1e-3);
    mEnv.SetNormalizedValue(ADSR::kGateIn, 0.0f);
    Run(1);
    EXPECT_EQ(mEnv.GetStage(), ADSR::kReleaseStage);
    EXPECT_EQ(mEnv.GetNormalizedValue(ADSR::kOutState), 1.0f);
    const std::vector<float> release = Run(40); // 50 ms = 37.5 blocks
    EXPECT_EQ(mEnv.GetStage(), ADSR::kIdle);
    EXPECT_EQ(release.back(), 0.0f);
}

// A gate-on while releasing from 0.6: without hard retrigger the attack continues from 0.6; with it
// the level drops to 0 and attacks again.
TEST_F(ADSRTest, RetriggerDuringRelease)
{
    for (bool hard : {false, true})
    {
        SCOPED_TRACE(hard ? "hard" : "soft");
        SetUp();
        mEnv.SetNormalizedValue(ADSR::kHardRetrig, hard ? 1.0f : 0.0f);
        mEnv.SetPlainValue(ADSR::kAttackCurve, -4.0f);
        mEnv.SetPlainValue(ADSR::kRelease, 5.0f); // barely moves within a block
        PulseGate(mEnv, ADSR::kGateIn);
        Run(100);
        mEnv.SetNormalizedValue(ADSR::kGateIn, 0.0f);
        const float before = Run(1).back();
        PulseGate(mEnv, ADSR::kGateIn);
        const std::vector<float> out = Run(1);
        EXPECT_EQ(mEnv.GetStage(), ADSR::kAttackStage);
        if (hard)
            EXPECT_NEAR(out[0], 0.0f, 1e-6);
        else
            EXPECT_NEAR(out[0], before, 2e-3);
    }
}

TEST_F(ADSRTest, ReleaseLinkUsesTheDecayTime)
{
    mEnv.SetPlainValue(ADSR::kReleaseLink, 1.0f);
    mEnv.SetPlainValue(ADSR::kRelease, 3.0f);
    PulseGate(mEnv, ADSR::kGateIn);
    Run(100);
    mEnv.SetNormalizedValue(ADSR::kGateIn, 0.0f);
    Run(16); // 20 ms decay time = 15 blocks
    EXPECT_EQ(mEnv.GetStage(), ADSR::kIdle);
}

TEST_F(ADSRTest, ADRModeDuringSustainReleasesAtOnce)
{
    PulseGate(mEnv, ADSR::kGateIn);
    Run(100);
    ASSERT_EQ(mEnv.GetStage(), ADSR::kSustainStage);
    mEnv.SetPlainValue(ADSR::kADRMode, 1.0f);
    Run(1);
    EXPECT_EQ(mEnv.GetStage(), ADSR::kReleaseStage);
}

TEST_F(ADSRTest, ADRModeWithGateLowDuringAttackReleases)
{
    PulseGate(mEnv, ADSR::kGateIn);
    Run(2);
    mEnv.SetNormalizedValue(ADSR::kGateIn, 0.0f);
    mEnv.SetPlainValue(ADSR::kADRMode, 1.0f);
    Run(1);
    EXPECT_EQ(mEnv.GetStage(), ADSR::kReleaseStage);
}

TEST_F(ADSRTest, ControlRateGivesOneValuePerBlock)
{
    mEnv.SetNormalizedValue(ADSR::kControlRate, 1.0f);
    PulseGate(mEnv, ADSR::kGateIn);
    const std::vector<float> out = mDriver.Collect(mEnv, 7, 0, 1);
    for (std::size_t b = 0; b < out.size(); ++b)
        EXPECT_NEAR(out[b], b * 64.0f / 480.0f, 1e-5) << b;
    EXPECT_NEAR(mEnv.GetStagePosition(), 7 * 64.0f / 480.0f, 1e-5);
}

// Exposes the per-block increments and curves, which are kept from block to block while their
// times and curves stay the same.
class IncrementProbe : public ADSR
{
public:
    using ADSR::ADSR;
    // The increments and curves as worked out afresh from the parameters and inputs of a block.
    void ExpectFresh(const ProcessContext& context)
    {
        auto curveOf = [&](uint32_t param, float& curve, float& denominator) {
            float c = GetParam(param).GetModulatedValue(context, param);
            if (c > -0.01f && c < 0.01f)
                c = 0.0f;
            curve = c;
            denominator = FastExp(c) - 1.0f;
        };
        const float attack = GetParam(kAttack).GetModulatedValue(context, kAttack) * mSampleRate;
        EXPECT_EQ(mAttackIncrement, attack == 0.0f ? 1.0f : 1.0f / attack);
        EXPECT_EQ(mDecayIncrement, 1.0f / (GetParam(kDecay).GetModulatedValue(context, kDecay) * mSampleRate));
        float curve = 0.0f;
        float denominator = 0.0f;
        curveOf(kAttackCurve, curve, denominator);
        EXPECT_EQ(mAttackCurve, curve);
        EXPECT_EQ(mAttackCurveDenominator, denominator);
        curveOf(kDecayCurve, curve, denominator);
        EXPECT_EQ(mDecayCurve, curve);
        EXPECT_EQ(mDecayCurveDenominator, denominator);
        const bool linked = GetParam(kReleaseLink).GetPlain() > 0.5f;
        if (linked)
        {
            EXPECT_EQ(mReleaseIncrement, mDecayIncrement);
        }
        else
        {
            EXPECT_EQ(mReleaseIncrement, 1.0f / (GetParam(kRelease).GetModulatedValue(context, kRelease) * mSampleRate));
            curveOf(kReleaseCurve, curve, denominator);
        }
        EXPECT_EQ(mReleaseCurve, curve);
        EXPECT_EQ(mReleaseCurveDenominator, denominator);
    }
};

TEST(ADSRIncrements, FollowTimesCurvesInputsAndSampleRate)
{
    IncrementProbe env("Env");
    env.Prepare(48000.0f, 64);
    BlockDriver driver(7, 1, 64);
    env.SetPlainValue(ADSR::kReleaseLink, 0.0f);
    env.SetNormalizedValue(ADSR::kGateIn, 1.0f);
    const std::function<void()> changes[] = {
        [] {},
        [] {},
        [&] { env.SetPlainValue(ADSR::kAttack, 0.2f); },
        [&] { env.SetPlainValue(ADSR::kDecayCurve, 3.0f); },
        [&] { env.SetPlainValue(ADSR::kDecayCurve, 0.005f); }, // straight
        [&] { driver.Connect(ADSR::kDecay, 0.1f); },
        [&] { driver.Connect(ADSR::kDecay, 0.3f); },
        [&] { driver.Disconnect(ADSR::kDecay); },
        [&] { driver.Connect(ADSR::kAttackCurve, 0.25f); },
        [&] { env.SetPlainValue(ADSR::kRelease, 0.7f); },
        [&] { env.SetPlainValue(ADSR::kReleaseCurve, -2.0f); },
        [&] { env.SetPlainValue(ADSR::kReleaseLink, 1.0f); },
        [&] { env.SetPlainValue(ADSR::kReleaseLink, 0.0f); },
        [&] { env.Prepare(96000.0f, 64); },
        [&] { env.SetPlainValue(ADSR::kAttack, 0.0f); },
        [] {},
    };
    for (std::size_t step = 0; step < std::size(changes); ++step)
    {
        SCOPED_TRACE(step);
        changes[step]();
        driver.Run(env);
        env.ExpectFresh(driver.Context());
    }
}

} // namespace
} // namespace Norvane::dsp
