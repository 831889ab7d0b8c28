#include "jucenorvanelib/src/Preset/PresetData.h"

#include "basictools/testsupport/LogCapture.h"
#include "jucenorvanelib/src/Preset/PresetMappingValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Norvane::JuceNorvaneLib;

namespace {

using Floats = std::map<std::string, float>;

PresetData Preset(int32_t instrument, const std::string& version, bool factory, Floats floats = {})
{
    PresetData preset;
    preset.mId.mName = "Sound";
    preset.mId.mPack = "Bank";
    preset.mId.mInstrument = instrument;
    preset.mId.mInstrumentVersion = version;
    preset.mId.mFactory = factory;
    preset.mFloatParams = std::move(floats);
    return preset;
}

PresetDataId Child(int32_t instrument, const std::string& version)
{
    PresetDataId child;
    child.mInstrument = instrument;
    child.mInstrumentVersion = version;
    return child;
}

// A full host multi with the given children.
PresetData HostMulti(const std::string& version, PresetDataId child1, PresetDataId child2, bool factory = false)
{
    PresetData host = Preset(60, version, factory);
    host.mId.mMode = PresetDataId::eMode_Multi;
    host.mId.mInstrumentPart1 = child1.mInstrument;
    host.mId.mInstrumentPart2 = child2.mInstrument;
    host.mChildren = {std::move(child1), std::move(child2)};
    host.mGrandChildren = {{PresetDataId()}, {PresetDataId()}};
    return host;
}

uint32_t MappingOf(const PresetData& preset, const std::string& name)
{
    return ReadMappingValue(preset.mStringParams.at(name)).value();
}

} // namespace

TEST(PresetDataMigration, AlgorithmMovesFromThe32StepGridToThe31StepGrid)
{
    const std::pair<float, float> cases[] = {
        {5.0f / 32.0f, 5.0f / 31.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {31.0f / 32.0f, 31.0f / 31.0f}};
    for (const auto& [stored, migrated] : cases)
    {
        PresetData preset = Preset(25, "2.0", false, {{"Algorithm", stored}});
        ASSERT_TRUE(preset.MigrateParameters(0));
        EXPECT_EQ(preset.mFloatParams.at("Algorithm"), migrated) << stored;
    }
}

TEST(PresetDataMigration, AMissingAlgorithmIsADamagedPreset)
{
    PresetData preset = Preset(25, "2.0", false, {{"Other", 0.5f}});
    try
    {
        preset.Normalize();
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "invalid map<K, T> key");
    }

    PresetData host = HostMulti("6.0", Child(25, "2.0"), Child(27, "1.0"));
    host.mFloatParams["Algorithm"] = 0.5f; // the host's own names do not count for a child
    EXPECT_THROW(host.Normalize(), std::out_of_range);
    host.mFloatParams["_Slot1_Algorithm"] = 5.0f / 32.0f;
    EXPECT_TRUE(host.Normalize());
    EXPECT_EQ(host.mFloatParams.at("_Slot1_Algorithm"), 5.0f / 31.0f);
    EXPECT_EQ(host.mFloatParams.at("Algorithm"), 0.5f);
}

TEST(PresetDataMigration, FactoryFixesOnlyTouchFactoryPresets)
{
    PresetData factory =
        Preset(11, "1.0", true, {{"Tremolo On/Off", 0.0f}, {"Tremolo Depth", 0.4f}, {"Tremolo Rate", 0.6f}});
    factory.MigrateParameters(0);
    EXPECT_EQ(factory.mFloatParams.at("Tremolo Depth"), 0.0f);
    EXPECT_EQ(factory.mFloatParams.at("Tremolo Rate"), 0.0f);
    // Insert-on-read: testing the vibrato switch created it, and its fix wrote depth and rate.
    EXPECT_EQ(factory.mFloatParams.at("Vibrato On/Off"), 0.0f);
    EXPECT_EQ(factory.mFloatParams.at("Vibrato Depth"), 0.0f);

    PresetData user =
        Preset(11, "1.0", false, {{"Tremolo On/Off", 0.0f}, {"Tremolo Depth", 0.4f}, {"Tremolo Rate", 0.6f}});
    const PresetData before = user;
    user.MigrateParameters(0);
    EXPECT_EQ(user.mFloatParams, before.mFloatParams);
}

TEST(PresetDataMigration, FactoryContentFixes)
{
    struct Case
    {
        const char* label;
        int32_t instrument;
        std::string pack;
        Floats before;
        Floats expected; // values that must hold afterwards
        std::vector<std::string> absent;
    };
    const float filterInput = 95.0f / 159.0f;
    const float sequencer = 6.0f / 69.0f;
    const Case cases[] = {
        {"2: FM2 input",
         2,
         "Bank",
         {},
         {{"IN_FM2_FILTRE1", filterInput}, {"AMOUNT_FM2_FILTRE1", 0.5f}, {"TRANCHE2U_4", 0.0f}},
         {"IN_FM3_FILTRE1"}},
        {"2: FM1 input",
         2,
         "Bank",
         {{"IN_FM2_FILTRE1", 0.1f},
          {"IN_FM3_FILTRE1", 0.2f},
          {"SELECT_FILTRE1", 0.5f},
          {"TRANCHE2U_1", 0.1f},
          {"TRANCHE2U_2", 0.1f},
          {"TRANCHE2U_3", 0.1f},
          {"TRANCHE2U_4", 1.0f}},
         {{"IN_FM1_FILTRE1", filterInput}, {"AMOUNT_FM1_FILTRE1", 0.5f}, {"TRANCHE2U_4", 0.5f}},
         {"IN_RM1_FILTRE1"}},
        {"2: ring modulator",
         2,
         "Bank",
         {{"IN_FM2_FILTRE1", 0.1f}, {"IN_FM3_FILTRE1", 0.2f}, {"SELECT_FILTRE1", 1.0f}},
         {{"IN_RM1_FILTRE1", filterInput}, {"AMOUNT_RES_FILTRE1", 0.5f}, {"IN_FM1_FILTRE1", 0.0f}},
         {"AMOUNT_FM1_FILTRE1"}},
        {"3: last old route",
         3,
         "Bank",
         {{"MODULATION02_INPUT", 12.0f / 15.0f}, {"MODULATION05_INPUT", 12.0f / 15.0f}},
         {{"MODULATION05_INPUT", 8.0f / 15.0f},
          {"MODULATION05_AMOUNT", 0.5f},
          {"MODULATION05_OUTPUT", 11.0f / 35.0f},
          {"MODULATION02_INPUT", 12.0f / 15.0f}},
         {}},
        {"3: route exists",
         3,
         "Bank",
         {{"MODULATION03_INPUT", 8.0f / 15.0f},
          {"MODULATION03_OUTPUT", 11.0f / 35.0f},
          {"MODULATION05_INPUT", 12.0f / 15.0f}},
         {{"MODULATION05_INPUT", 12.0f / 15.0f}},
         {"MODULATION05_AMOUNT"}},
        {"8: first free route",
         8,
         "Bank",
         {{"Modulation 1 Source", 0.3f}},
         {{"Modulation 2 Source", 1.0f}, {"Modulation 2 Amount", 0.5f}, {"Modulation 2 Destination", 8.0f / 26.0f}},
         {}},
        {"8: a route in use",
         8,
         "Bank",
         {{"VCO2 Modulation Source", 1.0f}},
         {{"VCO2 Modulation Source", 1.0f}},
         {"Modulation 1 Amount"}},
        {"12: resonator",
         12,
         "Bank",
         {},
         {{"Resonator Cutoff 3", 0.83f}, {"Resonator Gain 1", 1.0f}, {"Resonator Gain 2", 0.0f}},
         {}},
        {"27: function generator",
         27,
         "Bank",
         {},
         {{"ModEnvelope_5_FunctionGenerator_Destination", 30.0f / 84.0f},
          {"ModEnvelope_5_FunctionGenerator_PointY4", 0.5f},
          {"ModEnvelope_5_FunctionGenerator_LastActivePointIndex", 0.2f},
          {"Tanager_ModEnvelopes_OnOff", 1.0f}},
         {}},
        {"27: other envelopes in use",
         27,
         "Bank",
         {{"ModEnvelope_1_FunctionGenerator_Destination", 0.2f}},
         {{"ModEnvelope_5_FunctionGenerator_Mode", 1.0f}},
         {"Tanager_ModEnvelopes_OnOff"}},
        {"36: route the sequencer",
         36,
         "Bank",
         {{"GroupModulations_Src3_Out0_Amount", 0.2f}},
         {{"Param2_ModDest", sequencer}, {"GroupModulations_Src2_Out1_Amount", 0.501f}},
         {"GroupModulations_Src2_Out0_Amount"}},
        {"36: existing route",
         36,
         "Bank",
         {{"Param3_ModDest", sequencer}},
         {{"GroupModulations_Src2_Out2_Amount", 0.501f}, {"Param1_ModDest", 0.0f}},
         {"GroupModulations_Src2_Out0_Amount"}},
        {"36: busy source", 36, "Bank", {{"GroupModulations_Src1_Out2_Amount", 0.9f}}, {}, {"Param1_ModDest"}},
        {"36: the Factory pack", 36, "Factory", {}, {}, {"Param1_ModDest", "Sequencer_KeyboardTranspose"}},
        {"59: pedal",
         59,
         "Bank",
         {{"PedalRig_Pedal4_ModuleType", 0.2f}},
         {{"PedalRig_Pedal3_ModuleType", 9.0f / 15.0f},
          {"PedalRig_Pedal3_StereoPan_RateSync", 0.625f},
          {"Preamp Vibrato Speed", 0.5f},
          {"PedalRig_Pedal4_ModuleType", 0.2f}},
         {"PedalRig_Pedal2_Wet"}},
    };
    for (const Case& c : cases)
    {
        PresetData preset = Preset(c.instrument, "9.9.9", true, c.before);
        preset.mId.mPack = c.pack;
        preset.MigrateParameters(0);
        for (const auto& [name, value] : c.expected)
        {
            ASSERT_EQ(preset.mFloatParams.count(name), 1u) << c.label << ": " << name;
            EXPECT_EQ(preset.mFloatParams.at(name), value) << c.label << ": " << name;
        }
        for (const std::string& name : c.absent)
            EXPECT_EQ(preset.mFloatParams.count(name), 0u) << c.label << ": " << name;
    }
}

TEST(PresetDataMigration, FactoryFixesOfAChildUseItsOwnNames)
{
    PresetData host = HostMulti("6.0", Child(11, "1.0"), Child(27, "1.0"), true);
    host.mFloatParams = {{"_Slot1_Tremolo On/Off", 0.0f}, {"_Slot1_Tremolo Depth", 0.7f}, {"Tremolo Depth", 0.7f}};
    host.MigrateParameters(1);
    EXPECT_EQ(host.mFloatParams.at("_Slot1_Tremolo Depth"), 0.0f);
    EXPECT_EQ(host.mFloatParams.at("Tremolo Depth"), 0.7f);
    EXPECT_EQ(host.mFloatParams.count("Tremolo On/Off"), 0u);
    EXPECT_EQ(host.mFloatParams.count("Vibrato On/Off"), 0u);
}

TEST(PresetDataMigration, MappedIndicesOfOldUserPresetsAreRebased)
{
    for (const auto& [version, expected] : {std::pair{"1.5.1", kMappedIndexFlag | 1u}, std::pair{"1.5.2", 255u},
                                            std::pair{"1.5.1.B", kMappedIndexFlag | 1u}})
    {
        PresetData preset = Preset(27, version, false);
        preset.mStringParams["__Mapped__3"] = MakeMappingValue(255);
        preset.MigrateParameters(0);
        EXPECT_EQ(MappingOf(preset, "__Mapped__3"), expected) << version;
    }

    PresetData factory = Preset(27, "1.5.1", true);
    factory.mStringParams["__Mapped__3"] = MakeMappingValue(255);
    factory.MigrateParameters(0);
    EXPECT_EQ(MappingOf(factory, "__Mapped__3"), 255u);

    // An empty version compares as 0.0.0, so the rule applies.
    Norvane::testing::LogCapture log({"common"});
    PresetData unversioned = Preset(27, "", false);
    unversioned.mStringParams["__Mapped__0"] = MakeMappingValue(256);
    unversioned.MigrateParameters(0);
    EXPECT_EQ(MappingOf(unversioned, "__Mapped__0"), kMappedIndexFlag | 2u);
    EXPECT_TRUE(log.Contains("Empty version")) << log.Text();
}

TEST(PresetDataMigration, MacroTargetsOfOldVersions)
{
    // Instrument 75 up to 0.90.1.x inserted five parameters at 91; instrument 36 up to 1.4.0 moved
    // four targets of macro 4.
    PresetData host = HostMulti("6.0", Child(36, "1.4.0"), Child(75, "0.90.1.2234"));
    host.mStringParams = {{"_Slot1_Macro4_Mapped2", MakeMappingValue(kMappedIndexFlag | 11033)},
                          {"_Slot2_Macro1_Mapped1", MakeMappingValue(91)},
                          {"_Slot2_Macro3_Mapped36", MakeMappingValue(100)},
                          {"Macro1_Mapped1", MakeMappingValue(91)}};
    ASSERT_TRUE(host.Normalize());
    EXPECT_EQ(MappingOf(host, "_Slot1_Macro4_Mapped2"), kMappedIndexFlag | 23u);
    EXPECT_EQ(MappingOf(host, "_Slot2_Macro1_Mapped1"), 96u);
    EXPECT_EQ(MappingOf(host, "_Slot2_Macro3_Mapped36"), 105u);
    EXPECT_EQ(MappingOf(host, "Macro1_Mapped1"), 91u);

    PresetData newer = HostMulti("6.0", Child(36, "1.4.1"), Child(75, "0.90.2"));
    newer.mStringParams = {{"_Slot1_Macro4_Mapped2", MakeMappingValue(kMappedIndexFlag | 11033)},
                           {"_Slot2_Macro1_Mapped1", MakeMappingValue(91)}};
    const PresetData before = newer;
    newer.Normalize();
    EXPECT_EQ(newer.mStringParams, before.mStringParams);
}

TEST(PresetDataMigration, Instrument51Values)
{
    const auto vibrato = [](double v) {
        const double d =
            v > 0.5 ? (std::exp((2 * v - 1) * -3.5) - 1) * 342.41077 : (std::exp((1 - 2 * v) * -3.5) - 1) * -342.41077;
        return std::log(332.07083 - d + 1) * 0.15384616;
    };
    PresetData preset =
        Preset(51, "0.90.1.B", false,
               {{"FX1_Compressor_InputGain", 0.1f}, {"FX2_Compressor_InputGain", 0.6f}, {"Vibrato_Depth", 0.25f}});
    preset.MigrateParameters(0);
    EXPECT_EQ(preset.mFloatParams.at("FX1_Compressor_InputGain"), 0.0f);
    EXPECT_FLOAT_EQ(preset.mFloatParams.at("FX2_Compressor_InputGain"), 0.7f);
    EXPECT_EQ(preset.mFloatParams.at("FX3_Compressor_InputGain"), 0.0f);
    EXPECT_NEAR(preset.mFloatParams.at("Vibrato_Depth"), vibrato(0.25), 1e-5);

    PresetData later = Preset(51, "0.90.2", false, {{"FX1_Compressor_InputGain", 0.1f}, {"Vibrato_Depth", 0.75f}});
    later.MigrateParameters(0);
    EXPECT_EQ(later.mFloatParams.at("FX1_Compressor_InputGain"), 0.1f);
    EXPECT_NEAR(later.mFloatParams.at("Vibrato_Depth"), vibrato(0.75), 1e-5);
    EXPECT_NEAR(vibrato(0.0), 0.0, 1e-4);
    EXPECT_NEAR(vibrato(1.0), 1.0, 1e-4);
}

TEST(PresetDataMigration, HostDryWetOfTheVocoderIsDoubledOnce)
{
    const auto migrated = [](const std::string& hostVersion, const std::string& childVersion) {
        PresetData host = HostMulti(hostVersion, Child(27, childVersion), Child(36, childVersion));
        host.mFloatParams = {
            {"FX1_SELECTOR", 0.72f}, {"FX1_Dry_Wet", 0.3f}, {"FX2_SELECTOR", 0.72f}, {"FX2_Dry_Wet", 0.7f}};
        host.Normalize();
        return host.mFloatParams;
    };
    const Floats doubled = migrated("5.4.2", "5.4.2");
    EXPECT_EQ(doubled.at("FX1_Dry_Wet"), 0.6f);
    EXPECT_EQ(doubled.at("FX2_Dry_Wet"), 1.0f);
    EXPECT_EQ(migrated("5.4.3.B", "1.0").at("FX1_Dry_Wet"), 0.6f);
    EXPECT_EQ(migrated("5.4.1", "1.0").at("FX1_Dry_Wet"), 0.6f);
    EXPECT_EQ(migrated("5.4.4", "5.4.2").at("FX1_Dry_Wet"), 0.3f);
    EXPECT_EQ(migrated("5.4.0", "1.0").at("FX1_Dry_Wet"), 0.3f);

    PresetData otherKind = HostMulti("5.4.2", Child(27, "1.0"), Child(36, "1.0"));
    otherKind.mFloatParams = {{"FX1_SELECTOR", 0.65f}, {"FX1_Dry_Wet", 0.3f}, {"FX2_Dry_Wet", 0.3f}};
    otherKind.Normalize();
    EXPECT_EQ(otherKind.mFloatParams.at("FX1_Dry_Wet"), 0.3f);
    EXPECT_EQ(otherKind.mFloatParams.at("FX2_Dry_Wet"), 0.3f);
    EXPECT_EQ(otherKind.mFloatParams.count("FX2_SELECTOR"), 0u);
}

TEST(PresetDataMigration, OldHostMacrosAreRenamed)
{
    Norvane::testing::LogCapture log({"common"});
    PresetData host = HostMulti("4.5.0", Child(27, "1.0"), Child(0, ""));
    host.mId.mInstrumentPart2 = 0;
    host.mFloatParams = {{"Macro1", 0.3f}, {"Macro12", 0.1f}};
    host.mStringParams = {{"Macro2_Name", "Wide"}, {"Macro1_Mapped1", MakeMappingValue(4)}};
    host.Normalize();
    EXPECT_EQ(host.mFloatParams, (Floats{{"Macro12", 0.1f}, {"__Macro1", 0.3f}}));
    // Not a full multi: the host's own macro targets go.
    const std::map<std::string, std::string> strings = {{"__Macro2_Name", "Wide"}};
    EXPECT_EQ(host.mStringParams, strings);
    EXPECT_TRUE(log.Contains("Remove macros on slot 0 on orrery single preset")) << log.Text();

    PresetData current = HostMulti("4.90.0", Child(27, "1.0"), Child(36, "1.0"));
    current.mFloatParams = {{"Macro1", 0.3f}};
    current.mStringParams = {{"Macro1_Mapped1", MakeMappingValue(4)}};
    const PresetData before = current;
    current.Normalize();
    EXPECT_EQ(current.mFloatParams, before.mFloatParams);
    EXPECT_EQ(current.mStringParams, before.mStringParams);
}

TEST(PresetDataMigration, ChildListsThatAnInstrumentDoesNotUse)
{
    PresetData single = Preset(58, "1.0", false);
    single.mChildren = {Child(2, "1.0")};
    single.mGrandChildren = {{PresetDataId()}};
    single.Normalize();
    EXPECT_TRUE(single.mChildren.empty());
    EXPECT_TRUE(single.mGrandChildren.empty());

    PresetData host = HostMulti("6.0", Child(58, "1.0"), Child(27, "1.0"));
    host.Normalize();
    EXPECT_EQ(host.mChildren.size(), 2u);
    EXPECT_TRUE(host.mGrandChildren[0].empty());
    EXPECT_EQ(host.mGrandChildren[1].size(), 1u);
}

TEST(PresetDataMigration, NormalizeMigratesEveryIdentitysTaxonomy)
{
    PresetData host = HostMulti("6.0", Child(27, "1.0"), Child(36, "1.0"));
    host.mId.mLegacyType = "SFX";
    host.mChildren[1].mLegacyType = "Guitar";
    host.Normalize();
    EXPECT_EQ(host.mId.mType, "Sound Effects");
    EXPECT_EQ(host.mChildren[1].mType, "Keys");
}
