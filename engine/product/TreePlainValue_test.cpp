// Plain values read anywhere in the product's tree by flat id.
#include "engine/product/KestrelProcessor.h"

#include "engine/product/ProductTestSupport.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <memory>

namespace Norvane::Processor {
namespace {

class TreePlainValue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::BuildEngineTables();
        mProcessor = std::make_unique<KestrelProcessor>();
    }
    testing::EngineEnvironment mEnvironment;
    std::unique_ptr<KestrelProcessor> mProcessor;
};

TEST_F(TreePlainValue, ReadsEverySectionAndTheAdditionalParameters)
{
    KestrelProcessor& p = *mProcessor;
    EXPECT_FLOAT_EQ(p.GetPlainValue(14567), -1.0f);  // VST3_PitchBend
    EXPECT_FLOAT_EQ(p.GetPlainValue(14575), 0.0f);   // Synth_Master_Volume, dB
    EXPECT_FLOAT_EQ(p.GetPlainValue(14672), 1.0f);   // PitchBendRange
    EXPECT_FLOAT_EQ(p.GetPlainValue(14675), -60.0f); // Level
    EXPECT_EQ(p.GetPlainValue(14715), 0.0f);         // beyond the tree
    EXPECT_EQ(p.GetPlainValue(0xFFFFFFFFu), 0.0f);

    EXPECT_FLOAT_EQ(p.GetPlainValue(12320), 1.0f);   // Portamento_On
    p.SetNormalizedValue(12321, 1.0f);               // Portamento_Time up to 3.5 s
    EXPECT_FLOAT_EQ(p.GetPlainValue(12321), 3.5f);

    // The effect section's own "__FX_InGainCompensated" in dB at its middle.
    EXPECT_NEAR(p.GetPlainValue(14564), 0.0f, 1e-5f);
    // A stepped multi-arpeggiator own parameter and an arpeggiator's "Hold".
    p.SetNormalizedValue(150, 1.0f);
    EXPECT_EQ(p.GetPlainValue(150), 1.0f);
    // The LFO's "MWAmount" through the voices' cloner copy.
    p.SetNormalizedValue(49, 0.25f);
    EXPECT_FLOAT_EQ(p.GetPlainValue(49), p.GetVoicesModule().GetLfo().GetPlainValue(15));
}

TEST_F(TreePlainValue, MatrixRouteFieldsAsStored)
{
    KestrelProcessor& p = *mProcessor;
    constexpr uint32_t kMatrix = 345;
    constexpr uint32_t kRoutes = 2041;
    const uint32_t route = 13 * 4 + 2;  // destination 4, source 2
    EXPECT_EQ(p.GetPlainValue(kMatrix + 3 * kRoutes + route), 0.0f);
    EXPECT_EQ(p.GetPlainValue(kMatrix + 4 * kRoutes + route), 1.0f);
    p.SetPlainValue(kMatrix + 3 * kRoutes + route, 0.25f);
    p.SetPlainValue(kMatrix + 4 * kRoutes + route, 0.75f);
    EXPECT_EQ(p.GetPlainValue(kMatrix + 3 * kRoutes + route), 0.25f);
    EXPECT_EQ(p.GetPlainValue(kMatrix + 4 * kRoutes + route), 0.75f);
    p.SetPlainValue(kMatrix + route, 0.5f);
    EXPECT_FLOAT_EQ(p.GetPlainValue(kMatrix + route), p.GetModulations().GetAmount(route));
}

} // namespace
} // namespace Norvane::Processor
