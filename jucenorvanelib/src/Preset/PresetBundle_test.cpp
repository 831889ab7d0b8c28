#include "jucenorvanelib/src/Preset/PresetBundle.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Preset/PresetSerialization.h"
#include "ziptool/src/ZipFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Norvane::JuceNorvaneLib;
using Norvane::testing::LogCapture;
using Norvane::testing::ReadWholeFile;
using Norvane::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

PresetData MakePreset(const std::string& pack, const std::string& name)
{
    PresetData preset(PresetDataId(pack, name, "Pad", "Ann"));
    preset.mId.mInstrument = 103;
    preset.mId.mVariationIndex = 0;
    preset.mFloatParams = {{"Cutoff", 0.25f}};
    return preset;
}

std::vector<std::string> EntryNames(const fs::path& bundle)
{
    std::ifstream input(bundle, std::ios::binary);
    Norvane::zip::ZipFile zip;
    zip.ReadDirectory(input);
    std::vector<std::string> names;
    for (const auto& entry : zip.GetDirectory())
        names.push_back(entry.name);
    return names;
}

// A bundle written entry by entry, for contents Export would never produce.
void WriteBundle(const fs::path& bundle, const std::vector<std::pair<std::string, std::string>>& entries)
{
    Norvane::zip::ZipFile zip;
    for (const auto& [name, content] : entries)
    {
        std::istringstream stream(content);
        ASSERT_TRUE(zip.AddFile(name, stream));
    }
    std::ofstream output(bundle, std::ios::binary);
    zip.WriteArchive(output);
}

std::string PresetWithFiles(PresetData preset, const std::vector<FileToImport>& files)
{
    std::ostringstream content;
    SavePresetDataToStream(content, preset);
    if (!files.empty())
        SaveFilesToImportToStream(content, files);
    return content.str();
}

// The import hook of a machine that keeps imported samples below `folder`.
ImportHook PlaceBelow(const fs::path& folder)
{
    return [folder](PresetData&, std::vector<FileToImport>& files) {
        for (FileToImport& file : files)
            file.mPath = (folder / fs::path(file.mPath)).wstring();
    };
}

const std::string kEntryPrefix = "Kestrel/User/";

} // namespace

TEST(PresetBundle, EmptyListLeavesAnExistingBundleAlone)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const std::string bundle = folder.Write("out.zip", "previous bundle");
    std::vector<PresetData> presets;
    const ExportResult result = Export(bundle, presets, nullptr, folder / "images");
    EXPECT_FALSE(result.mSuccess);
    EXPECT_EQ(result.mMessage, "Cannot export an empty preset list");
    EXPECT_EQ(ReadWholeFile(bundle), "previous bundle");
    EXPECT_TRUE(log.Contains("Cannot export an empty preset list" + bundle)) << log.Text();
}

TEST(PresetBundle, ExportReplacesAnExistingBundle)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const std::string bundle = folder.Write("out.zip", "previous bundle");
    std::vector<PresetData> presets{MakePreset("Pack", "A"), MakePreset("Pack", "B")};
    const ExportResult result = Export(bundle, presets, nullptr, folder / "images");
    EXPECT_TRUE(result.mSuccess);
    EXPECT_EQ(result.mMessage, "");
    EXPECT_TRUE(log.Contains("This file is already existing, delete it before exporting: " + bundle)) << log.Text();
    EXPECT_EQ(EntryNames(bundle), (std::vector<std::string>{kEntryPrefix + "Pack/A", kEntryPrefix + "Pack/B"}));
}

TEST(PresetBundle, FactoryPresetTravelsAsAUserPresetThatRemembersItsOrigin)
{
    TempFolder folder;
    const fs::path bundle = folder.Path() / "out.zip";
    PresetData factory = MakePreset("Pack", "Name");
    factory.mId.mFactory = true;
    std::vector<PresetData> presets{factory};
    ASSERT_TRUE(Export(bundle, presets, nullptr, folder / "images").mSuccess);

    for (const PresetDataId& id : {presets[0].mId})
    {
        EXPECT_FALSE(id.mFactory);
        EXPECT_TRUE(id.mOriginalFactory);
        EXPECT_EQ(id.mOriginalPackName, "Pack");
        EXPECT_EQ(id.mOriginalPresetName, "Name");
    }
    EXPECT_EQ(EntryNames(bundle), std::vector<std::string>{kEntryPrefix + "Pack/Name"});

    std::vector<PresetData> imported;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(Import(bundle, imported, failed, nullptr, folder / "images"));
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_FALSE(imported[0].mId.mFactory);
    EXPECT_TRUE(imported[0].mId.mOriginalFactory);
    EXPECT_EQ(imported[0].mId.mOriginalPackName, "Pack");
    EXPECT_EQ(imported[0].mId.mOriginalPresetName, "Name");
}

TEST(PresetBundle, TwoPresetsWithOneNameGiveOneEntryAndAWarning)
{
    TempFolder folder;
    LogCapture log({"preset", "common"});
    const fs::path bundle = folder.Path() / "out.zip";
    PresetData first = MakePreset("Pack", "Name");
    PresetData second = MakePreset("Pack", "Name");
    second.mFloatParams["Cutoff"] = 0.75f;
    std::vector<PresetData> presets{first, second};
    ASSERT_TRUE(Export(bundle, presets, nullptr, folder / "images").mSuccess);
    EXPECT_TRUE(log.Contains("This file " + kEntryPrefix + "Pack/Name is already in the ZipFile")) << log.Text();

    std::vector<PresetData> imported;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(Import(bundle, imported, failed, nullptr, folder / "images"));
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0].mFloatParams["Cutoff"], 0.25f);
}

TEST(PresetBundle, FilesAndPackImageTravelWithThePresets)
{
    TempFolder folder;
    const fs::path bundle = folder.Path() / "out.zip";
    const std::string sample = folder.Write("source/Samples/kick.wav", std::string(20000, '\x7f') + "end");
    folder.Write("images/Pack.png", "png bytes");

    std::vector<PresetData> presets{MakePreset("Pack", "With Sample"), MakePreset("Pack", "Plain")};
    const ExportCollector collector = [&](PresetData& preset, std::vector<FileToExport>& files) {
        if (preset.mId.mName == "With Sample")
            files.push_back({sample, "Samples/kick.wav", {}});
    };
    ASSERT_TRUE(Export(bundle, presets, collector, folder / "images").mSuccess);
    EXPECT_EQ(EntryNames(bundle), (std::vector<std::string>{kEntryPrefix + "Pack/With Sample",
                                                            kEntryPrefix + "Pack/Plain", "Pack.png"}));

    std::vector<PresetData> imported{MakePreset("Mine", "Already There")};
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(Import(bundle, imported, failed, PlaceBelow(folder.Path() / "target"), folder / "target-images"));
    ASSERT_EQ(imported.size(), 3u);
    EXPECT_EQ(imported[0].mId.mName, "Already There");
    EXPECT_EQ(imported[1].mId.mName, "Plain"); // entries in byte order of their names
    EXPECT_EQ(imported[2].mId.mName, "With Sample");
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(ReadWholeFile(folder / "target/Samples/kick.wav"), ReadWholeFile(sample));
    EXPECT_EQ(ReadWholeFile(folder / "target-images/__Bank_Image"), "png bytes");
}

TEST(PresetBundle, WithoutAPackImageTheExportSucceeds)
{
    TempFolder folder;
    const fs::path bundle = folder.Path() / "out.zip";
    std::vector<PresetData> presets{MakePreset("Pack", "Name")};
    EXPECT_TRUE(Export(bundle, presets, nullptr, folder / "no-images").mSuccess);
    EXPECT_EQ(EntryNames(bundle), std::vector<std::string>{kEntryPrefix + "Pack/Name"});
}

TEST(PresetBundle, ImportTrimsCutsAndDropsNames)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const fs::path bundle = folder.Path() / "in.zip";
    const std::string longPack(30, 'p');
    WriteBundle(bundle, {
                            {"1", PresetWithFiles(MakePreset("  Pack\t", " Name "), {})},
                            {"2", PresetWithFiles(MakePreset(longPack, "Long"), {})},
                            {"3", PresetWithFiles(MakePreset("Pack", "   "), {})},
                            {"4", PresetWithFiles(MakePreset("Pa/ck", "A:B*C?\x01"), {})},
                            {"5", PresetWithFiles(MakePreset("Pack", "..."), {})},
                            {"6", PresetWithFiles(MakePreset("Pack", "/"), {})},
                        });
    std::vector<PresetData> imported;
    std::vector<PresetDataId> failed;
    const size_t linesBefore = log.Lines().size();
    EXPECT_TRUE(Import(bundle, imported, failed, nullptr, folder / "images"));
    ASSERT_EQ(imported.size(), 4u);
    EXPECT_EQ(imported[0].mId.mName, "Name");
    EXPECT_EQ(imported[0].mId.mPack, "Pack");
    EXPECT_EQ(imported[1].mId.mPack, std::string(24, 'p'));
    EXPECT_EQ(imported[2].mId.mPack, "Pack");
    EXPECT_EQ(imported[2].mId.mName, "ABC");
    EXPECT_EQ(imported[3].mId.mName, "...");
    // The name "/" is nothing once cleaned: refused, not silently dropped like a name of spaces.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(log.Lines().size(), linesBefore + 1) << log.Text();
}

TEST(PresetBundle, PackCutNeverSplitsACharacter)
{
    const std::string pack = std::string(23, 'p') + "\xC3\xA9" + "x"; // 'é' across byte 24
    EXPECT_EQ(SanitiseImportedName(pack, 24), std::string(23, 'p'));
    EXPECT_EQ(SanitiseImportedName(std::string(22, 'p') + "\xC3\xA9" + "x", 24), std::string(22, 'p') + "\xC3\xA9");
    EXPECT_EQ(SanitiseImportedName(" a|b ", 0), "ab");
}

TEST(PresetBundle, FileListPathsCannotLeaveTheirFolder)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const fs::path bundle = folder.Path() / "in.zip";
    WriteBundle(bundle, {
                            {"climbs", PresetWithFiles(MakePreset("Pack", "Climbs"), {{L"../../escaped.wav", "x"}})},
                            {"absolute", PresetWithFiles(MakePreset("Pack", "Absolute"),
                                                         {{(folder.Path() / "absolute.wav").wstring(), "x"}})},
                            {"fine", PresetWithFiles(MakePreset("Pack", "Fine"), {{L"Samples/ok.wav", "ok"}})},
                        });
    std::vector<PresetData> imported;
    std::vector<PresetDataId> failed;
    EXPECT_TRUE(Import(bundle, imported, failed, PlaceBelow(folder.Path() / "a/b/samples"), folder / "images"));
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0].mId.mName, "Fine");
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_FALSE(fs::exists(folder.Path() / "a/escaped.wav"));
    EXPECT_FALSE(fs::exists(folder.Path() / "absolute.wav"));
    EXPECT_EQ(ReadWholeFile(folder / "a/b/samples/Samples/ok.wav"), "ok");
}

TEST(PresetBundle, FilesTheHookDidNotPlaceAreNotWritten)
{
    TempFolder folder;
    LogCapture log({"preset"});
    const fs::path bundle = folder.Path() / "in.zip";
    WriteBundle(bundle, {{"e", PresetWithFiles(MakePreset("Pack", "Name"), {{L"Samples/s.wav", "x"}})}});
    std::vector<PresetData> imported;
    std::vector<PresetDataId> failed;
    EXPECT_TRUE(Import(bundle, imported, failed, nullptr, folder / "images"));
    EXPECT_EQ(imported.size(), 1u);
    EXPECT_FALSE(fs::exists("Samples/s.wav"));
    EXPECT_TRUE(log.Contains("Additional file: Samples/s.wav was not placed by the importer")) << log.Text();
}

TEST(PresetBundle, PresetWhoseFileCannotBeWrittenFails)
{
    TempFolder folder;
    const fs::path bundle = folder.Path() / "in.zip";
    const std::string locked = folder.Write("samples/locked.wav", "old");
    fs::permissions(locked, fs::perms::owner_read);
    WriteBundle(bundle, {
                            {"a", PresetWithFiles(MakePreset("Pack", "Locked"), {{L"locked.wav", "new"}})},
                            {"b", PresetWithFiles(MakePreset("Pack", "Free"), {{L"free.wav", "new"}})},
                        });
    std::vector<PresetData> imported;
    std::vector<PresetDataId> failed;
    EXPECT_TRUE(Import(bundle, imported, failed, PlaceBelow(folder.Path() / "samples"), folder / "images"));
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0].mId.mName, "Free");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].mName, "Locked");
    EXPECT_EQ(ReadWholeFile(locked), "old");
}

TEST(PresetBundle, WhatIsNoBundle)
{
    TempFolder folder;
    LogCapture log({"preset"});
    std::vector<PresetData> presets{MakePreset("Mine", "Kept")};
    std::vector<PresetDataId> failed;
    EXPECT_FALSE(Import(folder.Path(), presets, failed, nullptr, folder / "images"));
    EXPECT_TRUE(log.Contains("can only import regular files : " + folder.Path().string())) << log.Text();
    EXPECT_FALSE(Import(folder.Path() / "missing.zip", presets, failed, nullptr, folder / "images"));

    const std::string text = folder.Write("notes.txt", "just some text");
    EXPECT_TRUE(Import(text, presets, failed, nullptr, folder / "images"));
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].mId.mName, "Kept");

    // A damaged preset entry is reported and the others are imported.
    const fs::path bundle = folder.Path() / "in.zip";
    WriteBundle(bundle, {{"bad", "22 serialization::archive 10 0 7"},
                         {"good", PresetWithFiles(MakePreset("P", "N"), {})}});
    EXPECT_FALSE(Import(bundle, presets, failed, nullptr, folder / "images"));
    EXPECT_EQ(presets.size(), 2u);
    EXPECT_TRUE(log.Contains("Couldn't import file: bad With error : ")) << log.Text();
}

TEST(PresetBundle, ABundleThatCannotBeWrittenIsAFailure)
{
    TempFolder folder;
    LogCapture log({"preset"});
    std::vector<PresetData> presets{MakePreset("Pack", "Name")};
    const fs::path bundle = folder.Path() / "missing folder/out.zip";
    const ExportResult result = Export(bundle, presets, nullptr, folder / "images");
    EXPECT_FALSE(result.mSuccess);
    EXPECT_EQ(result.mMessage, "Cannot write the preset bundle");
    EXPECT_FALSE(fs::exists(bundle.parent_path()));
}

TEST(PresetBundle, HostSingleTravelsAsThePresetOfItsFirstSlot)
{
    TempFolder folder;
    const fs::path bundle = folder.Path() / "out.zip";
    PresetData host = MakePreset("Pack", "Name");
    ASSERT_TRUE(host.ConvertPresetToOrrerySlot(1, PresetDataId::eMode_Single));
    ASSERT_EQ(host.mId.mInstrument, 60);
    std::vector<PresetData> presets{host};
    ASSERT_TRUE(Export(bundle, presets, nullptr, folder / "images").mSuccess);
    EXPECT_EQ(presets[0].mId.mInstrument, 103);
    EXPECT_EQ(EntryNames(bundle), std::vector<std::string>{kEntryPrefix + "Pack/Name"});
}
