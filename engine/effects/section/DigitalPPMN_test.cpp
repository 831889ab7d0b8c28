// The output level meter, measured on impulses at several sample rates.
#include "engine/effects/section/DigitalPPMN.h"

#include "engine/dsp/testsupport/BlockRunner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;

constexpr uint32_t kBlock = 4;

class DigitalPPMNTest : public ::testing::TestWithParam<float>
{
};

TEST_P(DigitalPPMNTest, ImpulseReadsOneThenFallsTwentyDecibelsIn1p7Seconds)
{
    const float sampleRate = GetParam();
    DigitalPPMN<2> meter("DigitalPPM");
    meter.Prepare(sampleRate, kBlock);
    BlockRunner runner(2, 0, kBlock);
    const uint64_t decay = static_cast<uint64_t>(std::llround(1.7 * sampleRate));
    // The impulse sits where the reading taken at a block end lies exactly `decay` samples later.
    const uint64_t impulse = (kBlock - 1) - decay % kBlock;
    const uint64_t total = impulse + decay + 1;
    for (uint64_t start = 0; start < total; start += kBlock)
    {
        runner.Fill(0, 0.0f);
        runner.Fill(1, 0.0f);
        if (start == 0)
            runner.In(0)[impulse] = 1.0f;
        runner.Run(meter);
        if (start == 0)
        {
            EXPECT_EQ(meter.GetNormalizedValue(0), impulse == kBlock - 1 ? 1.0f : meter.GetNormalizedValue(0));
            EXPECT_GT(meter.GetNormalizedValue(0), 0.9999f);
            EXPECT_EQ(meter.GetNormalizedValue(1), 0.0f);
        }
    }
    // The reading is the single-precision release factor raised to `decay`: exactly that up to
    // rounding, and 0.1 up to the factor's own rounding (half a float step near 1 per sample).
    const double factor = static_cast<double>(std::exp(-DigitalPPMN<2>::kReleasePerSecond / sampleRate));
    EXPECT_NEAR(meter.GetNormalizedValue(0), std::pow(factor, static_cast<double>(decay)), 1e-5) << sampleRate;
    EXPECT_NEAR(meter.GetNormalizedValue(0), 0.1, 0.1 * static_cast<double>(decay) * 0x1p-24 + 1e-5) << sampleRate;
    EXPECT_EQ(meter.GetNormalizedValue(1), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(SampleRates, DigitalPPMNTest, ::testing::Values(22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f));

TEST(DigitalPPMN, OverFullScaleReadsOneWhileThePeakDecaysFromTheTruePeak)
{
    DigitalPPMN<2> meter("DigitalPPM");
    meter.Prepare(48000.0f, kBlock);
    BlockRunner runner(2, 0, kBlock);
    runner.Fill(1, -4.0f);
    runner.Run(meter);
    EXPECT_EQ(meter.GetNormalizedValue(1), 1.0f);
    EXPECT_EQ(meter.GetPeak(1), 4.0f);
    runner.Fill(1, 0.0f);
    runner.Run(meter);
    EXPECT_LT(meter.GetPeak(1), 4.0f);
    EXPECT_GT(meter.GetPeak(1), 3.99f);
    meter.ResetModule(true);
    runner.Run(meter);
    EXPECT_EQ(meter.GetNormalizedValue(0), 0.0f);
    EXPECT_EQ(meter.GetNormalizedValue(1), 0.0f);
}

TEST(DigitalPPMN, ParameterNames)
{
    DigitalPPMN<2> meter("DigitalPPM");
    char text[256];
    for (uint32_t c = 0; c < 2; ++c)
    {
        ParamNameBuffer buffer(text, sizeof(text), 1);
        meter.GetParameterName(c, buffer);
        EXPECT_EQ(std::string(buffer.View()), "DigitalPPM_Level" + std::to_string(c + 1));
    }
}

} // namespace
} // namespace Norvane::dsp
