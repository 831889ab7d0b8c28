#include "engine/dsp/UnitModule.h"

#include "engine/dsp/DspTestUnits.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace Norvane::dsp {
namespace {

using testing::RecordingUnit;

std::string NameOf(Module& module, uint32_t index, uint64_t capacity = 256)
{
    char text[256];
    ParamNameBuffer buffer(text, capacity, 1);
    module.GetParameterName(index, buffer);
    return text;
}

TEST(UnitModuleTest, EqualWriteRaisesNoFlagUnlessStillRaised)
{
    RecordingUnit<3> unit("Unit");
    EXPECT_FALSE(unit.IsAnyParamChanged());
    unit.SetNormalizedValue(1, 0.0f);  // equal to the initial value
    EXPECT_FALSE(unit.IsParamChanged(1));
    EXPECT_FALSE(unit.IsAnyParamChanged());

    unit.SetNormalizedValue(1, 0.4f);
    EXPECT_TRUE(unit.IsParamChanged(1));
    EXPECT_TRUE(unit.IsAnyParamChanged());
    unit.SetNormalizedValue(1, 0.4f);  // still raised from the first write
    EXPECT_TRUE(unit.IsParamChanged(1));

    unit.SetAllChanged(false);
    unit.SetNormalizedValue(1, 0.4f);
    EXPECT_FALSE(unit.IsParamChanged(1));
    unit.SetNormalizedValue(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(unit.IsParamChanged(1));
    EXPECT_FALSE(unit.IsParamChanged(0));
    EXPECT_FALSE(unit.IsParamChanged(2));
}

TEST(UnitModuleTest, PlainWriteComparesAgainstCurrentPlainValue)
{
    RecordingUnit<2> unit("Unit");
    unit.SetNormalizedValue(0, 0.25f);
    unit.SetAllChanged(false);
    unit.SetPlainValue(0, 0.25f);  // the stale plain value is brought up to date first
    EXPECT_FALSE(unit.IsParamChanged(0));
    unit.SetPlainValue(0, 0.75f);
    EXPECT_TRUE(unit.IsParamChanged(0));
    EXPECT_EQ(unit.GetNormalizedValue(0), 0.75f);
    EXPECT_EQ(unit.GetPlainValue(0), 0.75f);
    EXPECT_EQ(unit.GetPlainValue(5), 0.0f);  // beyond the list
}

TEST(UnitModuleTest, SteppedPlainWriteReadsBackQuotient)
{
    class SteppedUnit : public RecordingUnit<1>
    {
    public:
        SteppedUnit() : RecordingUnit<1>("Stepped") { mParams[0] = ModuleParam::InitStepped("Mode", 3, 0.0f, 1.0f); }
    } unit;
    unit.SetPlainValue(0, 1.0f);
    EXPECT_EQ(unit.GetNormalizedValue(0), 0.5f);
    unit.SetNormalizedValue(0, 1.0f);
    EXPECT_EQ(unit.GetParam(0).GetPlain(), 2.0f);
}

TEST(UnitModuleTest, PrepareAndFullResetMarkEverythingChanged)
{
    RecordingUnit<4> unit("Unit");
    unit.Prepare(48000.0f, 64);
    EXPECT_EQ(unit.mInitCalls, 1);
    EXPECT_EQ(unit.mResetCalls, 1);
    EXPECT_TRUE(unit.mLastResetFull);
    EXPECT_EQ(unit.mSampleRate, 48000.0f);
    EXPECT_EQ(unit.mBlockSize, 64);
    EXPECT_TRUE(unit.IsFirstBlock());
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(unit.IsParamChanged(k));

    unit.SetAllChanged(false);
    unit.SetFirstBlock(false);
    unit.ResetModule(false);
    EXPECT_FALSE(unit.mLastResetFull);
    EXPECT_TRUE(unit.IsFirstBlock());
    EXPECT_FALSE(unit.IsAnyParamChanged());
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_FALSE(unit.IsParamChanged(k));

    unit.ResetModule(true);
    EXPECT_TRUE(unit.mLastResetFull);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(unit.IsParamChanged(k));
}

TEST(UnitModuleTest, RunModuleProcessesOnlyWhenReadyAndCountsFit)
{
    struct Case
    {
        bool ready;
        uint32_t contextInputs;
        uint32_t contextOutputs;
        bool processed;
    };
    const Case cases[] = {
        {true, 2, 2, true}, {true, 0, 1, true}, {false, 2, 2, false}, {true, 3, 2, false}, {true, 2, 3, false},
    };
    for (const Case& c : cases)
    {
        RecordingUnit<2> unit("Unit", 2, 2);
        unit.Prepare(44100.0f, 44);
        unit.mReady = c.ready;
        ProcessContext context;
        context.mNumInputs = c.contextInputs;
        context.mNumOutputs = c.contextOutputs;
        context.mNumSamples = 44;
        RunModule(unit, context);
        EXPECT_EQ(unit.mUpdateCalls, 1);
        EXPECT_EQ(unit.mProcessCalls, c.processed ? 1 : 0);
        // A skipped block keeps the pending changes and the first-block flag for the next run.
        EXPECT_EQ(unit.IsFirstBlock(), !c.processed);
        EXPECT_EQ(unit.IsAnyParamChanged(), !c.processed);
        EXPECT_EQ(unit.IsParamChanged(1), !c.processed);
    }
}

TEST(UnitModuleTest, NamesJoinModuleAndParameter)
{
    RecordingUnit<2> named("Env1");
    RecordingUnit<2> anonymous("");
    EXPECT_EQ(NameOf(named, 1), "Env1_P1");
    EXPECT_EQ(NameOf(anonymous, 1), "P1");
    EXPECT_EQ(NameOf(named, 1, 4), "Env");
}

TEST(UnitModuleTest, ConfigureParamGivesFinalMappingAndMarksChanged)
{
    RecordingUnit<2> unit("Unit");
    unit.ConfigureParam(1, 1, 0.0f, 10.0f, 1.0f, 0.5f, false);
    EXPECT_TRUE(unit.IsParamChanged(1));
    EXPECT_FALSE(unit.IsParamChanged(0));
    unit.SetNormalizedValue(1, 0.3f);
    EXPECT_FLOAT_EQ(unit.GetPlainValue(1), 3.0f);
}

TEST(UnitModuleTest, AppendParamsGrowsListAndFlags)
{
    RecordingUnit<2> unit("Unit");
    unit.AppendParams({ModuleParam::InitNamed("Extra1"), ModuleParam::InitNamed("Extra2")});
    EXPECT_EQ(unit.GetNumParams(), 4u);
    EXPECT_FALSE(unit.IsParamChanged(3));
    unit.SetNormalizedValue(3, 1.0f);
    EXPECT_TRUE(unit.IsParamChanged(3));
    EXPECT_EQ(NameOf(unit, 3), "Unit_Extra2");
}

TEST(UnitModuleTest, FreeRateMappingTakesRangeAndClearsInversion)
{
    RecordingUnit<3> unit("LFO");
    unit.ConfigureParam(2, 1, 0.0f, 1.0f, 1.0f, 0.5f, true);
    unit.SetAllChanged(false);
    const Norvane::MappingTools::PotardMappingHolder rate(0.061f, 15.2f, 4, 5.0f);
    unit.ApplyFreeRateMapping(rate);
    const ModuleParam& param = unit.GetParam(2);
    EXPECT_EQ(param.mKind, ModuleParam::kKindCopiedMapping);
    EXPECT_EQ(param.mMin, 0.061f);
    EXPECT_EQ(param.mMax, 15.2f);
    EXPECT_FALSE(param.mRange.IsFlipped());
    EXPECT_TRUE(unit.IsParamChanged(2));
    EXPECT_EQ(unit.GetPlainValue(2), 0.061f);
    unit.SetNormalizedValue(2, 0.7f);
    EXPECT_EQ(unit.GetPlainValue(2), rate.MapForward(0.7f));

    // Applying the parameter's own range keeps its mapping.
    unit.ApplyFreeRateMapping(unit.GetParam(2).mRange);
    unit.SetNormalizedValue(2, 0.7f);
    EXPECT_EQ(unit.GetPlainValue(2), rate.MapForward(0.7f));
}

} // namespace
} // namespace Norvane::dsp
