// ParamMappingInstrumentData: default destinations with their conditions, loops and curves, the
// instrument data lists, and the choice of a destination from the current parameter values.
#include "wrapperlib/src/Macros/ParamMappingInstrumentData.h"

#include "basictools/testsupport/LogCapture.h"
#include "jucenorvanelib/src/Samples/ISamplesManager.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using Norvane::WrapperLib::testing::TestInstrument;
using Norvane::WrapperLib::testing::TestParamManager;

namespace {

class ParamMappingInstrumentDataTest : public ::testing::Test
{
protected:
    // Parses `body` (one element) and reads its default destinations.
    bool Load(const std::string& body)
    {
        mDocument = xml_tools::ParseString(body, false);
        return ParamMappingInstrumentData::LoadDefaultParams(mDocument->GetRoot(), mEntries, mData);
    }
    std::string LoadError(const std::string& body)
    {
        try
        {
            Load(body);
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return "no error";
    }

    std::pair<std::string, DefaultMappingCurve> Resolve(const DefaultMappingEntry& entry)
    {
        const InstrumentParamDesc* descriptors = &mInstrument.GetDescriptors();
        return ParamMappingInstrumentData::ResolveConditionalDestination(
            entry, 103, 0, mParams, [descriptors](int32_t) { return descriptors; });
    }

    Norvane::testing::LogCapture mLog{"parameters"};
    std::unique_ptr<XMLDocument> mDocument;
    std::vector<DefaultMappingEntry> mEntries;
    ParamMappingInstrumentData mData;
    TestInstrument mInstrument;
    TestParamManager mParams;
};

TEST_F(ParamMappingInstrumentDataTest, AnUnconditionalOwnConditionAlwaysChoosesItsParam)
{
    ASSERT_TRUE(Load(R"(<page><dest name="Cutoff" if="1" param="Reso" min="0.2"/></page>)"));
    ASSERT_EQ(mEntries.size(), 1u);
    ASSERT_EQ(mEntries[0].mConditions.size(), 1u);
    const auto [name, curve] = Resolve(mEntries[0]);
    EXPECT_EQ(name, "Reso");
    EXPECT_EQ(curve.mMin, "0.2");
}

TEST_F(ParamMappingInstrumentDataTest, TheFirstComparisonPresentIsTheOnlyOne)
{
    ASSERT_TRUE(Load(R"(<page><dest name="A"><condition if="X" param="B" value="0.5" greater_than="0.2"/>
        <condition if="X" param="C"/><condition if="X"/></dest></page>)"));
    ASSERT_EQ(mEntries[0].mConditions.size(), 1u);
    EXPECT_EQ(mEntries[0].mConditions[0].mValue, 0.5f);
    EXPECT_EQ(mEntries[0].mConditions[0].mGreaterThan, -1.0f);
}

TEST_F(ParamMappingInstrumentDataTest, LoopsSubstituteIdxAndIdx2)
{
    ASSERT_TRUE(Load(R"(<page><dest name="A">
        <for from="3" to="1"><condition if="1" param="Never IDX"/></for>
        <for from="2" to="2"><condition if="Sel IDX" param="Osc IDX" value="0.5"/></for>
        <for from="1" to="2" idx2="IDX*2+1"><condition if="1" param="Osc IDX2 IDX"/></for>
    </dest></page>)"));
    const auto& conditions = mEntries[0].mConditions;
    ASSERT_EQ(conditions.size(), 3u);
    EXPECT_EQ(conditions[0].mIf, "Sel 2");
    EXPECT_EQ(conditions[0].mParam, "Osc 2");
    EXPECT_EQ(conditions[1].mParam, "Osc 3 1");
    EXPECT_EQ(conditions[2].mParam, "Osc 5 2");
}

TEST_F(ParamMappingInstrumentDataTest, ALoopNeedsBothBounds)
{
    EXPECT_NE(LoadError(R"(<page><dest name="A"><for from="1"/></dest></page>)")
                  .find("[XML] Mapping : For Node bad formed (from and to are mandatory)"),
              std::string::npos);
    EXPECT_NE(LoadError(R"(<page><dest name="A"><for from="1" to="2" idx2="IDX 2"/></dest></page>)").find("Unknown character or missing operator"),
              std::string::npos);
}

TEST_F(ParamMappingInstrumentDataTest, AtMostThirtyOneSteps)
{
    std::string steps;
    for (int n = 1; n <= 31; ++n)
        steps += " env_step" + std::to_string(n) + "=\"" + std::to_string(n) + "\"";
    ASSERT_TRUE(Load("<page><dest name=\"A\"" + steps + "/></page>"));
    EXPECT_EQ(mEntries[0].mCurve.mSteps.size(), 31u);
    EXPECT_TRUE(mEntries[0].IsDiscrete());

    EXPECT_EQ(LoadError("<page><dest name=\"A\"" + steps + " env_step32=\"1\"/></page>").rfind(
                  "Does not support more than 31 steps (e.g 32 points) on envelopes - you must modify both "
              "gui-macro.xml and macro-internal-params.xml", 0),
              0u);
    // A condition's own steps count after the ones it inherits.
    EXPECT_NE(LoadError("<page><dest name=\"A\"" + steps + "><condition if=\"1\" param=\"B\" env_step1=\"0\"/></dest></page>")
                  .find("Does not support more than 31 steps"),
              std::string::npos);
}

TEST_F(ParamMappingInstrumentDataTest, TheOwnConditionTakesTheStepsOnce)
{
    std::string steps;
    for (int n = 1; n <= 20; ++n)
        steps += " env_step" + std::to_string(n) + "=\"" + std::to_string(n) + "\"";
    ASSERT_TRUE(Load("<page><dest name=\"A\" if=\"1\" param=\"B\"" + steps + "/></page>"));
    ASSERT_EQ(mEntries[0].mConditions.size(), 1u);
    EXPECT_EQ(mEntries[0].mConditions[0].mCurve, mEntries[0].mCurve);
}

TEST_F(ParamMappingInstrumentDataTest, DiscreteDestinationsComeFirst)
{
    EXPECT_TRUE(Load(R"(<page><dest name="A" env_step1="0"/><dest name="B"/></page>)"));
    EXPECT_EQ(LoadError(R"(<page><dest name="B"/><dest name="A" env_step1="0"/></page>)")
                  .rfind("[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping", 0),
              0u);
}

TEST_F(ParamMappingInstrumentDataTest, DisplayNamesLinksAndBipolarLists)
{
    EXPECT_FALSE(Load(R"(<page>
        <display param="Wave" display_name="Shape"/>
        <display param="Wave" display_name="Shape" cond_param="Mode" cond_discrete_value="2"/>
        <display param="Lonely"/>
        <for from="1" to="2">
            <display param="Osc IDX" display_name="Osc" cond_param="Sel IDX" cond_discrete_value="1"/>
            <display param="NoCond IDX" display_name="X" cond_param="Sel"/>
            <bipolar name="Pan IDX"/>
        </for>
        <for from="1"><bipolar name="Skipped"/></for>
        <link name="A" linked_param="B" linked_value="0.5" linked_param2="C"/>
        <link name="A" linked_param="B"/>
        <names name="Cutoff" display_param_name="Macro1_Name"/>
        <bipolar name="Tune"/>
    </page>)"));

    ASSERT_EQ(mData.mDisplayNames.size(), 4u);
    EXPECT_EQ(mData.mDisplayNames[0].mCondDiscreteValue, 0);
    EXPECT_EQ(mData.mDisplayNames[1].mCondDiscreteValue, 2);
    EXPECT_EQ(mData.mDisplayNames[2].mParam, "Osc 1");
    EXPECT_EQ(mData.mDisplayNames[2].mCondParam, "Sel 1");
    EXPECT_EQ(mData.mDisplayNames[3].mParam, "Osc 2");
    EXPECT_EQ(mData.mBipolar, (std::vector<std::string>{"Tune", "Pan 1", "Pan 2"}));
    ASSERT_EQ(mData.mLinks.size(), 1u);
    EXPECT_EQ(mData.mLinks[0].mLinkedValue, 0.5f);
    EXPECT_TRUE(mData.mLinks[0].mLinkedParam2.empty());
    ASSERT_EQ(mData.mDisplayParamNames.size(), 1u);
    EXPECT_TRUE(mLog.Contains("[XML] Mapping : For Node bad formed (from and to are mandatory)"));
}

TEST_F(ParamMappingInstrumentDataTest, DestinationsAddDerivedDisplayNames)
{
    ASSERT_TRUE(Load(R"(<page><dest name="A" display_name="Alpha" display_param_name="Macro1_Name" selectable="false">
        <condition if="X" param="B" value="1" display_name="Beta" else_param="C"/></dest></page>)"));
    EXPECT_FALSE(mEntries[0].mSelectable);
    ASSERT_EQ(mData.mDisplayNames.size(), 3u);
    EXPECT_EQ(mData.mDisplayNames[0].mParam, "B");
    EXPECT_EQ(mData.mDisplayNames[1].mParam, "C");
    EXPECT_EQ(mData.mDisplayNames[1].mDisplayName, "Beta");
    EXPECT_EQ(mData.mDisplayNames[2].mParam, "A");
    EXPECT_EQ(mData.mDisplayNames[2].mCondDiscreteValue, -1);
    ASSERT_EQ(mData.mDisplayParamNames.size(), 1u);
    EXPECT_EQ(mData.mDisplayParamNames[0].mDisplayParamName, "Macro1_Name");
}

TEST_F(ParamMappingInstrumentDataTest, ConditionsFollowTheCurrentValues)
{
    mInstrument.AddVstList("Mode", {"Saw", "Square", "Noise"});
    mInstrument.AddVstFloat("Level", 0.5f);
    mParams.SetSlotInstrument(0, mInstrument.GetId());
    ASSERT_TRUE(Load(R"(<page><dest name="Default">
        <condition if="Mode" param="SquareWidth" discrete_value="1" and_if="Level" and_greater_than="0.4"/>
        <condition if="Mode" param="NoiseColour" not_discrete_value="0" else_param="SawShape"/>
    </dest></page>)"));

    mParams.SetParamValue(kOriginHost, 0, ParamValue(0.5f)); // index 1
    EXPECT_EQ(Resolve(mEntries[0]).first, "SquareWidth");
    mParams.SetParamValue(kOriginHost, 1, ParamValue(0.2f));
    EXPECT_EQ(Resolve(mEntries[0]).first, "NoiseColour");
    mParams.SetParamValue(kOriginHost, 0, ParamValue(0.0f));
    EXPECT_EQ(Resolve(mEntries[0]).first, "SawShape");
}

TEST_F(ParamMappingInstrumentDataTest, AMissingParameterFallsBackToTheEntry)
{
    mParams.SetSlotInstrument(0, mInstrument.GetId());
    ASSERT_TRUE(Load(R"(<page><dest name="Default" min="0.1"><condition if="Missing" param="B" value="1"/>
        <condition if="1" param="C"/></dest></page>)"));
    const auto [name, curve] = Resolve(mEntries[0]);
    EXPECT_EQ(name, "Default");
    EXPECT_EQ(curve.mMin, "0.1");
    EXPECT_TRUE(mLog.Contains("ParamMappingMgr: Can't find parameter 'Missing' in slot 0"));
}

TEST_F(ParamMappingInstrumentDataTest, SampleActiveHoldsWhenTheSampleHasAPath)
{
    ParamDescriptor sample = TestInstrument::MakeFloatDescriptor("Sample", 0.0f);
    sample.mFlags.Set(ParamFlag::AudioSampleObject);
    const std::string empty = JuceNorvaneLib::ISamplesManager::AudioSample::ToString({});
    sample.mDefaultValue.SetData(empty.data(), empty.size());
    const uint32_t id = mInstrument.AddInternal(std::move(sample));
    mParams.SetSlotInstrument(0, mInstrument.GetId());
    ASSERT_TRUE(Load(R"(<page><dest name="Osc"><condition if="Sample" param="SampleStart" sample_active="1"/></dest></page>)"));
    ASSERT_TRUE(mEntries[0].mConditions.at(0).mSampleActive);

    EXPECT_EQ(Resolve(mEntries[0]).first, "Osc");
    const std::string kick =
        JuceNorvaneLib::ISamplesManager::AudioSample::ToString(JuceNorvaneLib::ISamplesManager::AudioSample("Kick.wav", 0));
    mParams.SetParamValue(kOriginHost, id, ParamValue(kick.data(), kick.size()));
    EXPECT_EQ(Resolve(mEntries[0]).first, "SampleStart");
}

} // namespace
