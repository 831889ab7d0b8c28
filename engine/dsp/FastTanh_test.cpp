#include "engine/dsp/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Norvane::dsp {
namespace {

TEST(FastTanhTest, MatchesTanhAtAnchorsAndKnownValues)
{
    EXPECT_EQ(FastTanh(0.0f), 0.0f);
    EXPECT_EQ(FastTanh(1.0f), 0.76159416f);
    EXPECT_FLOAT_EQ(FastTanh(2.0f), 0.96402762f);
    EXPECT_FLOAT_EQ(FastTanh(1.0f), std::tanh(1.0f));
    EXPECT_FLOAT_EQ(FastTanh(2.0f), std::tanh(2.0f));
    EXPECT_NEAR(FastTanh(0.5f), 0.4533f, 1e-4f);
    EXPECT_NEAR(FastTanh(10.0f), 0.99785f, 1e-5f);
}

TEST(FastTanhTest, IsExactlyOddIncludingPieceBorders)
{
    for (const float x : {0.25f, 0.999f, 1.0f, 1.001f, 1.5f, 2.0f, 2.0001f, 3.0f, 100.0f})
        EXPECT_EQ(FastTanh(-x), -FastTanh(x)) << x;
}

TEST(FastTanhTest, PiecesMeetContinuouslyAndStayCloseToTanh)
{
    for (const float border : {1.0f, 2.0f})
    {
        const float below = FastTanh(std::nextafter(border, 0.0f));
        const float above = FastTanh(std::nextafter(border, 10.0f));
        EXPECT_NEAR(below, above, 1e-6f) << border;
    }
    float previous = 0.0f;
    for (float x = 0.01f; x < 20.0f; x += 0.01f)
    {
        const float y = FastTanh(x);
        EXPECT_NEAR(y, std::tanh(x), 0.01f) << x;
        EXPECT_LT(y, 1.0f) << x;
        EXPECT_GE(y, previous) << x;
        previous = y;
    }
}

} // namespace
} // namespace Norvane::dsp
