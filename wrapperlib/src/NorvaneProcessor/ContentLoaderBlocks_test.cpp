// The walk of a parameter section: block copies and their names, display names, processor names
// and groups, included parameter files, conditionals, refused elements, and the IDX_ substitution.
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/ContentFileFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using Norvane::WrapperLib::testing::ContentFileFixture;
using ::testing::HasSubstr;

namespace {

class BlockTest : public ContentFileFixture
{
protected:
    // The names of the declared VST parameters, in index order (the mandatory pair excluded).
    std::vector<std::string> VstNames()
    {
        std::vector<std::string> names;
        for (const ParamDescriptor& descriptor : Descriptors().mVstParamDescriptors)
        {
            if (descriptor.mName == "VST3_CtrlAllSoundsOff")
                break;
            names.push_back(descriptor.mName);
        }
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(BlockTest, NestedBlocksJoinTheirNames)
{
    ASSERT_EQ(ReadSections(R"(<block name="Osc" nbblock="2"><block name="Env" nbblock="2"><param name="Attack"/>)"
                           R"(</block></block>)"),
              1)
        << mLog.Text();
    EXPECT_EQ(VstNames(), (Names{"Osc1_Env1_Attack", "Osc1_Env2_Attack", "Osc2_Env1_Attack", "Osc2_Env2_Attack"}));

    ASSERT_EQ(ReadSections(R"(<block name="Osc" nbblock="1" underscore="0" firstblock="5"><block name="Env" nbblock="2">)"
                           R"(<param name=""/></block></block>)"),
              1)
        << mLog.Text();
    EXPECT_EQ(VstNames(), (Names{"OscEnv1", "OscEnv2"}));

    // Inside copy Osc1 of an outer block without underscore.
    ASSERT_EQ(ReadSections(R"(<block name="Osc" nbblock="2" underscore="0"><block name="Env" nbblock="2">)"
                           R"(<param name=""/></block></block>)"),
              1);
    EXPECT_EQ(VstNames(), (Names{"Osc1Env1", "Osc1Env2", "Osc2Env1", "Osc2Env2"}));
}

TEST_F(BlockTest, CopyNumbersAndCopyNames)
{
    // The constant and the list come from the root.
    const std::string definitions = R"(<constants><double name="COUNT" value="3"/></constants>)"
                                    R"(<item_list name="LfoNames"><item text="Slow"/><item text="Fast"/></item_list>)";
    const std::string body = R"(<rootnode version="1.0.0"><processor instance="Main" libname="m" libpath="." libpath64="."/>)" +
                             definitions +
                             R"(<vst><block name="Osc" nbblock="COUNT" firstblock="0" block2_name="Sub"><param name="L"/></block>)"
                             R"(<block name="None" nbblock="0"><param name="L"/></block>)"
                             R"(<block name="Lfo" name_list="LfoNames" nbblock="2"><param name=""/></block>)" +
                             Norvane::WrapperLib::testing::kMandatoryVstParams + "</vst><internal/></rootnode>";
    ASSERT_EQ(ReadFile(mFolder.Write("copies.xml", body), {}), 1) << mLog.Text();
    EXPECT_EQ(VstNames(), (Names{"Osc0_L", "Sub_L", "Osc2_L", "Slow", "Fast"}));
}

TEST_F(BlockTest, DisplayNamesAndGroups)
{
    ASSERT_EQ(ReadSections(R"(<block name="Voice" display_name="Voice " nbblock="2"><param name="Level"/></block>)"
                           R"(<block name="Part" nbblock="2"><block name="Env" display_name="Env IDX_Part" nbblock="1">)"
                           R"(<param name="A" display_name="Attack IDX_Part"/></block></block>)"
                           R"(<block name="" group_name="Global"><param name="Volume"/></block>)"
                           R"(<block name="Fx" parent_group_name="Effects" block_procname="fx" nbblock="2">)"
                           R"(<param name="Mix" processor_paramname="mix"/></block>)"),
              1)
        << mLog.Text();
    EXPECT_EQ(VstNames(), (Names{"Voice1_Level", "Voice2_Level", "Part1_Env_A", "Part2_Env_A", "Volume", "Fx1_Mix",
                                 "Fx2_Mix"}));
    EXPECT_EQ(Named("Voice1_Level").mDisplayName, "Voice 1 Level");
    EXPECT_EQ(Named("Voice2_Level").mParentGroupName, "Voice 2");
    EXPECT_EQ(Named("Part2_Env_A").mDisplayName, "Part2 Env 2 Attack 2");
    EXPECT_EQ(Named("Part2_Env_A").mParentGroupName, "Part2");
    EXPECT_EQ(Named("Part2_Env_A").mGroupName, "Env 2");
    EXPECT_EQ(Named("Volume").mDisplayName, "Volume");
    EXPECT_EQ(Named("Volume").mParentGroupName, "Global");
    EXPECT_EQ(Named("Fx2_Mix").mProcessorParamName, "fx2_mix");
    EXPECT_EQ(Named("Fx2_Mix").mParentGroupName, "Effects");
    EXPECT_EQ(Named("Fx2_Mix").mGroupName, "Fx2");
}

TEST_F(BlockTest, IncludedParameterFilesAndConditionals)
{
    mFolder.Write("parts/env.xml", R"(<rootnode><item_list name="Shapes"><item text="Lin"/><item text="Exp"/></item_list>)"
                                   R"(<param name="Shape"><item_list name="Shapes"/></param><param name="Time"/></rootnode>)");
    ASSERT_EQ(ReadSections(R"(<block name="Env" nbblock="1"><xmlfile_parameters filename="parts/env.xml"/></block>)"
                           R"(<if constant="1"><param name="Yes"/></if><if constant="0"><param name="No"/></if>)"
                           R"(<constants/><mapping-table name="T" values="0 1"/>)"),
              1)
        << mLog.Text();
    EXPECT_EQ(VstNames(), (Names{"Env_Shape", "Env_Time", "Yes"}));
    EXPECT_EQ(Named("Env_Shape").GetItemCount(), 2u);
}

TEST_F(BlockTest, BlockFaults)
{
    struct Case
    {
        const char* vst;
        const char* error;
    };
    const Case cases[] = {
        {R"(<params name="x"/>)", " : Node not enabled params under parent vst("},
        {R"(<block name="B">text</block>)", " : Node not enabled  under parent block("},
        {R"(<block nbblock="2"/>)", " : Attribute (name) required not defined("},
        {R"(<block name="B" nbblock="0-1"/>)", " : Bad nbblock in block B: -1("},
        {R"(<block name="B" nbblock="2" name_list="Missing"/>)", " : can't find item_list Missing for block B("},
        {R"(<block name="B" nbblock="2" underscore="maybe"/>)", " : Invalid argument for attribute underscore in node block"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ReadSections(c.vst), 2) << c.vst;
        EXPECT_THAT(ReadError(), HasSubstr(c.error)) << c.vst;
    }
}

TEST(ReplaceBlockIndices, Substitution)
{
    struct Case
    {
        const char* text;
        const char* name;
        int32_t offset;
        const char* result;
    };
    const Case cases[] = {
        {"IDX_Osc", "Osc12_Env3", 0, "12"},
        {"IDX_Osc", "Osc12_Env3", -1, "11"},
        {"IDX_Env", "Envelope_Env2", 0, "2"},
        {"Osc IDX_Osc Env IDX_Env", "Osc1_Env2", 0, "Osc 1 Env 2"},
        {"IDX_OscIDX_Env", "Osc1_Env2", 0, "12"},
        {"no token", "Osc1", 0, "no token"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceBlockIndices(c.text, c.name, c.offset), c.result) << c.text << " in " << c.name;

    const auto error = [](const std::string& text, const std::string& name) {
        try
        {
            ReplaceBlockIndices(text, name, 0);
        }
        catch (const CException& exception)
        {
            return std::string(exception.what());
        }
        return std::string();
    };
    EXPECT_THAT(error("Env IDX_", "Osc1"), HasSubstr("Empty block name in 'Env IDX_' for parameter Osc1"));
    EXPECT_THAT(error("IDX_Lfo", "Osc1_Lfo"), HasSubstr("Couldn't find idx in block Lfo for parameter Osc1_Lfo"));
    EXPECT_THAT(error("IDX_Osc", "Osc99999999999"), HasSubstr("Bad block index for parameter Osc99999999999: 99999999999"));
}

} // namespace
