#include "jucenorvanelib/src/Tutorials/PresetClassificationTables.h"

#include "jucenorvanelib/src/Preset/InstrumentTable.h"

#include <gtest/gtest.h>

using namespace Norvane::JuceNorvaneLib;

namespace {

StringList Keys(const std::map<std::string, StringList>& map)
{
    StringList keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

} // namespace

TEST(PresetClassificationTables, TypesIterateInByteOrder)
{
    EXPECT_EQ(Keys(PresetTypesAndSubtypes[kInstrumentVariant]),
              (StringList{"Bass", "Brass & Winds", "Custom", "Drums", "Electric Piano", "Keys", "Lead", "Organ", "Pad",
                          "Piano", "Sequence", "Sound Effects", "Strings", "Template", "Vocal"}));
    EXPECT_EQ(Keys(PresetTypesAndSubtypes[kEffectVariant]),
              (StringList{"Custom", "Delay", "Distortion", "Dynamics", "EQ", "Experimental", "FX Chain", "Filter",
                          "Modulation", "Other", "Pitch", "Reverb", "Rhythmic", "Stereo", "Template", "Texture",
                          "Transition", "Utilities"}));
    EXPECT_EQ(Keys(CharacteristicCategories[kEffectVariant]), (StringList{"Characteristics", "Genres", "Styles"}));
    EXPECT_EQ(PresetTypeOrder.size(), 15u);
}

TEST(PresetClassificationTables, ListSizes)
{
    const auto& instrument = CharacteristicCategories[kInstrumentVariant];
    const auto& effect = CharacteristicCategories[kEffectVariant];
    EXPECT_EQ(instrument.at("Characteristics").size(), 46u);
    EXPECT_EQ(instrument.at("Styles").size(), 25u);
    EXPECT_EQ(instrument.at("Genres").size(), 51u);
    EXPECT_EQ(effect.at("Characteristics").size(), 39u);
    EXPECT_EQ(effect.at("Styles").size(), 27u);
    EXPECT_EQ(effect.at("Genres").size(), 51u);
    EXPECT_EQ(LegacyCharacteristicRenames.size(), 14u);
    EXPECT_EQ(SupersededInstruments.size(), 11u);
    EXPECT_EQ(InstrumentDisplayNameOverrides.size(), 10u);
    EXPECT_EQ(InstrumentNameRenames.size(), 3u);
}

TEST(PresetClassificationTables, TypeOfASubtypeIsTheFirstTypeInKeyOrder)
{
    EXPECT_EQ(FindTypeOfSubtype("Doubler", true), "Delay");
    EXPECT_EQ(FindTypeOfSubtype("Enhancer", true), "Other");
    EXPECT_EQ(FindTypeOfSubtype("Template", true), "Other");
    EXPECT_EQ(FindTypeOfSubtype("Percussion", false), "Drums");
    EXPECT_EQ(FindTypeOfSubtype("Percussive", false), "Piano");
    EXPECT_EQ(FindTypeOfSubtype("Doubler", false), std::nullopt);
    EXPECT_EQ(FindTypeOfSubtype("Template", false), std::nullopt);
    for (const bool effect : {false, true})
    {
        EXPECT_TRUE(GetSubtypesOfType("Template", effect).empty());
        EXPECT_TRUE(GetSubtypesOfType("Custom", effect).empty());
    }
    EXPECT_EQ(GetSubtypesOfType("Stereo", true), (StringList{"Enhancer", "Modulated Stereo"}));
    EXPECT_TRUE(GetSubtypesOfType("Nope", false).empty());
}

TEST(PresetClassificationTables, CanonicalTypeOrderKeepsKnownTypesInDisplayOrder)
{
    EXPECT_EQ(CanonicalTypeOrder({"Template", "Bass", "Foo"}), (StringList{"Bass", "Template"}));
    EXPECT_EQ(CanonicalTypeOrder({"Drums", "Piano", "Lead"}), (StringList{"Lead", "Piano", "Drums"}));
}

TEST(PresetClassificationTables, CharacteristicCategoriesAndFiltering)
{
    EXPECT_EQ(CategoryOfCharacteristic("Sad", false), "Styles");
    EXPECT_EQ(CategoryOfCharacteristic("Berlin", false), "Genres");
    EXPECT_EQ(CategoryOfCharacteristic("Tribute", false), "Characteristics");
    EXPECT_EQ(CategoryOfCharacteristic(" Ad Libs", false), "Characteristics");
    EXPECT_EQ(CategoryOfCharacteristic("Sad", true), "Characteristics"); // not an effect style
    EXPECT_EQ(CategoryOfCharacteristic("Hip Hop / Trap", true), "Genres");
    EXPECT_EQ(CategoryOfCharacteristic("Hip Hop / Trap", false), "Characteristics");

    std::map<std::string, StringList> characteristics = {
        {"Characteristics", {"Ad Libs", " Ad Libs", "Tribute"}},
        {"Genres", {"Hip Hop / Trap", "Berlin", "Hip Hop/Trap"}},
        {"Mood", {"anything"}},
    };
    FilterCharacteristics(characteristics, false);
    EXPECT_EQ(characteristics["Characteristics"], (StringList{" Ad Libs", "Tribute"}));
    EXPECT_EQ(characteristics["Genres"], (StringList{"Berlin", "Hip Hop/Trap"}));
    EXPECT_EQ(characteristics["Mood"], (StringList{"anything"}));
}

TEST(PresetClassificationTables, LegacyTables)
{
    EXPECT_EQ(LegacyCharacteristicToSubtype.at("Pad").at("Long"), "Ambient Pad");
    EXPECT_EQ(LegacyCharacteristicToSubtype.at("Pad").count("Funky"), 0u);
    EXPECT_EQ(LegacyCharacteristicRenames.at("Hip Hop / Trap"), "Hip Hop/Trap");
    EXPECT_EQ(LegacyCharacteristicRenames.at("Pop/Rock"), "Pop");
    EXPECT_EQ(LegacyCharacteristicRenames.at("Quiet"), "");
    EXPECT_EQ(LegacySubtypeRenames.at("Piano").at("Creative Piano"), "Hybrid");
    // The rename target "Pop" is a genre of both variants.
    EXPECT_EQ(CategoryOfCharacteristic("Pop", false), "Genres");
}

TEST(PresetClassificationTables, FactoryPacks)
{
    EXPECT_TRUE(IsFactoryPack("Factory", 103, false));
    EXPECT_TRUE(IsFactoryPack("Zizuvaz Eridere", 103, false));
    EXPECT_FALSE(IsFactoryPack("factory", 103, false));
    EXPECT_FALSE(IsFactoryPack("Mono", 103, false));
    EXPECT_TRUE(IsFactoryPack("MonoToStereo", 43, true));
    EXPECT_FALSE(IsFactoryPack("Zizuvaz Eridere", 43, true));
    EXPECT_TRUE(IsFactoryPack("Orrery V5 Expansion", 60, false));
    EXPECT_FALSE(IsFactoryPack("Orrery V5 Expansion", 103, false));
    for (const StringList& list : FactoryPackNames.products)
        EXPECT_EQ(list.front(), "Factory");
}

TEST(PresetClassificationTables, VariationRows)
{
    ASSERT_EQ(InstrumentVariations.size(), 24u);
    const VariationInfo* none = FindVariationInfo(0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->parameter, "");
    EXPECT_EQ(none->names, (StringList{"Undefined"}));
    int stereoMono = 0, threeWay = 0, twoWay = 0, variationsRows = 0;
    for (const auto& [instrument, info] : InstrumentVariations)
    {
        EXPECT_FALSE(info.enabled) << instrument;
        EXPECT_LT(instrument, static_cast<int32_t>(InstrumentTable::kRowCount));
        if (info.parameter != "Variations")
            continue;
        ++variationsRows;
        stereoMono += info.names == StringList{"Stereo", "Mono"};
        threeWay += info.names == StringList{"Stereo", "MonoToStereo", "Mono"};
        twoWay += info.names == StringList{"Stereo", "MonoToStereo"};
    }
    EXPECT_EQ(variationsRows, 22);
    EXPECT_EQ(stereoMono, 16);
    EXPECT_EQ(threeWay, 3);
    EXPECT_EQ(twoWay, 3);
    ASSERT_NE(FindVariationInfo(7), nullptr);
    EXPECT_EQ(FindVariationInfo(7)->names.size(), 3u);
    ASSERT_NE(FindVariationInfo(26), nullptr);
    EXPECT_EQ(FindVariationInfo(26)->parameter, "Variations");
    // Every effect has a variation row.
    for (const std::string& effect : InstrumentTable::ListEffectInstruments())
        EXPECT_NE(FindVariationInfo(std::stoi(effect)), nullptr) << effect;
    EXPECT_EQ(FindVariationInfo(103), nullptr);
}

TEST(PresetClassificationTables, SupersededInstrumentsPointAtRealRows)
{
    for (const auto& [legacy, successor] : SupersededInstruments)
    {
        EXPECT_FALSE(InstrumentTable::GetKey(static_cast<uint32_t>(successor)).empty()) << legacy;
        EXPECT_EQ(FindSupersedingInstrument(legacy), successor);
    }
    EXPECT_EQ(FindSupersedingInstrument(103), std::nullopt);
}
