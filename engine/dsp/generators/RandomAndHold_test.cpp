#include "engine/dsp/generators/RandomAndHold.h"

#include "engine/dsp/generators/GeneratorTestHarness.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Norvane::dsp {
namespace {

using testing::BlockDriver;

class RandomAndHoldTest : public ::testing::Test
{
protected:
    static constexpr float kSampleRate = 48000.0f;
    static constexpr uint32_t kBlock = 64;
    static constexpr uint32_t kBlocksPerCycle = 75; // 10 Hz: 4800 samples per cycle

    void SetUp() override
    {
        ASSERT_TRUE(engine::BuildEngineTables());
        mUnit = std::make_unique<RandomAndHold>("RandomAndHold");
        mUnit->SetRandomSeed(987654321);
        mUnit->Prepare(kSampleRate, kBlock);
        mUnit->SetPlainValue(IGenerator::kRateUnSynced, 10.0f);
        testing::PulseGate(*mUnit, IGenerator::kGateIn);
    }

    // The output at the end of each cycle, for cycles cycles.
    std::vector<float> ValuePerCycle(int cycles)
    {
        std::vector<float> values;
        for (int c = 0; c < cycles; ++c)
        {
            for (uint32_t b = 0; b < kBlocksPerCycle; ++b)
                mDriver.Run(*mUnit);
            values.push_back(mDriver.Output(0)[kBlock - 1]);
        }
        return values;
    }

    std::unique_ptr<RandomAndHold> mUnit;
    BlockDriver mDriver{5, 1, kBlock};
};

TEST_F(RandomAndHoldTest, DistanceMapsThroughTheTable)
{
    EXPECT_FLOAT_EQ(mUnit->GetPlainValue(RandomAndHold::kDistance), 1.0f);
    EXPECT_FLOAT_EQ(mUnit->GetNormalizedValue(RandomAndHold::kDistance), 0.5f);
    mUnit->SetNormalizedValue(RandomAndHold::kDistance, 0.95f);
    EXPECT_NEAR(mUnit->GetPlainValue(RandomAndHold::kDistance), 1.64f, 1e-5);
}

TEST_F(RandomAndHoldTest, DistanceZeroNeverMoves)
{
    mUnit->SetPlainValue(RandomAndHold::kDistance, 0.0f);
    for (float v : ValuePerCycle(20))
        EXPECT_EQ(v, -1.0f);
}

TEST_F(RandomAndHoldTest, DistanceTwoAlternatesBetweenTheExtremes)
{
    struct Case
    {
        bool unipolar;
        float low;
    };
    for (const Case c : {Case{false, -1.0f}, Case{true, 0.0f}})
    {
        SCOPED_TRACE(c.unipolar ? "unipolar" : "bipolar");
        SetUp();
        mUnit->SetPlainValue(RandomAndHold::kUnipolar, c.unipolar ? 1.0f : 0.0f);
        mUnit->SetPlainValue(RandomAndHold::kDistance, 2.0f);
        const std::vector<float> values = ValuePerCycle(10);
        for (std::size_t k = 0; k < values.size(); ++k)
            EXPECT_EQ(values[k], k % 2 == 0 ? 1.0f : c.low) << k;
    }
}

TEST_F(RandomAndHoldTest, DistanceAboveOneKeepsAMinimumStep)
{
    mUnit->SetPlainValue(RandomAndHold::kUnipolar, 1.0f);
    mUnit->SetPlainValue(RandomAndHold::kDistance, 1.28f);
    const std::vector<float> values = ValuePerCycle(200);
    for (std::size_t k = 1; k < values.size(); ++k)
        EXPECT_GE(std::abs(values[k] - values[k - 1]), 0.28f - 1e-6f) << k;
}

TEST_F(RandomAndHoldTest, ScaleLimitsTheBipolarRange)
{
    mUnit->SetPlainValue(RandomAndHold::kScale, 0.5f);
    float lowest = 1.0f;
    float highest = -1.0f;
    for (float v : ValuePerCycle(200))
    {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, -0.5f);
    EXPECT_LE(highest, 0.5f);
    EXPECT_LT(lowest, -0.3f);
    EXPECT_GT(highest, 0.3f);
}

// "Smooth" 1 at 2 Hz: each change after the first glides over 0.5 s along a raised cosine; the first
// value after a gate-on is a jump.
TEST_F(RandomAndHoldTest, SmoothGlidesAlongARaisedCosine)
{
    mUnit->SetPlainValue(IGenerator::kRateUnSynced, 2.0f);
    mUnit->SetPlainValue(RandomAndHold::kSmooth, 1.0f);
    mUnit->SetPlainValue(RandomAndHold::kUnipolar, 1.0f);
    const std::vector<float> out = mDriver.Collect(*mUnit, 375 * 2); // 1 s
    const float first = out[0];
    EXPECT_EQ(out[23999], first); // held for the first cycle without glide
    const float second = mUnit->GetCurrentValue();
    ASSERT_NE(first, second);
    for (double fraction : {0.25, 0.5, 0.75})
    {
        const double w = (1.0 - std::cos(M_PI * fraction)) / 2.0;
        const std::size_t j = 24000 + static_cast<std::size_t>(fraction * 24000) - 1;
        EXPECT_NEAR(out[j], (1.0 - w) * first + w * second, 2e-4) << fraction;
    }
    EXPECT_EQ(out[48000 - 1], second);
}

TEST_F(RandomAndHoldTest, GateOutIsHighInTheFirstHalfOfTheCycle)
{
    for (uint32_t b = 0; b < kBlocksPerCycle; ++b)
    {
        mDriver.Run(*mUnit);
        const float expected = b * kBlock < 2400 ? 1.0f : 0.0f;
        ASSERT_EQ(mUnit->GetNormalizedValue(RandomAndHold::kGateOut), expected) << b;
    }
}

} // namespace
} // namespace Norvane::dsp
