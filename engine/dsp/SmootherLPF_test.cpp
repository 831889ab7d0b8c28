#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

template <typename Smoother>
void Configure(Smoother& smoother, double timeSeconds, double sampleRate, uint32_t stepLength = 1)
{
    smoother.mTime = timeSeconds;
    smoother.mSampleRate = sampleRate;
    smoother.mStepLength = stepLength;
    smoother.UpdateCoefficients();
}

TEST(SmootherLPFTest, ReachesAboutNinetyNinePercentAfterItsTime)
{
    for (const uint32_t stepLength : {1u, 32u})
    {
        SmootherLPF smoother;
        Configure(smoother, 0.01, 48000.0, stepLength);
        smoother.Reset(0.0f);
        smoother.SetTarget(1.0f);
        const int steps = static_cast<int>(std::lround(0.01 * 48000.0 / stepLength));
        float value = 0.0f;
        for (int k = 0; k < steps; ++k)
            value = smoother.Next();
        EXPECT_NEAR(value, 1.0 - std::exp(-5.0), 1e-3) << "step length " << stepLength;
    }
}

TEST(SmootherLPFTest, SnapsOntoTargetOnceStepIsTiny)
{
    SmootherLPF smoother;
    Configure(smoother, 0.001, 48000.0);
    smoother.Reset(0.0f);
    smoother.SetTarget(0.5f);
    EXPECT_EQ(smoother.mSnap, 0.5 * 1e-12);
    int steps = 0;
    while (smoother.mCurrent != smoother.mTarget && steps < 100000)
    {
        const double before = smoother.mCurrent;
        smoother.Next();
        ++steps;
        if (smoother.mCurrent == smoother.mTarget)
        {
            // The snapping step was below the threshold.
            EXPECT_LT(std::abs((0.5 - before) * smoother.mCoeff), smoother.mSnap);
        }
    }
    EXPECT_LT(steps, 100000);
    std::vector<float> block(8, -1.0f);
    smoother.RenderBlock(block.data(), 8);
    for (float value : block)
        EXPECT_EQ(value, 0.5f);
}

TEST(SmootherLPFTest, SnapThresholdHasAFloorForZeroTarget)
{
    SmootherLPF smoother;
    smoother.Reset(1.0f);
    smoother.SetTarget(0.0f);
    EXPECT_EQ(smoother.mSnap, 1e-20);
}

TEST(SmootherLPFTest, SettingTheSameTargetLeavesSmootherUntouched)
{
    SmootherLPF smoother;
    Configure(smoother, 0.01, 44100.0);
    smoother.Reset(0.0f);
    smoother.SetTarget(2.0f);
    smoother.mSnap = 123.0;  // would be recomputed by a real target change
    smoother.SetTarget(2.0f);
    EXPECT_EQ(smoother.mSnap, 123.0);
}

TEST(SmootherLPFTest, ResetThenRenderWritesValueThroughout)
{
    SmootherLPF smoother;
    Configure(smoother, 0.05, 44100.0);
    smoother.SetTarget(3.0f);
    smoother.Reset(-0.25f);
    std::vector<float> block(12);
    smoother.RenderBlock(block.data(), 12);
    for (float value : block)
        EXPECT_EQ(value, -0.25f);
}

// RenderBlock is the closed form of repeated Next calls; the two may differ only by rounding.
template <typename Smoother>
void ExpectRenderMatchesSteps(Smoother& rendered, Smoother& stepped, uint32_t blocks, uint32_t n)
{
    std::vector<float> block(n);
    for (uint32_t b = 0; b < blocks; ++b)
    {
        rendered.RenderBlock(block.data(), n);
        for (uint32_t k = 0; k < n; ++k)
        {
            const float expected = stepped.Next();
            ASSERT_NEAR(block[k], expected, 1e-6 * (1.0 + std::abs(expected))) << "block " << b << " sample " << k;
        }
        ASSERT_NEAR(rendered.mCurrent, stepped.mCurrent, 1e-6);
    }
}

TEST(SmootherLPFTest, BlockRenderEqualsRepeatedSteps)
{
    SmootherLPF rendered;
    Configure(rendered, 0.002, 44100.0);
    rendered.Reset(-1.0f);
    rendered.SetTarget(3.0f);
    SmootherLPF stepped = rendered;
    ExpectRenderMatchesSteps(rendered, stepped, 10, 44);
    // Retargeting mid-way.
    rendered.SetTarget(-2.0f);
    stepped.SetTarget(-2.0f);
    ExpectRenderMatchesSteps(rendered, stepped, 10, 44);
}

TEST(SmootherInterpLPFTest, InitialSettings)
{
    SmootherInterpLPF smoother;
    EXPECT_EQ(smoother.mTime, 0.01);
    EXPECT_EQ(smoother.mRampLength, 1u);
    EXPECT_EQ(smoother.mInvRampLength, 1.0);
    EXPECT_EQ(smoother.mSnap, 1e-12);
}

TEST(SmootherInterpLPFTest, RampLengthOneBehavesExactlyLikeSmootherLPF)
{
    SmootherInterpLPF interp;
    SmootherLPF lpf;
    Configure(interp, 0.003, 48000.0);
    Configure(lpf, 0.003, 48000.0);
    interp.Reset(0.2f);
    lpf.Reset(0.2f);
    const float targets[] = {1.0f, 1.0f, -0.5f, 0.0f, 0.0f, 0.75f};
    std::vector<float> a(16), b(16);
    for (const float target : targets)
    {
        interp.SetTarget(target);
        lpf.SetTarget(target);
        for (int k = 0; k < 30; ++k)
            ASSERT_EQ(interp.Next(), lpf.Next());
        interp.RenderBlock(a.data(), 16);
        lpf.RenderBlock(b.data(), 16);
        ASSERT_EQ(a, b);
        ASSERT_EQ(interp.mCurrent, lpf.mCurrent);
    }
}

TEST(SmootherInterpLPFTest, LineReachesTargetAfterRampLengthSteps)
{
    SmootherInterpLPF smoother;
    Configure(smoother, 1e-9, 48000.0);  // a negligible low-pass: the output is the line itself
    smoother.SetRampLength(4);
    smoother.Reset(0.0f);
    smoother.SetTarget(1.0f);
    EXPECT_NEAR(smoother.Next(), 0.25f, 1e-6f);
    EXPECT_NEAR(smoother.Next(), 0.5f, 1e-6f);
    EXPECT_NEAR(smoother.Next(), 0.75f, 1e-6f);
    EXPECT_EQ(smoother.Next(), 1.0f);
    EXPECT_EQ(smoother.Next(), 1.0f);
}

TEST(SmootherInterpLPFTest, TargetAlreadyReachedByLineLeavesRunningLineAlone)
{
    SmootherInterpLPF smoother;
    Configure(smoother, 0.01, 48000.0);
    smoother.SetRampLength(8);
    smoother.Reset(0.0f);
    smoother.SetTarget(1.0f);
    smoother.Next();
    smoother.Next();
    const SmootherInterpLPF before = smoother;
    smoother.SetTarget(static_cast<float>(smoother.mRampValue));
    EXPECT_EQ(smoother.mRampIndex, before.mRampIndex);
    EXPECT_EQ(smoother.mRampIncrement, before.mRampIncrement);
    EXPECT_EQ(smoother.mTarget, before.mTarget);
    EXPECT_EQ(smoother.mSnap, before.mSnap);
}

TEST(SmootherInterpLPFTest, BlockRenderOfLineEqualsRepeatedSteps)
{
    const uint32_t n = 44;
    SmootherInterpLPF rendered;
    Configure(rendered, 0.0005, 44100.0);
    rendered.SetRampLength(n);
    rendered.Reset(0.1f);
    rendered.SetTarget(0.9f);
    SmootherInterpLPF stepped = rendered;
    ExpectRenderMatchesSteps(rendered, stepped, 4, n);

    rendered.SetTarget(-0.3f);
    stepped.SetTarget(-0.3f);
    ExpectRenderMatchesSteps(rendered, stepped, 4, n);
}

TEST(SmootherInterpLPFTest, SetCurrentAndTargetStartsLineFromCurrent)
{
    SmootherInterpLPF smoother;
    Configure(smoother, 1e-9, 48000.0);
    smoother.SetRampLength(2);
    smoother.SetCurrentAndTarget(1.0f, 3.0f);
    EXPECT_EQ(smoother.mRampIndex, 0);
    EXPECT_EQ(smoother.mRampIncrement, 1.0);
    EXPECT_NEAR(smoother.Next(), 2.0f, 1e-6f);
    EXPECT_EQ(smoother.Next(), 3.0f);

    smoother.SetCurrentAndTarget(5.0f, 5.0f);
    EXPECT_EQ(smoother.mRampIndex, 1);
    EXPECT_EQ(smoother.mRampIncrement, 0.0);
    EXPECT_EQ(smoother.Next(), 5.0f);
}

} // namespace
} // namespace Norvane::dsp
