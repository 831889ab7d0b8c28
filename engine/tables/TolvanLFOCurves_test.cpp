#include "engine/tables/EngineTables.h"
#include "engine/tables/TableMappings.h"
#include "engine/tables/TolvanLFOCurves.h"

#include <gtest/gtest.h>

namespace Norvane::Processor {
namespace {

class TolvanLFOCurvesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine::BuildEngineTables()); }
};

TEST_F(TolvanLFOCurvesTest, RateRangesBendTowardsTheBottom)
{
    const MappingTools::PotardMappingHolder& hardware = TolvanLFOHardwareRate;
    const MappingTools::PotardMappingHolder& advanced = TolvanLFOAdvancedRate;
    EXPECT_FLOAT_EQ(hardware.MapForward(0.0f), 0.061f);
    EXPECT_NEAR(hardware.MapForward(0.5f), 1.209f, 0.001f);
    EXPECT_FLOAT_EQ(hardware.MapForward(1.0f), 15.2f);
    EXPECT_FLOAT_EQ(advanced.MapForward(0.0f), 0.01f);
    EXPECT_NEAR(advanced.MapForward(0.5f), 53.97f, 0.01f);
    EXPECT_NEAR(advanced.MapForward(1.0f), 3000.0f, 0.01f);
    EXPECT_FALSE(hardware.IsAbsolute());
    EXPECT_FALSE(hardware.IsFlipped());
    EXPECT_EQ(hardware.GetPrecision(), -1);
    EXPECT_EQ(hardware.GetPrecisionFineTune(), -1);
}

TEST_F(TolvanLFOCurvesTest, SkewFollowsTheRate)
{
    const struct
    {
        float rateHz;
        float skew;
        float tolerance;
    } cases[] = {
        {0.01f, 0.4f, 1e-6f},  {0.061f, 0.4f, 1e-6f},  {1.0f, 0.4918f, 1e-4f},
        {2.0f, 0.5003f, 1e-4f}, {15.2f, 0.511f, 1e-6f}, {3000.0f, 0.511f, 1e-6f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SkewForRate(c.rateHz), c.skew, c.tolerance) << c.rateHz;
    EXPECT_NEAR(TolvanLFOHardwareRate->MapInverse(1.0f), 0.4634f, 1e-4f);
    EXPECT_NEAR(TolvanLFOSkew->MapForward(0.5f), 0.4946f, 1e-4f);
}

TEST_F(TolvanLFOCurvesTest, DistanceTableMapsTheKnob)
{
    const MappingTools::PotardMappingHolder distance(*Norvane::dsp::RandomAndHoldDistanceTable);
    EXPECT_TRUE(distance.IsAbsolute());
    EXPECT_EQ(distance.GetMin(), 0.0f);
    EXPECT_EQ(distance.GetMax(), 2.0f);
    const struct
    {
        float knob;
        float value;
    } cases[] = {{0.0f, 0.0f}, {0.05f, 0.01f}, {0.25f, 0.12f}, {0.5f, 1.0f}, {0.55f, 1.04f}, {0.95f, 1.64f}, {1.0f, 2.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(distance.MapForward(c.knob), c.value, 1e-6f) << c.knob;
    EXPECT_FLOAT_EQ(distance.MapInverse(1.0f), 0.5f);
    EXPECT_EQ(distance.MapInverse(3.0f), 1.0f);
    EXPECT_EQ(distance.MapInverse(0.0f), 0.0f);
}

} // namespace
} // namespace Norvane::Processor
