#include "basictools/xml/XMLTextTools.h"

#include "basictools/xml/testdata/XMLTestSupport.h"

#include <gtest/gtest.h>

namespace xt = Norvane::xml_tools;

namespace {

TEST(XMLTextTools, AssignmentFormsAreTriedInOrder)
{
    // The first form found anywhere wins over an earlier match of a later form.
    EXPECT_EQ(xt::FindAttributeAssignment("a = \"1\" a=\"2\"", "a"), 8u);
    EXPECT_EQ(xt::FindAttributeAssignment("x a= \"1\"", "a"), 2u);
    EXPECT_EQ(xt::FindAttributeAssignment("x a =\"1\"", "a"), 2u);
    EXPECT_EQ(xt::FindAttributeAssignment("x a = \"1\"", "a"), 2u);
    EXPECT_EQ(xt::FindAttributeAssignment("x a=1", "a"), std::nullopt);
}

TEST(XMLTextTools, GetAttributeValueFromText)
{
    EXPECT_EQ(xt::GetAttributeValueFromText("<k title=\"cut\" x = \"10\"/>", "x", false), "10");
    // A plain substring match: an attribute ix before x is taken for x.
    EXPECT_EQ(xt::GetAttributeValueFromText("<k ix=\"1\" x=\"2\"/>", "x", false), "1");
    EXPECT_EQ(xt::GetAttributeValueFromText("<k src=\"img:knob.png\"/>", "src", true), "img");
    EXPECT_EQ(xt::GetAttributeValueFromText("<k src=\"img:knob.png\"/>", "src", false), "img:knob.png");
    EXPECT_EQ(xt::GetAttributeValueFromText("<k src=\"open", "src", false), "open");
    EXPECT_EQ(xt::GetAttributeValueFromText("<k src=\"a\"/>", "", false), "");
    EXPECT_EQ(xt::GetAttributeValueFromText("", "src", false), "");
    EXPECT_EQ(xt::GetAttributeValueFromText("<k/>", "src", false), "");
}

class XMLTextToolsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOriginal = xmltest::ReadFile(std::string(KESTREL_SOURCE_DIR) + "/basictools/xml/testdata/layout.xml");
        ASSERT_FALSE(mOriginal.empty());
        mPath = mFolder.File("layout.xml");
        xmltest::WriteFile(mPath, mOriginal);
    }

    xt::Node* Knob(const char* title, const char* x, xt::Node* parent)
    {
        xt::Node* knob = xt::AddNode(mDocument, "knob", parent);
        xt::AddAttribute(mDocument, knob, "title", title);
        xt::AddAttribute(mDocument, knob, "x", x);
        xt::AddAttribute(mDocument, knob, "y", "20");
        return knob;
    }

    xmltest::TempFolder mFolder;
    std::string mOriginal;
    std::string mPath;
    xt::Document mDocument;
};

TEST_F(XMLTextToolsFiles, FindsLeafAndNestedElementSpans)
{
    xt::Node* panel = xt::AddNode(mDocument, "panel", nullptr);
    xt::AddAttribute(mDocument, panel, "title", "main");
    Knob("cutoff", "10", panel);
    xt::Node* resonance = Knob("resonance", "30", panel);

    const auto leaf = xt::FindElementSpanByTitle(mOriginal, resonance, 0);
    ASSERT_TRUE(leaf);
    EXPECT_EQ(mOriginal.substr(leaf->first, leaf->second - leaf->first),
              "<knob title=\"resonance\" x=\"30\" y=\"20\"/>");

    const auto nested = xt::FindElementSpanByTitle(mOriginal, panel, 0);
    ASSERT_TRUE(nested);
    EXPECT_EQ(mOriginal.substr(nested->first, nested->second - nested->first),
              "<panel title=\"main\" x=\"0\">\n"
              "\t\t<knob title=\"cutoff\" x=\"10\" y=\"20\"/>\n"
              "\t\t<knob title=\"resonance\" x=\"30\" y=\"20\"/>\n"
              "\t</panel>");
}

TEST_F(XMLTextToolsFiles, ReplacesOneElementAndKeepsTheRest)
{
    ASSERT_TRUE(xt::ReplaceElementInFile(mPath, Knob("cutoff", "15", nullptr)));
    std::string expected = mOriginal;
    const std::string before = "<knob title=\"cutoff\" x=\"10\" y=\"20\"/>\n";
    expected.replace(expected.find(before), before.size(), "<knob title=\"cutoff\" x=\"15\" y=\"20\"/>\n");
    EXPECT_EQ(xmltest::ReadFile(mPath), expected);
}

TEST_F(XMLTextToolsFiles, ReplacesANestedElement)
{
    xt::Node* panel = xt::AddNode(mDocument, "panel", nullptr);
    xt::AddAttribute(mDocument, panel, "title", "main");
    xt::AddAttribute(mDocument, panel, "x", "5");
    Knob("resonance", "40", panel);

    ASSERT_TRUE(xt::ReplaceElementInFile(mPath, panel));
    EXPECT_EQ(xmltest::ReadFile(mPath), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                        "<rootnode>\n"
                                        "\t<panel title=\"main\" x=\"5\">\n"
                                        "\t<knob title=\"resonance\" x=\"40\" y=\"20\"/>\n"
                                        "</panel>\n"
                                        "\t<label title=\"footer\" text=\"v1\"/>\n"
                                        "</rootnode>\n");
}

TEST_F(XMLTextToolsFiles, UnknownTitleLeavesTheFileUnchanged)
{
    EXPECT_FALSE(xt::ReplaceElementInFile(mPath, Knob("missing", "1", nullptr)));
    EXPECT_FALSE(xt::ReplaceElementInFile(mPath, xt::AddNode(mDocument, "knob", nullptr)));
    EXPECT_FALSE(xt::ReplaceElementInFile(mFolder.File("none.xml"), Knob("cutoff", "1", nullptr)));
    EXPECT_EQ(xmltest::ReadFile(mPath), mOriginal);
}

} // namespace
