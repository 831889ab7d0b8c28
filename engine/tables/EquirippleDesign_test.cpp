#include "engine/tables/EquirippleDesign.h"
#include "engine/tables/ResamplerTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace Norvane::dsp {
namespace {

double Response(const std::vector<float>& taps, double frequency)
{
    // Zero-phase response of a symmetric odd-length kernel.
    const int centre = static_cast<int>(taps.size() / 2);
    double sum = taps[centre];
    for (int k = 1; k <= centre; ++k)
        sum += 2.0 * taps[centre + k] * std::cos(2.0 * std::numbers::pi * frequency * k);
    return sum;
}

struct KernelCase
{
    uint32_t factor;
    size_t taps;
    float centre;
    float end;
    double sum;
};

// Designing the longest kernels takes a moment, so each is designed once for all tests.
const std::vector<float>& Kernel(uint32_t factor)
{
    static std::vector<float> kernels[33];
    if (kernels[factor].empty())
        kernels[factor] = DesignResamplerFIRKernel(factor);
    return kernels[factor];
}

TEST(EquirippleDesign, ResamplerKernelsMatchTheirLengthCentreEndsAndSum)
{
    const KernelCase cases[] = {
        {2, 97, 0.4736638f, 0.00010720708f, 0.9996892},   {4, 193, 0.23683305f, 6.171291e-05f, 0.9996729},
        {6, 289, 0.15788887f, 5.3676675e-05f, 0.9996710}, {8, 385, 0.11841351f, 5.009712e-05f, 0.9996712},
        {16, 769, 0.05920661f, 4.542584e-05f, 0.9996707}, {32, 1537, 0.029604202f, 4.3397635e-05f, 0.9996698},
    };
    for (const KernelCase& c : cases)
    {
        SCOPED_TRACE(c.factor);
        const std::vector<float>& h = Kernel(c.factor);
        ASSERT_EQ(h.size(), c.taps);
        EXPECT_EQ(h[c.taps / 2], c.centre);
        EXPECT_EQ(h.front(), c.end);
        EXPECT_EQ(h.front(), h.back());
        EXPECT_NEAR(std::accumulate(h.begin(), h.end(), 0.0), c.sum, 2e-7);
        for (size_t k = 0; k < c.taps; ++k)
            ASSERT_EQ(h[k], h[c.taps - 1 - k]) << k;
        EXPECT_EQ(*std::max_element(h.begin(), h.end()), h[c.taps / 2]);
    }
}

TEST(EquirippleDesign, ResamplerKernelsMeetTheirPassbandAndStopband)
{
    for (uint32_t factor : {2u, 8u})
    {
        SCOPED_TRACE(factor);
        const std::vector<float>& h = Kernel(factor);
        const double fs = 44100.0 * factor;
        double passDeviation = 0.0;
        for (double f = 0.0; f <= 19000.0; f += 50.0)
            passDeviation = std::max(passDeviation, std::abs(Response(h, f / fs) - 1.0));
        double stopPeak = 0.0;
        for (double f = 23000.0; f <= fs / 2; f += 25.0)
            stopPeak = std::max(stopPeak, std::abs(Response(h, f / fs)));
        EXPECT_LT(passDeviation, 0.00034);
        EXPECT_GT(passDeviation, 0.00029);
        EXPECT_LT(20.0 * std::log10(stopPeak), -81.0);
    }
}

TEST(EquirippleDesign, RejectsShapesItDoesNotDesign)
{
    EquirippleLowPassParams params;
    params.numTaps = 96;
    params.passbandEdge = 0.1;
    params.stopbandEdge = 0.2;
    EXPECT_THROW(DesignEquirippleLowPass(params), std::invalid_argument);
    params.numTaps = 31;
    params.stopbandEdge = 0.05;
    EXPECT_THROW(DesignEquirippleLowPass(params), std::invalid_argument);
    params.stopbandEdge = 0.2;
    EXPECT_EQ(DesignEquirippleLowPass(params).taps.size(), 31u);
}

} // namespace
} // namespace Norvane::dsp
