// The parameter sections and the reader of one "param" element: sections, attribute filing,
// names and transmission, data defaults, mapping roles, default values, host flags and the
// automatable order of the VST list.
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/Samples/ISamplesManager.h"
#include "wrapperlib/src/NorvaneProcessor/ParamAttributes.h"
#include "wrapperlib/src/NorvaneProcessor/ParametersParsingHelper.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/ContentFileFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using Norvane::WrapperLib::testing::ContentFileFixture;
using ::testing::HasSubstr;

namespace {

class ParamReaderTest : public ContentFileFixture
{
protected:
    void SetUp() override
    {
        ContentFileFixture::SetUp();
        ProcessorDescriptors::GetInstance()->AddDescriptor(".\\m.dll", "Main", true);
        mInstrumentId = sNextInstrument++;
        mParsing = std::make_unique<ContentLoader::ParsingContext>(
            &InstrumentParamDescArray::GetInstance()->CreateInstrument(mInstrumentId), nullptr);
        mParsing->mNumericConstants = {{"ON", 1.0}, {"SIZE", 8.0}};
    }

    // One "param" element read on its own.
    ParamDescriptor Param(const std::string& xml, bool isVst = true,
                          const ContentLoader::ParamNamingContext& naming = {}, int32_t hostType = 0,
                          bool allowAssignableInternal = false, bool midiAssignableByDefault = true)
    {
        mDocuments.push_back(xml_tools::ParseString(xml, false));
        ContentLoader loader(mInstrumentId, true, {});
        loader.SetHostTypeDetector([hostType] { return hostType; });
        mParsing->mLoader = &loader;
        ParamDescriptor descriptor = ContentLoader::ReadParam(mDocuments.back()->GetRoot(), *mParsing, isVst, naming,
                                                              "Main", allowAssignableInternal, midiAssignableByDefault);
        mParsing->mLoader = nullptr;
        return descriptor;
    }

    std::string ParamError(const std::string& xml, bool isVst = true)
    {
        try
        {
            Param(xml, isVst);
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return {};
    }

    int32_t mInstrumentId = 0;
    std::unique_ptr<ContentLoader::ParsingContext> mParsing;
    std::vector<std::unique_ptr<XMLDocument>> mDocuments;
};

using SectionTest = ContentFileFixture;

// ----- Sections -----

TEST_F(SectionTest, EachSectionExactlyOnce)
{
    const std::string twoVst = R"(<rootnode version="1.0.0"><processor instance="Main" libname="m" libpath="." )"
                               R"(libpath64="."/><vst/><vst></vst><internal/></rootnode>)";
    EXPECT_EQ(ReadFile(mFolder.Write("twovst.xml", twoVst), {}), 2);
    EXPECT_THAT(ReadError(), HasSubstr(" : Only one vst node is allowed(")) << mLog.Text();

    const std::string noInternal = R"(<rootnode version="1.0.0"><processor instance="Main" libname="m" libpath="." )"
                                   R"(libpath64="."/><vst/></rootnode>)";
    EXPECT_EQ(ReadFile(mFolder.Write("nointernal.xml", noInternal), {}), 2);
    EXPECT_THAT(ReadError(), HasSubstr(" : Node (internal) required not defined (")) << mLog.Text();
    // Both sections are checked before anything is read.
    EXPECT_EQ(Descriptors().mVstParamDescriptors.size(), 0u);
}

TEST_F(SectionTest, VstAndInternalIndicesFollowTheDocumentThenTheReservedParameters)
{
    ASSERT_EQ(ReadSections(R"(<param name="A"/><param name="B"/>)", R"(<param name="Data" datasize="4"/>)"), 1)
        << mLog.Text();
    EXPECT_EQ(IndexOf("A"), 0u);
    EXPECT_EQ(IndexOf("B"), 1u);
    EXPECT_EQ(IndexOf("VST3_CtrlAllSoundsOff"), 2u);
    EXPECT_EQ(IndexOf("VST_ProgramChange_0"), 4u);
    EXPECT_EQ(IndexOf("Data"), 0x80000000u);
    EXPECT_EQ(IndexOf("CPU"), 0x80000001u);
    EXPECT_EQ(Descriptors().mVstParamDescriptors.size(), 4u + 2174u);
    EXPECT_EQ(Descriptors().mInternalParamDescriptors.size(), 1u + 63u);
    EXPECT_TRUE(mLog.Contains("[XML] Init Vst Reserved parameters done.")) << mLog.Text();
}

TEST_F(SectionTest, APrimaryLoadListsTheAutomatableVstParameters)
{
    ASSERT_EQ(ReadSections(R"(<param name="A"/><param name="B"/><param name="C" automatable="0"/>)"), 1) << mLog.Text();
    EXPECT_TRUE(mLog.Contains("VST Parameters:\n0: A\n1: B\n")) << mLog.Text();
    EXPECT_FALSE(mLog.Contains("2: C"));
}

TEST_F(SectionTest, CountParamsCountsBlocksIncludesAndTrueConditions)
{
    mFolder.Write("part.xml", R"(<rootnode><constants><double name="PARTS" value="2"/></constants>)"
                              R"(<param name="P1"/><block name="Q" nbblock="PARTS"><param name="x"/></block></rootnode>)");
    auto document = xml_tools::ParseString(
        R"(<vst><param name="a"/><block name="B" nbblock="N"><param name="x"/><param name="y"/>)"
        R"(<block name="C" nbblock="2"><param name="z"/></block></block>)"
        R"(<if constant="N-3"><param name="never"/></if><if constant="N-2"><param name="once"/></if>)"
        R"(<if constant="N/3"/>)"
        R"(<xmlfile_parameters filename="part.xml"/><item_list name="ignored"/></vst>)",
        false);
    ContentLoader::ParsingContext context(nullptr, nullptr);
    context.mCurrentFile = mFolder / "content.xml";
    context.mNumericConstants = {{"N", 3.0}};
    // 1 + 3 * (2 + 2) + 0 + 1 + 0 + (1 + 2) = 17
    EXPECT_EQ(ContentLoader::CountParams(document->GetRoot(), context), 17u);
    EXPECT_EQ(context.mNumericConstants.at("PARTS"), 2.0);

    auto negative = xml_tools::ParseString(R"(<vst><block name="B" nbblock="0-2"/></vst>)", false);
    try
    {
        ContentLoader::CountParams(negative->GetRoot(), context);
        ADD_FAILURE();
    }
    catch (const CException& error)
    {
        EXPECT_THAT(error.what(), HasSubstr("Bad nbblock in block B: -2"));
    }
}

// ----- Attributes -----

TEST(ParamAttributeIndex, EightyOneNamesInTheirOrder)
{
    EXPECT_EQ(ParamAttributeIndex().size(), 81u);
    EXPECT_EQ(GetParamAttributeName(kAttrName), "name");
    EXPECT_EQ(GetParamAttributeName(kAttrHistoryIgnoreFromUI), "historyignorefromUI");
    EXPECT_EQ(GetParamAttributeName(80), "trigger_transition");
    EXPECT_EQ(ParamAttributeIndex().at("can-lose-message-from-processor"), kAttrCanLoseMessageFromProcessor);
    EXPECT_EQ(ParamAttributeIndex().at("mapping-precision-finetune"), 73u);
    EXPECT_EQ(&ParamAttributeIndex(), &ParamAttributeIndex());
}

TEST_F(ParamReaderTest, UnknownAttributesAreIgnoredAndTheLaterRepeatWins)
{
    const ParamDescriptor descriptor =
        Param(R"(<param name="Cutoff" unit="Hz" colour="red" defaultvalnrom="0.9" unit="dB" text_desc="t"/>)");
    EXPECT_EQ(descriptor.mName, "Cutoff");
    EXPECT_EQ(descriptor.mUnit, "dB");
    EXPECT_EQ(descriptor.mDefaultValue, ParamValue(0.5f));
    EXPECT_EQ(descriptor.mTextDesc, "t");
    EXPECT_EQ(descriptor.mProcessorParamName, "Cutoff");
    EXPECT_EQ(descriptor.mProcessorId, 0);
    EXPECT_EQ(descriptor.mHostFlags, kHostFlagCanAutomate);
    EXPECT_EQ(descriptor.mFlags.GetBits(), ParamFlags::kDefaultBits);
}

TEST_F(ParamReaderTest, NamesInsideABlockCopy)
{
    ContentLoader::ParamNamingContext naming;
    naming.mInBlockNodeName = "Osc1";
    naming.mInBlockDisplayName = "Osc 1";
    naming.mParentGroupName = "Oscillators";
    naming.mGroupName = "Osc 1";

    const ParamDescriptor plain = Param(R"(<param name="Level"/>)", true, naming);
    EXPECT_EQ(plain.mName, "Osc1_Level");
    EXPECT_EQ(plain.mDisplayName, "Osc 1 Level");
    EXPECT_EQ(plain.mProcessorParamName, "Osc1_Level");
    EXPECT_EQ(plain.mParentGroupName, "Oscillators");
    EXPECT_EQ(plain.mGroupName, "Osc 1");

    const ParamDescriptor own = Param(R"(<param name="" display_name="Shape IDX_Osc" short_display_name="S IDX_Osc")"
                                      R"( processor_paramname="shape" group_name="Mine"/>)",
                                      true, naming);
    EXPECT_EQ(own.mName, "Osc1");
    EXPECT_EQ(own.mDisplayName, "Osc 1 Shape 1");
    EXPECT_EQ(own.mShortDisplayName, "S 1");
    EXPECT_EQ(own.mProcessorParamName, "Osc1_shape");
    EXPECT_EQ(own.mGroupName, "Mine");

    naming.mUnderscore = false;
    naming.mInBlockProcName = "O1";
    const ParamDescriptor joined = Param(R"(<param name="Fine" processor_paramname="fine"/>)", true, naming);
    EXPECT_EQ(joined.mName, "Osc1Fine");
    EXPECT_EQ(joined.mProcessorParamName, "O1fine");

    naming.mInBlockProcName.clear();
    naming.mBlockProcNameNoPrefix = true;
    EXPECT_EQ(Param(R"(<param name="Fine" processor_paramname="fine"/>)", true, naming).mProcessorParamName, "fine");

    EXPECT_THAT(ParamError(R"(<param display_name="x"/>)"), HasSubstr("Attribute (name) required not defined"));
    EXPECT_THAT(ParamError(R"(<param name="P" processor_instance="Other"/>)"),
                HasSubstr("Processor name not defined Other"));
}

TEST_F(ParamReaderTest, TransmissionAttributes)
{
    const ParamDescriptor local =
        Param(R"(<param name="Local" transmittedtoprocessor="0" processor_paramname="engine"/>)");
    EXPECT_EQ(local.mTransmission, ParamTransmission::NotTransmitted);
    EXPECT_EQ(local.mProcessorParamName, "");
    EXPECT_EQ(Param(R"(<param name="Sent" transmittedtoprocessor="1"/>)").mTransmission,
              ParamTransmission::Processor);

    struct Case
    {
        const char* xml;
        const char* error;
    };
    const Case cases[] = {
        {R"(<param name="L" transmittedtoprocessor="0" preprocessor="1"/>)",
         "L: `preprocessor` param MUST have transmittedtoprocessor=\"1\""},
        {R"(<param name="L" transmittedtoprocessor="0" shared_by_pre_and_processor="0"/>)",
         "L: `shared_by_pre_and_processor` param MUST have transmittedtoprocessor=\"1\""},
        {R"(<param name="L" preprocessor="1" shared_by_pre_and_processor="1"/>)",
         "L: `shared_by_pre_and_processor=\"1\"` and `processor=\"1\"` are exclusive"},
        {R"(<param name="L" send_to_prepro_during_transition="0"/>)",
         "L: `send_to_prepro_during_transition=\"1\"` requires to have `preprocessor=\"1\"` or "
         "`shared_by_pre_and_processor=\"1\"`"},
        {R"(<param name="L" transmittedtoprocessor="0" trigger_transition="0"/>)",
         "L: `trigger_transition=\"1\"` requires to be sent to processor or preprocessor"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ParamError(c.xml), HasSubstr(c.error)) << c.xml;

    // The two transition attributes count by presence, whatever their value.
    const ParamDescriptor pre =
        Param(R"(<param name="P" preprocessor="1" send_to_prepro_during_transition="0" trigger_transition="0"/>)");
    EXPECT_EQ(pre.mTransmission, ParamTransmission::PreProcessor);
    EXPECT_TRUE(pre.mSendToPreproDuringTransition);
    EXPECT_TRUE(pre.mTriggerTransition);
    EXPECT_EQ(Param(R"(<param name="S" shared_by_pre_and_processor="1"/>)").mTransmission,
              ParamTransmission::SharedByPreAndProcessor);
}

// ----- Data defaults -----

std::vector<uint8_t> Bytes(const ParamValue& value)
{
    return std::vector<uint8_t>(value.GetData(), value.GetData() + value.GetSize());
}

TEST_F(ParamReaderTest, DataDefaults)
{
    EXPECT_EQ(Bytes(Param(R"(<param name="Z" datasize="4" datainittype="nonsense"/>)", false).mDefaultValue),
              std::vector<uint8_t>(4, 0));
    EXPECT_EQ(Bytes(Param(R"(<param name="B" datasize="SIZE/2" datainittype="byte" datainitval="7"/>)", false)
                        .mDefaultValue),
              std::vector<uint8_t>(4, 7));
    EXPECT_EQ(Bytes(Param(R"(<param name="L" datasize="3" datainittype="bytes" datainitval="1,2,,255"/>)", false)
                        .mDefaultValue),
              (std::vector<uint8_t>{1, 2, 255}));
    const ParamDescriptor floats = Param(R"(<param name="F" datasize="8" datainitval="0.25"/>)", false);
    ASSERT_EQ(floats.mDefaultValue.GetSize(), 8u);
    float second = 0.0f;
    std::memcpy(&second, floats.mDefaultValue.GetData() + 4, sizeof(float));
    EXPECT_EQ(second, 0.25f);
    const ParamDescriptor text =
        Param(R"(<param name="T" datainittype="string" datainitval="abc" transmittedtoprocessor="0" variablesize="1"/>)",
              false);
    EXPECT_EQ(Bytes(text.mDefaultValue), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_TRUE(text.mFlags.Has(ParamFlag::VariableSize));
    // On a listed parameter "variablesize" is not read.
    EXPECT_FALSE(Param(R"(<param name="I" variablesize="1"><item text="a"/></param>)").mFlags.Has(ParamFlag::VariableSize));
}

TEST_F(ParamReaderTest, DataDefaultFaults)
{
    struct Case
    {
        const char* xml;
        bool isVst;
        const char* error;
    };
    const Case cases[] = {
        {R"(<param name="F" datasize="6" datainitval="1.0"/>)", false,
         "F: When using datainitval, the datasize should be a multiple of 4"},
        {R"(<param name="L" datasize="3" datainittype="bytes" datainitval="1,,2"/>)", false,
         "L: you need to provide as many values as there are bytes in the data. Expected `3` but found `2`"},
        {R"(<param name="L" datasize="2" datainittype="bytes" datainitval="1,256"/>)", false,
         "L: bytes datainitval must be between 0 and 255."},
        {R"(<param name="B" datasize="2" datainittype="byte" datainitval="-1"/>)", false,
         "B: byte datainitval must be between 0 and 255."},
        {R"(<param name="U" datasize="2" datainittype="word" datainitval="1"/>)", false,
         "U: unknown value `word` for attribute `datainittype`"},
        {R"(<param name="V" datasize="4"/>)", true, "Param Data not allowed in vst params V"},
        {R"(<param name="S" datainittype="string"/>)", true, "Param Data not allowed in vst params S"},
        {R"(<param name="N" datasize="1-5"/>)", false, "N: datasize must not be negative (-4)"},
        {R"(<param name="W" datasize="4" variablesize="1"/>)", false,
         "W: variablesize param MUST have transmittedtoprocessor=\"0\""},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ParamError(c.xml, c.isVst), HasSubstr(c.error)) << c.xml;
}

// ----- MIDI, mapping roles, defaults -----

TEST_F(ParamReaderTest, MidiAssignability)
{
    EXPECT_FALSE(Param(R"(<param name="A" midiassignable="0"/>)").mFlags.Has(ParamFlag::MidiAssignable));
    EXPECT_TRUE(Param(R"(<param name="A"/>)").mFlags.Has(ParamFlag::MidiAssignable));
    EXPECT_FALSE(Param(R"(<param name="A"/>)", true, {}, 0, false, false).mFlags.Has(ParamFlag::MidiAssignable));
    EXPECT_FALSE(Param(R"(<param name="I"/>)", false).mFlags.Has(ParamFlag::MidiAssignable));
    EXPECT_TRUE(Param(R"(<param name="I" midiassignable="1"/>)", false, {}, 0, true).mFlags.Has(ParamFlag::MidiAssignable));
    EXPECT_THAT(ParamError(R"(<param name="I" midiassignable="0"/>)", false),
                HasSubstr("An internal parameter cannot be midiassignable : I"));
}

TEST_F(ParamReaderTest, MappingRoles)
{
    ContentLoader::ParamNamingContext naming;
    naming.mInBlockNodeName = "Macro3";
    const ParamDescriptor source = Param(
        R"(<param name="Amount" mappable="0" mapping_param="Map_IDX_Macro" nb_mapping="SIZE" mapped_slot="IDX_Macro"/>)",
        true, naming);
    EXPECT_EQ(source.mMappingFlags, static_cast<uint32_t>(kMappingFlagMapAssignable));
    EXPECT_EQ(source.mMappingParamName, "Map_3");
    EXPECT_EQ(source.mNbMapping, 8u);
    EXPECT_EQ(source.mMappedSlot, 3);

    const ParamDescriptor slot = Param(R"(<param name="M" is_mapping_param="1" mappable_param="X"/>)", false);
    EXPECT_EQ(slot.mMappingFlags, static_cast<uint32_t>(kMappingFlagIsMappingParam));
    EXPECT_EQ(Bytes(slot.mDefaultValue), std::vector<uint8_t>(4, 0xFF));

    const ParamDescriptor amount =
        Param(R"(<param name="A" is_mapping_amount_param="0" mappable_param="X" mapping_index="SIZE-1"/>)", false);
    EXPECT_EQ(amount.mMappingFlags, 0u);
    EXPECT_EQ(amount.mMappingIndex, 7);

    EXPECT_THAT(ParamError(R"(<param name="A" mappable="0"/>)"),
                HasSubstr("Attribute (mapping_param) required not defined"));
    EXPECT_THAT(ParamError(R"(<param name="A" is_mapping_maxvalue_param="0" mappable_param="X"/>)"),
                HasSubstr("Attribute (mapping_index) required not defined"));
    EXPECT_THAT(ParamError(R"(<param name="A" is_mapping_param="1" is_mapping_minvalue_param="1" mappable_param="X")"
                           R"( mapping_index="1"/>)"),
                HasSubstr("Param A can't have is_mapping_param and is_mapping_minvalue_param at the same time."));
    EXPECT_THAT(ParamError(R"(<param name="A" is_macro_name_param="0"/>)"),
                HasSubstr("Parameter with is_macro_name_param must be a data parameter. (requires attribute datasize)"));
}

TEST_F(ParamReaderTest, DefaultAndResetValues)
{
    const ParamDescriptor normalised = Param(R"(<param name="A" defaultvalnorm="0.25" resetvalnorm="0.75"/>)");
    EXPECT_EQ(normalised.mDefaultValue, ParamValue(0.25f));
    EXPECT_EQ(normalised.mResetValue, 0.75f);
    const ParamDescriptor evaluated = Param(R"(<param name="A" defaultvalnormeval="1/SIZE"/>)");
    EXPECT_EQ(evaluated.mDefaultValue, ParamValue(0.125f));
    EXPECT_EQ(evaluated.mResetValue, 0.125f);
    const ParamDescriptor mapped =
        Param(R"(<param name="A" mapping="linear" mapping-min="-10" mapping-max="10" defaultvalmapped="5"/>)");
    EXPECT_EQ(mapped.mDefaultValue, ParamValue(0.75f));
    EXPECT_EQ(Param(R"(<param name="A" defaultvalnorm="x"/>)").mDefaultValue, ParamValue(0.0f));

    EXPECT_THAT(ParamError(R"(<param name="A" defaultvalnorm="0" defaultvalnormeval="0"/>)"),
                HasSubstr("Param A: can't have both defaultvalnorm and defaultvalnormeval."));
    EXPECT_THAT(ParamError(R"(<param name="A" defaultvalnorm="0" defaultvalmapped="0"/>)"),
                HasSubstr("Param A: can't have both defaultvalnorm and defaultvalmapped."));
}

// ----- Host flags -----

TEST_F(ParamReaderTest, HostFlagsAndStudioOne)
{
    struct Case
    {
        const char* attributes;
        uint32_t flags;
        uint32_t flagsUnderStudioOne;
    };
    const Case cases[] = {
        {"", 0x1, 0x1},
        {R"(automatable="0")", 0x2, 0x0},
        {R"(automatable="ON-1")", 0x2, 0x0},
        {R"(bypass="1")", 0x10001, 0x10001},
        {R"(bypass="1" automatable="0")", 0x2, 0x10000},
        {R"(automatable="1")", 0x1, 0x1},
        {R"(vstnoflag="1")", 0x0, 0x0},
        {R"(midicc="yes")", 0x400, 0x400},
        {R"(ismetervalue="1")", 0x802, 0x802},
        {R"(isprogramchange="1")", 0x8000, 0x8000},
        {R"(isprogramchange="0")", 0x1, 0x1},
    };
    for (const Case& c : cases)
    {
        const std::string xml = std::string("<param name=\"P\" ") + c.attributes + "/>";
        EXPECT_EQ(Param(xml).mHostFlags, c.flags) << xml;
        EXPECT_EQ(Param(xml, true, {}, ContentLoader::kHostTypeStudioOne).mHostFlags, c.flagsUnderStudioOne) << xml;
    }
    const ParamDescriptor meter = Param(R"(<param name="P" ismetervalue="1"/>)");
    EXPECT_TRUE(meter.mFlags.Has(ParamFlag::NotSetModified));
    EXPECT_FALSE(meter.mFlags.Has(ParamFlag::SavedInState));
    EXPECT_EQ(Param(R"(<param name="I"/>)", false).mHostFlags, 0u);
    EXPECT_EQ(Param(R"(<param name="I" automatable="0"/>)", false).mHostFlags, 0x2u);
    EXPECT_TRUE(mLog.Contains("Useless parameters CanAutomate for param P")) << mLog.Text();
}

TEST_F(ParamReaderTest, HostFlagFaults)
{
    struct Case
    {
        const char* xml;
        bool isVst;
        const char* error;
    };
    const Case cases[] = {
        {R"(<param name="P" bypass="1" vstnoflag="1"/>)", true,
         "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive."},
        {R"(<param name="P" automatable="1" isprogramchange="0"/>)", true,
         "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive."},
        {R"(<param name="P" vstnoflag="true"/>)", true, "Useless parameters vstnoflag"},
        {R"(<param name="P" bypass="0"/>)", true, "Useless parameters bypass"},
        {R"(<param name="P" midicc="0"/>)", true, "Useless parameters IsMidiCCHelper"},
        {R"(<param name="P" ismetervalue="0"/>)", true, "Useless parameters metervalue"},
        {R"(<param name="I" vstnoflag="1"/>)", false, "Internal parameter I can't have vst flags."},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ParamError(c.xml, c.isVst), HasSubstr(c.error)) << c.xml;
}

// ----- Storage and other attributes -----

TEST_F(ParamReaderTest, StorageAndBehaviourAttributes)
{
    const ParamDescriptor pref = Param(R"(<param name="P" savedinpreffile="${ON}" unit="noUnit" rpnscalefactor="0")"
                                       R"( stream="3" hide-on-mono="1" realtimemidi="ON" singleid="IDX_Part" enginelistener="1"/>)",
                                       true, [] {
                                           ContentLoader::ParamNamingContext naming;
                                           naming.mInBlockNodeName = "Part4";
                                           return naming;
                                       }());
    EXPECT_TRUE(pref.mFlags.Has(ParamFlag::SavedInPrefFile));
    EXPECT_TRUE(pref.mFlags.Has(ParamFlag::NotSetModified));
    EXPECT_FALSE(pref.mFlags.Has(ParamFlag::SavedInState));
    EXPECT_FALSE(pref.mFlags.Has(ParamFlag::SavedInPreset));
    EXPECT_EQ(pref.mUnit, "");
    EXPECT_EQ(pref.mRpnScaleFactor, 1.0f);
    EXPECT_TRUE(pref.mIsStream);
    EXPECT_EQ(pref.mStreamIndex, 3);
    EXPECT_TRUE(pref.mFlags.Has(ParamFlag::HideOnMono));
    EXPECT_TRUE(pref.mFlags.Has(ParamFlag::RealtimeMidi));
    EXPECT_EQ(pref.mSingleId, 3); // copy number minus one
    EXPECT_TRUE(pref.mEngineListener);

    const ParamDescriptor both = Param(R"(<param name="P" optimizesaveload="1" savedinstate="0"/>)");
    EXPECT_TRUE(both.mFlags.Has(ParamFlag::OptimizeSave));
    EXPECT_TRUE(both.mFlags.Has(ParamFlag::OptimizeLoad));
    EXPECT_FALSE(both.mFlags.Has(ParamFlag::SavedInState));

    EXPECT_THAT(ParamError(R"(<param name="P" optimizesaveload="1" optimizeload="0"/>)"),
                HasSubstr("P: Can't have optimizeload if optimizesaveload is present."));
    EXPECT_THAT(ParamError(R"(<param name="P" ignoreonload="1" optimizeload="0"/>)"),
                HasSubstr("P: Can't have optimizeload and ignoreonload on a parameter."));
    EXPECT_THAT(ParamError(R"(<param name="P" savedinstate="2"/>)"),
                HasSubstr("Invalid argument for attribute savedinstate in node P"));
    EXPECT_THAT(ParamError(R"(<param name="P" stream="x"/>)"), HasSubstr("invalid stoi argument"));
}

TEST_F(ParamReaderTest, AudioSampleParameters)
{
    const ParamDescriptor object = Param(
        R"(<param name="S" is_audio_sample_object="1" default_sample_path="Kick.wav" transmittedtoprocessor="0"/>)", false);
    EXPECT_TRUE(object.mFlags.Has(ParamFlag::AudioSampleObject));
    EXPECT_TRUE(object.mFlags.Has(ParamFlag::VariableSize));
    const std::string archive = JuceNorvaneLib::ISamplesManager::AudioSample::ToString(
        JuceNorvaneLib::ISamplesManager::AudioSample("Kick.wav", 0));
    EXPECT_EQ(Bytes(object.mDefaultValue), std::vector<uint8_t>(archive.begin(), archive.end()));

    const ParamDescriptor path = Param(R"(<param name="P" is_audio_sample_path="1"/>)", false);
    EXPECT_TRUE(path.mFlags.Has(ParamFlag::AudioSamplePath));
    EXPECT_EQ(path.mDefaultValue.GetSize(), 260u);

    EXPECT_THAT(ParamError(R"(<param name="S" is_audio_sample_object="1"/>)", false),
                HasSubstr("S: audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\""));
    EXPECT_THAT(ParamError(R"(<param name="P" is_audio_sample_path="1" default_sample_path="a.wav"/>)", false),
                HasSubstr("P: default_sample_path must be on the audio_sample_object, not on the audio_sample_path."));
}

// ----- Adding to the descriptor set -----

TEST_F(SectionTest, AutomatableParametersComeFirst)
{
    EXPECT_EQ(ReadSections(R"(<param name="X" automatable="0"/><param name="Y"/>)"), 2);
    EXPECT_THAT(ReadError(),
                HasSubstr(" : Parameter Y can't be automatable because the previous parameter  is non automatable.("))
        << mLog.Text();
    // The internal section starts over.
    EXPECT_EQ(ReadSections("", R"(<param name="A"/><param name="B"/>)"), 1) << mLog.Text();
}

TEST_F(SectionTest, DeclaredVst3ControllersAreBound)
{
    ASSERT_EQ(ReadSections(R"(<param name="VST3_CtrlModWheel"/>)"), 1) << mLog.Text();
    EXPECT_EQ(Named("VST3_CtrlModWheel").mHostFlags, 0u);
    EXPECT_EQ(Descriptors().GetMidiChannelParam(1, 17), IndexOf("VST3_CtrlModWheel"));
    EXPECT_EQ(Descriptors().GetMidiChannelParam(120, 17), IndexOf("VST3_CtrlAllSoundsOff"));
    EXPECT_FALSE(Descriptors().GetMidiChannelParam(2, 17).has_value());
}

TEST_F(SectionTest, PluginEnabledIsDeprecatedButKept)
{
    ASSERT_EQ(ReadSections(R"(<param name="PluginEnabled"/>)"), 1) << mLog.Text();
    EXPECT_TRUE(IndexOf("PluginEnabled").has_value());
    EXPECT_TRUE(mLog.Contains("Deprecated mandatory parameter PluginEnabled found in xml parameters file, consider "
                              "removing it."));
}

} // namespace
