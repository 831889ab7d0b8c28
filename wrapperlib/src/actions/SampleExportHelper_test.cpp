#include "wrapperlib/src/actions/SampleExportHelper.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Samples/ISamplesManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using Norvane::JuceNorvaneLib::PresetData;
using AudioSample = Norvane::JuceNorvaneLib::ISamplesManager::AudioSample;
using Norvane::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

class SampleExportHelperTest : public ::testing::Test
{
protected:
    SampleExportHelperTest()
    {
        mRoot = fs::canonical(mTemp.Path());
        mFolder = mRoot / "Samples";
        fs::create_directories(mFolder);
        mConfig.sampleParams = {"Sample", "Sample 2"};
        mConfig.pathParams = {"Sample Path", "Sample 2 Path"};
        mConfig.exportSubfolders = {"Kits", ""};
        mConfig.samplesFolder = mFolder.generic_string();
        mConfig.sampleExtensions = {".wav"};
        mPreset.mId.mPack = "Drums";
    }

    void SetSample(const std::string& name, const std::string& path, int32_t folderIndex = -1)
    {
        AudioSample sample(path, 0);
        sample.folderIndex = folderIndex;
        mPreset.mStringParams[name] = AudioSample::ToString(sample);
    }

    std::string SamplePath(const std::string& name) const
    {
        return std::string(AudioSample::FromString(mPreset.mStringParams.at(name)).path.GetText());
    }

    fs::path Write(const fs::path& file, const std::string& content)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    static std::string Read(const fs::path& file)
    {
        std::ifstream stream(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    }

    TempFolder mTemp;
    fs::path mRoot;
    fs::path mFolder;
    SampleExportParameters mConfig;
    PresetData mPreset;
};

TEST_F(SampleExportHelperTest, FactorySampleIsSkippedInAUserExportAndListedInAFullStorePackExport)
{
    mConfig.ignoreExportExtensions = {".wav"};
    SetSample("Sample", "Factory/Bass/sub.wav", 0);
    const std::string before = mPreset.mStringParams.at("Sample");
    std::vector<SampleFileTransfer> files;

    SampleExportHelper::CollectExportSamples(mPreset, files, mConfig, "", false);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(mPreset.mStringParams.at("Sample"), before);

    mConfig.fullInAppExport = true;
    SampleExportHelper::CollectExportSamples(mPreset, files, mConfig, "", true);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], (SampleFileTransfer{mFolder / "Factory/Bass/sub.wav", "Factory/Bass/sub.wav", mFolder}));
    EXPECT_EQ(SamplePath("Sample"), "Factory/Bass/sub.wav");
}

TEST_F(SampleExportHelperTest, AnAbsoluteSampleGoesToTheUserBankFolder)
{
    const fs::path kick = Write(mRoot / "My" / "kick.wav", "RIFF");
    SetSample("Sample", kick.string());
    std::vector<SampleFileTransfer> files;
    SampleExportHelper::CollectExportSamples(mPreset, files, mConfig, "", false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], (SampleFileTransfer{kick, "User/Kits/Drums/kick.wav", ""}));
    EXPECT_EQ(SamplePath("Sample"), "User/Kits/Drums/kick.wav");
    EXPECT_EQ(AudioSample::FromString(mPreset.mStringParams.at("Sample")).indexerId, 0);
}

TEST_F(SampleExportHelperTest, AnExportNeverPullsInOtherFilesOrLeavesTheSamplesFolder)
{
    const fs::path secret = Write(mRoot / "secret.txt", "password");
    mPreset.mStringParams["Prefix.Sample"] = AudioSample::ToString(AudioSample(secret.string(), 0));
    SetSample("Sample", "../secret.wav");
    SetSample("Sample 2", (mRoot / "My" / "missing.wav").string());
    const PresetData before = mPreset;
    std::vector<SampleFileTransfer> files;
    SampleExportHelper::CollectExportSamples(mPreset, files, mConfig, "", true);
    SampleExportHelper::CollectExportSamples(mPreset, files, mConfig, "Prefix.", true);
    SampleExportHelper::CollectHardwareSamples(mPreset, files, mConfig, "");
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(mPreset.mStringParams, before.mStringParams);

    // A bank name cannot move the destination out of the export either.
    mPreset.mId.mPack = "../../..";
    const fs::path kick = Write(mRoot / "My" / "kick.wav", "RIFF");
    SetSample("Sample", kick.string());
    SampleExportHelper::CollectExportSamples(mPreset, files, mConfig, "", false);
    EXPECT_TRUE(files.empty());
}

TEST_F(SampleExportHelperTest, IgnoredFoldersSkipRelativeSamplesUnlessOverridden)
{
    mConfig.ignoreExportFolders = {"Factory/"};
    SetSample("Sample", "Factory/Drums/kick.wav", 0);
    SetSample("Sample 2", "Mine/snare.wav", 0);
    std::vector<SampleFileTransfer> files;
    SampleExportHelper::CollectExportSamples(mPreset, files, mConfig, "", false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], (SampleFileTransfer{mFolder / "Mine/snare.wav", "User/Drums/snare.wav", mFolder}));

    // A store pack of bank Drums brings its own factory samples along.
    files.clear();
    SampleExportHelper::CollectExportSamples(mPreset, files, mConfig, "", true);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].destination, fs::path("Factory/Drums/kick.wav"));
}

TEST_F(SampleExportHelperTest, HardwareListsEachSampleOnce)
{
    SetSample("Sample", "Mine/kick.wav", 0);
    SetSample("Sample 2", "Mine/kick.wav", 0);
    std::vector<SampleFileTransfer> files;
    SampleExportHelper::CollectHardwareSamples(mPreset, files, mConfig, "");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], (SampleFileTransfer{mFolder / "Mine/kick.wav", "Mine/kick.wav", mFolder}));
    SampleExportHelper::CollectHardwareSamples(mPreset, files, mConfig, "");
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(SamplePath("Sample"), "Mine/kick.wav");

    const fs::path kick = Write(mRoot / "My" / "hat.wav", "RIFF");
    SetSample("Sample 2", kick.string());
    SampleExportHelper::CollectHardwareSamples(mPreset, files, mConfig, "");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].destination, fs::path("User/Drums/hat.wav"));
    EXPECT_EQ(SamplePath("Sample 2"), "User/Drums/hat.wav");

    mConfig.samplesFolder = (mRoot / "Missing").string();
    EXPECT_THROW(SampleExportHelper::CollectHardwareSamples(mPreset, files, mConfig, ""), fs::filesystem_error);
}

TEST_F(SampleExportHelperTest, ImportPlacesFactoryFilesAsTheyAre)
{
    SetSample("Sample", "Factory/Bass/sub.wav", 0);
    const PresetData before = mPreset;
    std::vector<EmbeddedSampleFile> files = {{"Factory/Bass/sub.wav", "SUB"}, {"unused.wav", "U"}};
    SampleExportHelper::ResolveImportedSamples(mPreset, files, mConfig, "");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, mFolder / "Factory/Bass/sub.wav");
    EXPECT_EQ(files[1].path, fs::path("unused.wav")) << "a file no sample refers to stays relative";
    EXPECT_EQ(mPreset.mStringParams, before.mStringParams);
}

TEST_F(SampleExportHelperTest, ImportNumbersADifferentFileAndKeepsAnExistingSampleFile)
{
    Write(mFolder / "kick.txt", "old");
    Write(mFolder / "kick.wav", "old wave");
    SetSample("Sample", "kick.txt", 0);
    SetSample("Sample 2", "kick.wav", 0);
    const std::string waveBefore = mPreset.mStringParams.at("Sample 2");
    std::vector<EmbeddedSampleFile> files = {{"kick.txt", "new"}, {"kick.wav", "new wave"}};

    SampleExportHelper::ResolveImportedSamples(mPreset, files, mConfig, "");

    ASSERT_EQ(files.size(), 1u) << "the different kick.wav is dropped: the existing one is used";
    EXPECT_EQ(files[0].path, mFolder / "kick_1.txt");
    EXPECT_EQ(SamplePath("Sample"), "kick_1.txt");
    EXPECT_EQ(mPreset.mStringParams.at("Sample 2"), waveBefore);
    EXPECT_EQ(Read(mFolder / "kick.wav"), "old wave");

    // The same contents already under a numbered name: that file is used and nothing is written.
    Write(mFolder / "kick_1.txt", "new");
    SetSample("Sample", "kick.txt", 0);
    files = {{"kick.txt", "new"}};
    SampleExportHelper::ResolveImportedSamples(mPreset, files, mConfig, "");
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(SamplePath("Sample"), "kick_1.txt");
}

TEST_F(SampleExportHelperTest, ImportMovesUserSamplesIntoTheBankFolder)
{
    SetSample("Sample", "Mine/kick.wav", 0);
    std::vector<EmbeddedSampleFile> files = {{"Mine/kick.wav", "K"}};
    SampleExportHelper::ResolveImportedSamples(mPreset, files, mConfig, "");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, mFolder / "User/Kits/Drums/kick.wav");
    EXPECT_EQ(SamplePath("Sample"), "User/Kits/Drums/kick.wav");
}

TEST_F(SampleExportHelperTest, ImportDropsFilesThatWouldLandOutsideTheSamplesFolder)
{
    Norvane::testing::LogCapture log({"preset"});
    SetSample("Sample", "../../evil.txt", 0);
    SetSample("Sample 2", (mRoot / "abs.txt").string(), 0);
    const PresetData before = mPreset;
    std::vector<EmbeddedSampleFile> files = {{"../../evil.txt", "X"}, {mRoot / "abs.txt", "Y"}};
    SampleExportHelper::ResolveImportedSamples(mPreset, files, mConfig, "");
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(mPreset.mStringParams, before.mStringParams);
    EXPECT_TRUE(log.Contains("../../evil.txt")) << log.Text();
}

TEST(SampleExportHelperNamesTest, NumberedFileName)
{
    EXPECT_EQ(SampleExportHelper::NumberedFileName("a/kick.wav", 2), fs::path("a/kick_2.wav"));
    EXPECT_EQ(SampleExportHelper::NumberedFileName("kick", 1), fs::path("kick_1"));
}

TEST(SampleExportHelperReaderTest, ReadsAnotherInstrumentsConfigurationByName)
{
    JuceNorvaneLib::DeclarativeUI::SShared shared;
    auto document = xml_tools::ParseString(
        "<rootnode><param_forcer val=\"0\"/>"
        "<samplesmanager extension=\".wav;;.aif;\" ignore-export-ext=\".nrvx\">"
        "<sample param=\"Sample\" processor_param=\"Sample Path\"/></samplesmanager>"
        "<xmlfile_actions/></rootnode>",
        false);
    std::optional<SampleExportParameters> result;
    xml_tools::Node* root = document->GetRoot();
    xml_tools::Node* forcer = root->first_node();
    xml_tools::Node* manager = forcer->next_sibling();
    xml_tools::Node* include = manager->next_sibling();
    SampleExportHelper::ReadActionsElement(*forcer, shared, 15, result);
    EXPECT_FALSE(result.has_value());
    SampleExportHelper::ReadActionsElement(*manager, shared, 15, result);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->sampleParams, std::vector<std::string>{"Sample"});
    EXPECT_EQ(result->pathParams, std::vector<std::string>{"Sample Path"});
    EXPECT_EQ(result->sampleExtensions, (std::vector<std::string>{".wav", "", ".aif"}));
    EXPECT_EQ(result->ignoreExportExtensions, std::vector<std::string>{".nrvx"});
    EXPECT_EQ(result->exportSubfolders, std::vector<std::string>{""});
    // An include is only read while nothing was found.
    SampleExportHelper::ReadActionsElement(*include, shared, 15, result);
    result.reset();
    EXPECT_THROW(SampleExportHelper::ReadActionsElement(*include, shared, 15, result), CException);
}

} // namespace
