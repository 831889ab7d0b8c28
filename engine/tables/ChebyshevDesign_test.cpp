#include "engine/tables/ChebyshevDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace Norvane::dsp {
namespace {

// Magnitude response of the whole cascade (gain included) at a frequency in Hz.
double Magnitude(const IIRDesign& design, double frequencyHz, double sampleRateHz)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz / sampleRateHz);
    std::complex<double> h = design.mGain;
    for (int k = 0; k < design.mSectionCount; ++k)
    {
        const double b1 = design.mNumeratorB1[k];
        const double a1 = design.mDenominatorA[2 * k];
        const double a2 = design.mDenominatorA[2 * k + 1];
        h *= (1.0 + b1 * z1 + z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
    }
    return std::abs(h);
}

TEST(ChebyshevDesign, Factor2DesignMatchesTheStoredSectionsExactly)
{
    const IIRDesign design = DesignChebyshev2LowPass(2);
    const float expected[8][3] = {
        {1.973124f, 0.34268466f, 0.034826297f},    {1.7759712f, 0.30661562f, 0.07150598f},
        {1.4588346f, 0.24039252f, 0.14177981f},    {1.1168094f, 0.15409894f, 0.2408242f},
        {0.8154649f, 0.05949486f, 0.36413756f},    {0.58459824f, -0.032006964f, 0.509602f},
        {0.43196863f, -0.11019264f, 0.6793095f},   {0.35665116f, -0.16560659f, 0.8815815f},
    };
    ASSERT_EQ(design.mSectionCount, 8);
    ASSERT_EQ(design.mNumeratorB1.size(), 8u);
    ASSERT_EQ(design.mDenominatorA.size(), 16u);
    EXPECT_EQ(design.mGain, 0.0030733873f);
    EXPECT_EQ(design.mLatency, 4);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(design.mNumeratorB1[k], expected[k][0]) << "section " << k + 1;
        EXPECT_EQ(design.mDenominatorA[2 * k], expected[k][1]) << "section " << k + 1;
        EXPECT_EQ(design.mDenominatorA[2 * k + 1], expected[k][2]) << "section " << k + 1;
    }
}

struct DesignCase
{
    uint32_t factor;
    float gain;
    int latency;
    float first[3];
    float last[3];
};

TEST(ChebyshevDesign, EveryLiveFactorMatchesItsGainLatencyAndEndSections)
{
    const DesignCase cases[] = {
        {4, 1.14154296e-04f, 5, {1.8307447f, -0.5803948f, 0.089085124f}, {-1.2798926f, -1.4854703f, 0.92285824f}},
        {6, 3.9815746e-05f, 5, {1.6127468f, -0.9576183f, 0.23271392f}, {-1.6680487f, -1.7507203f, 0.9462785f}},
        {8, 2.3654547e-05f, 5, {1.3459474f, -1.172941f, 0.34645474f}, {-1.8108838f, -1.848584f, 0.95902836f}},
        {16, 1.11843365e-05f, 5, {0.22098373f, -1.544563f, 0.5973703f}, {-1.9521376f, -1.9512854f, 0.9791072f}},
        {32, 8.651072e-06f, 5, {-1.0528512f, -1.7594951f, 0.774255f}, {-1.9879977f, -1.9824874f, 0.9894746f}},
    };
    for (const DesignCase& c : cases)
    {
        SCOPED_TRACE(c.factor);
        const IIRDesign design = DesignChebyshev2LowPass(c.factor);
        ASSERT_EQ(design.mSectionCount, 8);
        EXPECT_EQ(design.mGain, c.gain);
        EXPECT_EQ(design.mLatency, c.latency);
        EXPECT_EQ(design.mNumeratorB1[0], c.first[0]);
        EXPECT_EQ(design.mDenominatorA[0], c.first[1]);
        EXPECT_EQ(design.mDenominatorA[1], c.first[2]);
        EXPECT_EQ(design.mNumeratorB1[7], c.last[0]);
        EXPECT_EQ(design.mDenominatorA[14], c.last[1]);
        EXPECT_EQ(design.mDenominatorA[15], c.last[2]);
    }
}

TEST(ChebyshevDesign, LiveDesignsHaveUnitDcGainMonotonicPassbandAndHundredDbStopband)
{
    for (uint32_t factor : {2u, 4u, 6u, 8u, 16u, 32u})
    {
        SCOPED_TRACE(factor);
        const IIRDesign design = DesignChebyshev2LowPass(factor);
        const double fs = 44100.0 * factor;
        EXPECT_NEAR(Magnitude(design, 0.0, fs), 1.0, 1e-5);
        double previous = 2.0;
        for (double f = 0.0; f <= 20000.0; f += 500.0)
        {
            const double m = Magnitude(design, f, fs);
            EXPECT_LE(m, previous + 1e-6) << f;
            previous = m;
        }
        for (double f = 24500.0; f <= fs / 2; f += (fs / 2 - 24500.0) / 400.0)
            EXPECT_LT(20.0 * std::log10(Magnitude(design, f, fs)), -99.5) << f;
    }
    // The -3 dB point of the factor-2 design lies at about 20773 Hz.
    const IIRDesign design = DesignChebyshev2LowPass(2);
    EXPECT_GT(Magnitude(design, 20700.0, 88200.0), std::sqrt(0.5));
    EXPECT_LT(Magnitude(design, 20850.0, 88200.0), std::sqrt(0.5));
}

TEST(ChebyshevDesign, TypeOneDesignsMatchTheirGainsAndRipple)
{
    const IIRDesign factor2 = DesignChebyshev1LowPass(4, 2);
    ASSERT_EQ(factor2.mSectionCount, 2);
    EXPECT_EQ(factor2.mGain, 0.043332368f);
    EXPECT_EQ(factor2.mDenominatorA[0], -0.2672205f);
    EXPECT_EQ(factor2.mDenominatorA[1], 0.75615555f);
    EXPECT_EQ(factor2.mDenominatorA[2], -0.88430554f);
    EXPECT_EQ(factor2.mDenominatorA[3], 0.34995234f);
    EXPECT_EQ(factor2.mNumeratorB1[0], 2.0f);
    EXPECT_EQ(factor2.mLatency, 2);

    const float gains[] = {3.5036232e-06f, 1.4537447e-07f, 1.5117791e-08f};
    const uint32_t factors[] = {4, 6, 8};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(factors[i]);
        const IIRDesign design = DesignChebyshev1LowPass(8, factors[i]);
        EXPECT_EQ(design.mSectionCount, 4);
        EXPECT_EQ(design.mGain, gains[i]);
        EXPECT_EQ(design.mLatency, 5);
        // Passband ripple between 0 dB and +1 dB.
        for (double f = 0.0; f <= 20000.0; f += 250.0)
        {
            const double db = 20.0 * std::log10(Magnitude(design, f, 44100.0 * factors[i]));
            EXPECT_GT(db, -0.01) << f;
            EXPECT_LT(db, 1.01) << f;
        }
    }
}

} // namespace
} // namespace Norvane::dsp
