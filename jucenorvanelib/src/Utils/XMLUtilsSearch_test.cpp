#include "jucenorvanelib/src/Utils/XMLUtils.h"

#include "basictools/testsupport/TempFolder.h"
#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/testsupport/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace Norvane;
using namespace Norvane::JuceNorvaneLib;

namespace {

std::string TitleOf(const xml_tools::Node* node)
{
    return node ? std::string(node->first_attribute("title")->value()) : "null";
}

std::string Layout(const std::string& components, const std::string& includes = "")
{
    return "<?xml version='1.0'?><rootnode><components>" + components + includes + "</components></rootnode>";
}

class XMLUtilsSearchTest : public ::testing::Test
{
protected:
    FoundNode Find(const std::string& file, const std::string& title, bool skipDirect = false,
                   bool followIncludes = true)
    {
        return FindTitledNodeInFile(mFolder.Path().string() + "/", file, title, "components", mDocument, mShared,
                                    skipDirect, followIncludes);
    }

    Norvane::testing::TempFolder mFolder;
    std::unique_ptr<XMLDocument> mDocument;
    Norvane::testing::TestBasicShared mShared;
};

} // namespace

TEST_F(XMLUtilsSearchTest, TitlesAndNamedNodesInOneTree)
{
    mShared.SetSyntaxVersion(2);
    mShared.AddStringConstant("KIND", "knob", false);
    auto document = xml_tools::ParseString("<p title='panel'><u title='${LOOP_VAR}'/><a title='${KIND}:big'><for/>"
                                           "</a><b><for title='x'/></b></p>",
                                           false);
    xml_tools::Node* root = document->GetRoot();
    EXPECT_EQ(TitleOf(FindNodeByTitle(root, "knob", mShared)), "${KIND}:big");
    EXPECT_EQ(FindNodeByTitle(root, "knob:big", mShared), nullptr);
    EXPECT_EQ(FindNodeByTitle(nullptr, "knob", mShared), nullptr);
    EXPECT_EQ(CollectNodesNamed(root, "for").size(), 2u);
    EXPECT_EQ(CollectNodesNamed(root, "p").front(), root);
    EXPECT_TRUE(CollectNodesNamed(nullptr, "p").empty());
}

TEST_F(XMLUtilsSearchTest, DirectLoopsAndIncludes)
{
    mShared.SetSyntaxVersion(2);
    mFolder.Write("main.xml", Layout("<knob title='direct'/><for src='I' from='1' to='3'><knob title='osc${I}'/>"
                                     "</for>",
                                     "<xmlfile_component filename='first.xml'/>"
                                     "<xmlfile_component filename='second.xml'/>"));
    mFolder.Write("first.xml", Layout("<knob title='in_first'/>", "<xmlfile_component filename='deep.xml'/>"));
    mFolder.Write("second.xml", Layout("<knob title='in_second'/>"));
    mFolder.Write("deep.xml", Layout("<knob title='in_deep'/>"));

    FoundNode found = Find("main.xml", "direct");
    EXPECT_EQ(TitleOf(found.mNode), "direct");
    EXPECT_EQ(found.mFileName, "main.xml");

    found = Find("main.xml", "osc2");
    EXPECT_EQ(TitleOf(found.mNode), "osc${I}");
    EXPECT_EQ(found.mLoopConstants, (std::map<std::string, std::string>{{"I", "2"}}));
    EXPECT_FALSE(mShared.GetStringConstants().contains("I"));
    EXPECT_FALSE(mShared.GetDoubleConstants().contains("I"));

    EXPECT_EQ(Find("main.xml", "in_second").mFileName, "second.xml");
    found = Find("main.xml", "in_deep");
    EXPECT_EQ(found.mFileName, "deep.xml");
    EXPECT_EQ(TitleOf(found.mNode), "in_deep"); // the holder keeps the document of the match

    EXPECT_EQ(Find("main.xml", "in_deep", false, false).mNode, nullptr);
    EXPECT_EQ(Find("main.xml", "direct", true, false).mNode, nullptr);
    EXPECT_EQ(Find("main.xml", "nowhere").mNode, nullptr);
    EXPECT_EQ(Find("missing.xml", "direct").mNode, nullptr);
}

TEST_F(XMLUtilsSearchTest, FilesThatIncludeEachOtherEnd)
{
    mFolder.Write("a.xml", Layout("<knob title='in_a'/>", "<xmlfile_component filename='b.xml'/>"));
    mFolder.Write("b.xml", Layout("<knob title='in_b'/>", "<xmlfile_component filename='a.xml'/>"));
    EXPECT_EQ(Find("a.xml", "nowhere").mNode, nullptr);
    EXPECT_EQ(Find("a.xml", "in_b").mFileName, "b.xml");
}

TEST(XMLUtilsContent, Md5AndFileComparison)
{
    std::istringstream abc("abc");
    EXPECT_EQ(StreamMd5Hex(abc), "900150983cd24fb0d6963f7d28e17f72");
    std::istringstream empty("");
    EXPECT_EQ(StreamMd5Hex(empty), "d41d8cd98f00b204e9800998ecf8427e");
    // Longer than one read block.
    std::istringstream large(std::string(20000, 'x'));
    std::istringstream largeAgain(std::string(20000, 'x'));
    EXPECT_EQ(StreamMd5Hex(large), StreamMd5Hex(largeAgain));

    Norvane::testing::TempFolder folder;
    const std::string path = folder.Write("sample.bin", "sample data");
    const struct
    {
        std::string content;
        std::uintmax_t size;
        bool same;
    } cases[] = {
        {"sample data", 11, true},
        {"sample dato", 11, false}, // one byte differs
        {"sample data!", 12, false},
        {"sample data", 12, false}, // the size given decides first
    };
    for (const auto& c : cases)
    {
        std::istringstream stream(c.content);
        EXPECT_EQ(FileHasSameContent(path, stream, c.size), c.same) << c.content;
    }
}
