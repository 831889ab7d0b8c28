#include "engine/dsp/generators/LFO.h"

#include "engine/dsp/generators/GeneratorTestHarness.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Norvane::dsp {
namespace {

using testing::BlockDriver;

class LFOTest : public ::testing::Test
{
protected:
    static constexpr float kSampleRate = 48000.0f;
    static constexpr uint32_t kBlock = 64;

    void SetUp() override
    {
        ASSERT_TRUE(engine::BuildEngineTables());
        mLfo = std::make_unique<LFO>("LFO");
        mLfo->SetRandomSeed(12345);
        mLfo->Prepare(kSampleRate, kBlock);
        mLfo->SetPlainValue(IGenerator::kRateUnSynced, 1.0f);
    }

    std::vector<float> Collect(uint32_t samples, uint32_t channel = 0)
    {
        return mDriver.Collect(*mLfo, samples / kBlock, channel);
    }

    std::unique_ptr<LFO> mLfo;
    BlockDriver mDriver{3, 2, kBlock};
};

TEST_F(LFOTest, TriangleStartsAtZeroRising)
{
    mLfo->SetPlainValue(LFO::kWaveform, LFO::kTriangle);
    const std::vector<float> out = Collect(48000);
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_NEAR(out[12000], 1.0f, 1e-4);
    EXPECT_NEAR(out[24000], 0.0f, 1e-4);
    EXPECT_NEAR(out[36000], -1.0f, 1e-4);
}

TEST_F(LFOTest, UnipolarSquareAlternatesBetweenOneAndZero)
{
    mLfo->SetPlainValue(LFO::kWaveform, LFO::kSquare);
    mLfo->SetPlainValue(LFO::kUnipolar, 1.0f);
    const std::vector<float> out = Collect(96000);
    EXPECT_EQ(out[100], 1.0f);
    EXPECT_EQ(out[30000], 0.0f);
    EXPECT_EQ(out[50000], 1.0f);
    EXPECT_EQ(out[80000], 0.0f);
    EXPECT_FLOAT_EQ(mLfo->GetPlainValue(LFO::kCurrentValueLFeedback), out[96000 - kBlock]);
}

TEST_F(LFOTest, StereoSpreadOfHalfACycleInvertsTheSine)
{
    mLfo->SetPlainValue(LFO::kStereo, 1.0f);
    mLfo->SetPlainValue(LFO::kStereoSpread, 180.0f);
    for (int b = 0; b < 200; ++b)
    {
        mDriver.Run(*mLfo);
        for (uint32_t j = 0; j < kBlock; ++j)
            ASSERT_NEAR(mDriver.Output(1)[j], -mDriver.Output(0)[j], 2e-5);
    }
}

TEST_F(LFOTest, StereoSampleAndHoldModeOneGivesOppositeValues)
{
    mLfo->SetPlainValue(IGenerator::kRateUnSynced, 50.0f);
    mLfo->SetPlainValue(LFO::kWaveform, LFO::kSampleAndHold);
    mLfo->SetPlainValue(LFO::kStereo, 1.0f);
    mLfo->SetPlainValue(LFO::kSnHStereoMode, 1.0f);
    int changes = 0;
    float previous = 0.0f;
    for (int b = 0; b < 300; ++b)
    {
        mDriver.Run(*mLfo);
        for (uint32_t j = 0; j < kBlock; ++j)
        {
            ASSERT_EQ(mDriver.Output(1)[j], -mDriver.Output(0)[j]) << b << " " << j;
            ASSERT_LE(std::abs(mDriver.Output(0)[j]), 1.0f);
            changes += mDriver.Output(0)[j] != previous;
            previous = mDriver.Output(0)[j];
        }
    }
    EXPECT_GE(changes, 15); // 20 cycles in 0.4 s, a new value at (almost) every one
}

// "Fade" 1 s: after a restart the level rises as (e^(10 t) - 1) / (e^10 - 1).
TEST_F(LFOTest, FadeInFollowsTheExponentialLaw)
{
    mLfo->SetPlainValue(IGenerator::kRateUnSynced, 0.1f); // square: +1 for the first 5 s
    mLfo->SetPlainValue(LFO::kWaveform, LFO::kSquare);
    mLfo->SetPlainValue(LFO::kFade, 1.0f);
    mLfo->SetPlainValue(IGenerator::kMode, IGenerator::kModeRetrigger);
    testing::PulseGate(*mLfo, IGenerator::kGateIn);
    const std::vector<float> out = Collect(96000);
    for (double t : {0.25, 0.5, 0.75, 0.9})
    {
        const double expected = std::expm1(10.0 * t) / std::expm1(10.0);
        EXPECT_NEAR(out[static_cast<std::size_t>(t * kSampleRate)], expected, expected * 2e-3 + 1e-6) << t;
    }
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_EQ(out[60000], 1.0f);
}

} // namespace
} // namespace Norvane::dsp
