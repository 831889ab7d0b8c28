#include "engine/dsp/units/DelayLineBase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Norvane::dsp {
namespace {

// A line of `length` samples that has been written 1, 2, ..., count.
DelayLineBase<float> WrittenRamp(int32_t length, int count)
{
    DelayLineBase<float> line;
    line.Resize(length);
    for (int k = 1; k <= count; ++k)
        line.Write(static_cast<float>(k));
    return line;
}

TEST(DelayLineBase, ReadsZeroEverywhereUntilWritten)
{
    DelayLineBase<float> line;
    line.Resize(16);
    // Garbage left in the storage from an earlier life must stay hidden after a clear.
    for (int k = 0; k < 40; ++k)
        line.Write(123.0f + static_cast<float>(k));
    line.Clear();
    for (int32_t d = -3; d < 40; ++d)
    {
        EXPECT_EQ(line.SampleAt(d), 0.0f) << "delay " << d;
        EXPECT_EQ(line.ReadLinear(d, 0.25f), 0.0f) << "delay " << d;
        EXPECT_EQ(line.ReadPoly(d, 0.5f), 0.0f) << "delay " << d;
    }
    line.Write(7.0f);
    line.Write(8.0f);
    EXPECT_EQ(line.SampleAt(1), 8.0f);
    EXPECT_EQ(line.SampleAt(2), 7.0f);
    // Indices not reached by the new writes still read as silence, not as the old content.
    for (int32_t d = 3; d <= 16; ++d)
        EXPECT_EQ(line.SampleAt(d), 0.0f) << "delay " << d;
}

TEST(DelayLineBase, ReadsAfterResizeAreSilentAndTheRingFillsFromTheFront)
{
    DelayLineBase<float> line = WrittenRamp(8, 5);
    EXPECT_EQ(line.SampleAt(5), 1.0f);
    EXPECT_EQ(line.SampleAt(6), 0.0f);
    for (int k = 6; k <= 8; ++k)
        line.Write(static_cast<float>(k));
    // Full ring: every delay 1..8 returns a written sample.
    for (int32_t d = 1; d <= 8; ++d)
        EXPECT_EQ(line.SampleAt(d), static_cast<float>(9 - d));
}

TEST(DelayLineBase, LinearReadInterpolatesBetweenNeighbours)
{
    const DelayLineBase<float> line = WrittenRamp(32, 10);
    EXPECT_EQ(line.ReadLinear(1, 0.0f), 10.0f);  // the previous sample written
    EXPECT_EQ(line.ReadLinear(1, 0.5f), 9.5f);   // mean of the last two
    EXPECT_FLOAT_EQ(line.ReadLinear(3, 0.25f), 7.75f);
}

TEST(DelayLineBase, DelaysBeyondTheLengthWrapAroundTheRing)
{
    const DelayLineBase<float> line = WrittenRamp(8, 20);  // holds 13..20
    EXPECT_EQ(line.SampleAt(1), 20.0f);
    EXPECT_EQ(line.SampleAt(1 + 8), 20.0f);
    EXPECT_EQ(line.SampleAt(3 + 16), 18.0f);
    EXPECT_EQ(line.SampleAt(1 - 8), 20.0f);
}

TEST(DelayLineBase, PolyReadIsExactOnSamplesAndSmoothBetween)
{
    DelayLineBase<float> line;
    line.Resize(64);
    // A slow sine: the fifth-order polynomial must follow it far better than a straight line.
    const double w = 0.2;
    for (int k = 0; k < 40; ++k)
        line.Write(static_cast<float>(std::sin(w * k)));
    for (int32_t d = 2; d < 30; ++d)
        EXPECT_EQ(line.ReadPoly(d, 0.0f), line.SampleAt(d));
    double worstPoly = 0.0;
    double worstLinear = 0.0;
    for (int32_t d = 2; d < 30; ++d)
    {
        const double exact = std::sin(w * (39.5 - d));  // delay d + 0.5 of the sample written last (k = 39)
        worstPoly = std::max(worstPoly, std::fabs(line.ReadPoly(d, 0.5f) - exact));
        worstLinear = std::max(worstLinear, std::fabs(line.ReadLinear(d, 0.5f) - exact));
    }
    EXPECT_LT(worstPoly, 2e-4);
    EXPECT_GT(worstLinear, 10 * worstPoly);
}

TEST(DelayLineBase, AllpassReadHasUnitGainAndTheRequestedDelay)
{
    // A sine read through the all-pass interpolator at 4.5 samples keeps its amplitude and lags
    // by 4.5 samples once the interpolator's state has settled.
    DelayLineBase<float> line;
    line.Resize(64);
    const double w = 0.1;
    double worst = 0.0;
    for (int k = 0; k < 400; ++k)
    {
        const float y = line.ReadAllpass(4, 0.5f);
        if (k > 200)
            worst = std::max(worst, std::fabs(y - std::sin(w * (k - 4.5))));
        line.Write(static_cast<float>(std::sin(w * k)));
    }
    EXPECT_LT(worst, 2e-3);
}

TEST(DelayLineBase, CopiesOwnTheirStorage)
{
    DelayLineBase<float> original = WrittenRamp(8, 3);
    DelayLineBase<float> copy(original);
    original.Write(100.0f);
    copy.Write(-1.0f);
    EXPECT_EQ(original.SampleAt(1), 100.0f);
    EXPECT_EQ(copy.SampleAt(1), -1.0f);
    EXPECT_EQ(copy.SampleAt(2), 3.0f);
}

TEST(AllpassDelayLine, SectionPassesAllFrequenciesAtUnitGain)
{
    // y = g x + x[n - D] - g y[n - D] in lattice form: the energy of a long impulse response is 1.
    AllpassDelayLine<float> section;
    section.Resize(32);
    section.mGain = 0.6f;
    section.mOffset = 0.0f;
    double energy = 0.0;
    for (int k = 0; k < 4000; ++k)
    {
        const float y = section.ProcessAllpass(k == 0 ? 1.0f : 0.0f, 7.0f);
        energy += static_cast<double>(y) * y;
    }
    EXPECT_NEAR(energy, 1.0, 1e-4);
}

TEST(AllpassDelayLine, DelayBelowOneReadsTheNewestSample)
{
    AllpassDelayLine<float> section;
    section.Resize(16);
    section.mGain = 0.5f;
    section.mOffset = -3.0f;  // 3.5 - 3 = 0.5: below one sample
    section.ProcessAllpass(1.0f, 3.5f);  // w = 0, writes 1
    // w = the newest sample (1): v = 0 - 0.5, output = -0.25 + 1.
    EXPECT_FLOAT_EQ(section.ProcessAllpass(0.0f, 3.5f), 0.75f);
}

} // namespace
} // namespace Norvane::dsp
