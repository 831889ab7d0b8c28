#include "engine/dsp/units/MultibandSplitter.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;
enum Output : uint32_t { kLowL = 0, kLowR, kMidL, kMidR, kHighL, kHighR };

class MultibandSplitterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }

    static void Configure(MultibandSplitter& unit, float lowMidHz, float midHighHz, bool low, bool high)
    {
        unit.SetPlainValue(MultibandSplitter::kLowMidCrossover, lowMidHz);
        unit.SetPlainValue(MultibandSplitter::kMidHighCrossover, midHighHz);
        unit.SetPlainValue(MultibandSplitter::kLowOnOff, low ? 1.0f : 0.0f);
        unit.SetPlainValue(MultibandSplitter::kHighOnOff, high ? 1.0f : 0.0f);
    }

    // Steady-state amplitude of each output for a unit sine at frequencyHz on both inputs.
    std::vector<testing::ToneComponent> BandResponse(MultibandSplitter& unit, double frequencyHz)
    {
        BlockRunner runner(2, 6, kBlock);
        unit.Prepare(kRate, kBlock);
        const double w = 2.0 * std::numbers::pi * frequencyHz / kRate;
        std::vector<std::vector<float>> out;
        runner.RunBlocks(unit, 1500, {0, 1}, [w](uint32_t, std::size_t k) { return static_cast<float>(std::sin(w * k)); },
                         out);
        std::vector<testing::ToneComponent> result;
        const std::size_t window = 48000;  // one second: whole periods of every integer frequency
        for (const auto& band : out)
            result.push_back(testing::MeasureTone(band.data() + band.size() - window, window, frequencyHz, kRate));
        return result;
    }
};

TEST_F(MultibandSplitterTest, BothBandsOffPassTheInputOnTheMidOutputs)
{
    MultibandSplitter unit("MultibandSplitter");
    Configure(unit, 200.0f, 4000.0f, false, false);
    BlockRunner runner(2, 6, kBlock);
    unit.Prepare(kRate, kBlock);
    for (int block = 0; block < 10; ++block)
    {
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            runner.In(0)[k] = std::sin(0.3f * static_cast<float>(block * kBlock + k));
            runner.In(1)[k] = 0.5f - 0.001f * static_cast<float>(k);
        }
        runner.Run(unit);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            ASSERT_EQ(runner.Out(kMidL)[k], runner.In(0)[k]);
            ASSERT_EQ(runner.Out(kMidR)[k], runner.In(1)[k]);
            ASSERT_EQ(runner.Out(kLowL)[k], 0.0f);
            ASSERT_EQ(runner.Out(kLowR)[k], 0.0f);
            ASSERT_EQ(runner.Out(kHighL)[k], 0.0f);
            ASSERT_EQ(runner.Out(kHighR)[k], 0.0f);
        }
    }
}

TEST_F(MultibandSplitterTest, EachBranchIsSixDecibelsDownAtTheCrossover)
{
    struct Case
    {
        float mLowMidHz, mMidHighHz;
        bool mLow, mHigh;
        double mProbeHz;
        Output mBelow, mAbove;
    };
    const Case cases[] = {
        {1000.0f, 15000.0f, true, false, 1000.0, kLowL, kMidL},
        {100.0f, 15000.0f, true, false, 100.0, kLowL, kMidL},
        {30.0f, 5000.0f, false, true, 5000.0, kMidL, kHighL},
        {200.0f, 12000.0f, true, true, 12000.0, kMidR, kHighR},
    };
    for (const Case& c : cases)
    {
        MultibandSplitter unit("MultibandSplitter");
        Configure(unit, c.mLowMidHz, c.mMidHighHz, c.mLow, c.mHigh);
        const auto response = BandResponse(unit, c.mProbeHz);
        EXPECT_NEAR(testing::ToDb(response[c.mBelow].mAmplitude), -6.02, 0.05) << c.mProbeHz;
        EXPECT_NEAR(testing::ToDb(response[c.mAbove].mAmplitude), -6.02, 0.05) << c.mProbeHz;
    }
}

TEST_F(MultibandSplitterTest, LowAndMidSumToAFlatMagnitude)
{
    // Linkwitz-Riley: the two branches are in phase at every frequency, so their sum is all-pass.
    for (const double probe : {50.0, 300.0, 700.0, 1000.0, 1400.0, 4000.0, 12000.0})
    {
        MultibandSplitter unit("MultibandSplitter");
        Configure(unit, 1000.0f, 15000.0f, true, false);
        BlockRunner runner(2, 6, kBlock);
        unit.Prepare(kRate, kBlock);
        const double w = 2.0 * std::numbers::pi * probe / kRate;
        std::vector<std::vector<float>> out;
        runner.RunBlocks(unit, 1500, {0, 1}, [w](uint32_t, std::size_t k) { return static_cast<float>(std::sin(w * k)); },
                         out);
        std::vector<float> sum(out[kLowL].size());
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] = out[kLowL][k] + out[kMidL][k];
        const std::size_t window = 48000;
        const double level = testing::MeasureTone(sum.data() + sum.size() - window, window, probe, kRate).mAmplitude;
        EXPECT_NEAR(testing::ToDb(level), 0.0, 0.02) << probe;
    }
}

TEST_F(MultibandSplitterTest, HighOnlySplitsTheHighBandFromTheUnsplitInput)
{
    // Fourth-order slopes: two octaves from the crossover a branch is about 48 dB down.
    MultibandSplitter unit("MultibandSplitter");
    Configure(unit, 30.0f, 2000.0f, false, true);
    const auto below = BandResponse(unit, 500.0);
    EXPECT_EQ(below[kLowL].mAmplitude, 0.0);
    EXPECT_LT(testing::ToDb(below[kHighL].mAmplitude), -45.0);
    EXPECT_NEAR(testing::ToDb(below[kMidL].mAmplitude), 0.0, 0.05);
    MultibandSplitter again("MultibandSplitter");
    Configure(again, 30.0f, 2000.0f, false, true);
    const auto above = BandResponse(again, 8000.0);
    EXPECT_NEAR(testing::ToDb(above[kHighL].mAmplitude), 0.0, 0.05);
    EXPECT_LT(testing::ToDb(above[kMidL].mAmplitude), -45.0);
}

TEST_F(MultibandSplitterTest, MonoLeavesTheSecondChannelUntouched)
{
    MultibandSplitter unit("MultibandSplitter");
    Configure(unit, 200.0f, 4000.0f, true, true);
    unit.SetPlainValue(MultibandSplitter::kStereo, 0.0f);
    BlockRunner runner(2, 6, kBlock);
    runner.Fill(0, 0.5f);
    runner.Fill(1, 0.5f);
    for (const Output output : {kLowR, kMidR, kHighR})
        std::fill(runner.Out(output), runner.Out(output) + kBlock, 9.0f);
    unit.Prepare(kRate, kBlock);
    runner.Run(unit);
    for (const Output output : {kLowR, kMidR, kHighR})
        for (uint32_t k = 0; k < kBlock; ++k)
            ASSERT_EQ(runner.Out(output)[k], 9.0f);
    EXPECT_NE(runner.Out(kLowL)[kBlock - 1], 9.0f);
}

TEST_F(MultibandSplitterTest, SwitchingABandOnStartsItsFiltersFromSilence)
{
    const auto fill = [](BlockRunner& runner, int block) {
        for (uint32_t k = 0; k < kBlock; ++k)
            runner.In(0)[k] = runner.In(1)[k] = std::sin(0.05f * static_cast<float>(block * kBlock + k));
    };
    MultibandSplitter unit("MultibandSplitter");
    Configure(unit, 500.0f, 4000.0f, true, false);
    BlockRunner runner(2, 6, kBlock);
    unit.Prepare(kRate, kBlock);
    for (int block = 0; block < 5; ++block)
    {
        fill(runner, block);
        runner.Run(unit);
    }
    unit.SetPlainValue(MultibandSplitter::kLowOnOff, 0.0f);
    fill(runner, 5);
    runner.Run(unit);
    unit.SetPlainValue(MultibandSplitter::kLowOnOff, 1.0f);
    fill(runner, 6);
    runner.Run(unit);

    // A fresh splitter fed the same block from silence gives the same low band.
    MultibandSplitter fresh("MultibandSplitter");
    Configure(fresh, 500.0f, 4000.0f, true, false);
    BlockRunner freshRunner(2, 6, kBlock);
    fresh.Prepare(kRate, kBlock);
    fill(freshRunner, 6);
    freshRunner.Run(fresh);
    for (uint32_t k = 0; k < kBlock; ++k)
        ASSERT_EQ(runner.Out(kLowL)[k], freshRunner.Out(kLowL)[k]) << k;
}

} // namespace
} // namespace Norvane::dsp
