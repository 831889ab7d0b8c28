#include "engine/effects/tape/SpaceEchoSmoother.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Norvane::dsp {
namespace {

SpaceEchoSmootherLPFDouble MakeSmoother(double time, double sampleRate)
{
    SpaceEchoSmootherLPFDouble smoother;
    smoother.mTime = time;
    smoother.mSampleRate = sampleRate;
    smoother.Init();
    return smoother;
}

TEST(SpaceEchoSmootherTest, TwoSecondsAt48kCoverFiveTimeConstants)
{
    const SpaceEchoSmootherLPFDouble smoother = MakeSmoother(2.0, 48000.0);
    EXPECT_DOUBLE_EQ(smoother.mCoefficient, 1.0 - std::exp(-5.0 / 96000.0));
    EXPECT_NEAR(smoother.mCoefficient, 5.2e-5, 1e-7);
}

TEST(SpaceEchoSmootherTest, SameTargetChangesNothingNotEvenTheThreshold)
{
    SpaceEchoSmootherLPFDouble smoother = MakeSmoother(0.01, 1000.0);
    smoother.SetTarget(100.0);
    const double threshold = smoother.mThreshold;
    smoother.Next();
    smoother.SetTarget(100.0);
    EXPECT_EQ(smoother.mThreshold, threshold);
}

TEST(SpaceEchoSmootherTest, GlideSnapsOnceTheRestIsBelowTheFirstStep)
{
    SpaceEchoSmootherLPFDouble smoother = MakeSmoother(0.01, 1000.0);  // c = 1 - e^-0.5
    const double c = smoother.mCoefficient;
    smoother.SetTarget(100.0);
    EXPECT_DOUBLE_EQ(smoother.mThreshold, 100.0 * c);
    EXPECT_EQ(smoother.mValue, 0.0);  // setting a target takes no step

    int calls = 0;
    double previous = 0.0;
    while (smoother.mValue != 100.0 && calls < 100)
    {
        previous = smoother.mValue;
        smoother.Next();
        ++calls;
    }
    // The jump happens on the first call where the remaining distance is below 100c.
    EXPECT_LT(100.0 - previous, 100.0 * c);
    const int expectedCalls = static_cast<int>(std::ceil(std::log(c) / std::log(1.0 - c))) + 1;
    EXPECT_NEAR(calls, expectedCalls, 1);
}

TEST(SpaceEchoSmootherTest, TargetInsideTheOldThresholdSnapsWithinTwoCalls)
{
    SpaceEchoSmootherLPFDouble smoother = MakeSmoother(0.01, 1000.0);
    smoother.SetTarget(100.0);  // threshold about 39
    smoother.mValue = 100.0;
    smoother.SetTarget(110.0);  // 10 away: closer than the threshold, so the whole distance
    EXPECT_DOUBLE_EQ(smoother.mThreshold, 10.0);
    // A distance equal to the threshold still takes one step ("at least the threshold"); the rest
    // is then below it.
    EXPECT_LT(smoother.Next(), 110.0);
    EXPECT_DOUBLE_EQ(smoother.Next(), 110.0);

    smoother.SetTarget(110.0000001);  // the whole distance is below the floor of the threshold
    EXPECT_DOUBLE_EQ(smoother.mThreshold, SpaceEchoSmootherLPFDouble::kMinThreshold);
}

TEST(SpaceEchoSmootherTest, CopiesAreIndependent)
{
    SpaceEchoSmootherLPFDouble prototype = MakeSmoother(1.0, 100.0);
    SpaceEchoSmootherLPFDouble copy = prototype;
    copy.SetTarget(5.0);
    copy.Next();
    EXPECT_EQ(prototype.mValue, 0.0);
    EXPECT_GT(copy.mValue, 0.0);
}

} // namespace
} // namespace Norvane::dsp
