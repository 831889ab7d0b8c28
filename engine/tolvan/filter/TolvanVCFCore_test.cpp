#include "engine/tolvan/filter/TolvanVCFCore.h"

#include "engine/dsp/FastMath.h"
#include "engine/tolvan/filter/TolvanVCFVec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Norvane::Processor;
using Norvane::dsp::LinInterp1D;

namespace {

/// A core at 88.2 kHz with straight-line buffers through the rest points.
TolvanVCFCore MakeCore(float resonance)
{
    TolvanVCFCore core;
    core.SetBufferTables(TolvanVCFVec<1>::LinearBufferTable(-0.68211f, -0.65f, 1.0f, 31500.0f),
                         TolvanVCFVec<1>::LinearBufferTable(0.68643f, 0.66527f, 0.9665f, 200000.0f));
    core.InitCore(88200.0f);
    core.ResetCore();
    const float r[4] = {resonance, resonance, resonance, resonance};
    core.UpdateBlockCoefficients(r);
    return core;
}

} // namespace

TEST(TolvanVCFCore, ResonanceSplitsTheFiftyKilohmPotentiometer)
{
    TolvanVCFCore core = MakeCore(0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float r[4] = {0.0f, 1.0f, 0.5f, nan};
    core.UpdateBlockCoefficients(r);
    EXPECT_NEAR(core.mRa[0], 5.0f, 1e-5f);
    EXPECT_NEAR(core.mRb[0], 49995.0f, 1e-2f);
    EXPECT_NEAR(core.mRa[1], 49950.0f, 1e-2f);
    EXPECT_NEAR(core.mRb[1], 50.0f, 1e-2f);
    EXPECT_FLOAT_EQ(core.mRa[2], 25000.0f);
    EXPECT_NEAR(core.mRa[3], 5.0f, 1e-5f); // NaN takes the lower end
    for (int l = 0; l < 4; ++l)
    {
        // G and C_D are negative, so the diode's log drive is defined.
        EXPECT_LT(core.mCoeffG[l], 0.0f);
        EXPECT_LT(core.mCoeffD[l], 0.0f);
        EXPECT_TRUE(std::isfinite(core.mLogDrive[l]));
    }
}

TEST(TolvanVCFCore, RailFollowsBelowLevelsOffAboveAndHasNoHoleAtTheKnee)
{
    const float a = 12.3f;
    const float top = a / (1.0f - std::exp(-0.838f * a));
    EXPECT_NEAR(TolvanVCFCore::Rail(0.0f, a, top), 0.0f, 2e-3f);
    EXPECT_NEAR(TolvanVCFCore::Rail(-5.0f, a, top), -5.0f, 1e-3f);
    EXPECT_NEAR(TolvanVCFCore::Rail(60.0f, a, top), top, 1e-3f);
    // u = a is 0/0 in the formula; the limit is taken there and the curve is continuous around it.
    const float limit = top - 1.0f / 0.838f;
    EXPECT_NEAR(TolvanVCFCore::Rail(a, a, top), limit, 1e-6f);
    for (const float d : {-0.02f, -0.0119f, -0.012f, -1e-6f, 1e-6f, 0.0119f, 0.012f, 0.02f})
    {
        const float value = TolvanVCFCore::Rail(a + d, a, top);
        ASSERT_TRUE(std::isfinite(value)) << d;
        const double exact = d / (1.0 - std::exp(0.838 * d)) + top;
        EXPECT_NEAR(value, exact, 2e-3) << d;
    }
    for (const float offset : {-5.0f, 0.0f, 5.0f})
    {
        const float level = a + offset;
        const float levelTop = level / (1.0f - Norvane::dsp::FastPow2(-0.838f * level * 1.44269502f));
        EXPECT_TRUE(std::isfinite(TolvanVCFCore::Rail(level, level, levelTop)));
    }
}

TEST(TolvanVCFCore, WrightOmegaPieces)
{
    EXPECT_EQ(TolvanVCFCore::WrightOmega(-4.0f), 0.0f);
    EXPECT_NEAR(TolvanVCFCore::WrightOmega(0.0f), 0.567143f, 0.07f); // Omega constant
    EXPECT_NEAR(TolvanVCFCore::WrightOmega(8.0f), 8.0f - std::log(8.0f), 1e-3f);
    EXPECT_NEAR(TolvanVCFCore::WrightOmega(20.0f), 20.0f - std::log(20.0f), 1e-3f);
    // The pieces meet: the cubic ends on h - ln h at 8 and starts near 0 at -3.3414595.
    EXPECT_NEAR(TolvanVCFCore::WrightOmega(7.9999f), 8.0f - std::log(8.0f), 1e-3f);
    EXPECT_NEAR(TolvanVCFCore::WrightOmega(-3.3414f), 0.0f, 1e-3f);
}

TEST(TolvanVCFCore, FastApproximations)
{
    EXPECT_EQ(Norvane::dsp::FastPow2(0.0f), 1.0f);
    EXPECT_EQ(Norvane::dsp::FastExp(0.0f), 1.0f);
    EXPECT_NEAR(Norvane::dsp::FastPow2(-1.0f), 0.5f, 0.5f * 1e-4f);
    EXPECT_NEAR(Norvane::dsp::FastPow2(10.3f), std::exp2(10.3f), std::exp2(10.3f) * 1e-4f);
    EXPECT_GT(Norvane::dsp::FastPow2(-200.0f), 0.0f);
    EXPECT_LT(Norvane::dsp::FastPow2(-200.0f), 1e-37f);
    EXPECT_TRUE(std::isfinite(Norvane::dsp::FastPow2(1000.0f)));
    for (const float x : {1e-3f, 0.7f, 1.0f, 3.0f, 1033.84399f, 1e6f})
        EXPECT_NEAR(Norvane::dsp::FastLog2(x), std::log2(x), 2e-4f) << x;
}

TEST(TolvanVCFCore, SecantStepOnlyWhenTheFirstEstimateMisses)
{
    TolvanVCFCore core = MakeCore(0.3f);
    const float x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float still[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // With g = 0 nothing moves: R(s2) = 0 in every lane, two evaluations.
    core.mResidualEvaluations = 0;
    core.Step(x, still);
    EXPECT_EQ(core.mResidualEvaluations, 2u);
    // A loud input at a real cutoff needs the secant step: three evaluations, never more.
    const float loud[4] = {5.0f, -5.0f, 2.0f, 0.0f};
    const float g[4] = {0.7f, 0.7f, 0.7f, 0.7f};
    core.mResidualEvaluations = 0;
    core.Step(loud, g);
    EXPECT_EQ(core.mResidualEvaluations, 3u);
}

TEST(TolvanVCFCore, BandNodeIsClampedWhileTheIntegratorSeesTheFullBufferOutput)
{
    TolvanVCFCore core = MakeCore(0.0f);
    const float x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float v[4] = {14.0f, 20.0f, -20.0f, 0.0f};
    float residual[4];
    core.mGain[0] = core.mGain[1] = core.mGain[2] = core.mGain[3] = 0.5f;
    core.Residual(x, v, residual);
    EXPECT_FLOAT_EQ(core.mBandNode[1], 15.0f);
    EXPECT_FLOAT_EQ(core.mBandNode[2], -15.0f);
    EXPECT_LT(core.mBandNode[0], 15.0f);
    // The first integrator's step differs between 20 V and 14 V although both clamp near 15.
    EXPECT_NE(core.mIntegrator1Next[1], core.mIntegrator1Next[0]);
}

TEST(TolvanVCFCore, LowShelvesCancelAtDcAndAreFlatAtTheTop)
{
    TolvanLowShelf down;
    TolvanLowShelf up;
    down.SetUp(88200.0f, 310.0f, -6.0f);
    up.SetUp(88200.0f, 310.0f, 6.0f);
    auto dcGain = [](const TolvanLowShelf& s) { return (s.mB0 + s.mB1 + s.mB2) / (1.0f + s.mA1 + s.mA2); };
    auto nyquistGain = [](const TolvanLowShelf& s) { return (s.mB0 - s.mB1 + s.mB2) / (1.0f - s.mA1 + s.mA2); };
    EXPECT_NEAR(20.0f * std::log10(dcGain(down)), -6.0f, 0.01f);
    EXPECT_NEAR(20.0f * std::log10(dcGain(up)), 6.0f, 0.01f);
    EXPECT_NEAR(nyquistGain(down), 1.0f, 1e-3f);
    // Processing: a constant input settles to the DC gain.
    float in[256];
    float out[256];
    for (float& value : in)
        value = 1.0f;
    for (int k = 0; k < 40; ++k)
        down.Process(2, in, out, 256);
    EXPECT_NEAR(out[255], dcGain(down), 1e-3f);
    EXPECT_EQ(down.mState1[0], 0.0f); // other lanes untouched
}
