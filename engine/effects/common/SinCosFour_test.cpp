#include "engine/effects/common/SinCosFour.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Norvane::effects {
namespace {

// Every lane equals CephesSinCos bit for bit (the sign of zero included): on a dense sweep over
// several turns both ways, on every octant boundary and its neighbours, and on special values.
TEST(SinCosFour, EveryLaneGivesTheBitsOfCephesSinCos)
{
    std::vector<float> x;
    for (int i = -200000; i <= 200000; ++i)
        x.push_back(static_cast<float>(i) * 1.37e-4f);
    for (int octant = -40; octant <= 40; ++octant)
    {
        const float boundary = static_cast<float>(octant) * 0.785398163f;
        x.push_back(boundary);
        x.push_back(std::nextafter(boundary, -100.0f));
        x.push_back(std::nextafter(boundary, 100.0f));
    }
    for (float v : {0.0f, -0.0f, 1e-30f, -1e-30f, 1e-45f, 1.0f, -1.0f, 1000.0f, -3000.5f, 8191.9f})
        x.push_back(v);
    while (x.size() % 4 != 0)
        x.push_back(0.5f);

    for (std::size_t i = 0; i < x.size(); i += 4)
    {
        __m128 sine;
        __m128 cosine;
        SinCosFour(_mm_loadu_ps(x.data() + i), sine, cosine);
        float sines[4];
        float cosines[4];
        _mm_storeu_ps(sines, sine);
        _mm_storeu_ps(cosines, cosine);
        float onlySines[4];
        _mm_storeu_ps(onlySines, SineFour(_mm_loadu_ps(x.data() + i)));
        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            float expectedSine;
            float expectedCosine;
            Norvane::dsp::CephesSinCos(x[i + lane], expectedSine, expectedCosine);
            ASSERT_EQ(std::bit_cast<uint32_t>(sines[lane]), std::bit_cast<uint32_t>(expectedSine)) << x[i + lane];
            ASSERT_EQ(std::bit_cast<uint32_t>(cosines[lane]), std::bit_cast<uint32_t>(expectedCosine)) << x[i + lane];
            ASSERT_EQ(std::bit_cast<uint32_t>(onlySines[lane]), std::bit_cast<uint32_t>(expectedSine)) << x[i + lane];
        }
    }
}

} // namespace
} // namespace Norvane::effects
