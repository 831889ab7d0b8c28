#include "engine/tables/EngineTables.h"
#include "engine/tables/TempoSyncTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace Norvane::dsp {
namespace {

class TempoSyncTablesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine::BuildEngineTables()); }
};

TEST_F(TempoSyncTablesTest, TablesHoldTheirEntries)
{
    EXPECT_EQ(*GeneratorSyncRates, (RateList{8, 4, 2, 1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f}));
    EXPECT_EQ(*engine::ModulatorSyncRates, (RateList{16, 8, 4, 2, 1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f}));
    EXPECT_EQ(*Processor::VoiceLfoSyncRates, *engine::ModulatorSyncRates);
    EXPECT_EQ(Processor::VoiceLfoAllRatesSource.size(), 29u);
    EXPECT_EQ(Processor::VoiceLfoAllRatesSource[5], 16.0f / 3.0f);
    EXPECT_EQ(Processor::VoiceLfoAllRatesSource[28], 0.020833334f);
    EXPECT_TRUE(std::is_sorted(Processor::VoiceLfoAllRatesSource.begin(), Processor::VoiceLfoAllRatesSource.end(),
                               std::greater<float>()));
    EXPECT_EQ(*TranceGateResetPeriods, (RateList{0, 1, 2, 4, 8, 16}));
    EXPECT_EQ(engine::ArpBarRetrigRates.size(), 15u);
    EXPECT_EQ(engine::ArpBarRetrigRates[2], 0.1875f);
    EXPECT_EQ(engine::ArpStepRetrigCounts.size(), 16u);
    EXPECT_EQ(engine::ArpStepRetrigCounts[3], 4);
    EXPECT_EQ(DelaySyncTimes.size(), 9u);
    EXPECT_EQ(ModulationEffectSyncRates.size(), 28u);
    EXPECT_EQ(ModulationEffectSyncRates[25], 0.0234375f);
    EXPECT_EQ(TempoTablesWithoutReader[4].size(), 19u);
}

TEST_F(TempoSyncTablesTest, DefaultAllRatesListHasEveryStraightDottedAndTripletLength)
{
    std::vector<float> all;
    BuildAllRates(GeneratorSyncRates, all);
    const std::vector<float> expected = {12,     8,           6,          5.33333349f, 4,        3,
                                         2.66666675f, 2,      1.5f,       1.33333337f, 1,        0.75f,
                                         0.666666687f, 0.5f,  0.375f,     0.333333343f, 0.25f,   0.1875f,
                                         0.166666672f, 0.125f, 0.09375f,  0.0833333358f, 0.0625f, 0.046875f,
                                         0.0416666679f, 0.03125f, 0.020833334f};
    EXPECT_EQ(all, expected);

    BuildAllRates(*TranceGateSyncRates, all);
    EXPECT_EQ(all.size(), 18u);
    EXPECT_EQ(all.front(), 1.5f);
}

TEST_F(TempoSyncTablesTest, VoiceLfoAndModulatorAllRatesListsKeepDuplicates)
{
    std::vector<float> voice;
    BuildAllRates(Processor::VoiceLfoAllRatesSource, voice);
    ASSERT_EQ(voice.size(), 87u);
    EXPECT_EQ(voice[0], 36.0f);
    EXPECT_EQ(voice[1], 24.0f);
    EXPECT_EQ(voice[2], 24.0f);
    EXPECT_EQ(voice[10], 8.0f);
    EXPECT_EQ(voice[11], 8.0f);
    EXPECT_EQ(voice[12], 8.0f);
    EXPECT_EQ(voice.back(), 0.0138888899f);

    std::vector<float> modulator;
    BuildAllRates(engine::ModulatorSyncRates, modulator);
    ASSERT_EQ(modulator.size(), 30u);
    EXPECT_EQ(modulator[0], 24.0f);
    EXPECT_EQ(modulator[1], 16.0f);
    EXPECT_EQ(modulator[2], 12.0f);
    EXPECT_FLOAT_EQ(modulator[3], 10.666667f);
    EXPECT_EQ(modulator.back(), 0.020833334f);
}

TEST_F(TempoSyncTablesTest, SyncedDelayTimesFallBackBelowFourSeconds)
{
    struct Case
    {
        float tempo;
        std::size_t step;
        float factor;
        float seconds;
    };
    const Case cases[] = {
        {120, 3, 1.0f, 0.5f},          {120, 3, DottedFactor, 0.75f}, {120, 3, TripletFactor, 0.33333334f},
        {120, 6, 1.0f, 4.0f},          {120, 6, TripletFactor, 2.6666667f},
        {120, 6, DottedFactor, 3.0f},  // 6 s is over the limit: step 5 dotted
        {60, 5, 1.0f, 4.0f},           // exactly 4 s is accepted when selected
        {60, 6, 1.0f, 2.0f},           // ... but never chosen as the replacement
        {1, 0, 1.0f, 0.0001f},         // nothing below 4 s: the minimum
        {1000000, 0, 1.0f, 0.0001f},   // very short times are raised to the minimum
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SyncedDelayTimeSeconds(DelaySyncTimes, c.step, c.tempo, c.factor), c.seconds)
            << c.tempo << " BPM, step " << c.step << ", factor " << c.factor;
}

} // namespace
} // namespace Norvane::dsp
