#include "engine/dsp/SmootherSRL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

SmootherSRL MakeSmoother(float timeSeconds, float sampleRate, float span = 1.0f)
{
    SmootherSRL smoother;
    smoother.mTime = timeSeconds;
    smoother.mSampleRate = sampleRate;
    smoother.mSpan = span;
    smoother.mStepLength = 1;
    smoother.UpdateCoefficients();
    return smoother;
}

TEST(SmootherSRLTest, CrossesItsSpanInItsTime)
{
    SmootherSRL smoother = MakeSmoother(0.01f, 1000.0f);  // 10 steps for the whole span
    EXPECT_FLOAT_EQ(smoother.mMaxStep, 0.1f);
    smoother.Reset(0.0f);
    smoother.SetTarget(1.0f);
    int steps = 0;
    while (smoother.Next() != 1.0f)
        ++steps;
    EXPECT_EQ(steps + 1, 10);
    // Half the span takes half the time.
    smoother.SetTarget(0.5f);
    steps = 0;
    while (smoother.Next() != 0.5f)
        ++steps;
    EXPECT_EQ(steps + 1, 5);
}

TEST(SmootherSRLTest, RemainingDistanceBelowOneStepLandsExactlyOnTarget)
{
    SmootherSRL smoother = MakeSmoother(0.01f, 1000.0f);
    smoother.Reset(0.0f);
    smoother.SetTarget(0.05f);
    EXPECT_EQ(smoother.Next(), 0.05f);
    EXPECT_EQ(smoother.Next(), 0.05f);
    smoother.SetTarget(-0.03f);
    EXPECT_EQ(smoother.Next(), -0.03f);
}

struct RenderCase
{
    float current;
    float target;
};

TEST(SmootherSRLTest, BlockRenderEqualsRepeatedStepsAndEndsOnTarget)
{
    // Rising and falling, reached inside the block, exactly at its end, or not at all.
    const RenderCase cases[] = {{0.0f, 1.0f}, {0.0f, 0.13f}, {1.0f, 0.0f}, {0.5f, 0.37f}, {0.2f, 0.2f},
                                {0.0f, 0.4f}, {0.4f, 0.0f}, {-0.5f, 0.5f}};
    for (const RenderCase& c : cases)
    {
        SmootherSRL rendered = MakeSmoother(0.1f, 400.0f);  // a step of 0.025
        rendered.SetCurrentAndTarget(c.current, c.target);
        SmootherSRL stepped = rendered;
        std::vector<float> block(16);
        for (int b = 0; b < 3; ++b)
        {
            rendered.RenderBlock(block.data(), 16);
            bool reached = false;
            for (size_t k = 0; k < block.size(); ++k)
            {
                const float expected = stepped.Next();
                EXPECT_NEAR(block[k], expected, 1e-5f) << c.current << " -> " << c.target << " at " << k;
                if (reached)
                {
                    EXPECT_EQ(block[k], c.target);
                }
                reached = reached || block[k] == c.target;
            }
            EXPECT_EQ(rendered.mCurrent, block.back());
        }
        EXPECT_EQ(rendered.mCurrent, c.target);
    }
}

TEST(SmootherSRLTest, CopyKeepsSettingsAndState)
{
    SmootherSRL smoother = MakeSmoother(0.5f, 48000.0f, 2.0f);
    smoother.SetCurrentAndTarget(0.25f, 1.0f);
    const SmootherSRL copy = smoother;
    EXPECT_EQ(copy.mMaxStep, smoother.mMaxStep);
    EXPECT_EQ(copy.mSpan, 2.0f);
    EXPECT_EQ(copy.mCurrent, 0.25f);
    EXPECT_EQ(copy.mTarget, 1.0f);
}

} // namespace
} // namespace Norvane::dsp
