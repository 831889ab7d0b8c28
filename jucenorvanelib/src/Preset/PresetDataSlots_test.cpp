#include "jucenorvanelib/src/Preset/PresetData.h"

#include "basictools/testsupport/LogCapture.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetMappingValues.h"

#include <gtest/gtest.h>

using namespace Norvane::JuceNorvaneLib;

namespace {

PresetData Single(int32_t instrument, const std::string& name)
{
    PresetData preset(PresetDataId("Pack", name, "Bass", "Ann"));
    preset.mId.mInstrument = instrument;
    preset.mId.mInstrumentVersion = "1.2.3";
    preset.mId.mVariationIndex = 1;
    preset.mFloatParams = {{"Cutoff", 0.25f}, {"Resonance", 0.5f}};
    preset.mStringParams = {{"__HW_Mapped__0", MakeMappingValue(kNoMapping)},
                            {"__HW_Mapped__1", MakeMappingValue(7)},
                            {"__Macro1_Name", "Bright"}};
    return preset;
}

int32_t MappingAt(const PresetData& preset, const std::string& name)
{
    return static_cast<int32_t>(ReadMappingValue(preset.mStringParams.at(name)).value());
}

// A host multi with instrument 27 in slot 1 and instrument 36 in slot 2.
PresetData HostMulti()
{
    PresetData host = Single(27, "One");
    EXPECT_TRUE(host.ConvertPresetToOrrerySlot(1, PresetDataId::eMode_Multi));
    EXPECT_TRUE(host.ReplaceOrrerySlotWithPluginSingle(Single(36, "Two"), 2));
    host.mFloatParams["FX1_SELECTOR"] = 0.5f;
    return host;
}

} // namespace

TEST(PresetDataSlots, ASingleGoesIntoSlotTwoAndComesBack)
{
    PresetData preset = Single(27, "Lead");
    preset.mChildren = {PresetDataId()};
    ASSERT_TRUE(preset.ConvertPresetToOrrerySlot(2, PresetDataId::eMode_Multi));

    EXPECT_EQ(preset.mId.mInstrument, 60);
    EXPECT_EQ(preset.mId.mMode, PresetDataId::eMode_Multi);
    EXPECT_EQ(preset.mId.mInstrumentVersion, std::to_string(InstrumentTable::GetRows()[60].mGeneration));
    EXPECT_EQ(preset.mId.mInstrumentPart2, 27);
    EXPECT_EQ(preset.mId.mInstrumentPart2VariationIdx, 1);
    EXPECT_EQ(preset.mId.mInstVersionPart2, "1.2.3");
    ASSERT_EQ(preset.mChildren.size(), 2u);
    EXPECT_EQ(preset.mChildren[1].mName, "Lead");
    EXPECT_EQ(preset.mGrandChildren[1].size(), 1u);
    EXPECT_EQ(preset.mFloatParams.count("_Slot2_Cutoff"), 1u);
    EXPECT_EQ(preset.mFloatParams.count("Cutoff"), 0u);
    // Hardware mappings of slot 2 are stored 20 higher, "none" included.
    EXPECT_EQ(MappingAt(preset, "_Slot2___HW_Mapped__0"), 19);
    EXPECT_EQ(MappingAt(preset, "_Slot2___HW_Mapped__1"), 27);

    ASSERT_TRUE(preset.ConvertOrrerySlotToPluginSingle(2, false));
    const PresetData original = Single(27, "Lead");
    EXPECT_EQ(preset.mFloatParams, original.mFloatParams);
    EXPECT_EQ(preset.mStringParams, original.mStringParams);
    EXPECT_EQ(preset.mId.mInstrument, 27);
    EXPECT_EQ(preset.mId.mName, "Lead");
    EXPECT_EQ(preset.mChildren.size(), 1u);
    EXPECT_EQ(preset.mGrandChildren.size(), 1u);
}

TEST(PresetDataSlots, TakingASlotOutDropsEverythingElse)
{
    PresetData host = HostMulti();
    host.mStringParams["_Slot1_Extra"] = "x";
    ASSERT_TRUE(host.ConvertOrrerySlotToPluginSingle(1, true));
    EXPECT_EQ(host.mFloatParams, Single(27, "One").mFloatParams); // no slot 2 values, no FX1_SELECTOR
    EXPECT_EQ(host.mStringParams.size(), 4u);
    EXPECT_EQ(MappingAt(host, "__HW_Mapped__0"), -1);
    // A full multi never keeps the host's identity.
    EXPECT_EQ(host.mId.mName, "One");
    EXPECT_EQ(host.mId.mInstrument, 27);
}

TEST(PresetDataSlots, KeepIdentityOfAHostSingle)
{
    PresetData host = Single(27, "Inner");
    ASSERT_TRUE(host.ConvertPresetToOrrerySlot(1, PresetDataId::eMode_Single));
    host.mId.mName = "Outer";
    host.mId.mPack = "";
    ASSERT_TRUE(host.ConvertOrrerySlotToPluginSingle(1, true));
    EXPECT_EQ(host.mId.mName, "Outer");
    EXPECT_EQ(host.mId.mPack, "Pack"); // an empty remembered pack is not written back
}

TEST(PresetDataSlots, RefusalsLeaveThePresetUnchanged)
{
    Norvane::testing::LogCapture log({"preset"});
    struct Case
    {
        const char* label;
        std::function<bool(PresetData&)> operation;
        const char* message;
    };
    const PresetData single = Single(27, "Lead");
    PresetData hostSingle = single;
    ASSERT_TRUE(hostSingle.ConvertPresetToOrrerySlot(1, PresetDataId::eMode_Single));
    PresetData oneChild = HostMulti();
    oneChild.mChildren.resize(1);

    const std::pair<PresetData, Case> cases[] = {
        {single,
         {"slot 0", [](PresetData& p) { return p.ConvertPresetToOrrerySlot(0, 1); },
          "Cannot load a preset on slot 0 p : Lead"}},
        {single,
         {"slot 3", [](PresetData& p) { return p.ConvertPresetToOrrerySlot(3, 1); },
          "Cannot convert on slot bigger than 2 (orrery slots nb)p : Lead"}},
        {single,
         {"extract from single", [](PresetData& p) { return p.ConvertOrrerySlotToPluginSingle(1, false); },
          "Can convert ONLY orrery - p : Lead"}},
        {hostSingle,
         {"slot 2 of host single", [](PresetData& p) { return p.ConvertOrrerySlotToPluginSingle(2, false); },
          "Cannot convert slot 2 as the current slot is a Single - "}},
        {hostSingle,
         {"extract slot 0", [](PresetData& p) { return p.ConvertOrrerySlotToPluginSingle(0, false); },
          "Cannot convert slot 0 (Not supported) - "}},
        {oneChild,
         {"extract missing slot", [](PresetData& p) { return p.ConvertOrrerySlotToPluginSingle(2, false); },
          "Trying to extract slot 2 to single when preset only has 1 children - "}},
        {oneChild,
         {"remove missing slot", [](PresetData& p) { return p.RemoveSlot(2); },
          "Trying to remove slot 2 when preset only has 1 children - p : One"}},
        {oneChild,
         {"remove slot 0", [](PresetData& p) { return p.RemoveSlot(0); },
          "This preset is a Single - cannot remove slot - "}},
        {single,
         {"remove from single", [](PresetData& p) { return p.RemoveSlot(1); }, "Can remove slot ONLY on orrery - "}},
        {single,
         {"replace in single", [](PresetData& p) { return p.ReplaceOrrerySlotWithPluginSingle(Single(2, "x"), 1); },
          "Cannot replace a slot in a preset that is not an orrery preset.p : Lead"}},
        {hostSingle,
         {"replace in host single",
          [](PresetData& p) { return p.ReplaceOrrerySlotWithPluginSingle(Single(2, "x"), 1); },
          "Orrery presets must have eMode_Multi."}},
        {oneChild,
         {"replace with host", [](PresetData& p) { return p.ReplaceOrrerySlotWithPluginSingle(HostMulti(), 1); },
          "Must replace an orrery slot with a single instrument preset data source."}},
        {oneChild,
         {"replace slot 3", [](PresetData& p) { return p.ReplaceOrrerySlotWithPluginSingle(Single(2, "x"), 3); },
          "Cannot convert on slot bigger than 2"}},
        {single,
         {"same child", [](PresetData& p) { return p.ConvertPresetChildXToChildY(0, 0); },
          "Do not convert when src and dest are identical"}},
        {single,
         {"child of plain instrument", [](PresetData& p) { return p.ConvertPresetChildXToChildY(0, 1); },
          "Cannot convert slot when no instrument specified - p : Lead"}},
        {hostSingle,
         {"child of host", [](PresetData& p) { return p.ConvertPresetChildXToChildY(0, 1); },
          "Cannot convert slot when no instrument specified - "}},
    };
    for (const auto& [before, c] : cases)
    {
        PresetData preset = before;
        EXPECT_FALSE(c.operation(preset)) << c.label;
        EXPECT_FALSE(preset.PresetDataDiffers(before)) << c.label;
        EXPECT_EQ(preset.mId.mInstrumentPart1, before.mId.mInstrumentPart1) << c.label;
        EXPECT_TRUE(log.Contains(c.message)) << c.label << "\n" << log.Text();
    }
}

TEST(PresetDataSlots, ReplacedSlotTwoKeepsItsHardwareMappingsOverRoundTrips)
{
    PresetData host = HostMulti();
    EXPECT_EQ(MappingAt(host, "_Slot2___HW_Mapped__0"), 19);
    EXPECT_EQ(host.mId.mInstrumentPart2, 36);
    EXPECT_EQ(host.mChildren[1].mName, "Two");

    for (int round = 0; round < 3; ++round)
    {
        PresetData slot = host;
        ASSERT_TRUE(slot.ConvertOrrerySlotToPluginSingle(2, false));
        EXPECT_EQ(MappingAt(slot, "__HW_Mapped__1"), 7);
        slot.mFloatParams["Cutoff"] = 0.75f;
        ASSERT_TRUE(host.ReplaceOrrerySlotWithPluginSingle(slot, 2));
    }
    EXPECT_EQ(MappingAt(host, "_Slot2___HW_Mapped__0"), 19);
    EXPECT_EQ(MappingAt(host, "_Slot2___HW_Mapped__1"), 27);
    EXPECT_EQ(host.mFloatParams.at("_Slot2_Cutoff"), 0.75f);
    EXPECT_EQ(host.mFloatParams.at("_Slot1_Cutoff"), 0.25f);
    EXPECT_EQ(host.mFloatParams.at("FX1_SELECTOR"), 0.5f);
}

TEST(PresetDataSlots, ShortHardwareMappingValues)
{
    // Entering slot 2 drops a value without 4 bytes; leaving it keeps one unchanged.
    PresetData single = Single(27, "Lead");
    single.mStringParams["__HW_Mapped__5"] = "ab";
    ASSERT_TRUE(single.ConvertPresetToOrrerySlot(2, PresetDataId::eMode_Multi));
    EXPECT_EQ(single.mStringParams.count("_Slot2___HW_Mapped__5"), 0u);

    single.mStringParams["_Slot2___HW_Mapped__6"] = std::string("\x01", 1);
    single.mStringParams["_Slot2___HW_Mapped__7"] = MakeMappingValue(30) + "tail";
    ASSERT_TRUE(single.ConvertOrrerySlotToPluginSingle(2, false));
    EXPECT_EQ(single.mStringParams.at("__HW_Mapped__6"), std::string("\x01", 1));
    EXPECT_EQ(single.mStringParams.at("__HW_Mapped__7"), MakeMappingValue(10));
}

TEST(PresetDataSlots, RemoveSlotEmptiesOnlyThatSlot)
{
    PresetData host = HostMulti();
    ASSERT_TRUE(host.RemoveSlot(2));
    EXPECT_EQ(host.mId.mInstrumentPart2, 0);
    EXPECT_EQ(host.mId.mInstrumentPart2VariationIdx, -1);
    EXPECT_EQ(host.mId.mInstVersionPart2, "");
    EXPECT_EQ(host.mId.mInstrumentPart1, 27);
    EXPECT_EQ(host.mChildren.size(), 2u);
    EXPECT_EQ(host.mChildren[1].mName, "");
    for (const auto& [name, value] : host.mFloatParams)
        EXPECT_FALSE(name.starts_with("_Slot2_")) << name;
    EXPECT_EQ(host.mFloatParams.count("_Slot1_Cutoff"), 1u);
    EXPECT_EQ(host.mFloatParams.count("FX1_SELECTOR"), 1u);
    EXPECT_EQ(host.mStringParams.count("_Slot1___Macro1_Name"), 1u);
}

TEST(PresetDataSlots, ChildMoveKeepsOnlyTheSourcePart)
{
    PresetData oriole = Single(13, "Voices");
    oriole.mFloatParams = {{"Voice1_Level", 0.1f}, {"Voice2_Level", 0.2f}, {"Voice3_Pan", 0.3f}, {"Master", 1.0f}};
    oriole.mStringParams = {{"Voice1_Name", "a"}, {"Voice2_Name", "b"}};
    ASSERT_TRUE(oriole.ConvertPresetChildXToChildY(0, 2));
    const std::map<std::string, float> floats = {{"Voice3_Level", 0.1f}};
    EXPECT_EQ(oriole.mFloatParams, floats);
    const std::map<std::string, std::string> strings = {{"Voice3_Name", "a"}};
    EXPECT_EQ(oriole.mStringParams, strings);
}

TEST(PresetDataSlots, FxSelectorsFollowTheInstrumentOfSlotOne)
{
    struct Case
    {
        int32_t instrument;
        float fx1;
        int fx2;
    };
    const Case cases[] = {{0, 0.0f, 0},        {12, 0.5f, 4},       {103, 0.33333334f, 7},
                          {27, 0.4166667f, 4}, {59, 0.4166667f, 6}, {2, 0.4166667f, 7}};
    for (const Case& c : cases)
    {
        PresetData host = HostMulti();
        host.mChildren[0].mInstrument = c.instrument;
        ASSERT_TRUE(host.ConvertFxSelectorsForMulti());
        EXPECT_EQ(host.mFloatParams.at("FX1_SELECTOR"), c.fx1) << c.instrument;
        EXPECT_EQ(host.mFloatParams.at("FX2_SELECTOR"), static_cast<float>(c.fx2) * 0.083333336f) << c.instrument;
    }
    PresetData single = Single(27, "x");
    EXPECT_FALSE(single.ConvertFxSelectorsForMulti());
    EXPECT_EQ(single.mFloatParams.count("FX1_SELECTOR"), 0u);
}

TEST(PresetDataSlots, PartsMetadataComesFromTheChildren)
{
    Norvane::testing::LogCapture log({"preset"});
    PresetData host = HostMulti();
    host.mChildren[0].mVariationIndex = -1;
    host.mChildren[1].mVariationIndex = 2;
    host.mChildren[1].mInstrumentVersion = "4.5";
    host.mId.mInstrumentPart1 = 0;
    ASSERT_TRUE(host.UpdatePartsMetadata());
    EXPECT_EQ(host.mId.mInstrumentPart1, 27);
    EXPECT_EQ(host.mId.mInstrumentPart1VariationIdx, 0);
    EXPECT_EQ(host.mId.mInstrumentPart2VariationIdx, 2);
    EXPECT_EQ(host.mId.mInstVersionPart2, "4.5");

    host.mChildren.resize(1);
    ASSERT_TRUE(host.UpdatePartsMetadata());
    EXPECT_EQ(host.mId.mInstrumentPart2, 0);
    EXPECT_EQ(host.mId.mInstrumentPart2VariationIdx, -1);
    EXPECT_EQ(host.mId.mInstVersionPart2, "");
    EXPECT_TRUE(log.Contains("Cannot get instrument on slot 2 - only 1 slots availables")) << log.Text();

    PresetData single = Single(27, "x");
    EXPECT_FALSE(single.UpdatePartsMetadata());
}

TEST(PresetDataSlots, BuildForIdentity)
{
    PresetDataId identity("Pack", "Browsed", "Lead", "Bo");
    identity.mInstrument = 27;
    identity.mInstrumentVersion = "1.0";
    identity.mOrrVersionLast = "5.0";
    identity.mConvertedToMulti = true;

    // Into slot 1 of a host single: a host single around the identity.
    PresetData hostSingle = Single(2, "Old");
    ASSERT_TRUE(hostSingle.ConvertPresetToOrrerySlot(1, PresetDataId::eMode_Single));
    hostSingle.mId.mConvertedWithBothParts = true;
    const PresetData built = BuildForIdentity(identity, hostSingle, 1, 103);
    EXPECT_TRUE(built.mFloatParams.empty());
    EXPECT_TRUE(built.mStringParams.empty());
    EXPECT_EQ(built.mId.mName, "Browsed");
    EXPECT_EQ(built.mId.mInstrument, 60);
    EXPECT_EQ(built.mId.mInstrumentPart1, 27);
    EXPECT_EQ(built.mId.mInstVersionPart1, "1.0");
    EXPECT_EQ(built.mId.mInstrumentVersion, "5.0");
    EXPECT_FALSE(built.mId.mConvertedToMulti);
    EXPECT_EQ(built.mChildren.at(0).mName, "Browsed");

    // Into slot 2 of a multi: only the child changes.
    const PresetData multi = HostMulti();
    const PresetData inSlot2 = BuildForIdentity(identity, multi, 2, 103);
    EXPECT_EQ(inSlot2.mId.mName, "One");
    EXPECT_EQ(inSlot2.mChildren.at(1).mName, "Browsed");
    EXPECT_THROW(BuildForIdentity(identity, Single(27, "x"), 1, 103), std::out_of_range);

    // Slot 0 of a multi-part instrument: one child per part.
    PresetDataId lyrebird = identity;
    lyrebird.mInstrument = 26;
    const PresetData parts = BuildForIdentity(lyrebird, Single(2, "x"), 0, 26);
    EXPECT_EQ(parts.mId.mMode, PresetDataId::eMode_Multi);
    ASSERT_EQ(parts.mChildren.size(), 10u);
    EXPECT_EQ(parts.mChildren[9].mInstrument, 26);
    EXPECT_EQ(parts.mChildren[9].mMode, PresetDataId::eMode_Single);
    const PresetData product = BuildForIdentity(identity, Single(2, "x"), 0, 103);
    EXPECT_EQ(product.mId.mInstrument, 103);
    EXPECT_TRUE(product.mChildren.empty());
}
