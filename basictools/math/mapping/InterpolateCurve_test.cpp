#include "basictools/math/mapping/InterpolateCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Norvane::MappingTools {
namespace {

TEST(InterpolateCurve, StraightLineWhenFlat)
{
    EXPECT_EQ(InterpolateCurve(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.0f), 0.5f);
    EXPECT_EQ(InterpolateCurve(2.0f, 10.0f, 4.0f, 20.0f, 3.0f, 0.0f), 15.0f);
    // The straight line is not clamped.
    EXPECT_EQ(InterpolateCurve(0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 0.0f), 2.0f);
}

TEST(InterpolateCurve, ZeroWidthSegmentGivesTheMean)
{
    EXPECT_EQ(InterpolateCurve(3.0f, 1.0f, 3.0f, 4.0f, 7.0f, -5.0f), 2.5f);
}

TEST(InterpolateCurve, ExtremeCurvatureIsAStep)
{
    for (float x : {0.0f, 0.3f, 1.0f})
    {
        EXPECT_EQ(InterpolateCurve(0.0f, 2.0f, 1.0f, 5.0f, x, 2000.0f), 2.0f);
        EXPECT_EQ(InterpolateCurve(0.0f, 2.0f, 1.0f, 5.0f, x, -1000.0f), 5.0f);
    }
}

TEST(InterpolateCurve, NegativeCurvatureRisesFastPositiveMirrorsIt)
{
    const float expected = std::expm1(-2.5f) / std::expm1(-5.0f);
    EXPECT_NEAR(InterpolateCurve(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, -5.0f), 0.924f, 1e-3f);
    EXPECT_NEAR(InterpolateCurve(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, -5.0f), expected, 1e-6f);
    // Point-mirrored: the positive curve at x is 1 minus the negative curve at 1 - x.
    for (float x : {0.1f, 0.25f, 0.6f, 0.9f})
        EXPECT_NEAR(InterpolateCurve(0.0f, 0.0f, 1.0f, 1.0f, x, 3.0f),
                    1.0f - InterpolateCurve(0.0f, 0.0f, 1.0f, 1.0f, 1.0f - x, -3.0f), 1e-6f)
            << x;
    // Both end points are met exactly.
    for (float c : {-7.0f, 0.01f, 7.0f})
    {
        EXPECT_NEAR(InterpolateCurve(1.0f, 3.0f, 2.0f, -1.0f, 1.0f, c), 3.0f, 1e-6f) << c;
        EXPECT_NEAR(InterpolateCurve(1.0f, 3.0f, 2.0f, -1.0f, 2.0f, c), -1.0f, 1e-6f) << c;
    }
}

TEST(InterpolateCurve, CurvedResultsStayBetweenTheEnds)
{
    EXPECT_EQ(InterpolateCurve(0.0f, 1.0f, 1.0f, 2.0f, 5.0f, -3.0f), 2.0f);
    EXPECT_EQ(InterpolateCurve(0.0f, 1.0f, 1.0f, 2.0f, -5.0f, -3.0f), 1.0f);
    EXPECT_EQ(InterpolateCurve(0.0f, 1.0f, 1.0f, 2.0f, NAN, -3.0f), 2.0f); // NaN becomes the end value
}

} // namespace
} // namespace Norvane::MappingTools
