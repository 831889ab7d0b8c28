#include "wrapperlib/src/actions/SamplePathForms.h"

#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Norvane::WrapperLib;
namespace fs = std::filesystem;

namespace {

TEST(SamplePathFormsTest, LexicallyNormalWalksFromTheLastElement)
{
    const std::vector<std::pair<std::string, std::string>> table = {
        {"a/b/../c", "a/c"},
        {"./a/./b", "a/b"},
        {"/x/y/../z.wav", "/x/z.wav"},
        {"../a", "../a"},
        {"a/../../b", "../b"},
        {"/../x", "x"}, // the root takes part in the walk and is cancelled by ".."
        {"a/..", ""},
        {".", "."},
        {"", ""},
        {"Factory/Bass/sub.wav", "Factory/Bass/sub.wav"},
    };
    for (const auto& [input, expected] : table)
        EXPECT_EQ(SamplePathForms::GenericText(SamplePathForms::LexicallyNormal(input)), expected) << input;
}

TEST(SamplePathFormsTest, WeaklyCanonicalResolvesTheExistingPartOnly)
{
    Norvane::testing::TempFolder temp;
    const fs::path root = fs::canonical(temp.Path());
    fs::create_directories(root / "real");
    fs::create_directory_symlink(root / "real", root / "link");
    EXPECT_EQ(SamplePathForms::WeaklyCanonical(root / "link" / "missing" / ".." / "kick.wav"), root / "real" / "kick.wav");
    EXPECT_EQ(SamplePathForms::WeaklyCanonical("/no-such-root-folder/a/../b"), fs::path("/no-such-root-folder/b"));
    EXPECT_EQ(SamplePathForms::WeaklyCanonical(""), fs::path());
}

TEST(SamplePathFormsTest, InsideFolderOnlyAtElementBoundaries)
{
    EXPECT_TRUE(SamplePathForms::IsInsideFolder("/a/S/kick.wav", "/a/S"));
    EXPECT_TRUE(SamplePathForms::IsInsideFolder("/a/S/kick.wav", "/a/S/"));
    EXPECT_FALSE(SamplePathForms::IsInsideFolder("/a/Sx/kick.wav", "/a/S"));
    EXPECT_FALSE(SamplePathForms::IsInsideFolder("/a/S/kick.wav", ""));
    EXPECT_TRUE(SamplePathForms::IsInsideFolder("/kick.wav", "/"));
}

TEST(SamplePathFormsTest, StaysInsideRoot)
{
    EXPECT_TRUE(SamplePathForms::StaysInsideRoot("Factory/Bass/sub.wav"));
    EXPECT_TRUE(SamplePathForms::StaysInsideRoot("a/../b.wav"));
    EXPECT_FALSE(SamplePathForms::StaysInsideRoot("../b.wav"));
    EXPECT_FALSE(SamplePathForms::StaysInsideRoot("a/../../b.wav"));
    EXPECT_FALSE(SamplePathForms::StaysInsideRoot("/etc/passwd"));
    EXPECT_FALSE(SamplePathForms::StaysInsideRoot(""));
    EXPECT_FALSE(SamplePathForms::StaysInsideRoot("a/.."));
}

} // namespace
