#include "wrapperlib/src/actions/FilePathIndexer.h"

#include <gtest/gtest.h>

#include <string>

using namespace Norvane::WrapperLib;

namespace {

TEST(FilePathIndexerTest, CountFollowsRegisteredFolders)
{
    FilePathIndexer folders;
    int32_t slot = -1;
    ASSERT_TRUE(folders.AddFolder("/s/A", slot));
    ASSERT_TRUE(folders.AddFolder("/s/B", slot));
    ASSERT_TRUE(folders.SetFolder(0, ""));
    EXPECT_EQ(folders.GetCount(), 1);
    ASSERT_TRUE(folders.SetFolder(0, ""));
    EXPECT_EQ(folders.GetCount(), 1) << "freeing a free slot counts nothing";
    ASSERT_TRUE(folders.SetFolder(0, "/s/C/./"));
    EXPECT_EQ(folders.GetCount(), 2) << "filling a free slot registers a folder";
    std::string text;
    ASSERT_TRUE(folders.GetFolder(0, text));
    EXPECT_EQ(text, "/s/C/");
    ASSERT_TRUE(folders.AddFolder("/s/D", slot));
    EXPECT_EQ(slot, 2);
}

TEST(FilePathIndexerTest, RefusedPaths)
{
    FilePathIndexer folders;
    int32_t slot = 5;
    EXPECT_FALSE(folders.AddFolder(std::string(259, 'a'), slot));
    EXPECT_EQ(slot, -1);
    EXPECT_TRUE(folders.AddFolder(std::string(258, 'a'), slot));
    EXPECT_FALSE(folders.AddFolder("", slot));
    EXPECT_FALSE(folders.SetFolder(16, "/x"));
    EXPECT_FALSE(folders.SetFolder(-1, "/x"));
    EXPECT_FALSE(folders.SetFolder(1, std::string(261, 'a')));
    EXPECT_TRUE(folders.SetFolder(1, std::string(260, 'a')));
    EXPECT_EQ(folders.GetCount(), 2);
}

} // namespace
