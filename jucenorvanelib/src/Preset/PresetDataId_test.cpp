#include "jucenorvanelib/src/Preset/PresetDataId.h"

#include "jucenorvanelib/src/Preset/InstrumentTable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>

#if defined(__GNUC__) && !defined(__clang__)
// g++ 12 reports the short literal assignments in the lambdas below as overlapping copies
// (-Wrestrict inside std::string), which they are not.
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

using namespace Norvane::JuceNorvaneLib;

TEST(PresetDataId, DefaultsAndTheImportConstructor)
{
    const PresetDataId id;
    EXPECT_EQ(id.mLegacyType, "Unknown");
    EXPECT_EQ(id.mFallbackType, "Custom");
    EXPECT_EQ(id.mVariationIndex, -1);
    EXPECT_EQ(id.mHardwareVersion, -1);
    EXPECT_EQ(id.mIsInitPreset, -1);
    EXPECT_EQ(id.mInstrumentPart1VariationIdx, -1);
    EXPECT_EQ(id.mMode, PresetDataId::eMode_Single);

    const PresetDataId imported("Bank A", "Brass 1", "Brass & Winds", "Joe");
    EXPECT_EQ(imported.mPack, "Bank A");
    EXPECT_EQ(imported.mName, "Brass 1");
    EXPECT_EQ(imported.mType, "Brass & Winds");
    EXPECT_EQ(imported.mSoundDesigner, "Joe");
    EXPECT_EQ(imported.mLegacyType, "Unknown");
}

TEST(PresetDataId, EqualityComparesTheIdentityMembersOnly)
{
    const PresetDataId base("Pack", "Name", "Bass", "Ann");
    using Change = std::function<void(PresetDataId&)>;
    const Change compared[] = {
        [](PresetDataId& id) { id.mName = "x"; },         [](PresetDataId& id) { id.mSoundDesigner = "x"; },
        [](PresetDataId& id) { id.mPack = "x"; },         [](PresetDataId& id) { id.mArtist = "x"; },
        [](PresetDataId& id) { id.mType = "x"; },         [](PresetDataId& id) { id.mSubtype = "x"; },
        [](PresetDataId& id) { id.mInstrument = 3; },     [](PresetDataId& id) { id.mFavorite = true; },
        [](PresetDataId& id) { id.mComment = "x"; },      [](PresetDataId& id) { id.mFactory = true; },
        [](PresetDataId& id) { id.mTimestamp = 1; },      [](PresetDataId& id) { id.mInstrumentVersion = "1"; },
        [](PresetDataId& id) { id.mFlag1 = 1; },          [](PresetDataId& id) { id.mFlag2 = 1; },
        [](PresetDataId& id) { id.mFlag3 = 1; },          [](PresetDataId& id) { id.mMode = 1; },
        [](PresetDataId& id) { id.mCharacteristics["Styles"] = {"Warm"}; },
    };
    const Change ignored[] = {
        [](PresetDataId& id) { id.mVariationIndex = 3; },
        [](PresetDataId& id) { id.mStoreProductIds = {1}; },
        [](PresetDataId& id) { id.mMetadata["a"] = "b"; },
        [](PresetDataId& id) { id.mLegacyType = "Lead"; },
        [](PresetDataId& id) { id.mPlaylistPreset = 1; },
        [](PresetDataId& id) { id.mInstrumentPart1 = 5; },
        [](PresetDataId& id) { id.mAuxString = "x"; },
    };
    for (size_t i = 0; i < std::size(compared); ++i)
    {
        PresetDataId changed = base;
        compared[i](changed);
        EXPECT_NE(changed, base) << "compared member " << i;
    }
    for (size_t i = 0; i < std::size(ignored); ++i)
    {
        PresetDataId changed = base;
        ignored[i](changed);
        EXPECT_EQ(changed, base) << "ignored member " << i;
    }
    PresetDataId otherValues = base;
    otherValues.mCharacteristics["Styles"] = {"Warm"};
    PresetDataId moreValues = otherValues;
    moreValues.mCharacteristics["Styles"].push_back("Dark");
    EXPECT_NE(otherValues, moreValues);
}

TEST(PresetDataId, CharacteristicsText)
{
    EXPECT_EQ(EncodeCharacteristics({{"Mood", {"Dark", "Warm"}}, {"Style", {}}}), "Mood,Dark|Warm;Style,;");
    EXPECT_EQ(EncodeCharacteristics({}), "");

    struct Case
    {
        const char* text;
        CharacteristicsMap decoded;
    };
    const Case cases[] = {
        {"Mood,Dark|Warm;Style,;", {{"Mood", {"Dark", "Warm"}}, {"Style", {}}}},
        {"A,x||y;;B", {{"A", {"x", "y"}}, {"B", {}}}},
        {"A,x,y", {{"A", {"x"}}}},
        {"A,x;A,y|z", {{"A", {"y", "z"}}}},
        {";;", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeCharacteristics(c.text), c.decoded) << c.text;
}

TEST(PresetDataId, TypedMembersTravelInMetadata)
{
    PresetDataId id;
    id.mMetadata = {{"Tags", "t"}, {"Unknown", "u"}, {"SampleDuration", "9"}, {"Artist", "stale"}};
    id.mPlaylistPreset = 4;
    id.mInstrumentPart1 = 5; // with an empty version: both keys, the version empty
    id.mInstrumentPart2 = 0;
    id.mInstVersionPart2 = "lost";
    id.mInstrumentPart1VariationIdx = 2;
    id.mOrrVersionFirst = "1.0";
    id.mOriginalPackName = "P";
    id.mOriginalPresetName = "N";
    id.mOriginalFactory = true;
    id.mSubtype = "Sub Bass";
    id.mType = "Bass";
    id.mCharacteristics = {{"Mood", {"Dark"}}};
    id.mIsInitPreset = 0;
    id.StoreTypedMembersInMetadata();
    const std::map<std::string, std::string> expected = {
        {"Unknown", "u"},
        {"SampleDuration", "9"},
        {"PlaylistPreset", "4"},
        {"InstrumentPart1", "5"},
        {"InstVersionPart1", ""},
        {"InstrumentPart1VariationIdx", "2"},
        {"OrrVersionFirst", "1.0"},
        {"OriginalPackName", "P"},
        {"OriginalPresetName", "N"},
        {"OriginalFactory", "1"},
        {"Subtype", "Sub Bass"},
        {"Type", "Bass"},
        {"Characteristics", "Mood,Dark;"},
        {"IsInitPreset", "0"},
    };
    EXPECT_EQ(id.mMetadata, expected);

    PresetDataId back;
    back.mMetadata = id.mMetadata;
    back.mInstVersionPart2 = "stale";
    back.mCharacteristics = {{"C", {}}};
    back.LoadTypedMembersFromMetadata();
    EXPECT_EQ(back.mPlaylistPreset, 4);
    EXPECT_EQ(back.mInstrumentPart1, 5);
    EXPECT_EQ(back.mInstVersionPart1, "");
    EXPECT_EQ(back.mInstrumentPart2, 0);
    EXPECT_EQ(back.mInstVersionPart2, ""); // the version of an empty part is lost
    EXPECT_EQ(back.mInstrumentPart1VariationIdx, 2);
    EXPECT_EQ(back.mInstrumentPart2VariationIdx, -1);
    EXPECT_EQ(back.mOrrVersionFirst, "1.0");
    EXPECT_EQ(back.mOrrVersionLast, "");
    EXPECT_TRUE(back.mOriginalFactory);
    EXPECT_EQ(back.mCharacteristics, id.mCharacteristics);
    EXPECT_EQ(back.mArtist, "");
    EXPECT_EQ(back.mHardwareVersion, -1);
    EXPECT_EQ(back.mIsInitPreset, 0);

    PresetDataId bad;
    bad.mMetadata = {{"PlaylistPreset", "abc"}};
    try
    {
        bad.LoadTypedMembersFromMetadata();
        FAIL() << "no exception";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "invalid stoi argument");
    }
    bad.mMetadata = {{"OriginalFactory", "0"}, {"HardwareVersion", " -2x"}};
    bad.LoadTypedMembersFromMetadata();
    EXPECT_FALSE(bad.mOriginalFactory);
    EXPECT_EQ(bad.mHardwareVersion, -2);
}

TEST(PresetDataId, PathsAndJson)
{
    PresetDataId id("Pads", "Lead", "Lead", "");
    std::filesystem::path path;
    id.GetFullPath(path, "/presets/Kestrel", false);
    EXPECT_EQ(path, std::filesystem::path("/presets/Kestrel/User/Pads/Lead"));
    id.GetFullPath(path, "/presets/Kestrel", true);
    EXPECT_EQ(path, std::filesystem::path("/presets/Kestrel/Factory/Pads/Lead"));

    id.mInstrument = 103;
    id.mName = "\xC3\x89t\xC3\xA9"; // "Été"
    id.GetRelativePath(path);
    EXPECT_EQ(path.string(), "Kestrel3/User/Pads/\xC3\x89t\xC3\xA9");

    nlohmann::json json;
    id.ToJson(json);
    EXPECT_EQ(json, nlohmann::json({{"path", "Kestrel3/User/Pads/\xC3\x89t\xC3\xA9"},
                                    {"preset_name", "\xC3\x89t\xC3\xA9"},
                                    {"type_name", "Lead"},
                                    {"instrument_name", "Kestrel"}}));
    id.mFactory = true;
    id.mInstrument = 200;
    id.ToJson(json);
    EXPECT_EQ(json, nlohmann::json({{"path", "Factory/Pads/\xC3\x89t\xC3\xA9"}}));
}

TEST(PresetDataId, NamesCannotLeaveThePresetFolder)
{
    PresetDataId id("../..", "a/b\\c", "", "");
    std::filesystem::path path;
    id.GetFullPath(path, "/presets", false);
    EXPECT_EQ(path, std::filesystem::path("/presets/User/.._../a_b_c"));
    id.mPack = "..";
    id.mName = ".";
    id.GetFullPath(path, "/presets", true);
    EXPECT_EQ(path, std::filesystem::path("/presets/Factory/__/_"));
}

TEST(PresetDataId, DescriptorText)
{
    EXPECT_EQ(PresetDescriptorToString(PresetDataId()), "p :  sd :  pk :  i :  -1 t :  st :  m : Single c : [] (User)");
    PresetDataId id("Pads", "Glass", "Pad", "Ann");
    id.mInstrument = 103;
    id.mVariationIndex = 2;
    id.mSubtype = "Bright Pad";
    id.mMode = 1;
    id.mFactory = true;
    id.mCharacteristics = {{"Mood", {"Dark", "Warm"}}, {"Style", {}}};
    EXPECT_EQ(PresetDescriptorToString(id), "p : Glass sd : Ann pk : Pads i : Kestrel 2 t : Pad st : Bright Pad m : Multi "
                                            "c : [ [Mood, Dark, Warm]  [Style, ] ] (Factory)");
}
