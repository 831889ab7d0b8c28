#include "jucenorvanelib/src/PresetBrowser/PresetLoader.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/testsupport/PresetManagerFakes.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace Norvane::testing {
namespace {

namespace fs = std::filesystem;
using JuceNorvaneLib::PresetDataId;
using JuceNorvaneLib::PresetLoader;
using JuceNorvaneLib::PresetLoadRequest;

PresetDataId MakeId(const std::string& name, const std::string& pack, int instrument, int mode = 0)
{
    PresetDataId id;
    id.mName = name;
    id.mPack = pack;
    id.mInstrument = instrument;
    id.mMode = mode;
    return id;
}

class ForbiddingLoader : public PresetLoader
{
public:
    using PresetLoader::PresetLoader;
    void Forbid(int32_t instrument) { mForbiddenInstruments.insert(instrument); }
};

class PresetLoaderTest : public ::testing::Test
{
protected:
    PresetLoaderTest() : mLoader(&mManager)
    {
        mManager.InstallBrowser(mFolder.Path().string());
        mManager.mWrapper->mParams = {{1, {"Volume", 0, 0.5f}}, {2, {"_Slot2_Cutoff", 0, 0.1f}}};
        mManager.AddListener(&mListener);
    }
    ~PresetLoaderTest() override { mManager.RemoveListener(&mListener); }

    fs::path WritePreset(const std::string& name, int instrument, const std::string& version)
    {
        PresetData preset(MakeId(name, "Pack", instrument));
        preset.mId.mInstrumentVersion = version;
        preset.mFloatParams = {{"Volume", 0.8f}};
        const fs::path path = mFolder.Path() / "files" / name;
        EXPECT_TRUE(PresetData::WritePresetFile(path, preset));
        return path;
    }

    static PresetLoadRequest Request(const fs::path& path, uint32_t slot = 0, int32_t target = 103)
    {
        PresetLoadRequest request;
        request.mPath = path;
        request.mSlot = slot;
        request.mTargetInstrument = target;
        request.mReadFlags = 0;
        return request;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TempFolder mFolder;
    TestPresetManager mManager;
    RecordingPresetListener mListener;
    ForbiddingLoader mLoader;
};

TEST_F(PresetLoaderTest, VersionChecks)
{
    // Instrument 2 has generation 1: its presets of major version 2 are newer than this build knows.
    ASSERT_EQ(JuceNorvaneLib::InstrumentTable::GetRows()[2].mGeneration, 1);
    struct Case
    {
        int instrument;
        std::string version;
        int result;
        std::string logged;
    };
    const Case cases[] = {
        {2, "2.0.1", 2, "Error instrument preset version mismatch: 2 > 1"},
        {2, ".5", 2,
         "Error while checking if the current plugin's version is compatible with the preset's versioninvalid stoi "
         "argument"},
        {2, "7", 0, ""},
        {2, "1.9", 0, ""},
        {105, "1.0", 2, "Error instrument preset version mismatch: 1 > 0"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        PresetData preset;
        const int result = mLoader.InitPresetToLoad(Request(WritePreset("V", c.instrument, c.version)), preset, false);
        EXPECT_EQ(result, c.result) << c.version;
        if (c.result != 0)
        {
            EXPECT_EQ(preset.mId.mName, "");
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
        else
        {
            EXPECT_EQ(preset.mId.mName, "V");
        }
    }
}

TEST_F(PresetLoaderTest, AMissingWholePresetGivesOneAndLeavesTheLoadingFlagSet)
{
    LogCapture log;
    PresetData preset;
    const fs::path missing = mFolder.Path() / "nothing";
    EXPECT_EQ(mLoader.InitPresetToLoad(Request(missing), preset, true), 1);
    EXPECT_TRUE(mLoader.IsLoadingFlagSet());
    EXPECT_EQ(mLoader.GetRequest().mPath, missing);
    EXPECT_EQ(mManager.mUndoCalls, std::vector<std::string>{"begin 0"});
    EXPECT_TRUE(log.Contains("Error preset file does not exist at path: " + missing.string())) << log.Text();

    // An unreadable file gives 2 and an empty preset.
    const std::string garbage = mFolder.Write("garbage", "not an archive");
    preset.mId.mName = "left over";
    EXPECT_EQ(mLoader.InitPresetToLoad(Request(garbage), preset, false), 2);
    EXPECT_EQ(preset.mId.mName, "");
    EXPECT_TRUE(log.Contains("Error could not read preset file"));
}

TEST_F(PresetLoaderTest, EmptyingSlotTwoAppliesTheCurrentPresetWithoutItToThatSlotOnly)
{
    PresetData current(MakeId("", "Pack", 60, 1));
    current.mId.mInstrumentPart1 = 103;
    current.mId.mInstrumentPart2 = 103;
    current.mChildren = {MakeId("A", "PA", 103), MakeId("B", "PB", 103)};
    current.mGrandChildren.resize(2);
    current.mFloatParams = {{"Volume", 0.3f}, {"_Slot2_Cutoff", 0.6f}};
    mManager.mCurrentPreset = current;

    mLoader.Load(Request({}, 2, 60));

    // The slot was announced as selected and modified.
    ASSERT_FALSE(mListener.mSelected.empty());
    EXPECT_EQ(mListener.mSelected[0].part, 2u);
    EXPECT_EQ(mListener.mSelected[0].subIndex, -1);
    // Only the slot's parameter was applied; the slot's values were removed, so it kept its value.
    ASSERT_EQ(mManager.mWrapper->mApplied.size(), 1u);
    EXPECT_EQ(mManager.mWrapper->mApplied[0].first, 2u);
    EXPECT_FLOAT_EQ(mManager.mWrapper->mParams.at(2).value, 0.1f);
    EXPECT_EQ(mManager.mWrapper->mSelections.back(), "load");
    EXPECT_EQ(mManager.mCurrentPreset.mChildren[1].mName, "");
    EXPECT_EQ(mManager.mCurrentPreset.mChildren[1].mInstrument, 0);
    EXPECT_EQ(mManager.mCurrentPreset.mChildren[0].mName, "A");
    EXPECT_EQ(mManager.mBrowser->mLoadFinished, std::vector<bool>{true});
    EXPECT_FALSE(mLoader.IsLoadingFlagSet());
    EXPECT_TRUE(mLoader.GetLastLoadedPath().empty());

    // A nameless current preset is applied under the name "Tmp".
    PresetData prepared;
    mManager.mCurrentPreset = current;
    ASSERT_EQ(mLoader.InitPresetToLoad(Request({}, 2, 60), prepared, false), 0);
    EXPECT_EQ(prepared.mId.mName, "Tmp");
}

TEST_F(PresetLoaderTest, AWholeLoadAppliesRemembersAndMarksModifiedWhenAsked)
{
    const fs::path file = WritePreset("Lead", 103, "3.0.1.6366");
    PresetLoadRequest request = Request(file);
    request.mMarkModified = true;
    LogCapture log({"timing"});
    mLoader.Load(request);
    EXPECT_TRUE(log.Contains("PresetLoader::LoadPreset p : Lead")) << log.Text();

    EXPECT_FLOAT_EQ(mManager.mWrapper->mParams.at(1).value, 0.8f);
    EXPECT_EQ(mManager.mCurrentPreset.mId.mName, "Lead");
    EXPECT_EQ(mManager.mCurrentPresetPath, file);
    EXPECT_EQ(mLoader.GetLastLoadedPath(), file);
    EXPECT_FALSE(mLoader.IsLoadingFlagSet());
    EXPECT_TRUE(mManager.mModified);
    EXPECT_EQ(mListener.mChanged, 2); // SetCurrentPreset, then the modified notice
    EXPECT_EQ(mManager.mBrowser->mOpened, std::vector<std::string>{file.string()});
    EXPECT_EQ(mManager.mBrowser->mLoadedHooks, 1);
    EXPECT_EQ(mManager.mBrowser->mLoadFinished, std::vector<bool>{false});
}

TEST_F(PresetLoaderTest, ASingleLoadedForTheHostBecomesItsFirstPart)
{
    PresetData preset;
    ASSERT_EQ(mLoader.InitPresetToLoad(Request(WritePreset("Lead", 103, ""), 0, 60), preset, false), 0);
    EXPECT_EQ(preset.mId.mInstrument, 60);
    ASSERT_FALSE(preset.mChildren.empty());
    EXPECT_EQ(preset.mChildren[0].mName, "Lead");
}

TEST_F(PresetLoaderTest, APlaylistHostPresetIsConvertedForASingleProduct)
{
    PresetData single(MakeId("Lead", "Pack", 103));
    single.mFloatParams = {{"Volume", 0.8f}};
    ASSERT_TRUE(single.ConvertPresetToOrrerySlot(1, 0));
    single.mId.mPlaylistPreset = 1;
    const fs::path file = mFolder.Path() / "files" / "Playlist";
    ASSERT_TRUE(PresetData::WritePresetFile(file, single));

    {
        LogCapture log;
        PresetData preset;
        EXPECT_EQ(mLoader.InitPresetToLoad(Request(file, 0, 103), preset, false), 0);
        EXPECT_EQ(preset.mId.mInstrument, 103);
        EXPECT_TRUE(log.Contains("Loading a playlist Orrery preset into a single product: automatic conversion done"))
            << log.Text();
    }
    {
        LogCapture log;
        PresetData preset;
        EXPECT_EQ(mLoader.InitPresetToLoad(Request(file, 0, 26), preset, false), 2);
        EXPECT_TRUE(log.Contains("Preset converted coming from instrument " +
                                 JuceNorvaneLib::InstrumentTable::GetKey(103)))
            << log.Text();
    }
    // For the host itself nothing is converted.
    PresetData preset;
    EXPECT_EQ(mLoader.InitPresetToLoad(Request(file, 0, 60), preset, false), 0);
    EXPECT_EQ(preset.mId.mInstrument, 60);
}

TEST_F(PresetLoaderTest, ForbiddenInstrumentsAreRefusedAndListed)
{
    LogCapture log;
    mLoader.Forbid(103);
    PresetData preset;
    EXPECT_EQ(mLoader.InitPresetToLoad(Request(WritePreset("Lead", 103, "")), preset, false), 2);
    EXPECT_EQ(preset.mId.mName, "Lead");
    EXPECT_TRUE(log.Contains("Error preset includes forbidden instrument: " +
                             JuceNorvaneLib::InstrumentTable::GetKey(103)))
        << log.Text();
}

TEST_F(PresetLoaderTest, RefusalsOfApplying)
{
    LogCapture log;
    PresetData nameless(MakeId("", "Pack", 103));
    EXPECT_FALSE(mLoader.ApplyLoadedPreset(Request("/x"), nameless));
    PresetData named(MakeId("Lead", "Pack", 103));
    EXPECT_FALSE(mLoader.ApplyLoadedPreset(Request({}), named));
    EXPECT_TRUE(mManager.mWrapper->mApplied.empty());

    PresetData packless(MakeId("Lead", "", 103));
    EXPECT_FALSE(PresetLoader::LoadPreset(packless, 0, mManager.mWrapper, true, 0));
    EXPECT_EQ(mManager.mWrapper->mSelections.back(), "state");
    EXPECT_TRUE(log.Contains("can not load a preset that has no bank nor preset name : p : Lead")) << log.Text();

    // A synchronous load needs the browser controller once the preset is applied.
    mManager.SetPresetBrowserController(nullptr);
    mManager.mPresetsFolder = mFolder.Path();
    EXPECT_THROW(mLoader.ApplyLoadedPreset(Request("/presets/Lead"), named), std::runtime_error);
    PresetLoadRequest asynchronous = Request("/presets/Lead");
    asynchronous.mAsynchronous = 1;
    EXPECT_TRUE(mLoader.ApplyLoadedPreset(asynchronous, named));
}

} // namespace
} // namespace Norvane::testing
