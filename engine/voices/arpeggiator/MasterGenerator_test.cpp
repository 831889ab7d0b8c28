#include "engine/voices/arpeggiator/MasterGenerator.h"

#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

namespace Norvane::engine {
namespace {

TEST(MasterGeneratorTest, NewClockRunsFreeAtItsSlowestRate)
{
    ASSERT_TRUE(BuildEngineTables());
    MasterGenerator master("Master");
    EXPECT_EQ(MasterGenerator::kNumParams, 14u);
    EXPECT_FLOAT_EQ(master.GetPlainValue(dsp::IGenerator::kRateUnSynced), 0.11666667f);
    EXPECT_EQ(master.GetPlainValue(dsp::IGenerator::kRateSyncedType), 0.0f);
    EXPECT_EQ(master.GetParam(dsp::IGenerator::kRateSyncedType).mNumSteps, 5.0f);
    EXPECT_EQ(master.GetPlainValue(dsp::IGenerator::kMode), 1.0f);
    EXPECT_EQ(master.GetSyncTable().size(), 9u);
    EXPECT_EQ(master.GetSyncTable().back(), 0.015625f);

    master.SetNormalizedValue(dsp::IGenerator::kRateUnSynced, 1.0f);
    EXPECT_FLOAT_EQ(master.GetPlainValue(dsp::IGenerator::kRateUnSynced), 10.0f);
    master.SetNormalizedValue(dsp::IGenerator::kRateUnSynced, 0.5f);
    // Exponential with curve 3: (e^1.5 - 1) / (e^3 - 1) of the range.
    EXPECT_NEAR(master.GetPlainValue(dsp::IGenerator::kRateUnSynced), 0.11666667f + 9.8833333f * 0.18242552f, 1e-4f);

    master.Prepare(44100.0f, 44);
    dsp::ProcessContext context;
    context.mNumSamples = 44;
    EXPECT_TRUE(dsp::RunModule(master, context));
    EXPECT_FALSE(master.IsSynced());
    EXPECT_NEAR(master.GetRateBuffer()[0], master.GetPlainValue(dsp::IGenerator::kRateUnSynced), 1e-5f);
}

} // namespace
} // namespace Norvane::engine
