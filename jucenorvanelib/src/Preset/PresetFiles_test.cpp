#include "jucenorvanelib/src/Preset/PresetFiles.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetSerialization.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Norvane::JuceNorvaneLib;
using Norvane::testing::LogCapture;
using Norvane::testing::ReadWholeFile;
using Norvane::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

PresetData UserPreset(const std::string& pack, const std::string& name)
{
    PresetData preset(PresetDataId(pack, name, "Pad", "Ann"));
    preset.mId.mInstrument = 103;
    preset.mId.mVariationIndex = 0;
    preset.mFloatParams = {{"Cutoff", 0.25f}, {"Resonance", 0.5f}};
    preset.mStringParams = {{"Note", "x"}};
    return preset;
}

std::string ArchiveText(PresetData preset)
{
    std::ostringstream text;
    SavePresetDataToStream(text, preset);
    return text.str();
}

// Files in `folder` whose name begins with a dot: leftovers of interrupted writes.
int HiddenFiles(const fs::path& folder)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().front() == '.' ? 1 : 0;
    return count;
}

} // namespace

TEST(PresetFiles, PresetsRootPrefersTheFolderBesideTheResources)
{
    struct Case
    {
        bool besideExists;
        bool programDataExists;
        std::string expectedRelative;
    };
    const Case cases[] = {
        {true, true, "app/preset"},
        {false, true, "pd/Norvane/Presets"},
        {false, false, "app/preset"},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        LogCapture log({"description"});
        fs::create_directories(folder.Path() / "app/resources");
        if (c.besideExists)
            fs::create_directories(folder.Path() / "app/preset");
        if (c.programDataExists)
            fs::create_directories(folder.Path() / "pd/Norvane/Presets");
        const std::string root = GetPresetsRootFolder(folder / "app/resources/", folder / "pd");
        EXPECT_EQ(root, folder / c.expectedRelative);
        EXPECT_TRUE(fs::is_directory(root));
        EXPECT_TRUE(log.Contains("[CONF] Presets located on " + root)) << log.Text();
    }
}

TEST(PresetFiles, WithoutAResourcesFolderThePresetsRootIsInProgramData)
{
    TempFolder folder;
    const std::string root = GetPresetsRootFolder("", folder / "pd");
    EXPECT_EQ(root, folder / "pd/Norvane/Presets");
    EXPECT_TRUE(fs::is_directory(root));
}

TEST(PresetFiles, DefaultPresetIgnoresTheSuffixOfAnInstrumentProduct)
{
    EXPECT_EQ(GetDefaultPresetPath("/opt/app/resources/", "Variation 2"), "/opt/app/tmp/defaultpreset.pref");
    EXPECT_EQ(GetDefaultPresetPath("/opt/app/resources", ""), "/opt/app/tmp/defaultpreset.pref");
}

TEST(PresetFiles, QuotedPathEscapesQuotesAndAmpersands)
{
    EXPECT_EQ(QuotedPath("/a/b c"), "\"/a/b c\"");
    EXPECT_EQ(QuotedPath("/a/\"x\"&y"), "\"/a/&\"x&\"&&y\"");
}

TEST(PresetFiles, MissingFileIsLoggedByBothReads)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const fs::path missing = folder.Path() / "I/User/Pack/A&B";
    PresetData preset;
    EXPECT_FALSE(PresetData::ReadPresetFile(missing, preset, 3));
    EXPECT_TRUE(log.Contains("Could not read preset. File not found: " + QuotedPath(missing))) << log.Text();
    PresetDataId id;
    EXPECT_FALSE(PresetData::ReadPresetId(missing, id, 3));
    EXPECT_TRUE(log.Contains("Invalid preset : could not read data \"" + QuotedPath(missing) + "\"")) << log.Text();
}

TEST(PresetFiles, TruncatedFileIsAnInvalidPreset)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const std::string text = ArchiveText(UserPreset("Pack", "Name"));
    const std::string path = folder.Write("I/User/Pack/Name", text.substr(0, text.size() / 2));
    PresetData preset;
    EXPECT_FALSE(PresetData::ReadPresetFile(path, preset, 3));
    EXPECT_TRUE(log.Contains("Invalid preset : could not read data \"" + QuotedPath(path) + "\" with error : "))
        << log.Text();
}

TEST(PresetFiles, WriteThenReadGivesThePresetBack)
{
    TempFolder folder;
    const PresetData original = UserPreset("Pack", "Name");
    ASSERT_TRUE(original.SaveToFile(folder / "Kestrel"));
    const fs::path path = folder.Path() / "Kestrel/User/Pack/Name";
    ASSERT_TRUE(fs::is_regular_file(path));

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 3));
    EXPECT_FALSE(original.PresetDataDiffers(read));
    PresetDataId id;
    ASSERT_TRUE(PresetData::ReadPresetId(path, id, 3));
    EXPECT_EQ(id, original.mId);
    EXPECT_EQ(HiddenFiles(path.parent_path()), 0);
}

TEST(PresetFiles, FactoryAndUserPresetsGoToTheirTrees)
{
    TempFolder folder;
    PresetData preset = UserPreset("Pack", "Name");
    preset.mId.mFactory = true;
    ASSERT_TRUE(preset.SaveToFile(folder / "I"));
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "I/Factory/Pack/Name"));
    preset.mId.mFactory = false;
    ASSERT_TRUE(preset.SaveToFile(folder / "I"));
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "I/User/Pack/Name"));
}

TEST(PresetFiles, RenamedFileIsReadUnderItsNewNameAndRewrittenOnce)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const std::string path = folder.Write("I/User/Pack/New Name", ArchiveText(UserPreset("Pack", "Old Name")));

    PresetData preset;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, preset, PresetData::kReadCheckFileSystem));
    EXPECT_EQ(preset.mId.mName, "New Name");
    EXPECT_TRUE(log.Contains("save preset to file : " + QuotedPath(path))) << log.Text();
    const std::string rewritten = ReadWholeFile(path);
    EXPECT_EQ(rewritten, ArchiveText(UserPreset("Pack", "New Name")));

    PresetDataId id;
    const size_t linesBefore = log.Lines().size();
    ASSERT_TRUE(PresetData::ReadPresetId(path, id, PresetData::kReadCheckFileSystem));
    EXPECT_EQ(id.mName, "New Name");
    EXPECT_EQ(ReadWholeFile(path), rewritten);
    const std::vector<std::string> lines = log.Lines();
    for (size_t i = linesBefore; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find("save preset to file"), std::string::npos) << lines[i];
}

TEST(PresetFiles, WithoutTheFlagTheStoredNamesStand)
{
    TempFolder folder;
    const std::string text = ArchiveText(UserPreset("Pack", "Old Name"));
    const std::string path = folder.Write("I/User/Other/New Name", text);
    PresetData preset;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, preset, PresetData::kReadNormalize));
    EXPECT_EQ(preset.mId.mName, "Old Name");
    EXPECT_EQ(preset.mId.mPack, "Pack");
    EXPECT_EQ(ReadWholeFile(path), text);
}

TEST(PresetFiles, MovedFileTakesItsFolderAsPackExceptForPlaylistPresets)
{
    TempFolder folder;
    const std::string moved = folder.Write("I/User/Other/Name", ArchiveText(UserPreset("Pack", "Name")));
    PresetDataId id;
    ASSERT_TRUE(PresetData::ReadPresetId(moved, id, 3));
    EXPECT_EQ(id.mPack, "Other");
    PresetData reread;
    ASSERT_TRUE(PresetData::ReadPresetFile(moved, reread, 0));
    EXPECT_EQ(reread.mId.mPack, "Other");

    PresetData playlist = UserPreset("Pack", "Old");
    playlist.mId.mPlaylistPreset = 1;
    const std::string listed = folder.Write("I/User/Other/Listed", ArchiveText(playlist));
    ASSERT_TRUE(PresetData::ReadPresetId(listed, id, 3));
    EXPECT_EQ(id.mName, "Listed");
    EXPECT_EQ(id.mPack, "Pack");
}

TEST(PresetFiles, ReadOnlyRenamedFileIsReadButNotRewritten)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const std::string text = ArchiveText(UserPreset("Pack", "Old Name"));
    const std::string path = folder.Write("I/User/Pack/New Name", text);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    PresetData preset;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, preset, 3));
    EXPECT_EQ(preset.mId.mName, "New Name");
    EXPECT_EQ(ReadWholeFile(path), text);
    EXPECT_TRUE(log.Contains("could not reopen preset for save for error checking permissions: " + path)) << log.Text();
    EXPECT_EQ(HiddenFiles(fs::path(path).parent_path()), 0);
}

TEST(PresetFiles, VariationIndexMinusOneIsDerivedFromTheParameters)
{
    TempFolder folder;
    PresetData preset = UserPreset("Pack", "Name");
    preset.mId.mInstrument = 43; // three variations under "Variations"
    preset.mId.mVariationIndex = -1;
    preset.mFloatParams["Variations"] = 1.0f;
    const std::string path = folder.Write("I/User/Pack/Name", ArchiveText(preset));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 0));
    EXPECT_EQ(read.mId.mVariationIndex, 2);
}

TEST(PresetFiles, WritingCreatesFoldersAndLogsAnOverwrite)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const fs::path path = folder.Path() / "a/b/c/Name";
    ASSERT_TRUE(PresetData::WritePresetFile(path, UserPreset("Pack", "Name")));
    EXPECT_FALSE(log.Contains("Writing preset to a file that already exists.")) << log.Text();

    ASSERT_TRUE(PresetData::WritePresetFile(path, UserPreset("Pack", "Name 2")));
    EXPECT_TRUE(log.Contains("Writing preset to a file that already exists." + QuotedPath(path))) << log.Text();
    EXPECT_EQ(ReadWholeFile(path), ArchiveText(UserPreset("Pack", "Name 2")));
}

TEST(PresetFiles, ReadOnlyTargetIsNotReplaced)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const std::string path = folder.Write("Pack/Name", "old content");
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_FALSE(PresetData::WritePresetFile(path, UserPreset("Pack", "Name")));
    EXPECT_EQ(ReadWholeFile(path), "old content");
    EXPECT_TRUE(log.Contains("Failed to write data to " + QuotedPath(path))) << log.Text();
    EXPECT_EQ(HiddenFiles(fs::path(path).parent_path()), 0);
}

TEST(PresetFiles, SaveRefusesMissingOrUnsafeNames)
{
    struct Case
    {
        std::string pack;
        std::string name;
        std::string logged;
    };
    const Case cases[] = {
        {"", "Name", "can not save a preset that has no pack nor preset name : p : Name"},
        {"Pack", "", "can not save a preset that has no pack nor preset name : p :  "},
        {"..", "Name", "can not save a preset whose pack or preset name is not a file name"},
        {"Pack", "../../x", "can not save a preset whose pack or preset name is not a file name"},
        {"Pack", "a\\b", "can not save a preset whose pack or preset name is not a file name"},
        {"Pack", std::string("a\0b", 3), "can not save a preset whose pack or preset name is not a file name"},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        LogCapture log({"preset"});
        const PresetData preset = UserPreset(c.pack, c.name);
        EXPECT_FALSE(preset.SaveToFile(folder / "I"));
        EXPECT_FALSE(preset.SaveToFileFromFullPath(folder / "file"));
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_TRUE(fs::is_empty(folder.Path())) << c.name;
    }
    LogCapture log({"preset"});
    EXPECT_FALSE(UserPreset("Pack", "Name").SaveToFileFromFullPath(""));
    EXPECT_TRUE(log.Contains("can not save a preset with an empty path")) << log.Text();
}

TEST(PresetFiles, HeadCheckReturnsTheTopClassVersion)
{
    TempFolder folder;
    ValidatorErrorTable errors;
    const std::string current = folder.Write("current", ArchiveText(UserPreset("Pack", "Name")));
    EXPECT_EQ(CheckPresetFileHead(errors, current), 7);
    EXPECT_TRUE(errors.empty());

    const std::string other = folder.Write("other", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preset/>");
    EXPECT_EQ(CheckPresetFileHead(errors, other), 0);
    ASSERT_EQ(errors[38].size(), 1u);
    EXPECT_EQ(errors[38][0], other + " : <?xml version=\"1.0\" encoding=\"UT");

    const std::string shortFile = folder.Write("short", "22 serialization::archive 10 0 ");
    EXPECT_EQ(CheckPresetFileHead(errors, shortFile), 0);
    EXPECT_EQ(errors[38].size(), 1u);

    EXPECT_EQ(CheckPresetFileHead(errors, folder / "missing"), 0);
    EXPECT_EQ(errors[34], std::vector<std::string>{folder / "missing"});
}
