#include "jucenorvanelib/src/Preset/PresetData.h"

#include "basictools/testsupport/LogCapture.h"
#include "jucenorvanelib/src/Preset/PresetMappingValues.h"

#include <gtest/gtest.h>

using namespace Norvane::JuceNorvaneLib;

namespace {

// Every entry of the four macros and the 40 mapping entries, under `prefix`.
PresetData WithMacros(const std::string& prefix)
{
    PresetData preset;
    for (int m = 1; m <= 4; ++m)
    {
        const std::string macro = prefix + "Macro" + std::to_string(m);
        preset.mFloatParams[prefix + "__Macro" + std::to_string(m)] = 0.5f;
        preset.mStringParams[prefix + "__Macro" + std::to_string(m) + "_Name"] = "Name";
        for (int i = 1; i <= 36; ++i)
        {
            const std::string n = std::to_string(i);
            preset.mStringParams[macro + "_Mapped" + n] = MakeMappingValue(kNoMapping);
            for (const char* field : {"_Amount", "_MinValue", "_MaxValue", "_BaseValue", "_TotalValue"})
                preset.mFloatParams[macro + field + n] = 0.1f;
            preset.mFloatParams[macro + "_Env" + n + "_LastActivePointIndex"] = 0.1f;
            for (int j = 1; j <= 32; ++j)
            {
                preset.mFloatParams[macro + "_Env" + n + "_PointX" + std::to_string(j)] = 0.1f;
                preset.mFloatParams[macro + "_Env" + n + "_PointY" + std::to_string(j)] = 0.1f;
            }
        }
    }
    for (int k = 0; k < 20; ++k)
    {
        preset.mStringParams[prefix + "__Mapped__" + std::to_string(k)] = MakeMappingValue(kNoMapping);
        preset.mStringParams[prefix + "__HW_Mapped__" + std::to_string(k)] = MakeMappingValue(kNoMapping);
    }
    return preset;
}

size_t CountStarting(const std::map<std::string, std::string>& params, const std::string& start)
{
    size_t count = 0;
    for (const auto& [name, value] : params)
        count += name.starts_with(start) ? 1 : 0;
    return count;
}

} // namespace

TEST(PresetDataMacros, RemoveOneMacroKeepsTheOthersAndTheMappings)
{
    PresetData preset = WithMacros("");
    preset.mFloatParams["Cutoff"] = 0.3f;
    const size_t floatsPerMacro = 1 + 36 * (5 + 1 + 64);
    const size_t floatsBefore = preset.mFloatParams.size();
    const size_t stringsBefore = preset.mStringParams.size();

    ASSERT_TRUE(PresetData::RemoveMacrosParameters(preset, 0, 3u));
    EXPECT_EQ(preset.mFloatParams.size(), floatsBefore - floatsPerMacro);
    EXPECT_EQ(preset.mStringParams.size(), stringsBefore - 37);
    EXPECT_EQ(preset.mFloatParams.count("__Macro4"), 0u);
    EXPECT_EQ(preset.mFloatParams.count("__Macro3"), 1u);
    EXPECT_EQ(CountStarting(preset.mStringParams, "__Mapped__") + CountStarting(preset.mStringParams, "__HW_Mapped__"),
              40u);
    EXPECT_FALSE(PresetData::RemoveMacrosParameters(preset, 0, 3u)); // nothing left to remove

    ASSERT_TRUE(PresetData::RemoveMacrosParameters(preset, 0, std::nullopt));
    const std::map<std::string, float> cutoffOnly = {{"Cutoff", 0.3f}};
    EXPECT_EQ(preset.mFloatParams, cutoffOnly);
    EXPECT_TRUE(preset.mStringParams.empty());
}

TEST(PresetDataMacros, RemoveMacrosOfOneSlot)
{
    PresetData preset = WithMacros("_Slot2_");
    const PresetData slot1 = WithMacros("_Slot1_");
    preset.mFloatParams.insert(slot1.mFloatParams.begin(), slot1.mFloatParams.end());
    preset.mStringParams.insert(slot1.mStringParams.begin(), slot1.mStringParams.end());
    preset.mId.mInstrument = 60;
    ASSERT_TRUE(PresetData::RemoveMacrosParameters(preset, 2, std::nullopt));
    EXPECT_EQ(preset.mFloatParams, slot1.mFloatParams);
    EXPECT_EQ(preset.mStringParams, slot1.mStringParams);
}

TEST(PresetDataMacros, AMacroIndexOfFourIsRefused)
{
    Norvane::testing::LogCapture log({"preset"});
    PresetData preset = WithMacros("");
    const PresetData before = preset;
    EXPECT_FALSE(PresetData::RemoveMacrosParameters(preset, 0, 4u));
    EXPECT_FALSE(preset.PresetDataDiffers(before));
    EXPECT_TRUE(log.Contains("Cannot remove macro at index 4")) << log.Text();
}

TEST(PresetDataMacros, DefaultAndNormalisedNames)
{
    PresetData preset;
    preset.mId.mInstrument = 27;
    ASSERT_TRUE(preset.SetDefaultMacroNames());
    EXPECT_EQ(preset.mStringParams.at("__Macro1_Name"), "Brightness");
    EXPECT_EQ(preset.mStringParams.at("__Macro4_Name"), "Movement");
    preset.mStringParams.clear();
    ASSERT_TRUE(preset.SetDefaultMacroNames(2u));
    const std::map<std::string, std::string> third = {{"__Macro3_Name", "Time"}};
    EXPECT_EQ(preset.mStringParams, third);
    ASSERT_TRUE(preset.SetDefaultMacroNames(4u));
    EXPECT_EQ(preset.mStringParams, third);

    // A host single edits the macros of its filled slot.
    PresetData host;
    host.mId.mInstrument = 60;
    host.mId.mInstrumentPart2 = 27;
    host.SetDefaultMacroNames(1u);
    EXPECT_EQ(host.mStringParams.at("_Slot2___Macro2_Name"), "Timbre");

    const std::pair<const char*, const char*> names[] = {
        {"fx", "FX"}, {"FX", "FX"}, {"BRIGHT", "Bright"}, {"", ""}, {"dEEP space", "Deep space"}};
    for (const auto& [before, after] : names)
    {
        preset.mStringParams = {{"__Macro1_Name", before}};
        ASSERT_TRUE(preset.NormaliseMacroNames());
        EXPECT_EQ(preset.mStringParams.at("__Macro1_Name"), after) << before;
    }
}

TEST(PresetDataMacros, ReservedStateKeysAndUnprefixedTargets)
{
    PresetData preset = WithMacros("");
    preset.mStringParams["a__STATE__RESERVED__b"] = "x";
    preset.mStringParams["__STATE__RESERVED__"] = "y";
    preset.mStringParams["_Slot1_Macro1_Mapped1"] = "z";
    EXPECT_TRUE(preset.RemoveReservedStateKeys());
    EXPECT_FALSE(preset.RemoveReservedStateKeys());
    EXPECT_EQ(CountStarting(preset.mStringParams, "a__STATE"), 0u);

    EXPECT_TRUE(preset.RemoveMacroMappedEntries());
    EXPECT_EQ(CountStarting(preset.mStringParams, "Macro"), 0u);
    EXPECT_EQ(preset.mStringParams.count("_Slot1_Macro1_Mapped1"), 1u);
    EXPECT_EQ(preset.mStringParams.count("__Macro1_Name"), 1u);
    EXPECT_FALSE(preset.RemoveMacroMappedEntries());
}
