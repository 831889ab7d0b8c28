#include "wrapperlib/src/actions/SamplesManager.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"
#include "wrapperlib/src/testsupport/FakeParamActionHost.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;
using Norvane::JuceNorvaneLib::ISamplesManager;
using Norvane::JuceNorvaneLib::SamplesManagerError;
using Norvane::JuceNorvaneLib::DeclarativeUI::SShared;
using AudioSample = ISamplesManager::AudioSample;
using Norvane::testing::LogCapture;
using Norvane::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// An instrument of UsesSamples; its display name names the samples folders.
constexpr uint32_t kSampleInstrument = 15;

class FakeBrowserController : public JuceNorvaneLib::PresetBrowserController
{
public:
    bool LoadPresetFromPath(int, int, const std::string&, int, bool) override { return false; }
};

class FakePresetManager : public JuceNorvaneLib::IPresetManager
{
public:
    void SelectPreset(int32_t, uint32_t, int32_t) override {}
    bool WritePresetToTempFile(std::string&, const JuceNorvaneLib::PresetData&) override { return false; }
    void RemoveTemporaryFolder() override {}
};

class RecordingSamplesListener : public ISamplesManager::IListener
{
public:
    struct Result
    {
        uint32_t mParamId;
        SamplesManagerError mCode;
        std::string mPath;
    };
    void OnSampleResult(uint32_t paramId, SamplesManagerError code, const std::string& path) override
    {
        mResults.push_back({paramId, code, path});
        if (mUnsubscribeOnResult && mManager)
            mManager->RemoveListener(this);
    }
    void OnSamplesManagerDestroyed(ISamplesManager* manager) override { mDestroyed.push_back(manager); }
    void SamplesManagerReplaced(ISamplesManager*, ISamplesManager*) override {}

    std::vector<Result> mResults;
    std::vector<ISamplesManager*> mDestroyed;
    bool mUnsubscribeOnResult = false;
    ISamplesManager* mManager = nullptr;
};

std::string Generic(const fs::path& path)
{
    return path.generic_string();
}

class SamplesManagerTest : public ::testing::Test
{
protected:
    SamplesManagerTest()
    {
        mSampleId = mInstrument.AddInternalData("Sample", AudioSample::ToString(AudioSample()));
        mPathId = mInstrument.AddInternalData("Sample Path", std::string(SamplesManager::kEnginePathCapacity, '\0'));
        mSecondSampleId = mInstrument.AddInternalData("Sample 2", AudioSample::ToString(AudioSample()));
        mSecondPathId = mInstrument.AddInternalData("Sample 2 Path", std::string(260, '\0'));
        mManager.SetSlotInstrument(0, mInstrument.GetId());
        mPresetManager.SetPresetBrowserController(std::make_unique<FakeBrowserController>());
        mHost.mPresetManager = &mPresetManager;
        mRoot = fs::canonical(mTemp.Path());
        mSamples = mRoot / "S";
        mPack = mRoot / "Pack";
        fs::create_directories(mSamples);
        fs::create_directories(mPack);
    }

    std::unique_ptr<SamplesManager> MakeManager()
    {
        auto manager = std::make_unique<SamplesManager>(mHost, std::vector<uint32_t>{mSampleId, mSecondSampleId},
                                                        std::vector<uint32_t>{mPathId, mSecondPathId},
                                                        Generic(mSamples), kSampleInstrument);
        int32_t slot = -1;
        EXPECT_TRUE(manager->AddSamplesFolder(Generic(mPack), slot));
        EXPECT_EQ(slot, 1);
        return manager;
    }

    std::unique_ptr<SamplesManager> CreateFromXml(const std::string& xml, uint32_t instrumentId)
    {
        mDocument = xml_tools::ParseString(xml, false);
        return SamplesManager::Create(mDocument->GetRoot(), ParamIdResolver(0, mInstrument.GetId()), mHost, mShared,
                                      instrumentId);
    }

    std::string CreateError(const std::string& xml, uint32_t instrumentId)
    {
        try
        {
            CreateFromXml(xml, instrumentId);
        }
        catch (const CException& error)
        {
            const std::string what = error.what();
            return what.substr(0, what.rfind('('));
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return "no exception";
    }

    std::string Touch(const fs::path& file, const std::string& content = "RIFF")
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return Generic(file);
    }

    std::string Bytes(uint32_t id) const
    {
        const ParamValue& value = mManager.GetParamInterface(id).GetValue();
        return std::string(reinterpret_cast<const char*>(value.GetData()), static_cast<size_t>(value.GetSize()));
    }

    void WriteFromOutside(uint32_t id, const std::string& bytes)
    {
        mManager.SetParamValue(kOriginBookkeeping, id, ParamValue(bytes.data(), bytes.size()));
    }

    TempFolder mTemp;
    fs::path mRoot;
    fs::path mSamples;
    fs::path mPack;
    TestInstrument mInstrument;
    TestParamManager mManager;
    FakeParamActionHost mHost{mManager};
    FakePresetManager mPresetManager;
    SShared mShared;
    std::unique_ptr<XMLDocument> mDocument;
    uint32_t mSampleId = 0;
    uint32_t mPathId = 0;
    uint32_t mSecondSampleId = 0;
    uint32_t mSecondPathId = 0;
};

TEST_F(SamplesManagerTest, LoadingFromThePackFolderAnchorsTheSampleAndResolvingTriesFoldersInSlotOrder)
{
    auto manager = MakeManager();
    const std::string packKick = Touch(mPack / "kick.wav");

    EXPECT_EQ(manager->LoadSampleFromPath(packKick, mSampleId, true), SamplesManagerError::Success);
    const AudioSample stored = manager->GetSample(mSampleId);
    EXPECT_EQ(stored.path.GetText(), "kick.wav");
    EXPECT_EQ(stored.indexerId, 0);
    EXPECT_EQ(stored.folderIndex, 1);
    EXPECT_EQ(Bytes(mPathId), packKick + std::string(1, '\0'));

    std::string path;
    EXPECT_EQ(manager->ApplySample(stored, mSampleId, false, path), SamplesManagerError::Success);
    EXPECT_EQ(path, packKick);
    EXPECT_EQ(Bytes(mPathId), packKick) << "ApplySample writes the path without a terminating zero";

    const std::string ownKick = Touch(mSamples / "kick.wav");
    EXPECT_EQ(manager->ApplySample(stored, mSampleId, false, path), SamplesManagerError::Success);
    EXPECT_EQ(path, ownKick) << "slot 0 is tried first whatever folderIndex says";
}

TEST_F(SamplesManagerTest, AnExistingAbsolutePathResolvesWithoutAnyFolder)
{
    auto manager = MakeManager();
    const std::string elsewhere = Touch(mRoot / "Elsewhere" / "snare.wav");
    ASSERT_TRUE(manager->SetSamplesFolder(0, ""));
    ASSERT_TRUE(manager->SetSamplesFolder(1, ""));
    std::string path;
    EXPECT_EQ(manager->ResolveSamplePath(AudioSample(elsewhere, 0), path), SamplesManagerError::Success);
    EXPECT_EQ(path, elsewhere);
    EXPECT_EQ(manager->ResolveSamplePath(AudioSample("snare.wav", 0), path),
              SamplesManagerError::PathNotFoundInIndexer);
}

TEST_F(SamplesManagerTest, ExtensionsCompareLowerCasedAgainstTheAcceptedList)
{
    auto manager = MakeManager();
    Touch(mSamples / "kick.WAV");
    ASSERT_TRUE(manager->SetSamplesFolder(1, "")) << "the result is the last folder's: keep only slot 0";
    std::string path;
    EXPECT_EQ(manager->ResolveSamplePath(AudioSample("kick.WAV", 0), path), SamplesManagerError::Success);
    manager->SetExtensions({".WAV"});
    EXPECT_EQ(manager->ResolveSamplePath(AudioSample("kick.WAV", 0), path), SamplesManagerError::InvalidFilenameFormat);
    manager->SetExtensions({});
    EXPECT_EQ(manager->GetSampleExtensions(), std::vector<std::string>{".wav"});
}

TEST_F(SamplesManagerTest, ResolutionCodesTellWhatFailed)
{
    auto manager = MakeManager();
    Touch(mRoot / "NotAFolder");
    std::string path;
    EXPECT_EQ(manager->ResolveSamplePath(AudioSample(), path), SamplesManagerError::EmptySample);
    EXPECT_EQ(manager->ResolveSamplePath(AudioSample("gone.wav", 0), path), SamplesManagerError::FileNotFound);
    EXPECT_EQ(path, Generic(mPack / "gone.wav")) << "the path tried last";
    ASSERT_TRUE(manager->SetSamplesFolder(1, Generic(mRoot / "Missing")));
    EXPECT_EQ(manager->ResolveSamplePath(AudioSample("gone.wav", 0), path), SamplesManagerError::PathDoesNotExist);
    ASSERT_TRUE(manager->SetSamplesFolder(1, Generic(mRoot / "NotAFolder")));
    EXPECT_EQ(manager->ResolveSamplePath(AudioSample("gone.wav", 0), path),
              SamplesManagerError::InvalidFolderPathFormat);
}

TEST(SamplesManagerErrorTextTest, EveryCodeHasItsText)
{
    const std::vector<std::pair<uint8_t, std::string>> table = {
        {0, "Success"},
        {1, "Internal error"},
        {2, "Indexer not found"},
        {3, "Path not found in indexer"},
        {4, "Path doesn't exist on filesystem"},
        {5, "Invalid folder path format"},
        {6, "File not found on filesystem"},
        {7, "Invalid filename format"},
        {8, "Invalid node dependency"},
        {9, "Empty sample"},
        {10, "Path to sample file is too long"},
        {11, ""},
        {255, ""},
    };
    for (const auto& [code, text] : table)
        EXPECT_EQ(JuceNorvaneLib::SamplesManagerErrorText(code), text) << int(code);
}

TEST_F(SamplesManagerTest, AFailedApplyClearsTheEnginePathTellsTheListenersAndLogs)
{
    LogCapture log({"preset"});
    auto manager = MakeManager();
    RecordingSamplesListener listener;
    manager->AddListener(&listener);
    manager->AddListener(&listener);
    manager->SetEnginePath("stale", mPathId);

    WriteFromOutside(mSampleId, AudioSample::ToString(AudioSample("missing.wav", 0)));

    EXPECT_EQ(Bytes(mPathId), "");
    ASSERT_EQ(listener.mResults.size(), 1u) << "a listener is in the set once";
    EXPECT_EQ(listener.mResults[0].mParamId, mSampleId);
    EXPECT_EQ(listener.mResults[0].mCode, SamplesManagerError::FileNotFound);
    const std::string tried = Generic(mPack / "missing.wav");
    EXPECT_EQ(listener.mResults[0].mPath, tried);
    EXPECT_TRUE(log.Contains("Missing sample: " + tried + ": File not found on filesystem")) << log.Text();

    // An unset sample is reported but not logged.
    WriteFromOutside(mSampleId, AudioSample::ToString(AudioSample()));
    ASSERT_EQ(listener.mResults.size(), 2u);
    EXPECT_EQ(listener.mResults[1].mCode, SamplesManagerError::EmptySample);
    manager->RemoveListener(&listener);
}

TEST_F(SamplesManagerTest, ARelativeEnginePathBecomesAbsoluteAndTheSampleFollowsIt)
{
    auto manager = MakeManager();
    const std::string ownKick = Touch(mSamples / "kick.wav");
    RecordingSamplesListener listener;
    manager->AddListener(&listener);

    WriteFromOutside(mPathId, std::string("kick.wav") + '\0');

    EXPECT_EQ(Bytes(mPathId), ownKick + std::string(1, '\0'));
    const AudioSample stored = manager->GetSample(mSampleId);
    EXPECT_EQ(stored.path.GetText(), "kick.wav");
    EXPECT_EQ(stored.folderIndex, 0);
    EXPECT_TRUE(listener.mResults.empty()) << "the manager's own sample write did not come back to it";
    manager->RemoveListener(&listener);
}

TEST_F(SamplesManagerTest, AnAbsoluteEnginePathOutsideEveryFolderIsStoredAsGiven)
{
    auto manager = MakeManager();
    const std::string elsewhere = Touch(mRoot / "Elsewhere" / "snare.wav");
    WriteFromOutside(mPathId, elsewhere + '\0');
    const AudioSample stored = manager->GetSample(mSampleId);
    EXPECT_EQ(stored.path.GetText(), elsewhere);
    EXPECT_EQ(stored.folderIndex, -1);
    EXPECT_EQ(Bytes(mPathId), elsewhere + '\0');
}

TEST_F(SamplesManagerTest, PathLengthLimits)
{
    auto manager = MakeManager();
    // An existing file whose resolved path is exactly 256 bytes.
    const std::string prefix = Generic(mSamples) + "/";
    ASSERT_LT(prefix.size() + 10, 256u);
    const std::string longName = std::string(256 - prefix.size() - 4, 'k') + ".wav";
    ASSERT_EQ(Touch(mSamples / longName).size(), 256u);
    manager->SetEnginePath("stale", mPathId);
    std::string path;
    EXPECT_EQ(manager->ApplySample(AudioSample(longName, 0), mSampleId, true, path), SamplesManagerError::PathTooLong);
    EXPECT_EQ(Bytes(mPathId), "");

    const std::string path259(259, 'p');
    EXPECT_EQ(manager->SetEnginePath(path259, mPathId), SamplesManagerError::Success);
    EXPECT_EQ(Bytes(mPathId), path259 + '\0');
    EXPECT_EQ(manager->SetEnginePath(std::string(260, 'p'), mPathId), SamplesManagerError::PathTooLong);
    EXPECT_EQ(Bytes(mPathId), "");

    // A path whose sample object would be cut is refused before either parameter changes.
    manager->SetEnginePath("kept", mPathId);
    const std::string before = Bytes(mSampleId);
    const std::string path258 = "/" + std::string(257, 'q');
    EXPECT_EQ(manager->LoadSampleFromPath(path258, mSampleId, true), SamplesManagerError::PathTooLong);
    EXPECT_EQ(Bytes(mSampleId), before);
    EXPECT_EQ(Bytes(mPathId), std::string("kept") + '\0');
}

TEST_F(SamplesManagerTest, LoadSampleFromPathResults)
{
    auto manager = MakeManager();
    EXPECT_EQ(manager->LoadSampleFromPath("", mSampleId, true), SamplesManagerError::EmptySample);
    EXPECT_EQ(Bytes(mPathId), "");
    EXPECT_EQ(manager->LoadSampleFromPath("/x.wav", 12345, false), SamplesManagerError::Success);
    EXPECT_EQ(manager->LoadSampleFromPath("/x.wav", 12345, true), SamplesManagerError::InternalError);
    std::string path = "previous";
    EXPECT_EQ(manager->ApplySample(AudioSample("x.wav", 0), 12345, false, path), SamplesManagerError::InternalError);
    EXPECT_EQ(path, "");
}

TEST_F(SamplesManagerTest, FolderTableSlots)
{
    auto manager = MakeManager();
    int32_t slot = -1;
    EXPECT_TRUE(manager->AddSamplesFolder(Generic(mSamples / "x" / ".."), slot));
    EXPECT_EQ(slot, 0) << "a registered folder keeps its slot";
    std::string text;
    for (int i = 2; i < 16; ++i)
    {
        std::string name = "F";
        name += std::to_string(i);
        ASSERT_TRUE(manager->AddSamplesFolder(Generic(mRoot / name), slot));
    }
    EXPECT_FALSE(manager->AddSamplesFolder(Generic(mRoot / "F16"), slot));
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(manager->GetFolder(16, text), SamplesManagerError::PathNotFoundInIndexer);
}

TEST_F(SamplesManagerTest, FreeingSlotZeroKeepsSlotOneReachable)
{
    auto manager = MakeManager();
    const std::string packKick = Touch(mPack / "kick.wav");
    ASSERT_TRUE(manager->SetSamplesFolder(0, ""));
    std::string path;
    EXPECT_EQ(manager->ResolveSamplePath(AudioSample("kick.wav", 0), path), SamplesManagerError::Success);
    EXPECT_EQ(path, packKick);
    std::string folder;
    std::string relative;
    int32_t slot = -1;
    EXPECT_TRUE(manager->FindFolderFor(packKick, folder, relative, slot));
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(relative, "kick.wav");
    EXPECT_EQ(folder, Generic(mPack));
}

TEST_F(SamplesManagerTest, AFolderClaimsOnlyPathsBelowItsOwnElements)
{
    auto manager = MakeManager();
    const std::string sibling = Touch(mRoot / "Sx" / "kick.wav");
    std::string folder;
    std::string relative;
    int32_t slot = 7;
    EXPECT_FALSE(manager->FindFolderFor(sibling, folder, relative, slot));
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(relative, sibling);
    ASSERT_EQ(manager->LoadSampleFromPath(sibling, mSampleId, false), SamplesManagerError::Success);
    EXPECT_EQ(manager->GetSample(mSampleId).folderIndex, -1);
}

TEST_F(SamplesManagerTest, PackFolderComesFromTheBrowserControllerAndIsReplacedInPlace)
{
    mPresetManager.GetPresetBrowserController().mPackSamplesFolder = mRoot / "Packs";
    SamplesManager manager(mHost, {mSampleId}, {mPathId}, Generic(mSamples), kSampleInstrument);
    const std::string name = JuceNorvaneLib::InstrumentTable::GetDisplayName(kSampleInstrument, true);
    std::string text;
    ASSERT_EQ(manager.GetPackFolderSlot(), 1);
    ASSERT_EQ(manager.GetFolder(1, text), SamplesManagerError::Success);
    EXPECT_EQ(text, Generic(mRoot / "Packs" / name));
    manager.SetPackSamplesFolder(mRoot / "Other");
    ASSERT_EQ(manager.GetFolder(1, text), SamplesManagerError::Success);
    EXPECT_EQ(text, Generic(mRoot / "Other"));
    EXPECT_EQ(manager.GetFolder(2, text), SamplesManagerError::PathNotFoundInIndexer);
}

TEST_F(SamplesManagerTest, ConstructionRequirements)
{
    EXPECT_EQ(CreateError("<samplesmanager/>", 103),
              "[SamplesManager] You need to add the current instrumentId to `JuceNorvaneLib::UsesSamples`");
    EXPECT_EQ(CreateError("<samplesmanager><sampel param=\"Sample\" processor_param=\"Sample Path\"/></samplesmanager>",
                          kSampleInstrument),
              "[SAMPLES MANAGER] unknown tag name sampel");
    EXPECT_EQ(CreateError("<samplesmanager><sample param=\"Sample\"/></samplesmanager>", kSampleInstrument),
              "[SAMPLES MANAGER] missing param id for sample and/or processor path sample");
    EXPECT_EQ(CreateError("<samplesmanager><sample param=\"Nope\" processor_param=\"Sample Path\"/></samplesmanager>",
                          kSampleInstrument),
              "[SAMPLES MANAGER] unknown parameter Nope");
    EXPECT_THROW(SamplesManager::Create(nullptr, ParamIdResolver(0, mInstrument.GetId()), mHost, mShared, 15),
                 CException);

    JuceNorvaneLib::IPresetManager* presetManager = mHost.mPresetManager;
    mHost.mPresetManager = nullptr;
    EXPECT_EQ(CreateError("<samplesmanager/>", kSampleInstrument), "[SamplesManager] Preset Manager not initialized");
    mHost.mPresetManager = presetManager;

    FakePresetManager withoutBrowser;
    mHost.mPresetManager = &withoutBrowser;
    EXPECT_EQ(CreateError("<samplesmanager/>", kSampleInstrument),
              "The preset Browser Controller hasn't been created yet");
    mHost.mPresetManager = presetManager;
}

TEST_F(SamplesManagerTest, CreateReadsTheElementAndExportsTheConfigurationByName)
{
    auto manager = CreateFromXml("<samplesmanager extension=\".wav;.aif\" ignore-export-ext=\".nrvx\" "
                                 "ignore-export-folders=\"Factory/;Tmp\" full-inapp-export=\"1\">"
                                 "<sample param=\"Sample\" processor_param=\"Sample Path\" export-subfolder=\"Kits\"/>"
                                 "<sample param=\"Sample 2\" processor_param=\"Sample 2 Path\"/>"
                                 "</samplesmanager>",
                                 kSampleInstrument);
    EXPECT_EQ(manager->GetSampleParamIds(), (std::vector<uint32_t>{mSampleId, mSecondSampleId}));
    EXPECT_EQ(manager->GetSampleExtensions(), (std::vector<std::string>{".wav", ".aif"}));
    const std::string name = JuceNorvaneLib::InstrumentTable::GetDisplayName(kSampleInstrument, true);
    EXPECT_EQ(manager->GetInstrumentSamplesFolder(), Generic(SamplesManager::GetSamplesFolder(name)));

    const SampleExportParameters config = manager->GetExportParameters();
    EXPECT_EQ(config.sampleParams, (std::vector<std::string>{"Sample", "Sample 2"}));
    EXPECT_EQ(config.pathParams, (std::vector<std::string>{"Sample Path", "Sample 2 Path"}));
    EXPECT_EQ(config.ignoreExportExtensions, std::vector<std::string>{".nrvx"});
    EXPECT_EQ(config.ignoreExportFolders, (std::vector<std::string>{"Factory/", "Tmp"}));
    EXPECT_EQ(config.exportSubfolders, (std::vector<std::string>{"Kits", ""}));
    EXPECT_TRUE(config.fullInAppExport);
    EXPECT_EQ(config.samplesFolder, manager->GetInstrumentSamplesFolder());

    // The manager now follows both sample parameters.
    const std::string elsewhere = Touch(mRoot / "Elsewhere" / "hat.wav");
    WriteFromOutside(mSecondSampleId, AudioSample::ToString(AudioSample(elsewhere, 0)));
    EXPECT_EQ(Bytes(mSecondPathId), elsewhere);
}

TEST(SamplesManagerFolderTest, SamplesFolderFallsBackToTheModuleDataFolder)
{
    TempFolder temp;
    const fs::path root = fs::canonical(temp.Path());
    const std::string module = Generic(root / "install" / "lib" / "vst3" / "Kestrel.so");
    EXPECT_EQ(SamplesManager::GetSamplesFolder("Pad", Generic(root / "pd"), module), root / "pd" / "Norvane" / "Samples" / "Pad");
    fs::create_directories(root / "install" / "data" / "sample" / "Pad");
    EXPECT_EQ(SamplesManager::GetSamplesFolder("Pad", Generic(root / "pd"), module),
              root / "install" / "data" / "sample" / "Pad");
    temp.Write("pd/Norvane/Samples/Pad/kick.wav", "RIFF");
    EXPECT_EQ(SamplesManager::GetSamplesFolder("Pad", Generic(root / "pd"), module), root / "pd" / "Norvane" / "Samples" / "Pad");
}

TEST_F(SamplesManagerTest, RefreshAllSamplesAppliesEverySampleAndListenersMayLeaveWhileTold)
{
    auto manager = MakeManager();
    const std::string ownKick = Touch(mSamples / "kick.wav");
    WriteFromOutside(mSampleId, AudioSample::ToString(AudioSample("kick.wav", 0)));
    manager->SetEnginePath("stale", mPathId);
    RecordingSamplesListener leaving;
    leaving.mUnsubscribeOnResult = true;
    leaving.mManager = manager.get();
    RecordingSamplesListener staying;
    manager->AddListener(&leaving);
    manager->AddListener(&staying);

    manager->RefreshAllSamples();

    EXPECT_EQ(Bytes(mPathId), ownKick);
    EXPECT_EQ(leaving.mResults.size(), 1u);
    ASSERT_EQ(staying.mResults.size(), 2u);
    EXPECT_EQ(staying.mResults[0].mCode, SamplesManagerError::Success);
    EXPECT_EQ(staying.mResults[1].mParamId, mSecondSampleId);
    EXPECT_EQ(staying.mResults[1].mCode, SamplesManagerError::EmptySample);

    ISamplesManager* raw = manager.get();
    manager.reset();
    EXPECT_EQ(staying.mDestroyed, std::vector<ISamplesManager*>{raw});
    EXPECT_TRUE(leaving.mDestroyed.empty());
}

} // namespace
