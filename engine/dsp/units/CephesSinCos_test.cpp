#include "engine/dsp/units/CephesSinCos.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Norvane::dsp {
namespace {

TEST(CephesSinCos, MatchesTheLibraryOverSeveralPeriods)
{
    double worstSine = 0.0;
    double worstCosine = 0.0;
    for (int k = -20000; k <= 20000; ++k)
    {
        const float x = static_cast<float>(k) * 0.00157f;  // about +-31 rad, all octants and signs
        float s = 0.0f;
        float c = 0.0f;
        CephesSinCos(x, s, c);
        worstSine = std::max(worstSine, std::fabs(s - std::sin(static_cast<double>(x))));
        worstCosine = std::max(worstCosine, std::fabs(c - std::cos(static_cast<double>(x))));
    }
    EXPECT_LT(worstSine, 2e-7);
    EXPECT_LT(worstCosine, 2e-7);
}

TEST(CephesSinCos, ExactAtZeroAndNearExactAtAQuarterTurn)
{
    const float x[4] = {0.0f, 1.5707964f, -1.5707964f, 3.1415927f};
    float s[4];
    float c[4];
    CephesSinCos4(x, s, c);
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(s[1], 1.0f);
    EXPECT_LT(std::fabs(c[1]), 1e-7f);
    EXPECT_FLOAT_EQ(s[2], -1.0f);
    EXPECT_FLOAT_EQ(c[3], -1.0f);
    EXPECT_LT(std::fabs(s[3]), 1e-6f);
}

} // namespace
} // namespace Norvane::dsp
