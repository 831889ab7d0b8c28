#include "engine/tables/DspConstants.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Norvane::dsp {
namespace {

class DspConstantsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine::BuildEngineTables()); }
};

TEST(DspConstants, PhaseClampStaysBelowOne)
{
    EXPECT_EQ(LargestFloatBelowOne, std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(LargestFloatBelowOne, 0.99999994f);
    EXPECT_EQ(ClampPhase(0.0), 0.0f);
    EXPECT_EQ(ClampPhase(0.25), 0.25f);
    // Just below 1 in double, rounds up to 1.0f in float.
    EXPECT_EQ(ClampPhase(0.99999999), LargestFloatBelowOne);
    EXPECT_EQ(ClampPhase(-1e-9), 0.0f);
    EXPECT_EQ(ClampPhase(std::numeric_limits<double>::quiet_NaN()), 0.0f);
}

TEST(DspConstants, VactrolLevelComesFromTheFastFunctions)
{
    EXPECT_EQ(VactrolLevel4f.lane[0], 3.8203554e-05f);
    EXPECT_EQ(VactrolLevel4f.lane[3], VactrolLevel4f.lane[0]);
    EXPECT_EQ(alignof(Float4), 16u);
}

TEST_F(DspConstantsTest, InterpolatedCurvesHitTheirCheckValues)
{
    EXPECT_EQ(Curve128[0], 0.0f);
    EXPECT_EQ(Curve128[5], 4.75e-06f);
    EXPECT_EQ(Curve128[10], 9.5e-06f);
    EXPECT_EQ(Curve128[22], 0.00024392453f);
    EXPECT_EQ(Curve128[101], 0.23399259f);
    EXPECT_EQ(Curve128[126], 0.940284f);
    EXPECT_EQ(Curve128[127], 1.0f);
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(Curve64[j], j == 2 ? 0.010000001f : 0.01f) << j;
    EXPECT_EQ(Curve64[10], 0.01f);
    EXPECT_EQ(Curve64[61], 3.7653227f);
    EXPECT_EQ(Curve64[62], 3.86156f);
    EXPECT_EQ(Curve64[63], 5.7985077f);
}

TEST(MakeInterpolatedTable, RejectsKeysOutsideTheTableAndValueInitialises)
{
    std::unique_ptr<float[]> holder;
    EXPECT_THROW(MakeInterpolatedTable(holder, {{0, 1.0f}, {8, 2.0f}}, 8), std::out_of_range);
    EXPECT_THROW(MakeInterpolatedTable(holder, {{-1, 1.0f}, {4, 2.0f}}, 8), std::out_of_range);
    EXPECT_EQ(holder, nullptr);

    // Entries no segment covers read 0; a decreasing pair is skipped; one breakpoint writes nothing.
    MakeInterpolatedTable(holder, {{2, 1.0f}, {4, 3.0f}, {1, 9.0f}}, 8);
    const float expected[8] = {0, 0, 1, 2, 3, 0, 0, 0};
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(holder[j], expected[j]) << j;
    MakeInterpolatedTable(holder, {{3, 5.0f}}, 4);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(holder[j], 0.0f);
}

TEST_F(DspConstantsTest, SmallTablesHoldTheirRows)
{
    EXPECT_EQ(ChordIntervals->at(3), (std::vector<float>{0, 10, 3, 7}));
    EXPECT_EQ(ChordIntervals->at(9), (std::vector<float>{0, 14, 9, 4}));
    EXPECT_EQ(SpreadPositions->at(3)[1], -0.3333f);
    EXPECT_NE(SpreadPositions->at(3)[2], 1.0f / 3.0f);
    EXPECT_EQ(NoteValues16.size(), 16u);
    EXPECT_EQ(NoteValues16[1], 1.0f / 24.0f);
    EXPECT_EQ(ReverbSizeTable->at(2).size, 32768);
    EXPECT_TRUE(ReverbSizeTable->at(2).flag);
}

TEST_F(DspConstantsTest, AngleSetsPlaceTheMeanAngleOnTheGrid)
{
    // Values from the math library's single-precision functions may differ in the last place.
    struct Expected
    {
        float theta, sinTheta, phi, degrees, position;
        int32_t lower;
        float fraction;
    };
    const Expected expected[3] = {
        {0.5404195f, 0.5144958f, 0.4588793f, 26.291845f, 0.6291845f, 0, 0.6291845f},
        {1.1071488f, 0.89442724f, 1.078716f, 61.805874f, 4.1805873f, 4, 0.18058729f},
        {0.9505468f, 0.81373346f, 0.89564353f, 51.316593f, 3.1316595f, 3, 0.13165951f},
    };
    for (int i = 0; i < 3; ++i)
    {
        const AngleSet& set = AngleSets->at(i);
        const Expected& e = expected[i];
        EXPECT_NEAR(set.directAngle, e.theta, 2e-7f) << i;
        EXPECT_NEAR(set.sinDirectAngle, e.sinTheta, 2e-7f) << i;
        EXPECT_NEAR(set.meanAngle, e.phi, 2e-7f) << i;
        EXPECT_NEAR(set.meanAngleDegrees, e.degrees, 1e-5f) << i;
        EXPECT_NEAR(set.gridPosition, e.position, 1e-6f) << i;
        EXPECT_EQ(set.lowerGridIndex, e.lower) << i;
        EXPECT_EQ(set.upperGridIndex, e.lower + 1) << i;
        EXPECT_NEAR(set.gridFraction, e.fraction, 1e-6f) << i;
        EXPECT_TRUE(set.beyondTwentyDegrees) << i;
    }
    EXPECT_EQ(AngleSets->at(1).upperArgument, 2.9999998f);
    EXPECT_LT(AngleSets->at(1).upperArgument, 3.0f);
}

} // namespace
} // namespace Norvane::dsp
