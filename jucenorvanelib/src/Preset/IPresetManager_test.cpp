#include "jucenorvanelib/src/Preset/IPresetManager.h"

#include "basictools/resources/Resources.h"
#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/testsupport/PresetManagerFakes.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <clocale>
#include <string>
#include <utility>


namespace Norvane::testing {
namespace {

using JuceNorvaneLib::PresetDataId;

PresetDataId MakeId(const std::string& name, const std::string& pack, int instrument, int mode = 0)
{
    PresetDataId id;
    id.mName = name;
    id.mPack = pack;
    id.mInstrument = instrument;
    id.mMode = mode;
    return id;
}

// A host multi "Duo" with children "Left" (instrument 103) and "Right" (instrument 7).
PresetData MakeTwoPartMulti()
{
    PresetData multi(MakeId("Duo", "Pack", 60, 1));
    multi.mId.mInstrumentPart1 = 103;
    multi.mId.mInstrumentPart2 = 7;
    multi.mChildren = {MakeId("Left", "PackL", 103), MakeId("Right", "PackR", 7)};
    multi.mGrandChildren.resize(2);
    multi.mFloatParams = {{"Volume", 0.5f}, {"_Slot1_Cutoff", 0.1f}, {"_Slot2_Cutoff", 0.2f}};
    return multi;
}

class PresetManagerTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
    TempFolder mFolder;
    TestPresetManager mManager;
};

TEST_F(PresetManagerTest, PostMessageOnTheMessageThreadNotifiesBeforeReturning)
{
    RecordingPresetListener listener;
    mManager.AddListener(&listener);
    mManager.AddListener(&listener); // a second add does nothing
    mManager.mSelectedId = MakeId("Sel", "P", 103);
    mManager.mSelectedPart = 2;
    mManager.mSelectedSubIndex = 4;

    mManager.PostMessage(0);
    ASSERT_EQ(listener.mSelected.size(), 1u);
    EXPECT_EQ(listener.mSelected[0].name, "Sel");
    EXPECT_EQ(listener.mSelected[0].part, 2u);
    EXPECT_EQ(listener.mSelected[0].subIndex, 4);
    mManager.PostMessage(1);
    mManager.PostMessage(7); // not a notification
    EXPECT_EQ(listener.mChanged, 1);
    EXPECT_EQ(listener.mSelected.size(), 1u);

    mManager.RemoveListener(&listener);
    mManager.RemoveListener(&listener);
    mManager.PostMessage(1);
    EXPECT_EQ(listener.mChanged, 1);
}

TEST_F(PresetManagerTest, AListenerRemovedDuringANotificationIsNotCalled)
{
    struct Remover : IPresetManager::IListener
    {
        IPresetManager* manager = nullptr;
        std::vector<IPresetManager::IListener*> victims;
        void OnPresetChanged() override
        {
            for (IPresetManager::IListener* victim : victims)
                manager->RemoveListener(victim);
        }
    };
    RecordingPresetListener recorders[3];
    Remover remover;
    remover.manager = &mManager;
    for (RecordingPresetListener& recorder : recorders)
    {
        mManager.AddListener(&recorder);
        remover.victims.push_back(&recorder);
    }
    mManager.AddListener(&remover);
    mManager.NotifyPresetChanged();
    // The set is ordered by address: only the recorders before the remover were told.
    for (const RecordingPresetListener& recorder : recorders)
        EXPECT_EQ(recorder.mChanged, std::less<const void*>()(&recorder, &remover) ? 1 : 0);
    mManager.RemoveListener(&remover);
}

TEST_F(PresetManagerTest, SelectPresetOnASingleSelectsItsOwnIdAndMarksModified)
{
    mManager.SetCurrentPreset(PresetData(MakeId("Solo", "Pack", 103)), "/presets/Solo", 0);
    EXPECT_EQ(mManager.GetModifiedMarker(), "");

    // Without listeners only the flag is set.
    mManager.SelectPreset(0, 0, 5);
    EXPECT_TRUE(mManager.mModified);
    EXPECT_EQ(mManager.mSelectedId.mName, "");

    RecordingPresetListener listener;
    mManager.AddListener(&listener);
    mManager.mModified = false;
    mManager.SelectPreset(0, 0, 5);
    EXPECT_EQ(mManager.GetModifiedMarker(), "*");
    EXPECT_EQ(mManager.mSelectedId.mName, "Solo");
    EXPECT_EQ(mManager.mSelectedPart, 0u);
    EXPECT_EQ(mManager.mSelectedSubIndex, -1);
    ASSERT_EQ(listener.mSelected.size(), 1u);
    EXPECT_EQ(listener.mSelected[0].subIndex, -1);

    mManager.SetCurrentPreset(PresetData(MakeId("Solo", "Pack", 103)), "/presets/Solo", 0);
    EXPECT_EQ(mManager.GetModifiedMarker(), "");
    mManager.RemoveListener(&listener);
}

TEST_F(PresetManagerTest, SelectPresetOfMultiPartsAndSubPresets)
{
    PresetData multi = MakeTwoPartMulti();
    multi.mChildren[1].mMode = 1;
    multi.mGrandChildren[1] = {MakeId("G0", "P", 7), MakeId("G1", "P", 7)};
    mManager.SetCurrentPreset(multi, "/presets/Duo", 0);
    RecordingPresetListener listener;
    mManager.AddListener(&listener);

    struct Case
    {
        uint32_t part;
        int subIndex;
        std::string name;
        int expectedSub;
    };
    const Case cases[] = {
        {0, 1, "Right", 1}, // a multi's entry
        {0, 2, "Duo", -1},  // beyond the children: the preset itself
        {2, 1, "G1", 1},    // a grandchild of a multi child
        {2, 5, "Right", -1},
        {1, 0, "Left", -1}, // a single child
    };
    for (const Case& c : cases)
    {
        mManager.SelectPreset(0, c.part, c.subIndex);
        EXPECT_EQ(mManager.mSelectedId.mName, c.name) << c.part << "/" << c.subIndex;
        EXPECT_EQ(mManager.mSelectedPart, c.part);
        EXPECT_EQ(mManager.mSelectedSubIndex, c.expectedSub);
    }
    const size_t notified = listener.mSelected.size();

    // Part 3 of a two-child multi only changes the flag.
    mManager.mModified = false;
    mManager.SelectPreset(0, 3, 0);
    EXPECT_TRUE(mManager.mModified);
    EXPECT_EQ(mManager.mSelectedPart, 1u);
    EXPECT_EQ(listener.mSelected.size(), notified);
    mManager.RemoveListener(&listener);
}

TEST_F(PresetManagerTest, SetCurrentPresetWithAnEmptyPathStoresItsPlaceAndLogsIt)
{
    mManager.InstallBrowser(mFolder.Path().string());
    const struct
    {
        bool factory;
        const char* folder;
    } cases[] = {{false, "User"}, {true, "Factory"}};
    for (const auto& c : cases)
    {
        LogCapture log({"preset"});
        PresetDataId id = MakeId("Init", "Basics", 103);
        id.mFactory = c.factory;
        mManager.SetCurrentPreset(PresetData(id), {}, 0);
        const std::filesystem::path expected = mFolder.Path() /
                                               JuceNorvaneLib::InstrumentTable::GetDisplayName(103, true) /
                                               c.folder / "Basics" / "Init";
        EXPECT_EQ(mManager.mCurrentPresetPath, expected);
        EXPECT_TRUE(log.Contains("SetCurrentPreset -> Got an empty path, set path to " + expected.string()))
            << log.Text();
    }
}

TEST_F(PresetManagerTest, SetCurrentPresetOfPartOneMergesTheSlotAndKeepsTheRest)
{
    PresetData current = MakeTwoPartMulti();
    mManager.SetCurrentPreset(current, "/presets/Duo", 0);
    mManager.mModified = true;
    RecordingPresetListener listener;
    mManager.AddListener(&listener);

    PresetData incoming(MakeId("Other", "Pack", 60, 1));
    incoming.mChildren = {MakeId("NewLeft", "PackN", 26)};
    incoming.mChildren[0].mVariationIndex = 3;
    incoming.mGrandChildren = {{MakeId("Sub", "PackN", 26)}};
    incoming.mFloatParams = {{"_Slot1_Resonance", 0.7f}, {"Volume", 0.9f}};
    mManager.SetCurrentPreset(incoming, "/presets/Other", 1);

    const PresetData& merged = mManager.mCurrentPreset;
    EXPECT_EQ(merged.mId.mName, "Duo");
    ASSERT_EQ(merged.mChildren.size(), 2u);
    EXPECT_EQ(merged.mChildren[0].mName, "NewLeft");
    EXPECT_EQ(merged.mChildren[1].mName, "Right");
    ASSERT_EQ(merged.mGrandChildren.size(), 2u);
    ASSERT_EQ(merged.mGrandChildren[0].size(), 1u);
    EXPECT_EQ(merged.mId.mInstrumentPart1, 26);
    EXPECT_EQ(merged.mId.mInstrumentPart1VariationIdx, 3);
    EXPECT_EQ(merged.mId.mInstrumentPart2, 7);
    // The slot's old values are gone, the given values written over the current ones.
    EXPECT_EQ(merged.mFloatParams.count("_Slot1_Cutoff"), 0u);
    EXPECT_FLOAT_EQ(merged.mFloatParams.at("_Slot1_Resonance"), 0.7f);
    EXPECT_FLOAT_EQ(merged.mFloatParams.at("_Slot2_Cutoff"), 0.2f);
    EXPECT_FLOAT_EQ(merged.mFloatParams.at("Volume"), 0.9f);
    EXPECT_TRUE(mManager.mModified);
    EXPECT_EQ(mManager.mCurrentPart, 1u);
    EXPECT_EQ(listener.mChanged, 1);
    // The wrapper stamped the versions.
    EXPECT_EQ(merged.mChildren[0].mInstrumentVersion, merged.mId.mInstVersionPart1);

    // Part 2 and a single: the whole preset is replaced and no longer modified.
    mManager.SetCurrentPreset(PresetData(MakeId("Solo", "Pack", 103)), "/presets/Solo", 2);
    EXPECT_EQ(mManager.mCurrentPreset.mId.mName, "Solo");
    EXPECT_TRUE(mManager.mCurrentPreset.mChildren.empty());
    EXPECT_FALSE(mManager.mModified);
    mManager.RemoveListener(&listener);
}

TEST_F(PresetManagerTest, DeveloperModesFromTheMarkerFiles)
{
    struct Case
    {
        const char* soundDesign; // null: no file
        bool validatorFile;
        bool available, on, validator;
    };
    const Case cases[] = {
        {"0", true, true, false, false}, {"1", false, true, true, false}, {"", false, true, true, false},
        {nullptr, true, false, false, true}, {nullptr, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        if (c.soundDesign)
            folder.Write("Norvane/sounddesignmode.txt", c.soundDesign);
        if (c.validatorFile)
            folder.Write("Norvane/validatormode.txt", "1");
        const auto modes = IPresetManager::ReadDeveloperModes(folder.Path() / "Norvane");
        EXPECT_EQ(modes.soundDesignModeAvailable, c.available);
        EXPECT_EQ(modes.soundDesignMode, c.on);
        EXPECT_EQ(modes.validatorMode, c.validator);
    }
}

TEST_F(PresetManagerTest, DeveloperModesAreReadBelowTheProgramDataFolder)
{
    TempFolder programData;
    ScopedEnv env("KESTREL_PROGRAMDATA", programData.Path().string());
    Resources::DestroyInstance();
    programData.Write("Norvane/sounddesignmode.txt", "0");
    programData.Write("Norvane/validatormode.txt", "1");
    const auto modes = IPresetManager::ReadDeveloperModes();
    Resources::DestroyInstance();
    EXPECT_TRUE(modes.soundDesignModeAvailable);
    EXPECT_FALSE(modes.soundDesignMode);
    EXPECT_FALSE(modes.validatorMode);
}

TEST_F(PresetManagerTest, MissingBrowserOrWrapperThrowTheFixedTexts)
{
    EXPECT_THROW(
        {
            try
            {
                mManager.GetPresetBrowserController();
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
                throw;
            }
        },
        std::runtime_error);
    mManager.RemoveWrapper();
    try
    {
        PresetData preset;
        mManager.SavePreset(preset, 0, false);
        FAIL() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("You need to define a mPresetParamWrapper to use this function "),
                  std::string::npos);
    }
    std::string name = "x";
    mManager.GetParamName(name, 1);
    EXPECT_EQ(name, "");
}

TEST_F(PresetManagerTest, CanSaveAndCompatibility)
{
    PresetDataId factory = MakeId("F", "Pack", 103);
    factory.mFactory = true;
    mManager.SetCurrentPreset(PresetData(factory), "/x", 0);
    mManager.mModified = true;
    EXPECT_FALSE(mManager.CanSaveCurrentPreset());
    mManager.mSoundDesignMode = true;
    EXPECT_TRUE(mManager.CanSaveCurrentPreset());

    PresetData newer(MakeId("N", "P", 103));
    newer.mId.mInstrumentVersion = "3.1.0";
    EXPECT_FALSE(mManager.IsPresetCompatible(newer, 103));
    newer.mId.mInstrumentVersion = "3.0.9";
    EXPECT_TRUE(mManager.IsPresetCompatible(newer, 103));
    EXPECT_TRUE(mManager.IsPresetCompatible(newer, 0));
    PresetData host(MakeId("H", "P", 60, 1));
    host.mChildren = {PresetDataId(), MakeId("C", "P", 103)};
    host.mChildren[1].mInstrumentVersion = "4.0";
    EXPECT_FALSE(mManager.IsPresetCompatible(host, 60));
}

TEST_F(PresetManagerTest, TemporaryFilesRefuseNamesThatLeaveTheFolder)
{
    mManager.InstallBrowser(mFolder.Path().string());
    PresetData preset(MakeId("Lead", "Pack", 103));
    std::string path;
    ASSERT_TRUE(mManager.WritePresetToTempFile(path, preset));
    EXPECT_EQ(path, (mFolder.Path() / "tmp" / "Pack" / "Lead").string());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_TRUE(mManager.TempFolderExists());

    mManager.mCurrentPreset = preset;
    ASSERT_TRUE(mManager.WriteCurrentToTempFile(path));
    EXPECT_EQ(path, (mFolder.Path() / "tmp" / "Lead").string());
    EXPECT_FALSE(mManager.PresetFileExists(preset.mId));
    mFolder.Write("User/Pack/Lead", "x");
    EXPECT_TRUE(mManager.PresetFileExists(preset.mId));

    for (const char* pack : {"..", "a/b"})
    {
        LogCapture log;
        PresetData bad(MakeId("Lead", pack, 103));
        EXPECT_FALSE(mManager.WritePresetToTempFile(path, bad)) << pack;
        EXPECT_TRUE(log.Contains("temporary preset file refused")) << log.Text();
    }
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "Lead"));
}

TEST_F(PresetManagerTest, InstrumentValueTextsArePrintedInTheCLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    std::pair<std::string, std::string> text;
    mManager.GetInstrumentParamValueText(text, 103, "Cutoff", 0.5f);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text.first, "Cutoff");
    EXPECT_EQ(text.second, "0.500000");
}

} // namespace
} // namespace Norvane::testing
