#include "basictools/platform/ReplacingFileWriter.h"

#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

using namespace Norvane::platform;
using Norvane::testing::ReadWholeFile;
using Norvane::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

size_t FileCount(const fs::path& folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(ReplacingFileWriter, TargetChangesOnlyOnCommit)
{
    TempFolder folder;
    const std::string target = folder.Write("file", "old");
    {
        ReplacingFileWriter writer(target);
        ASSERT_TRUE(writer.Open());
        writer.Stream() << "new";
        ASSERT_TRUE(writer.Finish());
        EXPECT_EQ(ReadWholeFile(writer.TemporaryPath().string()), "new");
        EXPECT_EQ(ReadWholeFile(target), "old");
        EXPECT_EQ(writer.TemporaryPath().parent_path(), folder.Path());
    } // abandoned: the temporary file goes, the target stays
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(FileCount(folder.Path()), 1u);

    ASSERT_TRUE(ReplacingFileWriter::WriteWhole(target, "new"));
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_EQ(FileCount(folder.Path()), 1u);
}

TEST(ReplacingFileWriter, ReadOnlyTargetsAndMissingFoldersAreRefused)
{
    TempFolder folder;
    const std::string target = folder.Write("file", "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(ReplacingFileWriter::IsReadOnlyFile(target));
    EXPECT_FALSE(ReplacingFileWriter::WriteWhole(target, "new"));
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_FALSE(ReplacingFileWriter::WriteWhole(folder.Path() / "missing/file", "new"));
    EXPECT_FALSE(ReplacingFileWriter::IsReadOnlyFile(folder.Path() / "missing/file"));
    EXPECT_EQ(FileCount(folder.Path()), 1u);

    // A folder in the target's place is not replaced by a file.
    fs::create_directory(folder.Path() / "sub");
    EXPECT_FALSE(ReplacingFileWriter::WriteWhole(folder.Path() / "sub", "new"));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "sub"));
    EXPECT_EQ(FileCount(folder.Path()), 2u);
}
