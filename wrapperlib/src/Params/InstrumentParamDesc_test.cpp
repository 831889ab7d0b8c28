#include "wrapperlib/src/Params/InstrumentParamDesc.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

ParamDescriptor Descriptor(const std::string& name, uint32_t flagBits = ParamFlags::kDefaultBits)
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    descriptor.mFlags = ParamFlags::FromBits(flagBits);
    return descriptor;
}

constexpr uint32_t Bit(ParamFlag flag)
{
    return 1u << static_cast<uint32_t>(flag);
}

// Adds to the VST table, or to the internal table with bit 31, at the next position.
void AddVst(InstrumentParamDesc& desc, ParamDescriptor descriptor)
{
    desc.AddDescriptor(desc.mVstParamDescriptors, std::move(descriptor),
                       static_cast<uint32_t>(desc.mVstParamDescriptors.size()));
}

void AddInternal(InstrumentParamDesc& desc, ParamDescriptor descriptor)
{
    desc.AddDescriptor(desc.mInternalParamDescriptors, std::move(descriptor),
                       static_cast<uint32_t>(desc.mInternalParamDescriptors.size()) | kInternalParamIdBit);
}

std::vector<std::string> Names(const IndexedDescriptorList& list)
{
    std::vector<std::string> names;
    for (const auto& [index, descriptor] : list)
        names.push_back(descriptor->mName);
    return names;
}

std::vector<uint32_t> Indices(const IndexedDescriptorList& list)
{
    std::vector<uint32_t> indices;
    for (const auto& entry : list)
        indices.push_back(entry.first);
    return indices;
}

using Strings = std::vector<std::string>;
using Ids = std::vector<uint32_t>;

TEST(InstrumentParamDesc, GroupListsFollowLoadingFlagsAndTransmission)
{
    InstrumentParamDesc desc;
    const uint32_t SP = Bit(ParamFlag::SavedInState) | Bit(ParamFlag::SavedInPreset);
    AddVst(desc, Descriptor("plain", SP));
    AddVst(desc, Descriptor("ignored", SP | Bit(ParamFlag::IgnoreOnLoad)));
    AddVst(desc, Descriptor("stateOnly", Bit(ParamFlag::SavedInState)));
    AddVst(desc, Descriptor("presetOnly", Bit(ParamFlag::SavedInPreset)));
    ParamDescriptor notSent = Descriptor("notSent", SP);
    notSent.mTransmission = ParamTransmission::NotTransmitted;
    notSent.mEngineListener = true;
    AddVst(desc, std::move(notSent));
    ParamDescriptor samplePath = Descriptor("samplePath", Bit(ParamFlag::AudioSamplePath) | Bit(ParamFlag::IgnoreOnLoad));
    samplePath.mDefaultValue.SetData(nullptr, 260);
    AddInternal(desc, std::move(samplePath));
    AddInternal(desc, Descriptor("internalFloat", SP));
    ParamDescriptor listener = Descriptor("listener", 0);
    listener.mEngineListener = true;
    listener.mTransmission = ParamTransmission::PreProcessor;
    AddInternal(desc, std::move(listener));

    EXPECT_EQ(Names(desc.GetStateParams(ParamGroup::Vst)), (Strings{"plain", "stateOnly"}));
    EXPECT_EQ(Names(desc.GetPresetParams(ParamGroup::Vst)), (Strings{"plain", "presetOnly"}));
    EXPECT_EQ(Names(desc.GetStateParams(ParamGroup::InternalData)), (Strings{"samplePath"}));
    EXPECT_EQ(Names(desc.GetPresetParams(ParamGroup::InternalData)), (Strings{"samplePath"}));
    EXPECT_EQ(Names(desc.GetStateParams(ParamGroup::InternalFloat)), (Strings{"internalFloat"}));
    EXPECT_EQ(Names(desc.GetPresetParams(ParamGroup::InternalFloat)), (Strings{"internalFloat"}));
    // Group lists hold table positions; the engine-listener list keeps bit 31.
    EXPECT_EQ(Indices(desc.GetStateParams(ParamGroup::InternalFloat)), (Ids{1}));
    EXPECT_EQ(Names(desc.GetEngineListenerParams()), (Strings{"listener"}));
    EXPECT_EQ(Indices(desc.GetEngineListenerParams()), (Ids{2 | kInternalParamIdBit}));
}

TEST(InstrumentParamDesc, PropertyListsFollowTheirFlagsWhateverTheTransmission)
{
    for (const ParamTransmission transmission : {ParamTransmission::Processor, ParamTransmission::NotTransmitted})
    {
        InstrumentParamDesc desc;
        ParamDescriptor mapped = Descriptor("mapped", 0);
        mapped.mMappingFlags = kMappingFlagMappable;
        mapped.mTransmission = transmission;
        AddVst(desc, std::move(mapped));
        ParamDescriptor pref = Descriptor("pref", Bit(ParamFlag::SavedInPrefFile) | Bit(ParamFlag::NotSetModified));
        pref.mTransmission = transmission;
        AddVst(desc, std::move(pref));
        ParamDescriptor stateOnly = Descriptor("stateOnly", Bit(ParamFlag::SavedInState) | Bit(ParamFlag::OptimizeLoad));
        stateOnly.mTransmission = transmission;
        stateOnly.mIsStream = true;
        stateOnly.mStreamIndex = 4;
        AddInternal(desc, std::move(stateOnly));
        ParamDescriptor resetOnLoad = Descriptor("resetOnLoad", Bit(ParamFlag::ResetOnLoad));
        resetOnLoad.mTransmission = transmission;
        resetOnLoad.mVersionedValues.push_back(VersionedValueEntry{{1, 2, 0}, nullptr, {}});
        AddInternal(desc, std::move(resetOnLoad));

        const std::string context = "transmission " + std::to_string(static_cast<uint32_t>(transmission));
        EXPECT_EQ(Names(desc.GetMappingParams()), (Strings{"mapped"})) << context;
        EXPECT_EQ(Names(desc.GetPrefFileParams()), (Strings{"pref"})) << context;
        EXPECT_EQ(desc.GetStateOnlyParams(), (Ids{0 | kInternalParamIdBit})) << context;
        // "mapped" and "pref" are saved nowhere; "resetOnLoad" is reset instead.
        EXPECT_EQ(desc.GetUnsavedParams(), (Ids{0, 1})) << context;
        EXPECT_EQ(desc.GetOptimizedLoadParams(), (Ids{0 | kInternalParamIdBit})) << context;
        ASSERT_EQ(desc.GetVersionedParams().size(), 1u) << context;
        EXPECT_EQ(desc.GetVersionedParams()[0]->mName, "resetOnLoad") << context;
        EXPECT_EQ(desc.GetStreamParams(), (std::set<uint32_t>{0 | kInternalParamIdBit})) << context;
    }
}

TEST(InstrumentParamDesc, DuplicateNameThrowsAndChangesNothing)
{
    InstrumentParamDesc desc;
    AddVst(desc, Descriptor("Cutoff"));
    ParamDescriptor again = Descriptor("Cutoff");
    again.mEngineListener = true;
    again.mMappingFlags = kMappingFlagMappable;
    try
    {
        desc.AddDescriptor(desc.mInternalParamDescriptors, again, 0 | kInternalParamIdBit);
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Cutoff: duplicate parameter name.", 0), 0u) << error.what();
    }
    EXPECT_EQ(desc.mVstParamDescriptors.size(), 1u);
    EXPECT_TRUE(desc.mInternalParamDescriptors.empty());
    EXPECT_TRUE(desc.GetMappingParams().empty());
    EXPECT_TRUE(desc.GetEngineListenerParams().empty());
    EXPECT_EQ(desc.FindIndexByName("Cutoff"), 0u);
}

TEST(InstrumentParamDesc, ListEntriesStayValidWhileTheTablesGrow)
{
    InstrumentParamDesc desc;
    constexpr uint32_t kCount = 10000;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        std::string name = "p";
        name += std::to_string(i);
        ParamDescriptor descriptor = Descriptor(name);
        descriptor.mMappingFlags = kMappingFlagMappable;
        if (i % 2 == 0)
            AddVst(desc, std::move(descriptor));
        else
            AddInternal(desc, std::move(descriptor));
    }
    ASSERT_EQ(desc.GetMappingParams().size(), kCount);
    ASSERT_EQ(desc.GetStateParams(ParamGroup::Vst).size(), kCount / 2);
    for (const auto& [index, descriptor] : desc.GetMappingParams())
        ASSERT_EQ(descriptor, &desc.GetDescriptor(index)) << index;
    for (const auto& [index, descriptor] : desc.GetPresetParams(ParamGroup::InternalFloat))
        ASSERT_EQ(descriptor, &desc.mInternalParamDescriptors[index]) << index;
    EXPECT_EQ(desc.FindIndexByName("p9999"), 4999u | kInternalParamIdBit);
}

TEST(InstrumentParamDesc, OutOfRangeLookupsLogAndGiveTheDefaultDescriptor)
{
    Norvane::testing::LogCapture log({"internal"});
    InstrumentParamDesc desc;
    AddVst(desc, Descriptor("A"));
    AddInternal(desc, Descriptor("B"));
    EXPECT_EQ(desc.GetDescriptor(0).mName, "A");
    EXPECT_EQ(desc.GetDescriptor(0 | kInternalParamIdBit).mName, "B");

    const ParamDescriptor& vst = desc.GetDescriptor(1);
    EXPECT_EQ(&vst, &desc.mDefaultDescriptor);
    EXPECT_TRUE(log.Contains("out of range vst param id \n[LOG] ## inId = 1\n[LOG] ## mVstParamDescriptors.size() = 1"));
    const ParamDescriptor& internal = desc.GetDescriptor(5 | kInternalParamIdBit);
    EXPECT_EQ(&internal, &desc.mDefaultDescriptor);
    EXPECT_TRUE(log.Contains(
        "out of range internal param idx \n[LOG] ## param_idx = 5\n[LOG] ## mInternalParamDescriptors.size() = 1"));
    EXPECT_TRUE(vst.mName.empty());
    EXPECT_EQ(vst.mDefaultValue, ParamValue(0.5f));
    EXPECT_EQ(vst.mFlags.GetBits(), 0x10003u);
}

TEST(InstrumentParamDesc, MandatoryParameterLookupThrowsWhenMissing)
{
    InstrumentParamDesc desc;
    AddInternal(desc, Descriptor("PresetLoading"));
    desc.GetDescriptorForNorvaneMandatoryParameter(0 | kInternalParamIdBit).mUnit = "x";
    EXPECT_EQ(desc.mInternalParamDescriptors[0].mUnit, "x");
    for (const uint32_t index : {0u, 1u | kInternalParamIdBit})
    {
        try
        {
            desc.GetDescriptorForNorvaneMandatoryParameter(index);
            FAIL() << index;
        }
        catch (const CException& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind("GetDescriptorForNorvaneMandatoryParameter(", 0), 0u);
        }
    }
}

class MidiChannelParams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const std::string name : {"PitchBend", "ModWheel", "Sustain", "Other"})
            AddVst(mDesc, Descriptor(name));
        for (int channel = 1; channel <= 16; ++channel)
            AddVst(mDesc, Descriptor("Channel" + std::to_string(channel) + "_PitchBend"));
        for (int channel = 1; channel <= 4; ++channel)
            AddVst(mDesc, Descriptor("Channel" + std::to_string(channel) + "_Sustain"));
        // A variant beyond the gap is never reached.
        AddVst(mDesc, Descriptor("Channel6_Sustain"));
    }

    uint32_t Index(const std::string& name) const { return *mDesc.FindIndexByName(name); }

    InstrumentParamDesc mDesc;
};

TEST_F(MidiChannelParams, AllVariantsGiveSeventeenEntries)
{
    Norvane::testing::LogCapture log({"parameters"});
    mDesc.RegisterMidiChannelParam("PitchBend", 129);
    EXPECT_EQ(mDesc.GetMidiChannelParam(129, 17), Index("PitchBend"));
    EXPECT_EQ(mDesc.GetMidiChannelParam(129, 0), Index("Channel1_PitchBend"));
    EXPECT_EQ(mDesc.GetMidiChannelParam(129, 15), Index("Channel16_PitchBend"));
    EXPECT_EQ(mDesc.GetMidiChannelParam(129, 16), Index("PitchBend"));
    EXPECT_EQ(mDesc.GetMidiChannelParam(128, 0), std::nullopt);
    for (const std::string name : {"PitchBend", "Channel1_PitchBend", "Channel16_PitchBend"})
    {
        const ParamDescriptor& descriptor = mDesc.GetDescriptor(Index(name));
        EXPECT_EQ(descriptor.mHostFlags, 0u) << name;
        EXPECT_FALSE(descriptor.mFlags.Has(ParamFlag::MidiAssignable)) << name;
        EXPECT_TRUE(descriptor.mIsMidiControllerParam) << name;
    }
    EXPECT_TRUE(mDesc.GetDescriptor(Index("Other")).mFlags.Has(ParamFlag::MidiAssignable));
    EXPECT_FALSE(log.Contains("A MIDI channel VST3 param is missing"));
}

TEST_F(MidiChannelParams, MissingFirstVariantLeavesEntryZeroWithoutLog)
{
    Norvane::testing::LogCapture log({"parameters"});
    mDesc.RegisterMidiChannelParam("ModWheel", 1);
    EXPECT_EQ(mDesc.GetMidiChannelParam(1, 0), Index("ModWheel"));
    EXPECT_EQ(mDesc.GetMidiChannelParam(1, 15), Index("ModWheel"));
    EXPECT_TRUE(mDesc.GetDescriptor(Index("ModWheel")).mIsMidiControllerParam);
    EXPECT_FALSE(log.Contains("A MIDI channel VST3 param is missing"));
}

TEST_F(MidiChannelParams, MissingFifthVariantLogsOnceAndEndsTheList)
{
    Norvane::testing::LogCapture log({"parameters"});
    mDesc.RegisterMidiChannelParam("Sustain", 64);
    const std::string text = log.Text();
    const std::string message = "A MIDI channel VST3 param is missing: Channel5_Sustain";
    ASSERT_NE(text.find(message), std::string::npos) << text;
    EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos) << text;
    EXPECT_EQ(mDesc.GetMidiChannelParam(64, 3), Index("Channel4_Sustain"));
    EXPECT_EQ(mDesc.GetMidiChannelParam(64, 4), Index("Sustain"));
    EXPECT_EQ(mDesc.GetMidiChannelParam(64, 5), Index("Sustain"));
    EXPECT_FALSE(mDesc.GetDescriptor(Index("Channel6_Sustain")).mIsMidiControllerParam);
}

TEST_F(MidiChannelParams, UnknownNameRegistersNothing)
{
    mDesc.RegisterMidiChannelParam("Missing", 2);
    mDesc.RegisterMidiControllerAssignment("Missing", 0, 74);
    EXPECT_EQ(mDesc.GetMidiChannelParam(2, 17), std::nullopt);
    EXPECT_EQ(mDesc.GetMidiControllerAssignment(0, 74), std::nullopt);
}

TEST(InstrumentParamDesc, ControllerAssignmentsAreKeyedByChannelAndController)
{
    InstrumentParamDesc desc;
    AddVst(desc, Descriptor("Slide"));
    AddInternal(desc, Descriptor("Pressure"));
    desc.RegisterMidiControllerAssignment("Slide", 3, 74);
    desc.RegisterMidiControllerAssignment("Pressure", -1, 128);
    EXPECT_EQ(desc.GetMidiControllerAssignment(3, 74), 0u);
    EXPECT_EQ(desc.GetMidiControllerAssignment(-1, 128), 0u | kInternalParamIdBit);
    EXPECT_EQ(desc.GetMidiControllerAssignment(4, 74), std::nullopt);
    desc.RegisterMidiControllerAssignment("Pressure", 3, 74);
    EXPECT_EQ(desc.GetMidiControllerAssignment(3, 74), 0u | kInternalParamIdBit);
}

TEST(InstrumentParamDesc, EngineBindingIsStoredAndMappedBack)
{
    Norvane::testing::LogCapture log({"parameters"});
    InstrumentParamDesc desc;
    AddVst(desc, Descriptor("Cutoff"));
    AddInternal(desc, Descriptor("Shared"));
    EXPECT_TRUE(desc.SetDescriptorPlugInsBinding(0, std::nullopt, 12));
    EXPECT_TRUE(desc.SetDescriptorPlugInsBinding(0 | kInternalParamIdBit, 7u, 30));
    EXPECT_EQ(desc.mVstParamDescriptors[0].mProcessorParamId, 12);
    EXPECT_FALSE(desc.mVstParamDescriptors[0].mHasPreProcessorParamId);
    EXPECT_EQ(desc.mInternalParamDescriptors[0].mProcessorParamId, 30);
    EXPECT_EQ(desc.mInternalParamDescriptors[0].mPreProcessorParamId, 7u);
    EXPECT_TRUE(desc.mInternalParamDescriptors[0].mHasPreProcessorParamId);
    EXPECT_EQ(desc.FindIndexOfEngineIndex(12), 0u);
    EXPECT_EQ(desc.FindIndexOfEngineIndex(30), 0u | kInternalParamIdBit);
    EXPECT_EQ(desc.FindIndexOfEngineIndex(7), 0u | kInternalParamIdBit);
    EXPECT_EQ(desc.FindIndexOfEngineIndex(8), std::nullopt);

    EXPECT_FALSE(desc.SetDescriptorPlugInsBinding(1, std::nullopt, 13));
    EXPECT_TRUE(log.Contains("out of range vst param index \n[LOG] ## inParamId = 1"));
    EXPECT_FALSE(desc.SetShouldBeSentToEngine(3 | kInternalParamIdBit));
    EXPECT_TRUE(log.Contains("out of range internal param index \n[LOG] ## param_index = 3"));
    EXPECT_EQ(desc.FindIndexOfEngineIndex(13), std::nullopt);

    EXPECT_TRUE(desc.SetShouldBeSentToEngine(0));
    EXPECT_EQ(desc.mVstParamDescriptors[0].mTransmission, ParamTransmission::NotTransmitted);
}

TEST(InstrumentParamDesc, ValueListsAreOwnedAndStayInPlace)
{
    InstrumentParamDesc desc;
    ParamDescriptor descriptor = Descriptor("Wave");
    ItemList& list = desc.AttachNewValueList(descriptor);
    list.mNames = {"Saw", "Square"};
    EXPECT_TRUE(descriptor.mHasItemList);
    EXPECT_EQ(descriptor.mItemList, &list);
    EXPECT_TRUE(list.mAutomaticValues);
    for (int i = 0; i < 1000; ++i)
        desc.AddValueList().mNames.push_back("x");
    EXPECT_EQ(descriptor.mItemList->mNames.size(), 2u);
    AddVst(desc, descriptor);
    EXPECT_EQ(desc.mVstParamDescriptors[0].GetItemCount(), 2u);
}

TEST(InstrumentParamDesc, FirstMidiHelperIndex)
{
    Norvane::testing::LogCapture log({"internal"});
    InstrumentParamDesc desc;
    EXPECT_EQ(desc.GetFirstMIDICCHelperVstIndex(), InstrumentParamDesc::kUnsetIndex);
    EXPECT_TRUE(log.Contains("mFirstMIDIHelper != static_cast<uint32_t>(~0)"));
    EXPECT_TRUE(log.Contains("First midi helper index is not initialized "));
    EXPECT_FALSE(desc.IsMIDICCHelperIndex(5));

    desc.mFirstMIDIHelper = 100;
    EXPECT_EQ(desc.GetFirstMIDICCHelperVstIndex(), 100u);
    EXPECT_TRUE(desc.IsMIDICCHelperIndex(100));
    EXPECT_TRUE(desc.IsMIDICCHelperIndex(2179));
    EXPECT_FALSE(desc.IsMIDICCHelperIndex(2180));
    EXPECT_FALSE(desc.IsMIDICCHelperIndex(99));
}

} // namespace
} // namespace Norvane::WrapperLib
