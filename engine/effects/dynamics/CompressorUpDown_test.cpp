#include "engine/effects/dynamics/CompressorUpDown.h"

#include "engine/dsp/testsupport/BlockRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;

// The band as the multiband compressor sets it up, with knee 0, "RatioBelow" 4, "BelowEnabled" 1.
class CompressorUpDownModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBand.SetLowerThresholdPolynomial(-36.2f, -29.1f, -76.2f);
        mBand.SetPlainValue(CompressorUpDown::kKneeWidth, 0.0f);
        mBand.SetPlainValue(CompressorUpDown::kRMS, 0.0f);
        mBand.SetPlainValue(CompressorUpDown::kRatioBelow, 4.0f);
        mBand.SetPlainValue(CompressorUpDown::kBelowEnabled, 1.0f);
        mBand.SetPlainValue(CompressorUpDown::kThresholdBelow, -30.0f);
        mBand.SetPlainValue(CompressorUpDown::kThresholdAbove, 0.0f);
        mBand.Prepare(48000.0f, 64);
    }

    // Gain in dB applied to a settled DC band (detection = band) at inputDb.
    float GainDb(float inputDb)
    {
        const float level = std::pow(10.0f, inputDb / 20.0f);
        BlockRunner runner(4, 2, 64);
        std::vector<std::vector<float>> out;
        runner.RunBlocks(mBand, 600, {0, 1, 2, 3}, [level](uint32_t, std::size_t) { return level; }, out);
        return 20.0f * std::log10(out[0].back() / level);
    }

    CompressorUpDown mBand{"CompressorMid"};
};

TEST_F(CompressorUpDownModule, RatioBelowFourLiftsTenDbUnderBySevenAndAHalf)
{
    ASSERT_NEAR(mBand.GetPlainValue(CompressorUpDown::kRatioBelow), 4.0f, 1e-3f);
    EXPECT_NEAR(GainDb(-40.0f), 7.5f, 0.02f);
}

TEST_F(CompressorUpDownModule, LowerThresholdLies48Point24DbBelow)
{
    EXPECT_NEAR(GainDb(-30.0f - 60.0f), 0.75f * 48.2375f, 0.02f);
}

TEST_F(CompressorUpDownModule, AmountZeroIsUnity)
{
    mBand.SetPlainValue(CompressorUpDown::kAmount, 0.0f);
    mBand.SetPlainValue(CompressorUpDown::kOutputGain, 12.0f);
    EXPECT_NEAR(GainDb(-45.0f), 0.0f, 1e-4f);
}

} // namespace
} // namespace Norvane::dsp
