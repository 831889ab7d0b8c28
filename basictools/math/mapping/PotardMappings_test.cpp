// The curve classes on their own: known points, inverses, shape parameters and block forms.
#include "basictools/math/mapping/CephesVectorMath.h"
#include "basictools/math/mapping/PotardMappings.h"
#include "basictools/stlutils/CException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::MappingTools {
namespace {

TEST(PotardMappings, EnveloppeTimeHitsTablePointsExactly)
{
    const EnveloppeTimeMapping mapping;
    EXPECT_EQ(mapping.Map(0.5f), 0.037835404f);
    EXPECT_EQ(mapping.Unmap(0.037835404f), 0.5f);
    EXPECT_EQ(mapping.Map(0.05f * 3.0f), EnveloppeTimeMapping::kTable[3]);
    EXPECT_EQ(mapping.Map(2.0f), 1.0f);
    EXPECT_EQ(mapping.Map(1.0f), 1.0f);
    EXPECT_EQ(mapping.Map(0.0f), 0.0f);
    EXPECT_EQ(mapping.Map(-1.0f), 0.0f);
    EXPECT_EQ(mapping.Map(NAN), 0.0f);
    EXPECT_EQ(mapping.Unmap(0.0f), 0.0f);
    EXPECT_EQ(mapping.Unmap(1.5f), 1.0f);
    // Just below 1 stays on the last segment instead of reading past the table.
    EXPECT_NEAR(mapping.Map(std::nextafter(1.0f, 0.0f)), 1.0f, 1e-5f);
}

TEST(PotardMappings, EnveloppeTimeInterpolatesBetweenPoints)
{
    const EnveloppeTimeMapping mapping;
    const auto& table = EnveloppeTimeMapping::kTable;
    const float halfway = 0.525f; // between points 10 and 11
    EXPECT_NEAR(mapping.Map(halfway), (table[10] + table[11]) / 2.0f, 1e-7f);
    EXPECT_NEAR(mapping.Unmap((table[10] + table[11]) / 2.0f), halfway, 1e-6f);
}

TEST(PotardMappings, MixerTimeFollowsItsTable)
{
    const MixerTimeMapping mapping;
    const auto& table = MixerTimeMapping::kTable;
    for (int i = 0; i <= 9; ++i)
    {
        const float x = static_cast<float>(i) / 9.0f;
        EXPECT_NEAR(mapping.Map(x), table[i], 1e-6f) << "point " << i;
        EXPECT_NEAR(mapping.Unmap(table[i]), x, 1e-6f) << "point " << i;
    }
    EXPECT_EQ(mapping.Map(-0.1f), 0.0f);
    EXPECT_EQ(mapping.Map(NAN), 0.0f);
    EXPECT_EQ(mapping.Map(3.0f), 1.0f);
    EXPECT_EQ(mapping.Unmap(-2.0f), 0.0f);
}

TEST(PotardMappings, HarmonicSpansSubharmonicsToHarmonics)
{
    const HarmonicMapping mapping(8.0f);
    EXPECT_EQ(mapping.Map(0.0f), 0.125f);
    EXPECT_EQ(mapping.Map(0.5f), 1.0f);
    EXPECT_EQ(mapping.Map(1.0f), 8.0f);
    EXPECT_EQ(mapping.Unmap(1.0f), 0.5f);
    EXPECT_EQ(mapping.Unmap(8.0f), 1.0f);
    EXPECT_NEAR(mapping.Unmap(0.125f), 0.0f, 1e-7f);
    // 1/2 sits one seventh of the way down the lower half: 1 / (8 - 7 * 2x) = 1/2 at x = 3/7.
    EXPECT_NEAR(mapping.Unmap(0.5f), 3.0f / 7.0f, 1e-6f);
    EXPECT_TRUE(mapping.IsAbsolute());
    EXPECT_EQ(mapping.GetCurve(), 8.0f);
}

TEST(PotardMappings, VuMeterScale)
{
    const VuMeterMapping mapping;
    EXPECT_EQ(mapping.Map(0.7f), 0.0f);
    EXPECT_EQ(mapping.Map(1.0f), 1.0f);
    EXPECT_EQ(mapping.Unmap(0.0f), 0.0f);
    EXPECT_NEAR(mapping.Unmap(1.0f / 3.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(mapping.Unmap(0.5f), 0.7f, 1e-6f);
    EXPECT_NEAR(mapping.Unmap(1.0f), 0.95f, 1e-6f);
    EXPECT_EQ(mapping.Unmap(7.0f / 6.0f + 0.01f), 1.0f);
    EXPECT_EQ(mapping.Unmap(2.0f), 1.0f);

    // The pieces join: no jump anywhere along the scale.
    float previous = mapping.Unmap(0.0f);
    for (int i = 1; i <= 1300; ++i)
    {
        const float current = mapping.Unmap(static_cast<float>(i) / 1000.0f);
        EXPECT_GE(current, previous - 1e-6f) << "at " << i;
        EXPECT_LT(current - previous, 0.01f) << "at " << i;
        previous = current;
    }
}

TEST(PotardMappings, BipolarVariableCenterInvPowPassesThroughItsCentre)
{
    const BipolarVariableCenterInvPowPotardMapping mapping(2.0f, 0.25f);
    EXPECT_EQ(mapping.Map(0.25f), 0.25f);
    EXPECT_EQ(mapping.Map(0.125f), 0.0625f);
    EXPECT_EQ(mapping.Map(1.0f), 1.0f);
    // Above the centre it is the inverted power: 0.25 + 0.75 (1 - (1 - 1/3)^2) at x = 0.5.
    EXPECT_NEAR(mapping.Map(0.5f), 0.25f + 0.75f * (1.0f - 4.0f / 9.0f), 1e-6f);
    EXPECT_EQ(mapping.GetCurve(), 2.0f);
    EXPECT_EQ(mapping.GetSecondParam(), 0.25f);
}

TEST(PotardMappings, InverseRunsFromOneDownToZero)
{
    const InversePotardMapping mapping(10.0f, 1000.0f);
    EXPECT_NEAR(mapping.Map(0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(mapping.Map(1.0f), 0.0f, 1e-6f);
    // Even in 1/value: halfway in x is the harmonic mean of the plain range.
    const float harmonicMean = 2.0f / (1.0f / 10.0f + 1.0f / 1000.0f);
    EXPECT_NEAR(10.0f + mapping.Map(0.5f) * 990.0f, harmonicMean, 1e-2f);
    EXPECT_EQ(mapping.GetCurve(), 10.0f);
    EXPECT_EQ(mapping.GetSecondParam(), 1000.0f);
}

TEST(PotardMappings, InverseRefusesBadRanges)
{
    const auto message = [](float lo, float hi) {
        try
        {
            InversePotardMapping mapping(lo, hi);
        }
        catch (const Norvane::CException& error)
        {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    const std::string crossing = "Inverse Mapping range should not cross 0 value(";
    EXPECT_EQ(message(-1.0f, 1.0f).rfind(crossing, 0), 0u) << message(-1.0f, 1.0f);
    EXPECT_EQ(message(0.0f, 1.0f).rfind(crossing, 0), 0u);
    EXPECT_EQ(message(-1.0f, 0.0f).rfind(crossing, 0), 0u);
    const std::string order = "Max value must be bigger than min value(";
    EXPECT_EQ(message(5.0f, 2.0f).rfind(order, 0), 0u) << message(5.0f, 2.0f);
    EXPECT_EQ(message(2.0f, 2.0f).rfind(order, 0), 0u);
    EXPECT_EQ(message(-5.0f, -2.0f), "no error");
}

TEST(PotardMappings, SemiToneToFreqCoversTheMidiNotes)
{
    const SemiToneToFreqMapping mapping(8.1758f, 128.0f);
    EXPECT_EQ(mapping.Map(0.0f), 8.1758f);
    EXPECT_NEAR(mapping.Map(1.0f), 8.1758f * std::exp2(127.0f / 12.0f), 1e-2f);
    EXPECT_NEAR(mapping.Map(69.0f / 127.0f), 440.0f, 0.01f);
    EXPECT_NEAR(mapping.Unmap(440.0f), 69.0f / 127.0f, 1e-6f);
    EXPECT_TRUE(mapping.IsAbsolute());
    EXPECT_EQ(mapping.GetCurve(), 8.1758f);
    EXPECT_EQ(mapping.GetSecondParam(), 128.0f);
}

TEST(PotardMappings, PiecewiseLinearKneeAtThreeQuarters)
{
    const PiecewiseLinearPotardMapping mapping(0.2f);
    EXPECT_NEAR(mapping.Map(0.75f), 0.2f, 1e-7f);
    EXPECT_NEAR(mapping.Map(0.375f), 0.1f, 1e-7f);
    EXPECT_NEAR(mapping.Map(1.0f), 1.0f, 1e-7f);
    EXPECT_NEAR(mapping.Unmap(0.6f), 0.875f, 1e-6f);
    EXPECT_EQ(mapping.Unmap(3.0f), 1.0f);
    EXPECT_EQ(mapping.Unmap(-1.0f), 0.0f);
}

// Every curve with its inverse: Unmap(Map(x)) returns x across the range.
struct CurveCase
{
    std::string name;
    std::function<std::unique_ptr<IPotardMapping>()> make;
};

class CurveRoundTrip : public testing::TestWithParam<CurveCase>
{
};

TEST_P(CurveRoundTrip, UnmapUndoesMap)
{
    const auto mapping = GetParam().make();
    for (int i = 0; i <= 100; ++i)
    {
        const float x = static_cast<float>(i) / 100.0f;
        EXPECT_NEAR(mapping->Unmap(mapping->Map(x)), x, 2e-4f) << GetParam().name << " at x = " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllCurves, CurveRoundTrip,
    testing::Values(
        CurveCase{"Linear", [] { return std::make_unique<LinearPotardMapping>(); }},
        CurveCase{"Reverse", [] { return std::make_unique<ReversePotardMapping>(); }},
        CurveCase{"Polynomial", [] { return std::make_unique<PolynomialPotardMapping>(3.0f); }},
        CurveCase{"InvPolynomial", [] { return std::make_unique<InvPolynomialPotardMapping>(2.5f); }},
        CurveCase{"Exponential", [] { return std::make_unique<ExponentialPotardMapping>(4.0f); }},
        CurveCase{"BipolarExp", [] { return std::make_unique<BipolarExpPotardMapping>(3.0f); }},
        CurveCase{"BipolarPolynomial", [] { return std::make_unique<BipolarPolynomialPotardMapping>(2.0f); }},
        CurveCase{"BipolarVariableCenterInvPow",
                  [] { return std::make_unique<BipolarVariableCenterInvPowPotardMapping>(2.0f, 0.3f); }},
        CurveCase{"EnveloppeTime", [] { return std::make_unique<EnveloppeTimeMapping>(); }},
        CurveCase{"MixerTime", [] { return std::make_unique<MixerTimeMapping>(); }},
        CurveCase{"Harmonic", [] { return std::make_unique<HarmonicMapping>(16.0f); }},
        CurveCase{"PiecewiseLinear", [] { return std::make_unique<PiecewiseLinearPotardMapping>(0.3f); }},
        CurveCase{"Inverse", [] { return std::make_unique<InversePotardMapping>(0.5f, 50.0f); }},
        CurveCase{"SemiToneToFreq", [] { return std::make_unique<SemiToneToFreqMapping>(20.0f, 121.0f); }}),
    [](const testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

// The block form must agree with the scalar form, within the accuracy of the Cephes exp/log.
class CurveBlock : public testing::TestWithParam<CurveCase>
{
};

TEST_P(CurveBlock, BlockMatchesScalar)
{
    const auto mapping = GetParam().make();
    std::vector<float> block(64);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(i) / 63.0f;
    const std::vector<float> inputs = block;
    mapping->MapBlock(block.data(), static_cast<unsigned>(block.size()));
    for (size_t i = 0; i < block.size(); ++i)
    {
        const float expected = mapping->Map(inputs[i]);
        EXPECT_NEAR(block[i], expected, 2e-6f * std::max(1.0f, std::fabs(expected)))
            << GetParam().name << " at x = " << inputs[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllCurves, CurveBlock,
    testing::Values(
        CurveCase{"Linear", [] { return std::make_unique<LinearPotardMapping>(); }},
        CurveCase{"Reverse", [] { return std::make_unique<ReversePotardMapping>(); }},
        CurveCase{"Polynomial", [] { return std::make_unique<PolynomialPotardMapping>(3.0f); }},
        CurveCase{"PolynomialFractional", [] { return std::make_unique<PolynomialPotardMapping>(0.37f); }},
        CurveCase{"InvPolynomial", [] { return std::make_unique<InvPolynomialPotardMapping>(2.5f); }},
        CurveCase{"Exponential", [] { return std::make_unique<ExponentialPotardMapping>(4.0f); }},
        CurveCase{"BipolarExp", [] { return std::make_unique<BipolarExpPotardMapping>(3.0f); }},
        CurveCase{"BipolarPolynomial", [] { return std::make_unique<BipolarPolynomialPotardMapping>(2.0f); }},
        CurveCase{"BipolarVariableCenterInvPow",
                  [] { return std::make_unique<BipolarVariableCenterInvPowPotardMapping>(2.0f, 0.3f); }},
        CurveCase{"EnveloppeTime", [] { return std::make_unique<EnveloppeTimeMapping>(); }},
        CurveCase{"MixerTime", [] { return std::make_unique<MixerTimeMapping>(); }},
        CurveCase{"Harmonic", [] { return std::make_unique<HarmonicMapping>(16.0f); }},
        CurveCase{"PiecewiseLinear", [] { return std::make_unique<PiecewiseLinearPotardMapping>(0.3f); }},
        CurveCase{"Inverse", [] { return std::make_unique<InversePotardMapping>(0.5f, 50.0f); }},
        CurveCase{"SemiToneToFreq", [] { return std::make_unique<SemiToneToFreqMapping>(20.0f, 121.0f); }},
        CurveCase{"Table", [] { return std::make_unique<TablePotardMapping>(std::vector<float>{1, 2, 4, 9}); }}),
    [](const testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

TEST(PotardMappings, FourWideBlockLeavesTheRemainderUntouched)
{
    const ExponentialPotardMapping mapping(3.0f);
    float block[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    mapping.MapBlock(block, 6);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(block[i], mapping.Map(0.5f), 1e-6f);
    EXPECT_EQ(block[4], 0.5f);
    EXPECT_EQ(block[5], 0.5f);
}

TEST(PotardMappings, GenericBlockMapsEveryValue)
{
    const EnveloppeTimeMapping mapping;
    float block[3] = {0.5f, 1.0f, 0.0f};
    mapping.MapBlock(block, 3);
    EXPECT_EQ(block[0], 0.037835404f);
    EXPECT_EQ(block[1], 1.0f);
    EXPECT_EQ(block[2], 0.0f);
}

TEST(PotardMappings, PowerBlockEdgeInputs)
{
    const PolynomialPotardMapping mapping(2.0f);
    float block[4] = {0.0f, -0.5f, 1.0f, 0.5f};
    mapping.MapBlock(block, 4);
    EXPECT_EQ(block[0], 0.0f);
    EXPECT_TRUE(std::isnan(block[1]));
    EXPECT_NEAR(block[2], 1.0f, 1e-6f);
    EXPECT_NEAR(block[3], 0.25f, 1e-6f);
}

TEST(PotardMappings, ShapeParameters)
{
    EXPECT_EQ(LinearPotardMapping().GetCurve(), 0.0f);
    EXPECT_EQ(PolynomialPotardMapping(3.0f).GetCurve(), 3.0f);
    EXPECT_EQ(PolynomialPotardMapping(3.0f).GetSecondParam(), 0.0f);
    EXPECT_EQ(ExponentialPotardMapping(3.0f).GetCurve(), 3.0f);
    EXPECT_EQ(ExponentialPotardMapping(3.0f).GetScale(), 1.0f / (std::exp(3.0f) - 1.0f));
    EXPECT_EQ(BipolarExpPotardMapping(2.0f).GetCurve(), 2.0f);
    EXPECT_FALSE(ExponentialPotardMapping(3.0f).IsAbsolute());
}

TEST(CephesVectorMath, ExpAndLogAgreeWithTheLibrary)
{
    for (float x = -80.0f; x <= 80.0f; x += 0.37f)
        EXPECT_NEAR(cephes::Exp(x), std::exp(x), 3e-7f * std::exp(x)) << x;
    for (float x = 1e-30f; x < 1e30f; x *= 3.7f)
        EXPECT_NEAR(cephes::Log(x), std::log(x), 2e-6f * std::max(1.0f, std::fabs(std::log(x)))) << x;
    EXPECT_TRUE(std::isnan(cephes::Log(0.0f)));
    EXPECT_TRUE(std::isnan(cephes::Log(-1.0f)));
    EXPECT_TRUE(std::isnan(cephes::Exp(NAN)));
    EXPECT_TRUE(std::isfinite(cephes::Exp(1000.0f)));
    EXPECT_GE(cephes::Exp(-1000.0f), 0.0f);
    EXPECT_LT(cephes::Exp(-1000.0f), 1e-37f);
    EXPECT_EQ(cephes::Pow(0.0f, 3.0f), 0.0f);
}

TEST(CephesVectorMath, FourWideFormsMatchTheScalarForms)
{
    const float inputs[8] = {-90.0f, -3.5f, 0.0f, 1e-3f, 0.7f, 2.0f, 50.0f, 100.0f};
    for (int start = 0; start < 8; start += 4)
    {
        float exps[4];
        float pows[4];
        for (int lane = 0; lane < 4; ++lane)
            exps[lane] = pows[lane] = inputs[start + lane];
        cephes::Exp4(exps);
        cephes::Pow4(pows, 2.5f);
        for (int lane = 0; lane < 4; ++lane)
        {
            const float x = inputs[start + lane];
            EXPECT_EQ(exps[lane], cephes::Exp(x)) << x;
            if (x < 0.0f)
                EXPECT_TRUE(std::isnan(pows[lane])) << x;
            else
                EXPECT_EQ(pows[lane], cephes::Pow(x, 2.5f)) << x;
        }
    }
    float special[4] = {NAN, INFINITY, -INFINITY, 0.0f};
    cephes::Exp4(special);
    EXPECT_TRUE(std::isnan(special[0]));
    EXPECT_TRUE(std::isfinite(special[1]));
    EXPECT_EQ(special[3], 1.0f);
}

} // namespace
} // namespace Norvane::MappingTools
