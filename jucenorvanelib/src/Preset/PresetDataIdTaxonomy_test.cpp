#include "jucenorvanelib/src/Preset/PresetDataId.h"

#include "jucenorvanelib/src/Preset/InstrumentTable.h"

#include <gtest/gtest.h>

using namespace Norvane::JuceNorvaneLib;

namespace {

// Instrument 27 has no rule of its own; 43 is an effect (a reverb).
constexpr int32_t kPlainInstrument = 27;
constexpr int32_t kReverbEffect = 43;

PresetDataId Legacy(int32_t instrument, const std::string& legacyType, std::vector<std::string> words,
                    bool factory = false)
{
    PresetDataId id;
    id.mName = "Sound";
    id.mInstrument = instrument;
    id.mLegacyType = legacyType;
    id.mLegacyCharacteristics = std::move(words);
    id.mFactory = factory;
    return id;
}

} // namespace

TEST(PresetDataIdTaxonomy, LegacyTypeAndWordsOfAUserPreset)
{
    ASSERT_FALSE(InstrumentTable::IsEffect(kPlainInstrument));
    ASSERT_TRUE(InstrumentTable::IsEffect(kReverbEffect));
    PresetDataId id = Legacy(kPlainInstrument, "Bass", {"Warm", "Dark"});
    ASSERT_TRUE(id.MigrateTypeAndCharacteristics());
    EXPECT_EQ(id.mType, "Bass");
    EXPECT_EQ(id.mSubtype, "Sub Bass");
    const CharacteristicsMap expected = {{"Styles", {"Warm", "Dark"}}};
    EXPECT_EQ(id.mCharacteristics, expected);
    EXPECT_EQ(id.mLegacyCharacteristics, (std::vector<std::string>{"Warm", "Dark"}));
}

TEST(PresetDataIdTaxonomy, SubtypeDerivation)
{
    struct Case
    {
        const char* label;
        PresetDataId id;
        const char* type;
        const char* subtype;
    };
    PresetDataId arp = Legacy(kPlainInstrument, "Sequence", {"Noise"});
    arp.mName = "Big ARP line";
    PresetDataId named = Legacy(kPlainInstrument, "Foo", {});
    named.mType = "Plucked";
    PresetDataId kept = Legacy(kPlainInstrument, "Bass", {"Dark"});
    kept.mSubtype = "Hard Bass";
    PresetDataId defaultPreset = Legacy(kPlainInstrument, "Bass", {"Dark"});
    defaultPreset.mName = "Default";
    PresetDataId guitar = Legacy(kPlainInstrument, "Foo", {});
    guitar.mType = "Guitar";
    const Case cases[] = {
        {"lead word order", Legacy(kPlainInstrument, "Lead", {"Warm", "Short", "Hard"}), "Lead", "Plucked Lead"},
        {"sfx", Legacy(kPlainInstrument, "SFX", {"Noise"}), "Sound Effects", "Noise"},
        {"brass", Legacy(kPlainInstrument, "Brass", {"Bright"}), "Brass & Winds", "Synth Brass"},
        {"keys funky", Legacy(kPlainInstrument, "Keys", {"Funky"}), "Keys", "Plucked Keys"},
        {"keys", Legacy(kPlainInstrument, "Keys", {"Soft"}), "Keys", "Classic Synth Keys"},
        {"organ", Legacy(kPlainInstrument, "Organ", {"Soft"}), "Organ", "Synth Organ"},
        {"sequence arp", arp, "Sequence", "Arpeggio"},
        {"sequence noise", Legacy(kPlainInstrument, "Sequence", {"Noise"}), "Sequence", "Noise Sequence"},
        {"no words", Legacy(kPlainInstrument, "Bass", {}), "Bass", ""},
        {"clavinet", Legacy(23, "Keys", {"Funky"}), "Electric Piano", "Clavinet"},
        {"tonewheel", Legacy(38, "Unknown", {}), "Organ", "Tonewheel Organ"},
        {"piano", Legacy(16, "Keys", {}), "Piano", ""},
        {"reverb effect", Legacy(kReverbEffect, "Unknown", {"Dark"}), "Reverb", "Room"},
        {"unknown type becomes subtype", Legacy(kPlainInstrument, "Foo", {}), "Foo", ""},
        {"type unlike legacy type", named, "Custom", "Plucked"},
        {"subtype kept", kept, "Bass", "Hard Bass"},
        {"default preset", defaultPreset, "Bass", ""},
        {"old type renamed", guitar, "Keys", ""},
    };
    for (const Case& c : cases)
    {
        PresetDataId id = c.id;
        id.MigrateTypeAndCharacteristics();
        EXPECT_EQ(id.mType, c.type) << c.label;
        EXPECT_EQ(id.mSubtype, c.subtype) << c.label;
    }

    PresetDataId foo = Legacy(kPlainInstrument, "Bar", {});
    foo.mType = "Foo";
    foo.mFallbackType = "Template";
    foo.MigrateTypeAndCharacteristics();
    EXPECT_EQ(foo.mSubtype, "Foo");
    EXPECT_EQ(foo.mType, "Template");
}

TEST(PresetDataIdTaxonomy, FactoryPresetsRenameSubtypesAndWords)
{
    PresetDataId words = Legacy(kPlainInstrument, "Unknown", {"Long", "Quiet", "Acid", "Acid"}, true);
    words.MigrateTypeAndCharacteristics();
    EXPECT_EQ(words.mLegacyCharacteristics, std::vector<std::string>{"Acid"});
    EXPECT_EQ(words.mCharacteristics, (CharacteristicsMap{{"Styles", {"Acid"}}}));

    PresetDataId user = Legacy(kPlainInstrument, "Unknown", {"Long", "Acid"});
    user.MigrateTypeAndCharacteristics();
    EXPECT_EQ(user.mLegacyCharacteristics, (std::vector<std::string>{"Long", "Acid"}));

    struct Case
    {
        int32_t instrument;
        const char* type;
        const char* subtype;
        const char* expected;
    };
    const Case cases[] = {
        {kPlainInstrument, "Brass & Winds", "Orchestral Brass", "Brass Synth"},
        {kPlainInstrument, "Brass & Winds", "Woodwind", "Winds Synth"},
        {22, "Brass & Winds", "Woodwind", "Winds Acoustic"},
        {90, "Brass & Winds", "Creative Brass", "Brass Hybrid"},
        {kPlainInstrument, "Piano", "Upright Piano", "Acoustic Upright"},
        {kPlainInstrument, "Pad", "Ambient Pad", "Classic Synth Pad"},
        {kPlainInstrument, "Lead", "Grand Piano", "Grand Piano"},
    };
    for (const Case& c : cases)
    {
        PresetDataId id = Legacy(c.instrument, "Unknown", {}, true);
        id.mType = c.type;
        id.mSubtype = c.subtype;
        id.MigrateTypeAndCharacteristics();
        EXPECT_EQ(id.mSubtype, c.expected) << c.instrument << " " << c.subtype;
    }

    PresetDataId pad = Legacy(kPlainInstrument, "Pad", {"Soft", "Soundtrack"}, true);
    pad.MigrateTypeAndCharacteristics();
    EXPECT_EQ(pad.mSubtype,
              "Atmosphere"); // the first word, "Soft", gives "Ambient Pad", the soundtrack word makes it atmospheric
}

TEST(PresetDataIdTaxonomy, CharacteristicsOfFactoryInstrumentsAreCleaned)
{
    PresetDataId instrument = Legacy(kPlainInstrument, "Bass", {}, true);
    instrument.mSubtype = "Sub Bass";
    instrument.mCharacteristics = {{"Characteristics", {"Zizuvaz Eridere", "Long Release", "Long Release"}}};
    instrument.MigrateTypeAndCharacteristics();
    EXPECT_EQ(instrument.mCharacteristics.at("Characteristics"), (std::vector<std::string>{"Long", "Long Release"}));

    PresetDataId effect = instrument;
    effect.mInstrument = kReverbEffect;
    effect.mCharacteristics = {{"Characteristics", {"Zizuvaz Eridere", "Long Release"}}};
    effect.MigrateTypeAndCharacteristics();
    EXPECT_EQ(effect.mCharacteristics.at("Characteristics"),
              (std::vector<std::string>{"Zizuvaz Eridere", "Long Release"}));

    // Existing characteristics are not rebuilt from the legacy words.
    PresetDataId user = Legacy(kPlainInstrument, "Bass", {"Warm"});
    user.mCharacteristics = {{"Genres", {"House"}}};
    user.MigrateTypeAndCharacteristics();
    EXPECT_EQ(user.mCharacteristics, (CharacteristicsMap{{"Genres", {"House"}}}));
    // Unknown words go to "Characteristics", repeats kept.
    PresetDataId unknown = Legacy(kPlainInstrument, "Unknown", {"Odd", "Odd", "House"});
    unknown.MigrateTypeAndCharacteristics();
    EXPECT_EQ(unknown.mCharacteristics,
              (CharacteristicsMap{{"Characteristics", {"Odd", "Odd"}}, {"Genres", {"House"}}}));
}

TEST(PresetDataIdTaxonomy, FilterByInstrumentKind)
{
    PresetDataId id = Legacy(kReverbEffect, "Unknown", {});
    id.mCharacteristics = {{"Styles", {"Lush", "Acid"}}, {"Mood", {"Odd"}}};
    ASSERT_TRUE(id.FilterCharacteristicsByInstrumentKind());
    EXPECT_EQ(id.mCharacteristics, (CharacteristicsMap{{"Mood", {"Odd"}}, {"Styles", {"Lush"}}}));
    id.mInstrument = kPlainInstrument;
    id.mCharacteristics = {{"Styles", {"Lush", "Acid"}}};
    id.FilterCharacteristicsByInstrumentKind();
    EXPECT_EQ(id.mCharacteristics, (CharacteristicsMap{{"Styles", {"Acid"}}}));
}

TEST(PresetDataIdTaxonomy, DeriveTypeFromSubtype)
{
    struct Case
    {
        const char* type;
        const char* subtype;
        bool changed;
        const char* expected;
    };
    const Case cases[] = {
        {"Delay", "Doubler", true, "Pitch"}, {"Pitch", "Doubler", true, "Delay"}, {"Reverb", "Plate", false, "Reverb"},
        {"EQ", "Plate", true, "Reverb"},     {"EQ", "Nothing", false, "EQ"},
    };
    for (const Case& c : cases)
    {
        PresetDataId id = Legacy(kReverbEffect, "Unknown", {});
        id.mType = c.type;
        id.mSubtype = c.subtype;
        EXPECT_EQ(id.DeriveTypeFromSubtype(), c.changed) << c.type << "/" << c.subtype;
        EXPECT_EQ(id.mType, c.expected) << c.type << "/" << c.subtype;
    }
    PresetDataId instrument = Legacy(kPlainInstrument, "Unknown", {});
    instrument.mType = "Lead";
    instrument.mSubtype = "Sub Bass";
    EXPECT_TRUE(instrument.DeriveTypeFromSubtype());
    EXPECT_EQ(instrument.mType, "Bass");
}
