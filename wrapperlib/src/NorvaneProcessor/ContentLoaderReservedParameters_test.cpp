// The reserved VST and internal parameters every instrument gets, their MIDI controller
// assignments, and the check of the mandatory parameter series.
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "wrapperlib/src/NorvaneProcessor/testsupport/ContentFileFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using Norvane::WrapperLib::testing::ContentFileFixture;
using ::testing::HasSubstr;
using Options = Norvane::WrapperLib::testing::ContentFileFixture::Options;

namespace {

using ReservedTest = ContentFileFixture;

// The two mandatory parameters declared in the internal section, so that the VST section stays empty.
const std::string kMandatoryAsInternal =
    R"(<param name="VST3_CtrlAllSoundsOff"/><param name="VST3_CtrlAllNotesOff"/>)";

TEST_F(ReservedTest, ReservedVstIndicesWithoutDeclaredParameters)
{
    ASSERT_EQ(ReadSections("", kMandatoryAsInternal, Options().NoMandatory()), 1) << mLog.Text();
    const struct
    {
        const char* name;
        uint32_t index;
    } expected[] = {
        {"VST_ProgramChange_0", 0},  {"VST_ProgramChange_15", 15},   {"Select Preset Timeout", 16},
        {"Previous Preset", 27},     {"Next Preset", 28},            {"HardwareBackControl", 44},
        {"MPE_PitchBend_0", 45},     {"MPE_Brightness_15", 92},      {"MPE_GlobalBrightness", 93},
        {"MIDI CC helper 0 [1]", 94}, {"MIDI CC helper 129 [16]", 2173},
    };
    for (const auto& entry : expected)
        EXPECT_EQ(IndexOf(entry.name), entry.index) << entry.name;
    EXPECT_EQ(Descriptors().mVstParamDescriptors.size(), 2174u);
    EXPECT_EQ(Descriptors().mFirstMIDIHelper, 94u);

    const ParamDescriptor& programChange = Named("VST_ProgramChange_3");
    EXPECT_EQ(programChange.mHostFlags, kHostFlagProgramChange);
    EXPECT_EQ(programChange.GetItemCount(), 128u);
    EXPECT_EQ(programChange.mItemList->mNames.back(), "127");
    EXPECT_EQ(programChange.mFlags.GetBits(), 1u << 4); // IgnoreOnLoad alone
    EXPECT_EQ(programChange.mDefaultValue, ParamValue(0.0f));

    const ParamDescriptor& browse = Named("Browse Preset");
    EXPECT_EQ(browse.mDisplayName, "Navigate through presets");
    EXPECT_EQ(browse.mHostFlags, kHostFlagReadOnly);
    EXPECT_EQ(browse.mFlags.GetBits(), (1u << 4) | (1u << 16));
    EXPECT_EQ(browse.mDefaultValue, ParamValue(0.5f));
    EXPECT_EQ(Named("Next Preset").mDefaultValue, ParamValue(0.0f));
    EXPECT_EQ(Named("HW Controller Shift").mFlags.GetBits(), 1u << 4);

    const ParamDescriptor& pitchBend = Named("MPE_PitchBend_2");
    EXPECT_EQ(pitchBend.mHostFlags, kHostFlagMidiCCHelper);
    EXPECT_EQ(pitchBend.mTransmission, ParamTransmission::Processor);
    EXPECT_EQ(pitchBend.mProcessorParamName, "MPE_PitchBend_2");
    EXPECT_EQ(pitchBend.mMapping.GetMin(), -1.0f);
    EXPECT_EQ(Named("MPE_Aftertouch_2").mMapping.GetMin(), 0.0f);

    const ParamDescriptor& helper = Named("MIDI CC helper 7 [1]");
    EXPECT_EQ(helper.mFlags.GetBits(), 0u);
    EXPECT_EQ(helper.mDefaultValue, ParamValue(-1.0f));
    EXPECT_EQ(helper.mResetValue, -1.0f);
    EXPECT_EQ(helper.mTransmission, ParamTransmission::NotTransmitted);
}

TEST_F(ReservedTest, MpeAssignmentsAndDeclaredHostControllers)
{
    ASSERT_EQ(ReadSections(R"(<param name="VST3_PitchBend"/>)"), 1) << mLog.Text();
    const auto assigned = [&](int32_t channel, int32_t controller) -> std::optional<uint32_t> {
        return Descriptors().GetMidiControllerAssignment(channel, controller);
    };
    EXPECT_EQ(assigned(3, 129), IndexOf("MPE_PitchBend_3"));
    EXPECT_EQ(assigned(0, 128), IndexOf("MPE_Aftertouch_0"));
    EXPECT_EQ(assigned(15, 74), IndexOf("MPE_Brightness_15"));
    EXPECT_EQ(assigned(-1, 74), IndexOf("MPE_GlobalBrightness"));
    EXPECT_EQ(assigned(-1, 129), IndexOf("VST3_PitchBend"));
    EXPECT_FALSE(assigned(-1, 128).has_value()); // "VST3_AfterTouch" not declared
}

TEST_F(ReservedTest, SecondaryLoadHasNoMidiCcHelpers)
{
    ASSERT_EQ(ReadSections("", "", Options().Secondary().NoMandatory()), 1) << mLog.Text();
    EXPECT_EQ(Descriptors().mVstParamDescriptors.size(), 94u);
    EXPECT_FALSE(IndexOf("MIDI CC helper 0 [1]").has_value());
    // Without a list of controller names "MIDI Controller" offers "None" alone.
    EXPECT_EQ(Named("MIDI Controller").mItemList->mNames, std::vector<std::string>{"None"});
}

TEST_F(ReservedTest, ReservedInternalParameters)
{
    ASSERT_EQ(ReadSections("", R"(<param name="Own"/>)"), 1) << mLog.Text();
    EXPECT_EQ(Descriptors().mInternalParamDescriptors.size(), 1u + 63u);
    EXPECT_EQ(IndexOf("CPU"), 0x80000001u);
    EXPECT_EQ(IndexOf("__Mapped__0"), 0x80000006u);
    EXPECT_EQ(IndexOf("__HW_Mapped__19"), 0x80000006u + 39u);
    EXPECT_EQ(IndexOf("GlobalInputMidiChannel"), 0x80000000u + 63u);

    const ParamDescriptor& hostType = Named("PluginHostType");
    ASSERT_EQ(hostType.GetItemCount(), 48u);
    EXPECT_EQ(hostType.mItemList->mNames[0], "Unknown Host");
    EXPECT_EQ(hostType.mItemList->mNames[14], "DigitalPerformer");
    EXPECT_EQ(hostType.mItemList->mNames[38], "Studio One");
    EXPECT_EQ(hostType.mItemList->mNames[47], "Waveform");

    const ParamDescriptor& mapped = Named("__Mapped__4");
    EXPECT_EQ(mapped.mMappingFlags, static_cast<uint32_t>(kMappingFlagIsMappingParam));
    EXPECT_EQ(mapped.mDefaultValue.GetSize(), 4u);
    EXPECT_EQ(mapped.mFlags.GetBits(), 0x3u);

    const ParamDescriptor& channel = Named("MIDI Channel");
    EXPECT_EQ(channel.GetItemCount(), 17u);
    EXPECT_EQ(channel.mTextDesc, "Defines the instrument input MIDI channel");
    EXPECT_EQ(Named("MIDITakeOverMode").mDisplayName, "Fader Pick-Up Mode");
    EXPECT_EQ(Named("MIDITakeOverMode").mDefaultValue, ParamValue(1.0f));
    EXPECT_EQ(Named("PolyLimiter").mItemList->mValues.back(), 512);
    EXPECT_EQ(Named("PolyLimiter").mTransmission, ParamTransmission::Processor);
    EXPECT_EQ(Named("PolyBudget").GetItemCount(), 1001u);
    EXPECT_FALSE(Named("PolyMaxAllowedCPU").mHasItemList);
    EXPECT_EQ(Named("HardwareSendSoftConnect").mHostFlags, kHostFlagReadOnly);
    EXPECT_EQ(Named("Hardware Display").mDefaultValue.GetSize(), 1024u);
    EXPECT_EQ(Named("CPU").mHostFlags, kHostFlagCanAutomate);
}

TEST_F(ReservedTest, OrreryParamsOffDropsTheMappingSlots)
{
    ASSERT_EQ(ReadSections("", "", Options().Root(R"(version="1.0.0" orrery_params="0")")), 1) << mLog.Text();
    EXPECT_EQ(Descriptors().mInternalParamDescriptors.size(), 23u);
    EXPECT_FALSE(IndexOf("__Mapped__0").has_value());
    EXPECT_FALSE(IndexOf("__HW_Mapped__0").has_value());
}

TEST_F(ReservedTest, DeclaredReservedNames)
{
    ASSERT_EQ(ReadSections("", R"(<param name="CPU" defaultvalnorm="0.3"/>)"), 1) << mLog.Text();
    EXPECT_EQ(Named("CPU").mDefaultValue, ParamValue(0.3f));
    EXPECT_EQ(IndexOf("CPU"), 0x80000000u);
    const std::string warning = "Internal parameter CPU is automatically added on the ContentLoader - please remove it "
                                "from the param xml file";
    size_t warnings = 0;
    for (const std::string& line : mLog.Lines())
        warnings += line.find(warning) != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(Descriptors().mInternalParamDescriptors.size(), 63u);

    EXPECT_EQ(ReadSections("", R"(<param name="Preview Mode"/>)"), 2);
    EXPECT_THAT(ReadError(), HasSubstr(" : Preview Mode: duplicate parameter name.(")) << mLog.Text();
    EXPECT_EQ(ReadSections(R"(<param name="Browse Preset"/>)"), 2);
    EXPECT_THAT(ReadError(), HasSubstr(" : Browse Preset: duplicate parameter name.(")) << mLog.Text();
}

TEST_F(ReservedTest, KelbrinContentRenamesThePresetStepButtons)
{
    // Only a backslash separates the file name here, as in the Windows paths the rule was made for.
    ASSERT_EQ(ReadSections("", "", Options().File("x\\Kelbrin.xml")), 1) << mLog.Text();
    EXPECT_EQ(IndexOf("Unused"), 2u + 27u);
    EXPECT_EQ(IndexOf("Unused2"), 2u + 28u);
    EXPECT_FALSE(IndexOf("Previous Preset").has_value());
    EXPECT_FALSE(Named("Unused").mFlags.Has(ParamFlag::MidiAssignable));
    EXPECT_EQ(IndexOf("HW Controller Shift"), 2u + 29u);

    // With forward slashes only, the file name part is the whole path.
    ASSERT_EQ(ReadSections("", "", Options().File("Kelbrin.xml")), 1) << mLog.Text();
    EXPECT_EQ(IndexOf("Previous Preset"), 2u + 27u);
    EXPECT_FALSE(IndexOf("Unused").has_value());
}

TEST_F(ReservedTest, NoMainProcessor)
{
    const std::string body = R"(<rootnode version="1.0.0"><vst/><internal/></rootnode>)";
    EXPECT_EQ(ReadFile(mFolder.Write("noprocessor.xml", body), {}), 2);
    EXPECT_THAT(ReadError(), HasSubstr(" : No main processor !(wrapperlib/src/NorvaneProcessor/ContentLoader:"))
        << mLog.Text();
}

// ----- Mandatory parameters -----


TEST_F(ReservedTest, KeyboardNoteSeriesMustBeComplete)
{
    const std::string notes = R"(<block name="KeyboardNote" nbblock="127" underscore="0"><param name="" )"
                              R"(transmittedtoprocessor="0" vstnoflag="1"/></block>)";
    EXPECT_EQ(ReadSections(Norvane::WrapperLib::testing::kMandatoryVstParams + notes, "", Options().NoMandatory()), 2);
    EXPECT_TRUE(mLog.Contains("[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the "
                              "keyboard gui automatically"))
        << mLog.Text();
    EXPECT_TRUE(mLog.Contains("[XML] CheckNorvaneMandatoryParameterDescriptors failed, exit."));

    const std::string all = R"(<block name="KeyboardNote" nbblock="128" underscore="0"><param name="" )"
                            R"(transmittedtoprocessor="0" vstnoflag="1"/></block>)";
    EXPECT_EQ(ReadSections(Norvane::WrapperLib::testing::kMandatoryVstParams + all, "", Options().NoMandatory()), 1) << mLog.Text();

    const std::string colours = R"(<block name="NoteColor" nbblock="2" underscore="0"><param name="" datasize="4"/></block>)";
    EXPECT_EQ(ReadSections("", colours), 2);
    EXPECT_TRUE(mLog.Contains("[XML] One parameter NoteColor is defined")) << mLog.Text();
}

TEST_F(ReservedTest, HostMidiControlsAreMandatoryOnAPrimaryLoad)
{
    EXPECT_EQ(ReadSections(R"(<param name="VST3_CtrlAllNotesOff" savedinstate="1"/>)", "", Options().NoMandatory()), 2);
    EXPECT_TRUE(mLog.Contains("[XML] Cannot find mandatory parameter VST3_CtrlAllSoundsOff")) << mLog.Text();
    EXPECT_TRUE(Named("VST3_CtrlAllNotesOff").mFlags.Has(ParamFlag::SavedInState));

    EXPECT_EQ(ReadSections(R"(<param name="VST3_CtrlAllSoundsOff"/>)", "", Options().NoMandatory()), 2);
    EXPECT_TRUE(mLog.Contains("[XML] Cannot find mandatory parameter VST3_CtrlAllNotesOff")) << mLog.Text();

    // Both present: never saved, ignored on load; "PresetLoading" the same.
    ASSERT_EQ(ReadSections("", R"(<param name="PresetLoading" transmittedtoprocessor="0"/>)"), 1) << mLog.Text();
    for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff", "PresetLoading"})
    {
        const ParamFlags& flags = Named(name).mFlags;
        EXPECT_FALSE(flags.Has(ParamFlag::SavedInState)) << name;
        EXPECT_FALSE(flags.Has(ParamFlag::SavedInPreset)) << name;
        EXPECT_TRUE(flags.Has(ParamFlag::IgnoreOnLoad)) << name;
    }

    // A secondary load does not need them.
    EXPECT_EQ(ReadSections("", "", Options().Secondary().NoMandatory()), 1) << mLog.Text();
}

} // namespace
