#include "jucenorvanelib/src/Preset/PresetMappingValues.h"

#include "jucenorvanelib/src/Preset/PresetData.h"

#include <gtest/gtest.h>

using namespace Norvane::JuceNorvaneLib;

namespace {

uint32_t ValueOf(const PresetData& preset, const std::string& name)
{
    return ReadMappingValue(preset.mStringParams.at(name)).value();
}

} // namespace

TEST(PresetMappingValues, LittleEndianBytes)
{
    EXPECT_EQ(MakeMappingValue(0x80000102u), std::string("\x02\x01\x00\x80", 4));
    EXPECT_EQ(ReadMappingValue(std::string("\xff\xff\xff\xff", 4)), kNoMapping);
    EXPECT_EQ(ReadMappingValue(std::string("\x05\x00\x00\x00tail", 8)), 5u);
    EXPECT_EQ(ReadMappingValue("abc"), std::nullopt);
}

TEST(PresetMappingValues, ShiftMacroTargets)
{
    PresetData preset;
    preset.mStringParams = {{"Macro1_Mapped1", MakeMappingValue(91)},
                            {"Macro1_Mapped2", MakeMappingValue(90)},
                            {"Macro1_Mapped3", MakeMappingValue(kNoMapping)},
                            {"Macro1_Mapped37", MakeMappingValue(91)},
                            {"Macro1_Mapped4", "ab"}};
    const MappingRewriteContext context{preset, ""};
    ShiftMacroTargets(context, "Macro1", {91}, {5});
    EXPECT_EQ(ValueOf(preset, "Macro1_Mapped1"), 96u);
    EXPECT_EQ(ValueOf(preset, "Macro1_Mapped2"), 90u);
    EXPECT_EQ(ValueOf(preset, "Macro1_Mapped3"), kNoMapping);
    EXPECT_EQ(ValueOf(preset, "Macro1_Mapped37"), 91u); // only targets 1 to 36
    EXPECT_EQ(preset.mStringParams.at("Macro1_Mapped4"), "ab");

    // Each reached position adds its count; a value with bit 31 set passes them all.
    preset.mStringParams = {{"_Slot1_Macro2_Mapped5", MakeMappingValue(kMappedIndexFlag | 3)},
                            {"_Slot1_Macro2_Mapped6", MakeMappingValue(135)},
                            {"_Slot1_Macro2_Mapped7", MakeMappingValue(91)}};
    const MappingRewriteContext slot{preset, "_Slot1_"};
    ShiftMacroTargets(slot, "Macro2", {92, 136, 269, 402}, {2, 1, 1, 1});
    EXPECT_EQ(ValueOf(preset, "_Slot1_Macro2_Mapped5"), (kMappedIndexFlag | 3) + 5);
    EXPECT_EQ(ValueOf(preset, "_Slot1_Macro2_Mapped6"), 138u); // 135 -> 137 -> passes 136 -> 138
    EXPECT_EQ(ValueOf(preset, "_Slot1_Macro2_Mapped7"), 91u);

    ShiftMacroTargets(slot, "Macro2", {1, 2}, {1});
    EXPECT_EQ(ValueOf(preset, "_Slot1_Macro2_Mapped7"), 91u);
}

TEST(PresetMappingValues, RemapMacroTargetsByList)
{
    PresetData preset;
    preset.mStringParams = {{"Macro4_Mapped1", MakeMappingValue(kMappedIndexFlag | 11032)},
                            {"Macro4_Mapped2", MakeMappingValue(11032)},
                            {"Macro4_Mapped3", MakeMappingValue(kMappedIndexFlag | 11030)},
                            {"Macro4_Mapped4", MakeMappingValue(kMappedIndexFlag | 5)}};
    RemapMacroTargetsByList({preset, ""}, "Macro4", {11030, 11031, 11032, 11033}, 20);
    EXPECT_EQ(ValueOf(preset, "Macro4_Mapped1"), kMappedIndexFlag | 22);
    EXPECT_EQ(ValueOf(preset, "Macro4_Mapped2"), 11032u); // without bit 31 nothing matches
    EXPECT_EQ(ValueOf(preset, "Macro4_Mapped3"), kMappedIndexFlag | 20);
    EXPECT_EQ(ValueOf(preset, "Macro4_Mapped4"), kMappedIndexFlag | 5);
}

TEST(PresetMappingValues, RebaseMappedIndices)
{
    PresetData preset;
    preset.mStringParams = {{"__Mapped__0", MakeMappingValue(254)},
                            {"__Mapped__1", MakeMappingValue(256)},
                            {"__Mapped__2", MakeMappingValue(257)},
                            {"__Mapped__3", MakeMappingValue(kNoMapping)},
                            {"__Mapped__4", "x"},
                            {"_Slot1___Mapped__0", MakeMappingValue(255)},
                            {"__HW_Mapped__0", MakeMappingValue(255)}};
    RebaseMappedIndices({preset, "_Slot1_"}, 254, 256);
    EXPECT_EQ(ValueOf(preset, "__Mapped__0"), kMappedIndexFlag | 0);
    EXPECT_EQ(ValueOf(preset, "__Mapped__1"), kMappedIndexFlag | 2);
    EXPECT_EQ(ValueOf(preset, "__Mapped__2"), 257u);
    EXPECT_EQ(ValueOf(preset, "__Mapped__3"), kNoMapping);
    EXPECT_EQ(preset.mStringParams.at("__Mapped__4"), "x");
    EXPECT_EQ(ValueOf(preset, "_Slot1___Mapped__0"), 255u);
    EXPECT_EQ(ValueOf(preset, "__HW_Mapped__0"), 255u);
}
