#include "jucenorvanelib/src/Preset/PresetSerialization.h"

#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

using namespace Norvane::JuceNorvaneLib;

namespace {

// The worked example of the archive format: identity "Init" in pack "User", "Cutoff" = 0.5.
const std::string kWorkedExample =
    "22 serialization::archive 10 0 7 0 7 4 Init 4 User 0 0  7 Unknown 0 0 0 0 0 0 0  0 0  0 0 0 0 -1 0 0 0  "
    "0 0 0 0 0 0 0 7 0 0 0 0 0 0 1 0 0 0 6 Cutoff 0.5 0 0\n";

PresetData WorkedExamplePreset()
{
    PresetData preset;
    preset.mId.mName = "Init";
    preset.mId.mPack = "User";
    preset.mFloatParams["Cutoff"] = 0.5f;
    return preset;
}

std::string Saved(PresetData preset)
{
    std::ostringstream stream;
    SavePresetDataToStream(stream, preset);
    return stream.str();
}

PresetData Loaded(const std::string& text, PresetData preset = {})
{
    std::istringstream stream(text);
    LoadPresetDataFromStream(preset, stream);
    return preset;
}

std::string Fixture(const std::string& name)
{
    return Norvane::testing::ReadWholeFile(std::string(KESTREL_SOURCE_DIR) + "/jucenorvanelib/src/Preset/testdata/" +
                                           name);
}

template <typename Error>
std::string MessageOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Error& error)
    {
        return error.what();
    }
    return "no error";
}

void ExpectSamePreset(const PresetData& a, const PresetData& b)
{
    EXPECT_FALSE(a.PresetDataDiffers(b));
    EXPECT_EQ(a.mFloatParams, b.mFloatParams);
    EXPECT_EQ(a.mId.mMetadata, b.mId.mMetadata);
    EXPECT_EQ(a.mId.mVariationIndex, b.mId.mVariationIndex);
    EXPECT_EQ(a.mId.mStoreProductIds, b.mId.mStoreProductIds);
    EXPECT_EQ(a.mId.mAuxStoredString, b.mId.mAuxStoredString);
    EXPECT_EQ(a.mId.mLegacyCharacteristics, b.mId.mLegacyCharacteristics);
}

} // namespace

TEST(PresetSerialization, WorkedExampleByteForByteAndBack)
{
    EXPECT_EQ(Saved(WorkedExamplePreset()), kWorkedExample);
    const PresetData back = Loaded(kWorkedExample);
    ExpectSamePreset(back, WorkedExamplePreset());
    EXPECT_EQ(back.mId.mName, "Init");
    EXPECT_EQ(back.mId.mLegacyType, "Unknown");
}

TEST(PresetSerialization, SideFilesAndFileLists)
{
    for (const bool favourite : {true, false})
    {
        std::ostringstream stream;
        SavePresetDataFactoryModifiedToStream(stream, PresetDataFactoryModified{favourite});
        EXPECT_EQ(stream.str(), favourite ? "22 serialization::archive 10 0 7 1\n" : "22 serialization::archive 10 0 7 0\n");
        std::istringstream input(stream.str());
        PresetDataFactoryModified back{!favourite};
        LoadPresetDataFactoryModifiedFromStream(back, input);
        EXPECT_EQ(back.mFavorite, favourite);
    }

    std::ostringstream stream;
    SaveFilesToImportToStream(stream, {FileToImport{L"extra\\a.png", "ab"}});
    EXPECT_EQ(stream.str(), "22 serialization::archive 10 0 0 1 1 0 1 11 extra/a.png 2 ab\n");
    std::istringstream input(stream.str());
    std::vector<FileToImport> files{FileToImport{L"old", "x"}};
    LoadFilesToImportFromStream(files, input);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mPath, L"extra/a.png");
    EXPECT_EQ(files[0].mContent, "ab");
}

TEST(PresetSerialization, NonFiniteValuesAreWrittenAsZeroAndZeroedInTheRecord)
{
    PresetData preset = WorkedExamplePreset();
    preset.mFloatParams["Cutoff"] = std::numeric_limits<float>::quiet_NaN();
    preset.mFloatParams["Drive"] = std::numeric_limits<float>::infinity();
    std::ostringstream stream;
    SavePresetDataToStream(stream, preset);
    EXPECT_NE(stream.str().find("6 Cutoff 0 5 Drive 0 "), std::string::npos) << stream.str();
    EXPECT_EQ(preset.mFloatParams["Cutoff"], 0.0f);
    EXPECT_EQ(preset.mFloatParams["Drive"], 0.0f);
    EXPECT_EQ(Loaded(stream.str()).mFloatParams, preset.mFloatParams);
}

TEST(PresetSerialization, EveryStoredMemberRoundTrips)
{
    PresetData preset = WorkedExamplePreset();
    PresetDataId& id = preset.mId;
    id.mInstrument = 60;
    id.mSoundDesigner = "Ann";
    id.mLegacyCharacteristics = {"Dark", "Warm"};
    id.mFactory = true;
    id.mFavorite = true;
    id.mComment = "two\nlines";
    id.mTimestamp = 18446744073709551615ull;
    id.mInstrumentVersion = "3.0.1.6366";
    id.mVariationIndex = 2;
    id.mFlag1 = 255;
    id.mFlag2 = 7;
    id.mFlag3 = 1;
    id.mMode = PresetDataId::eMode_Multi;
    id.mStoreProductIds = {3, -4};
    id.mAuxStoredString = "aux";
    id.mMetadata["Custom"] = "kept";
    id.mPlaylistPreset = 2;
    id.mInstrumentPart1 = 103;
    id.mInstVersionPart1 = "1.0";
    id.mInstrumentPart2VariationIdx = 0;
    id.mOriginalFactory = true;
    id.mType = "Bass";
    id.mCharacteristics = {{"Styles", {"Warm"}}};
    id.mHardwareVersion = 3;
    PresetDataId child;
    child.mName = "Child";
    child.mInstrument = 103;
    preset.mChildren = {child, PresetDataId()};
    preset.mGrandChildren = {{child}, {}};
    preset.mStringParams = {{"space key", std::string("a\0 b\n", 5)}, {"empty", ""}};
    preset.mFloatParams["Tiny"] = 1e-30f;

    const std::string text = Saved(preset);
    const PresetData back = Loaded(text);
    PresetData written = preset;
    written.mId.StoreTypedMembersInMetadata();
    ExpectSamePreset(back, written);
    EXPECT_EQ(back.mStringParams, preset.mStringParams);
    EXPECT_EQ(back.mId.mPlaylistPreset, 2);
    EXPECT_EQ(back.mId.mInstrumentPart1, 103);
    EXPECT_EQ(back.mId.mInstVersionPart1, "1.0");
    EXPECT_EQ(back.mId.mInstrumentPart2VariationIdx, 0);
    EXPECT_TRUE(back.mId.mOriginalFactory);
    EXPECT_EQ(back.mId.mHardwareVersion, 3);
    EXPECT_EQ(back.mId.mMetadata.at("Custom"), "kept");
    ASSERT_EQ(back.mGrandChildren.size(), 2u);
    EXPECT_EQ(back.mGrandChildren[0][0].mName, "Child");
    // Writing again gives the same text: the archive is stable.
    EXPECT_EQ(Saved(back), text);
}

TEST(PresetSerialization, ADefaultIdentityRoundTripsWithEmptyMetadata)
{
    PresetData preset;
    preset.mId.mMetadata["Tags"] = "old tags";
    const PresetData back = Loaded(Saved(preset));
    EXPECT_TRUE(back.mId.mMetadata.empty());
    EXPECT_EQ(back.mId.mVariationIndex, -1);
    EXPECT_EQ(back.mId.mHardwareVersion, -1);
}

TEST(PresetSerialization, PreambleBookkeepingAcrossTypes)
{
    // Metadata with an entry writes the string pair preamble first; the string map of the
    // parameters then has neither a map nor a pair preamble, the float pairs have their own.
    PresetData preset = WorkedExamplePreset();
    preset.mId.mType = "Pad";
    preset.mStringParams["S"] = "v";
    preset.mChildren = {PresetDataId()};
    preset.mGrandChildren = {{PresetDataId()}};
    const std::string text = Saved(preset);
    EXPECT_NE(text.find(" 0 0 1 0 0 0 4 Type 3 Pad "), std::string::npos) << text;
    // Children: collection preamble, count 1, item version 7, then a body without a preamble.
    EXPECT_NE(text.find(" 3 Pad 0 0 1 7 0  0  0 0  7 Unknown"), std::string::npos) << text;
    // Grandchildren: outer preamble, count 1, item version 0, inner collection without preamble.
    EXPECT_NE(text.find(" 0 0 1 0 1 7 0  0  0 0  7 Unknown"), std::string::npos) << text;
    EXPECT_NE(text.find(" 0 0 1 0 0 0 6 Cutoff 0.5 1 0 1 S 1 v\n"), std::string::npos) << text;
    preset.mId.StoreTypedMembersInMetadata();
    ExpectSamePreset(Loaded(text), preset);
}

TEST(PresetSerialization, ArchiveVersionsAreChecked)
{
    EXPECT_EQ(MessageOf<std::runtime_error>([] { Loaded(Fixture("preset_version10.txt")); }),
              "PresetData version 10 is too high. Can't read preset.");
    std::string idTooNew = kWorkedExample;
    idTooNew.replace(idTooNew.find("0 7 0 7"), 7, "0 7 0 12");
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { Loaded(idTooNew); }),
              "PresetDataId version 12 is too high. Can't read preset.");

    std::string library9 = kWorkedExample;
    library9.replace(0, 28, "22 serialization::archive 9");
    ExpectSamePreset(Loaded(library9), WorkedExamplePreset());
    std::string library11 = kWorkedExample;
    library11.replace(0, 28, "22 serialization::archive 11");
    EXPECT_EQ(MessageOf<PresetArchiveError>([&] { Loaded(library11); }), "unsupported version");
}

TEST(PresetSerialization, Version9ReadsTheDroppedListAndThePlaylistNumber)
{
    const PresetData preset = Loaded(Fixture("preset_version9.txt"));
    EXPECT_EQ(preset.mId.mName, "Arp");
    EXPECT_EQ(preset.mId.mPack, "Factory");
    EXPECT_EQ(preset.mId.mInstrument, 103);
    EXPECT_EQ(preset.mId.mLegacyCharacteristics, (std::vector<std::string>{"Dark"}));
    EXPECT_EQ(preset.mId.mFlag1, 1);
    EXPECT_EQ(preset.mId.mFlag2, 2);
    EXPECT_EQ(preset.mId.mFlag3, 3);
    EXPECT_EQ(preset.mId.mMode, 1);
    EXPECT_EQ(preset.mId.mVariationIndex, 2);
    EXPECT_EQ(preset.mId.mType, "Bass");
    EXPECT_EQ(preset.mId.mPlaylistPreset, 5); // the trailing number wins over the metadata's 3
    EXPECT_EQ(preset.mFloatParams, (std::map<std::string, float>{{"Cutoff", 0.25f}}));
}

TEST(PresetSerialization, Version6IdentityAddsTheSampleDuration)
{
    const std::string text = Fixture("preset_id_version6.txt");
    const PresetData preset = Loaded(text);
    EXPECT_EQ(preset.mId.mMetadata, (std::map<std::string, std::string>{{"SampleDuration", "12345"}}));
    EXPECT_EQ(preset.mId.mStoreProductIds, (std::vector<int32_t>{42}));
    EXPECT_TRUE(preset.mId.mFavorite);
    EXPECT_EQ(preset.mId.mTimestamp, 1700000000u);
    EXPECT_EQ(preset.mId.mInstrumentVersion, "1.0.0");

    std::string zero = text;
    zero.replace(zero.find(" 12345 "), 7, " 0 ");
    PresetData withMetadata;
    withMetadata.mId.mMetadata["Mood"] = "x";
    EXPECT_EQ(Loaded(zero, withMetadata).mId.mMetadata, withMetadata.mId.mMetadata);

    PresetData alreadyThere;
    alreadyThere.mId.mMetadata["SampleDuration"] = "1";
    EXPECT_EQ(Loaded(text, alreadyThere).mId.mMetadata.at("SampleDuration"), "1");
}

TEST(PresetSerialization, Version0MovesNumericStringsAndAppliesTheHead)
{
    const std::string text = Fixture("preset_version0.txt");
    const PresetData preset = Loaded(text);
    EXPECT_EQ(preset.mFloatParams, (std::map<std::string, float>{{"A", 0.25f}, {"C", 7.0f}}));
    EXPECT_EQ(preset.mStringParams, (std::map<std::string, std::string>{{"B", "abc"}}));
    EXPECT_EQ(preset.mId.mName, "Old");
    EXPECT_EQ(preset.mId.mSoundDesigner, "SD");
    EXPECT_EQ(preset.mId.mLegacyType, "Bass");
    EXPECT_TRUE(preset.mId.mFactory);
    EXPECT_EQ(preset.mId.mPack, "Factory");
    EXPECT_EQ(preset.mId.mFlag2, 1);
    EXPECT_EQ(preset.mId.mFlag1, 2);
    EXPECT_EQ(preset.mId.mFlag3, 3);
    EXPECT_EQ(preset.mId.mMode, 1); // 5 is not below 2

    std::string negative = text;
    negative.replace(negative.find(" 1 2 3 5 "), 9, " 1 2 3 -3 ");
    EXPECT_EQ(Loaded(negative).mId.mMode, -3);
}

TEST(PresetSerialization, IntegerMetadataMustBeNumbers)
{
    const auto withPlaylist = [](const std::string& value) {
        PresetData preset = WorkedExamplePreset();
        std::string text = Saved(preset);
        // Replace the empty metadata map by one holding "PlaylistPreset".
        const std::string empty = "-1 0 0 0  0 0 0 0 ";
        const std::string filled = "-1 0 0 0  0 0 1 0 0 0 14 PlaylistPreset " + std::to_string(value.size()) + " " +
                                   value + " ";
        text.replace(text.find(empty), empty.size(), filled);
        return text;
    };
    EXPECT_EQ(Loaded(withPlaylist("12abc")).mId.mPlaylistPreset, 12);
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { Loaded(withPlaylist("abc")); }), "invalid stoi argument");
    EXPECT_EQ(MessageOf<std::out_of_range>([&] { Loaded(withPlaylist("99999999999")); }),
              "stoi argument out of range");
}

TEST(PresetSerialization, TruncatedArchivesFail)
{
    for (const size_t cut : {size_t(10), size_t(60), kWorkedExample.size() - 12, kWorkedExample.size() - 4})
        EXPECT_EQ(MessageOf<PresetArchiveError>([&] { Loaded(kWorkedExample.substr(0, cut)); }),
                  "input stream error")
            << cut;
}

TEST(PresetSerialization, ArchivesFollowOneAnotherInOneStream)
{
    std::stringstream stream;
    PresetData preset = WorkedExamplePreset();
    SavePresetDataToStream(stream, preset);
    SaveFilesToImportToStream(stream, {FileToImport{L"img/p.png", "PNG"}});

    PresetData back;
    std::vector<FileToImport> files;
    LoadPresetDataFromStream(back, stream);
    LoadFilesToImportFromStream(files, stream);
    ExpectSamePreset(back, preset);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mPath, L"img/p.png");
    EXPECT_EQ(files[0].mContent, "PNG");
}

TEST(PresetSerialization, IdentityOnlyReadStopsAfterTheIdentity)
{
    std::istringstream stream(kWorkedExample);
    PresetData preset;
    LoadPresetDataIdFromStream(preset, stream);
    EXPECT_EQ(preset.mId.mName, "Init");
    EXPECT_TRUE(preset.mFloatParams.empty());
    const std::string rest(std::istreambuf_iterator<char>(stream), {});
    EXPECT_EQ(rest, " 0 0 0 7 0 0 0 0 0 0 1 0 0 0 6 Cutoff 0.5 0 0\n");
}

TEST(PresetSerialization, PresetFileOnDisk)
{
    // Files are written and read in binary mode; the archive does not depend on the stream type.
    Norvane::testing::TempFolder folder;
    const std::string path = folder / "Init";
    {
        std::ofstream file(path, std::ios::binary);
        PresetData preset = WorkedExamplePreset();
        SavePresetDataToStream(file, preset);
    }
    EXPECT_EQ(Norvane::testing::ReadWholeFile(path), kWorkedExample);
    std::ifstream file(path, std::ios::binary);
    PresetData back;
    LoadPresetDataFromStream(back, file);
    ExpectSamePreset(back, WorkedExamplePreset());
}

TEST(PresetSerialization, AStreamThatCannotTakeTheTextIsReported)
{
    // A buffer that accepts nothing: the failure shows at the next token, or at the end.
    struct FullBuffer : std::streambuf
    {
        int overflow(int) override { return traits_type::eof(); }
    } buffer;
    std::ostream stream(&buffer);
    PresetData preset = WorkedExamplePreset();
    EXPECT_EQ(MessageOf<PresetArchiveError>([&] { SavePresetDataToStream(stream, preset); }), "output stream error");
}
