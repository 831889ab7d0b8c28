#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Norvane::WrapperLib {
namespace {

// The array only grows, so every test uses instrument ids of its own.
InstrumentParamDescArray& Array()
{
    return *InstrumentParamDescArray::GetInstance();
}

ParamDescriptor Descriptor(const std::string& name, const std::string& displayName = {})
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    descriptor.mDisplayName = displayName;
    return descriptor;
}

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

TEST(InstrumentParamDescArray, UnknownInstrumentsAnswerWithoutThrowingExceptFind)
{
    constexpr int32_t kUnknown = 40101;
    try
    {
        Array().Find(kUnknown);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key");
    }
    EXPECT_FALSE(Array().Contains(kUnknown));
    EXPECT_EQ(Array().FindOrNull(kUnknown), nullptr);
    EXPECT_EQ(Array().GetVstParamCount(kUnknown), 0u);
    EXPECT_EQ(Array().GetInternalParamCount(kUnknown), 0u);
    EXPECT_EQ(Array().GetFirstMIDICCHelperVstIndex(kUnknown), 0xFFFFFFFFu);
    EXPECT_EQ(Array().FindParamIndexByName(kUnknown, "A"), std::nullopt);
    EXPECT_EQ(Array().FindParamIdByName(kUnknown, 1, "A"), std::nullopt);
    EXPECT_EQ(Array().GetParamIdFromEngineIndex(kUnknown, 0, 3), std::nullopt);
    EXPECT_EQ(Array().GetMidiChannelParam(kUnknown, 129, 0), std::nullopt);
    uint32_t index = 77;
    EXPECT_EQ(Array().GetMidiControllerAssignment(kUnknown, 0, 74, index), Steinberg::kResultFalse);
    EXPECT_EQ(index, 77u);
    EXPECT_TRUE(Array().IsParamIndexOutOfRange(kUnknown, 0, true));
    EXPECT_FALSE(Array().Contains(kUnknown));
}

TEST(InstrumentParamDescArray, CreateInstrumentKeepsExistingDescriptors)
{
    constexpr int32_t kId = 40102;
    InstrumentParamDesc& created = Array().CreateInstrument(kId);
    AddVst(created, Descriptor("A"));
    EXPECT_EQ(&Array().CreateInstrument(kId), &created);
    EXPECT_EQ(&Array().Find(kId), &created);
    EXPECT_EQ(Array().FindOrNull(kId), &created);
    EXPECT_EQ(Array().GetVstParamCount(kId), 1u);

    // Id 0 names no instrument, even when descriptors were made for it.
    Array().CreateInstrument(0);
    EXPECT_TRUE(Array().Contains(0));
    EXPECT_EQ(Array().FindOrNull(0), nullptr);
}

TEST(InstrumentParamDescArray, NamesAndEngineIndicesResolveToSlotIds)
{
    Norvane::testing::LogCapture log({"parameters"});
    constexpr int32_t kId = 40103;
    InstrumentParamDesc& desc = Array().CreateInstrument(kId);
    AddVst(desc, Descriptor("Cutoff"));
    AddVst(desc, Descriptor("Resonance"));
    AddInternal(desc, Descriptor("Hidden"));
    desc.SetDescriptorPlugInsBinding(1, std::nullopt, 40);
    desc.SetDescriptorPlugInsBinding(0 | kInternalParamIdBit, std::nullopt, 41);

    EXPECT_EQ(Array().FindParamIndexByName(kId, "Hidden"), 0u | kInternalParamIdBit);
    EXPECT_EQ(Array().FindParamIdByName(kId, 2, "Resonance"), 2000001u);
    EXPECT_EQ(Array().FindParamIdByName(kId, 1, "Hidden"), MakeInternalParamId(1, 0));
    EXPECT_EQ(Array().GetParamIdFromEngineIndex(kId, 1, 40), 1000001u);
    EXPECT_EQ(Array().GetParamIdFromEngineIndex(kId, 2, 41), 0x80000000u | 2000000u);
    EXPECT_EQ(Array().GetParamIdFromEngineIndex(kId, 0, 42), std::nullopt);
    EXPECT_EQ(Array().GetInternalParamCount(kId), 1u);

    EXPECT_FALSE(Array().IsParamIndexOutOfRange(kId, 1, true));
    EXPECT_TRUE(Array().IsParamIndexOutOfRange(kId, 2, true));
    EXPECT_TRUE(log.Contains("InstrumentParamDescProxy: out of range vst param index \n[LOG] ## inSlotParamIdx = 2"
                             "\n[LOG] ## inInstrumentId = 40103"));
    EXPECT_TRUE(Array().IsParamIndexOutOfRange(kId, 1 | kInternalParamIdBit, false));
    EXPECT_TRUE(log.Contains("InstrumentParamDescProxy: out of range internal param index \n[LOG] ## inSlotParamIdx = 1"));
}

TEST(InstrumentParamDescArray, MidiLookupsGoThroughTheInstrument)
{
    constexpr int32_t kId = 40104;
    InstrumentParamDesc& desc = Array().CreateInstrument(kId);
    AddVst(desc, Descriptor("Aftertouch"));
    AddVst(desc, Descriptor("Channel1_Aftertouch"));
    AddInternal(desc, Descriptor("Timbre"));
    desc.RegisterMidiChannelParam("Aftertouch", 128);
    desc.RegisterMidiControllerAssignment("Timbre", 2, 74);

    EXPECT_EQ(Array().GetMidiChannelParam(kId, 128, 17), 0u);
    EXPECT_EQ(Array().GetMidiChannelParam(kId, 128, 0), 1u);
    EXPECT_EQ(Array().GetMidiChannelParam(kId, 128, 1), 0u);
    uint32_t index = 0;
    EXPECT_EQ(Array().GetMidiControllerAssignment(kId, 2, 74, index), Steinberg::kResultOk);
    EXPECT_EQ(index, 0u | kInternalParamIdBit);
    EXPECT_EQ(Array().GetMidiControllerAssignment(kId, 3, 74, index), Steinberg::kResultFalse);
}

TEST(InstrumentParamDescArray, MidiCCHelperRange)
{
    EXPECT_TRUE(InstrumentParamDescArray::IsMIDICCHelperIndex(100, 100));
    EXPECT_TRUE(InstrumentParamDescArray::IsMIDICCHelperIndex(100, 2179));
    EXPECT_FALSE(InstrumentParamDescArray::IsMIDICCHelperIndex(100, 2180));
    EXPECT_FALSE(InstrumentParamDescArray::IsMIDICCHelperIndex(100, 99));
    EXPECT_FALSE(InstrumentParamDescArray::IsMIDICCHelperIndex(0xFFFFFFFFu, 0xFFFFFFFFu));
}

TEST(InstrumentParamDescArray, DumpParamNamesWritesEveryParameterButTheMidiHelpers)
{
    constexpr int32_t kId = 40105;
    InstrumentParamDesc& desc = Array().CreateInstrument(kId);
    AddVst(desc, Descriptor("A", "Alpha"));
    ParamDescriptor helper = Descriptor("CC_1_7", "CC 7");
    helper.mHostFlags = kHostFlagMidiCCHelper;
    AddVst(desc, std::move(helper));
    ParamDescriptor meter = Descriptor("Meter", "Level");
    meter.mHostFlags = kHostFlagMeterValue;
    AddVst(desc, std::move(meter));
    AddInternal(desc, Descriptor("Tone & \"Drive\"", "<Tone> \xC3\xA9"));
    AddInternal(desc, Descriptor("Empty"));

    const Norvane::testing::TempFolder folder;
    const std::string path = folder / "names.xml";
    ASSERT_TRUE(Array().DumpParamNames(path, kId));
    EXPECT_EQ(Norvane::testing::ReadWholeFile(path),
              "<rootnode>\n"
              "<vst>\n"
              "<param name=\"A\" display_name=\"Alpha\"/>\n"
              "<param name=\"Meter\" display_name=\"Level\"/>\n"
              "</vst>\n"
              "<internal>\n"
              "<param name=\"Tone &amp; &quot;Drive&quot;\" display_name=\"&lt;Tone&gt; \xC3\xA9\"/>\n"
              "<param name=\"Empty\" display_name=\"\"/>\n"
              "</internal>\n"
              "</rootnode>\n"
              "\n");

    EXPECT_FALSE(Array().DumpParamNames(folder / "missing/names.xml", kId));
    EXPECT_FALSE(Array().DumpParamNames(folder / "unknown.xml", 40199));
}

} // namespace
} // namespace Norvane::WrapperLib
