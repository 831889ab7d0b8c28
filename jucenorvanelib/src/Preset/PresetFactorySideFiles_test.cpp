#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetSerialization.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Norvane::JuceNorvaneLib;
using Norvane::testing::ReadWholeFile;
using Norvane::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string FactoryPresetText(bool favorite)
{
    PresetData preset(PresetDataId("K", "N", "Pad", "Ann"));
    preset.mId.mInstrument = 103;
    preset.mId.mVariationIndex = 0;
    preset.mId.mFactory = true;
    preset.mId.mFavorite = favorite;
    preset.mFloatParams = {{"Cutoff", 0.25f}};
    std::ostringstream text;
    SavePresetDataToStream(text, preset);
    return text.str();
}

} // namespace

TEST(PresetFactorySideFiles, FavouriteLivesBesideTheUntouchedFactoryFile)
{
    TempFolder root;
    const std::string text = FactoryPresetText(false);
    const std::string path = root.Write("I/Factory/K/N", text);

    PresetDataId id;
    id.mFavorite = true;
    ASSERT_TRUE(PresetData::WriteInfoFile(path, id));
    const fs::path sideFile = root.Path() / "FactoryEdit/I/Factory/K/N.info";
    EXPECT_EQ(ReadWholeFile(sideFile.string()), "22 serialization::archive 10 0 7 1\n");
    EXPECT_EQ(ReadWholeFile(path), text);

    PresetData preset;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, preset, 3));
    EXPECT_TRUE(preset.mId.mFavorite);
    EXPECT_EQ(preset.mId.mName, "N");
    EXPECT_EQ(ReadWholeFile(path), text);
}

TEST(PresetFactorySideFiles, UnmarkingOverridesTheStoredFlag)
{
    TempFolder root;
    const std::string path = root.Write("I/Factory/K/N", FactoryPresetText(true));
    PresetDataId id;
    ASSERT_TRUE(PresetData::ReadPresetId(path, id, 3));
    EXPECT_TRUE(id.mFavorite);

    id.mFavorite = false;
    ASSERT_TRUE(PresetData::WriteInfoFile(path, id));
    EXPECT_EQ(ReadWholeFile((root.Path() / "FactoryEdit/I/Factory/K/N.info").string()),
              "22 serialization::archive 10 0 7 0\n");
    PresetDataId reread;
    ASSERT_TRUE(PresetData::ReadPresetId(path, reread, 3));
    EXPECT_FALSE(reread.mFavorite);
}

TEST(PresetFactorySideFiles, OnePackSharesTheSideFilesOfFactory)
{
    EXPECT_EQ(PresetData::GetInfoFilePath("/R/I/Factory/Zizuvaz Eridere/N"),
              fs::path("/R/FactoryEdit/I/Factory/Factory/N.info"));
    EXPECT_EQ(PresetData::GetInfoFilePath("/R/I/Factory/Zizuvaz eridere/N"),
              fs::path("/R/FactoryEdit/I/Factory/Zizuvaz eridere/N.info"));
}

TEST(PresetFactorySideFiles, WithoutASideFileTheStoredFlagStands)
{
    TempFolder root;
    const std::string path = root.Write("I/Factory/K/N", FactoryPresetText(true));
    PresetDataId id;
    id.mFavorite = true;
    EXPECT_FALSE(PresetData::ReadInfoFile(path, id));
    EXPECT_TRUE(id.mFavorite);

    root.Write("FactoryEdit/I/Factory/K/N.info", "garbage");
    EXPECT_FALSE(PresetData::ReadInfoFile(path, id));
    EXPECT_TRUE(id.mFavorite);
}

TEST(PresetFactorySideFiles, AnUnwritableSideFolderFailsAndKeepsTheOldFile)
{
    TempFolder root;
    const std::string path = root.Write("I/Factory/K/N", FactoryPresetText(false));
    root.Write("FactoryEdit/I/Factory/K/N.info", "22 serialization::archive 10 0 7 1\n");
    fs::permissions(root.Path() / "FactoryEdit/I/Factory/K/N.info", fs::perms::owner_read);
    PresetDataId id;
    EXPECT_FALSE(PresetData::WriteInfoFile(path, id));
    EXPECT_TRUE(PresetData::ReadInfoFile(path, id));
    EXPECT_TRUE(id.mFavorite);

    // A file where the side folder should be.
    root.Write("FactoryEdit/J", "x");
    EXPECT_FALSE(PresetData::WriteInfoFile(root / "J/Factory/K/N", id));
}
