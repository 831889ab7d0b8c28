#include "engine/dsp/ModuleParam.h"

#include "basictools/stlutils/CException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Norvane::dsp {
namespace {

struct SteppedCase
{
    float normalized;
    float plain;
};

TEST(ModuleParamTest, ThreeValueSteppedMapsEachThirdToOneValue)
{
    const ModuleParam param = ModuleParam::InitStepped("Mode", 3, 0.0f, 1.0f);
    EXPECT_EQ(param.mMax, 2.0f);
    const SteppedCase cases[] = {
        {0.0f, 0.0f}, {0.2f, 0.0f}, {0.3333f, 0.0f}, {1.0f / 3.0f, 1.0f}, {0.5f, 1.0f},
        {0.6666f, 1.0f}, {2.0f / 3.0f, 2.0f}, {0.9f, 2.0f}, {1.0f, 2.0f},
    };
    for (const SteppedCase& c : cases)
        EXPECT_EQ(param.NormalizedToPlain(c.normalized), c.plain) << "normalised " << c.normalized;
}

TEST(ModuleParamTest, SteppedPlainReadsBackAsExactQuotient)
{
    ModuleParam param = ModuleParam::InitStepped("Mode", 3, 0.0f, 1.0f);
    param.WritePlain(1.0f, false);
    EXPECT_EQ(param.GetNormalized(), 0.5f);
    param.WritePlain(2.0f, false);
    EXPECT_EQ(param.GetNormalized(), 1.0f);
    // Unclamped: a plain value beyond the last gives a quotient above 1.
    param.WritePlain(3.0f, false);
    EXPECT_EQ(param.GetNormalized(), 1.5f);
}

TEST(ModuleParamTest, SteppedWithNegativeStepRunsDownFromLast)
{
    ModuleParam param = ModuleParam::InitStepped("Down", 4, 0.0f, 1.0f);
    param.mStep = -1.0f;
    EXPECT_EQ(param.NormalizedToPlain(0.0f), 3.0f);
    EXPECT_EQ(param.NormalizedToPlain(0.3f), 2.0f);
    EXPECT_EQ(param.NormalizedToPlain(1.0f), 0.0f);
    param.WritePlain(1.0f, false);
    EXPECT_EQ(param.GetNormalized(), 2.0f / 3.0f);
}

TEST(ModuleParamTest, SingleValueSteppedReadsBackZeroInsteadOfNaN)
{
    ModuleParam param = ModuleParam::InitStepped("Only", 1, 5.0f, 1.0f);
    EXPECT_EQ(param.NormalizedToPlain(1.0f), 5.0f);
    param.WritePlain(5.0f, false);
    EXPECT_EQ(param.GetNormalized(), 0.0f);
}

TEST(ModuleParamTest, NamedDefaultIsPlainZeroToOne)
{
    ModuleParam param = ModuleParam::InitNamed("Amount");
    EXPECT_EQ(param.mName, "Amount");
    EXPECT_EQ(param.mKind, ModuleParam::kKindPlain);
    EXPECT_EQ(param.mNumSteps, 2.0f);
    EXPECT_EQ(param.mStep, 1.0f);
    param.WriteNormalized(0.25f, false);
    EXPECT_EQ(param.GetPlain(), 0.25f);
    param.WritePlain(1.5f, false);  // plain kind: no clamping on either side
    EXPECT_EQ(param.GetNormalized(), 1.5f);
}

TEST(ModuleParamTest, ExponentialMappingFollowsCurveAndRoundTrips)
{
    // The oscillator volume: curve -3 over -60..0 dB.
    ModuleParam param("Volume", 4, -60.0f, 0.0f, -3.0f);
    EXPECT_EQ(param.GetPlain(), -60.0f);
    EXPECT_EQ(param.GetNormalized(), 0.0f);
    EXPECT_NEAR(param.NormalizedToPlain(0.0f), -60.0f, 1e-4f);
    EXPECT_NEAR(param.NormalizedToPlain(0.5f), -10.95f, 0.01f);
    EXPECT_NEAR(param.NormalizedToPlain(1.0f), 0.0f, 1e-4f);
    param.WritePlain(-10.95f, false);
    EXPECT_NEAR(param.GetNormalized(), 0.5f, 1e-3f);
    // Out-of-range normalised input is clamped by the mapping.
    EXPECT_NEAR(param.NormalizedToPlain(1.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(param.NormalizedToPlain(-0.5f), -60.0f, 1e-4f);
}

TEST(ModuleParamTest, MappedKindZeroKeepsValuesPlain)
{
    ModuleParam param("Raw", 0, 20.0f, 200.0f, 1.0f);
    EXPECT_EQ(param.mMin, 20.0f);
    EXPECT_EQ(param.mMax, 200.0f);
    EXPECT_EQ(param.NormalizedToPlain(0.75f), 0.75f);
}

TEST(ModuleParamTest, MappingKindAbove16Throws)
{
    try
    {
        ModuleParam param("Bad", 17, 0.0f, 1.0f, 1.0f);
        FAIL() << "no exception";
    }
    catch (const Norvane::CException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Potard Mapping not found.", 0), 0u) << e.what();
    }
}

TEST(ModuleParamTest, ConfigureWithBadKindLeavesParameterUntouched)
{
    ModuleParam param("Cutoff", 4, 20.0f, 20000.0f, 3.0f);
    param.WriteNormalized(0.5f, false);
    const float plain = param.GetPlain();
    EXPECT_THROW(param.Configure(ModuleParam::kKindStepped, 0.0f, 1.0f, 1.0f, 0.5f, false), Norvane::CException);
    EXPECT_EQ(param.mKind, 4);
    EXPECT_EQ(param.GetPlain(), plain);
}

TEST(ModuleParamTest, ConfigureRebuildsRangeAndKeepsSteps)
{
    ModuleParam param = ModuleParam::InitNamed("Time");
    param.mNumSteps = 7.0f;
    param.WriteNormalized(0.8f, false);
    param.Configure(1, 0.0f, 10.0f, 1.0f, 0.5f, true);
    EXPECT_EQ(param.mKind, 1);
    EXPECT_EQ(param.GetPlain(), 0.0f);
    EXPECT_EQ(param.GetNormalized(), 0.0f);
    EXPECT_EQ(param.mNumSteps, 7.0f);
    // Inverted linear over 0..10: normalised 0.25 is 7.5.
    EXPECT_FLOAT_EQ(param.NormalizedToPlain(0.25f), 7.5f);
}

TEST(ModuleParamTest, CopyKeepsItsOwnWorkingMapping)
{
    std::vector<ModuleParam> params;
    params.emplace_back("Cutoff", 4, 20.0f, 20000.0f, 3.0f);
    const float expected = params[0].NormalizedToPlain(0.3f);
    for (int k = 0; k < 20; ++k)  // reallocations move and copy the records
        params.push_back(params[0]);
    params.erase(params.begin());
    for (const ModuleParam& copy : params)
        EXPECT_EQ(copy.NormalizedToPlain(0.3f), expected);
}

TEST(ModuleParamTest, WriteRaisesChangeOnlyForDifferentValues)
{
    ModuleParam param = ModuleParam::InitNamed("X");
    EXPECT_TRUE(param.WriteNormalized(0.5f, false));
    EXPECT_FALSE(param.WriteNormalized(0.5f, false));
    EXPECT_TRUE(param.WriteNormalized(0.5f, true));  // a raised flag stays raised
    EXPECT_FALSE(param.WriteNormalized(std::numeric_limits<float>::quiet_NaN(), false));
    EXPECT_FALSE(param.WritePlain(std::numeric_limits<float>::quiet_NaN(), false));
}

TEST(ModuleParamTest, BlockConversionMatchesScalarConversion)
{
    const ModuleParam params[] = {
        ModuleParam("Exp", 4, 20.0f, 20000.0f, 3.0f),
        ModuleParam("Linear", 1, -1.0f, 1.0f, 1.0f),
        ModuleParam::InitStepped("Steps", 5, 1.0f, 1.0f),
        ModuleParam::InitNamed("Plain"),
    };
    std::vector<float> src = {-0.1f, 0.0f, 0.1f, 0.25f, 0.5f, 0.6f, 0.99f, 1.0f};
    for (const ModuleParam& param : params)
    {
        std::vector<float> dst(src.size());
        param.NormalizedToPlainBlock(dst.data(), src.data(), static_cast<uint32_t>(src.size()));
        for (size_t k = 0; k < src.size(); ++k)
        {
            const float expected = param.NormalizedToPlain(src[k]);
            EXPECT_NEAR(dst[k], expected, std::abs(expected) * 1e-5f + 1e-6f) << param.mName << " at " << src[k];
        }
    }
}

// A context with one modulation channel; the marker sits in front of the samples.
struct ModulationFixture
{
    explicit ModulationFixture(float marker, std::vector<float> samples)
    {
        storage.push_back(marker);
        storage.insert(storage.end(), samples.begin(), samples.end());
        channel = storage.data() + 1;
        context.mInputs = &channel;
        context.mNumInputs = 1;
        context.mNumSamples = static_cast<uint32_t>(samples.size());
    }
    std::vector<float> storage;
    float* channel = nullptr;
    ProcessContext context;
};

TEST(ModuleParamTest, ModulatedValueReadsFirstSampleOnlyWhenConnected)
{
    ModuleParam param("Level", 1, 0.0f, 10.0f, 1.0f);
    param.WriteNormalized(0.5f, false);

    ModulationFixture connected(ModuleParam::kModulationMarker, {0.2f, 0.9f, 0.9f, 0.9f});
    EXPECT_FLOAT_EQ(param.GetModulatedValue(connected.context, 0), 7.0f);
    EXPECT_EQ(param.mNormalized, 0.5f);  // the cached value is not changed

    ModulationFixture clamped(ModuleParam::kModulationMarker, {0.8f, 0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(param.GetModulatedValue(clamped.context, 0), 10.0f);

    ModulationFixture unmarked(0.0f, {0.2f, 0.2f, 0.2f, 0.2f});
    EXPECT_FLOAT_EQ(param.GetModulatedValue(unmarked.context, 0), 5.0f);
    EXPECT_FLOAT_EQ(param.GetModulatedValue(connected.context, 1), 5.0f);  // beyond the input count
    connected.channel = nullptr;
    EXPECT_FLOAT_EQ(param.GetModulatedValue(connected.context, 0), 5.0f);
}

TEST(ModuleParamTest, ModulatedBlockFollowsEverySample)
{
    ModuleParam param("Level", 1, 0.0f, 10.0f, 1.0f);
    param.WriteNormalized(0.5f, false);
    ModulationFixture connected(1.0f, {-0.6f, -0.1f, 0.0f, 0.3f, 0.6f, 0.0f, 0.0f, 0.0f});
    std::vector<float> out(8);
    param.GetModulatedBlock(connected.context, 0, out.data());
    const float expected[] = {0.0f, 4.0f, 5.0f, 8.0f, 10.0f, 5.0f, 5.0f, 5.0f};
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_NEAR(out[k], expected[k], 1e-5f) << k;

    ModulationFixture unmarked(0.0f, std::vector<float>(8, 0.3f));
    param.GetModulatedBlock(unmarked.context, 0, out.data());
    for (float value : out)
        EXPECT_FLOAT_EQ(value, 5.0f);
}

} // namespace
} // namespace Norvane::dsp
