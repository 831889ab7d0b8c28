#include "jucenorvanelib/src/Preset/IPresetManager.h"

#include "basictools/resources/Resources.h"
#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/PresetBrowser/BrowserNameHelpers.h"
#include "jucenorvanelib/src/testsupport/PresetManagerFakes.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace Norvane::testing {
namespace {

namespace fs = std::filesystem;
using JuceNorvaneLib::PresetDataId;

PresetDataId SaveableId(const std::string& name, const std::string& pack)
{
    PresetDataId id;
    id.mName = name;
    id.mPack = pack;
    id.mSoundDesigner = "Author";
    id.mType = "Pad";
    id.mInstrument = 103;
    return id;
}

class PresetSavingTest : public ::testing::Test
{
protected:
    PresetSavingTest()
    {
        mManager.InstallBrowser(mFolder.Path().string());
        mManager.mPresetsFolder = mFolder.Path();
        mManager.mWrapper->mParams = {{1, {"Cutoff", 0, 0.25f}}, {2, {"Volume", 0, 0.75f}}};
    }

    fs::path InstrumentFolder() const
    {
        return mFolder.Path() / JuceNorvaneLib::InstrumentTable::GetDisplayName(103, true);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TempFolder mFolder;
    TestPresetManager mManager;
};

TEST_F(PresetSavingTest, CheckSaveInfoTestsInTheTablesOrder)
{
    struct Case
    {
        PresetDataId id;
        bool soundDesign;
        bool ok;
        std::string title, message;
    };
    PresetDataId noPackNoType;
    noPackNoType.mName = "Pad";
    noPackNoType.mSoundDesigner = "Author";
    PresetDataId noAuthor = SaveableId("Pad", "Pack");
    noAuthor.mSoundDesigner.clear();
    PresetDataId noType = SaveableId("Pad", "Pack");
    noType.mType.clear();
    const Case cases[] = {
        {PresetDataId(), false, false, "Missing information", "Preset's name is mandatory"},
        {noAuthor, false, false, "Missing information", "Author's name is mandatory"},
        {noPackNoType, false, false, "Missing information", "Bank's name is mandatory"},
        {noType, false, false, "Missing information", "Type's name is mandatory"},
        {SaveableId("Pad", "FACTORY"), false, false, "Reserved bank name", "FACTORY is a reserved bank name"},
        {SaveableId("Pad", "FACTORY"), true, true, "", ""},
        {SaveableId("Pad", " Bank"), false, false, "Action canceled",
         JuceNorvaneLib::GetNameValidationMessage(2, "bank")},
        {SaveableId("Pad ", "Bank"), false, false, "Action canceled",
         "preset name cannot start or end with a space."},
        {SaveableId("Pad", "Bank"), false, true, "", ""},
    };
    for (const Case& c : cases)
    {
        mManager.mSoundDesignMode = c.soundDesign;
        const auto result = mManager.CheckSaveInfo(c.id);
        EXPECT_EQ(result.ok, c.ok) << c.id.mName << "/" << c.id.mPack;
        EXPECT_EQ(result.title, c.title);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        if (c.message.empty())
        {
            EXPECT_EQ(result.message, "");
        }
    }
}

TEST_F(PresetSavingTest, SavingWritesBelowFactoryInSoundDesignModeElseUser)
{
    for (bool soundDesign : {false, true})
    {
        mManager.mSoundDesignMode = soundDesign;
        PresetData preset(SaveableId("Pad", "Bank"));
        preset.mId.mArtist = "Artist";
        ASSERT_TRUE(mManager.SavePreset(preset, 0, false));
        const fs::path file = InstrumentFolder() / (soundDesign ? "Factory" : "User") / "Bank" / "Pad";
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        PresetData read;
        ASSERT_TRUE(PresetData::ReadPresetFile(file, read, 0));
        EXPECT_EQ(read.mId.mFactory, soundDesign);
        EXPECT_EQ(read.mId.mArtist, soundDesign ? "Artist" : "");
        EXPECT_FLOAT_EQ(read.mFloatParams.at("Cutoff"), 0.25f);
        EXPECT_EQ(read.mId.mInstrumentVersion, "3.0.1.6366");
        ASSERT_FALSE(mManager.mBrowser->mAdded.empty());
        EXPECT_EQ(mManager.mBrowser->mAdded.back().second, file.string());
    }
    EXPECT_EQ(mManager.mBrowser->mRefreshes, 2);
    EXPECT_EQ(mManager.mWrapper->mSelections.front(), "save");
}

TEST_F(PresetSavingTest, SuppressedRefreshWritesAndRegistersButDoesNotRefreshAndIsCleared)
{
    mManager.mSuppressListRefresh = true;
    const PresetData preset(SaveableId("Pad", "Bank"));
    const auto result = mManager.SavePresetFileAndUpdatePresetList(preset, 0, false, true);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(fs::is_regular_file(result.path));
    EXPECT_EQ(mManager.mBrowser->mAdded.size(), 1u);
    EXPECT_EQ(mManager.mBrowser->mRefreshes, 0);
    EXPECT_TRUE(mManager.mBrowser->mFilterUpdates.empty());
    EXPECT_FALSE(mManager.mSuppressListRefresh);

    mManager.SavePresetFileAndUpdatePresetList(PresetData(SaveableId("Pad", "Bank")), 0, false, true);
    EXPECT_EQ(mManager.mBrowser->mRefreshes, 1);
    EXPECT_TRUE(mManager.mBrowser->mLastSelectCurrent);
}

TEST_F(PresetSavingTest, AFailedWriteIsLoggedAndLeavesTheFlagAndDatabaseAlone)
{
    LogCapture log;
    mManager.mSuppressListRefresh = true;
    // A pack that is not a plain file name is refused by the writer.
    const auto result = mManager.SavePresetFileAndUpdatePresetList(PresetData(SaveableId("Pad", "..")), 0, false, true);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.path, "");
    EXPECT_TRUE(mManager.mSuppressListRefresh);
    EXPECT_TRUE(mManager.mBrowser->mAdded.empty());
    EXPECT_TRUE(log.Contains("could not save to file p : Pad")) << log.Text();

    // A playlist preset without a current playlist has nowhere to go.
    PresetData playlist(SaveableId("Pad", "Bank"));
    playlist.mId.mPlaylistPreset = 1;
    EXPECT_FALSE(mManager.SavePresetFileAndUpdatePresetList(playlist, 0, false, true).ok);
    mManager.mBrowser->mPlaylistPath = (mFolder.Path() / "list" / "Pad").string();
    EXPECT_TRUE(mManager.SavePresetFileAndUpdatePresetList(playlist, 0, false, true).ok);
    EXPECT_TRUE(fs::is_regular_file(mFolder.Path() / "list" / "Pad"));
}

TEST_F(PresetSavingTest, MakeCurrentRecordsAnUndoStepOnlyWhenTheIdentityChanges)
{
    mManager.SetCurrentPreset(PresetData(SaveableId("Pad", "Bank")), "/somewhere", 0);
    mManager.mModified = true;
    PresetData same(SaveableId("Pad", "Bank"));
    ASSERT_TRUE(mManager.SavePreset(same, 0, true));
    EXPECT_TRUE(mManager.mUndoCalls.empty());
    EXPECT_FALSE(mManager.mModified);
    EXPECT_EQ(mManager.mCurrentPresetPath, InstrumentFolder() / "User" / "Bank" / "Pad");

    PresetData renamed(SaveableId("Pad 2", "Bank"));
    ASSERT_TRUE(mManager.SavePreset(renamed, 0, true));
    EXPECT_EQ(mManager.mUndoCalls, (std::vector<std::string>{"begin 0", "end"}));
    EXPECT_EQ(mManager.mCurrentPreset.mId.mName, "Pad 2");
}

TEST_F(PresetSavingTest, AnExportCarriesTheCurrentValuesOfTheCurrentPreset)
{
    mManager.mCurrentPreset = PresetData(SaveableId("Pad", "Bank"));
    std::vector<PresetData> presets = {PresetData(SaveableId("Other", "Bank")), PresetData(SaveableId("Pad", "Bank"))};
    JuceNorvaneLib::ExportResult result;
    const fs::path bundle = mFolder.Path() / "out.bundle";
    mManager.CollectPresetsWithCurrentState(result, bundle, presets);
    EXPECT_TRUE(result.mSuccess) << result.mMessage;
    EXPECT_TRUE(fs::is_regular_file(bundle));
    EXPECT_EQ(presets[0].mFloatParams.count("Cutoff"), 0u);
    EXPECT_FLOAT_EQ(presets[1].mFloatParams.at("Cutoff"), 0.25f);
    EXPECT_EQ(mManager.mExported, (std::vector<std::string>{"Other 0", "Pad 0"}));
}

class PresetImportTest : public PresetSavingTest
{
protected:
    PresetImportTest() : mProgramData("KESTREL_PROGRAMDATA", mFolder.Path().string())
    {
        Resources::DestroyInstance();
    }
    ~PresetImportTest() override { Resources::DestroyInstance(); }

    std::vector<PresetData> Bundle(const std::string& pack, std::initializer_list<const char*> names)
    {
        std::vector<PresetData> presets;
        for (const char* name : names)
        {
            presets.emplace_back(SaveableId(name, pack));
            presets.back().mId.mFactory = true;
        }
        return presets;
    }

    ScopedEnv mProgramData;
};

TEST_F(PresetImportTest, ACollidingPackGetsAFreshCounter)
{
    struct Case
    {
        std::string pack;
        std::set<std::string> existingPacks;
        std::string expected;
    };
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
    const Case cases[] = {
        {"Drums", {"Drums"}, "Drums_1"},
        {"Drums", {"Drums", "Drums_1"}, "Drums_2"},
        {"Drums_7", {"Drums_7"}, "Drums_1"},
        {thirty, {thirty}, thirty.substr(0, 22) + "_1"},
    };
    for (const Case& c : cases)
    {
        FakeBrowserController& browser = *mManager.mBrowser;
        browser.mPacks = c.existingPacks;
        browser.mPresetsInBanks = {{c.pack, "Kick"}};
        std::vector<PresetData> presets = Bundle(c.pack, {"Snare", "Kick"});
        mManager.AddPresetsToDataBase(presets, false);
        for (const PresetData& preset : presets)
        {
            EXPECT_EQ(preset.mId.mPack, c.expected);
            EXPECT_FALSE(preset.mId.mFactory);
            EXPECT_TRUE(fs::is_regular_file(InstrumentFolder() / "User" / c.expected / preset.mId.mName))
                << c.expected << "/" << preset.mId.mName;
        }
        // The first search ignores the factory flag.
        EXPECT_FALSE(browser.mCountCalls.front());
        browser.mCountCalls.clear();
    }
    // One filter update per import, no list refresh per preset.
    EXPECT_EQ(mManager.mBrowser->mFilterUpdates, std::vector<bool>(4, true));
    EXPECT_EQ(mManager.mBrowser->mRefreshes, 0);
    EXPECT_FALSE(mManager.mSuppressListRefresh);
}

TEST_F(PresetImportTest, ACollidingPresetNameCountsFromItsBase)
{
    struct Case
    {
        std::string name;
        std::set<std::string> taken;
        std::string expected;
    };
    const Case cases[] = {
        {"Lead_12", {"Lead_12"}, "Lead_1"},
        {"Lead_12", {"Lead_12", "Lead_1", "Lead_2"}, "Lead_3"},
        {"Lead_x", {"Lead_x"}, "Lead_x_1"},
        {"Lead_", {"Lead_"}, "Lead__1"},
    };
    for (const Case& c : cases)
    {
        FakeBrowserController& browser = *mManager.mBrowser;
        browser.mPacks.clear();
        browser.mPresetNames = c.taken;
        browser.mPresetsInBanks = {{"Synths", c.name}};
        std::vector<PresetData> presets = Bundle("Synths", {c.name.c_str()});
        // The pack collides too (a preset of the bundle is in it), but no pack of that name exists.
        mManager.AddPresetsToDataBase(presets, false);
        EXPECT_EQ(presets[0].mId.mName, c.expected);
        EXPECT_EQ(presets[0].mId.mPack, "Synths");
    }
}

TEST_F(PresetImportTest, ThePackImageTakesThePackNameAndAnEmptyListDoesNothing)
{
    fs::create_directories(mFolder.Path() / "Norvane" / "Shared");
    const fs::path images = fs::u8path(Resources::GetInstance()->GetSharedPacksImagesFolder());
    const fs::path expected = mFolder.Path() / "Norvane/Shared/images/sornet8_images/packs";
    ASSERT_EQ(images.lexically_normal(), expected.lexically_normal());
    fs::create_directories(images);
    const fs::path staged = images / "__Bank_Image";

    std::ofstream(staged) << "png";
    std::vector<PresetData> none;
    mManager.AddPresetsToDataBase(none, false);
    EXPECT_TRUE(fs::exists(staged));
    EXPECT_TRUE(mManager.mBrowser->mFilterUpdates.empty());

    std::ofstream(images / "Drums.png") << "old";
    std::vector<PresetData> presets = Bundle("Drums", {"Kick"});
    mManager.AddPresetsToDataBase(presets, false);
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_EQ(ReadWholeFile((images / "Drums.png").string()), "png");
}

TEST_F(PresetImportTest, APackThatWouldLeaveTheImagesFolderIsRefusedForTheImage)
{
    LogCapture log;
    mManager.InstallBrowser(mFolder.Path().string());
    std::vector<PresetData> presets = Bundle("../x", {"Kick"});
    mManager.AddPresetsToDataBase(presets, false);
    EXPECT_TRUE(log.Contains("could not rename bank png file to ../x.png")) << log.Text();
    EXPECT_TRUE(log.Contains("Import : could not save to file p : Kick")) << log.Text();
}

TEST_F(PresetImportTest, WithoutABrowserNothingIsRenamedButFilesAreWritten)
{
    mManager.SetPresetBrowserController(nullptr);
    std::vector<PresetData> presets = Bundle("Drums", {"Kick"});
    mManager.AddPresetsToDataBase(presets, true);
    EXPECT_EQ(presets[0].mId.mPack, "Drums");
    EXPECT_TRUE(fs::is_regular_file(InstrumentFolder() / "User" / "Drums" / "Kick"));
}

} // namespace
} // namespace Norvane::testing
