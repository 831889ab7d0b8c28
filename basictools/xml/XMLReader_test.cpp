#include "basictools/xml/XMLReader.h"

#include "basictools/xml/testdata/XMLTestSupport.h"

#include <gtest/gtest.h>

namespace {

class XMLReaderTest : public ::testing::Test
{
protected:
    xmltest::TempFolder mFolder;
};

TEST_F(XMLReaderTest, LoadsTheRootNode)
{
    const std::string path = std::string(KESTREL_SOURCE_DIR) + "/basictools/xml/testdata/layout.xml";
    Norvane::XMLReader reader(path);
    ASSERT_TRUE(reader.IsLoaded());
    ASSERT_NE(reader.GetRoot(), nullptr);
    EXPECT_STREQ(reader.GetRoot()->name(), "rootnode");
    EXPECT_EQ(Norvane::xml_tools::GetRequiredAttribute(reader.GetRoot()->first_node("panel"), "title"), "main");
}

TEST_F(XMLReaderTest, MissingFileOrRootIsNotLoaded)
{
    Norvane::XMLReader missing(mFolder.File("missing.xml"));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetRoot(), nullptr);

    xmltest::WriteFile(mFolder.File("empty.xml"), "");
    EXPECT_FALSE(Norvane::XMLReader(mFolder.File("empty.xml")).IsLoaded());

    xmltest::WriteFile(mFolder.File("other.xml"), "<RootNode/>");
    EXPECT_FALSE(Norvane::XMLReader(mFolder.File("other.xml")).IsLoaded());
}

TEST_F(XMLReaderTest, MalformedFileThrows)
{
    const std::string path = mFolder.File("broken.xml");
    xmltest::WriteFile(path, "<rootnode><unclosed></rootnode>");
    const std::string message = xmltest::CExceptionMessage([&] { Norvane::XMLReader reader(path); });
    EXPECT_EQ(message.rfind("Failed to parse file: " + path + "\nwith message: ", 0), 0u) << message;
}

} // namespace
