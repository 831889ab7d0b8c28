#include "basictools/xml/XMLTools.h"

#include "basictools/xml/XMLPrinter.h"
#include "basictools/xml/testdata/XMLTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace xt = Norvane::xml_tools;
using xmltest::CExceptionMessage;

namespace {

TEST(XMLTools, ParseBoolAcceptsOnlyTheFourSpellings)
{
    EXPECT_FALSE(xt::ParseBool("0", "a", "n"));
    EXPECT_FALSE(xt::ParseBool("false", "a", "n"));
    EXPECT_TRUE(xt::ParseBool("1", "a", "n"));
    EXPECT_TRUE(xt::ParseBool("true", "a", "n"));

    for (const char* refused : {"True", "yes", " 1", "1 ", "", "FALSE"})
    {
        EXPECT_EQ(CExceptionMessage([&] { xt::ParseBool(refused, "visible", "knob"); }),
                  std::string("Invalid argument for attribute visible in node knob: required one of 0, false, 1, "
                              "true instead of : ") +
                      refused);
    }
}

TEST(XMLTools, GetBoolAttributeUsesTheAttributeName)
{
    auto document = xt::ParseString("<knob visible=\"maybe\" hidden=\"1\"/>", false);
    const xt::Node* knob = document->GetRoot();
    EXPECT_TRUE(xt::GetBoolAttribute(knob->first_attribute("hidden"), "knob"));
    EXPECT_EQ(CExceptionMessage([&] { xt::GetBoolAttribute(knob->first_attribute("visible"), "knob"); }),
              "Invalid argument for attribute visible in node knob: required one of 0, false, 1, true instead of : "
              "maybe");
    EXPECT_EQ(CExceptionMessage([&] { xt::GetBoolAttribute(nullptr, "enabled"); }), "Attribute empty for node enabled");
}

TEST(XMLTools, GetAttributeReadsConstantsRoundedToIntegers)
{
    const std::unordered_map<std::string, double> constants{{"ON", 1.0}, {"NEARLY_ON", 0.6}, {"TWO", 2.0}};
    auto document = xt::ParseString(
        "<param a=\"ON\" b=\"${ON}\" c=\"NEARLY_ON\" d=\"false\" e=\"TWO\" f=\"${OFF}\" g=\"${TWO}\"/>", false);
    const xt::Node* param = document->GetRoot();
    const auto read = [&](const char* name) {
        return xt::GetAttribute(param->first_attribute(name), "Cutoff", constants);
    };
    EXPECT_TRUE(read("a"));
    EXPECT_TRUE(read("b"));
    EXPECT_TRUE(read("c"));
    EXPECT_FALSE(read("d"));
    // A constant outside 0..1 is refused with its decimal text; an unknown name with the reduced name.
    EXPECT_EQ(CExceptionMessage([&] { read("e"); }),
              "Invalid argument for attribute e in node Cutoff: required one of 0, false, 1, true instead of : 2");
    EXPECT_EQ(CExceptionMessage([&] { read("g"); }),
              "Invalid argument for attribute g in node Cutoff: required one of 0, false, 1, true instead of : 2");
    EXPECT_EQ(CExceptionMessage([&] { read("f"); }),
              "Invalid argument for attribute f in node Cutoff: required one of 0, false, 1, true instead of : OFF");
    EXPECT_EQ(CExceptionMessage([&] { xt::GetAttribute(nullptr, "Cutoff", constants); }),
              "Attribute empty for node Cutoff");
}

TEST(XMLTools, AttributeNamesById)
{
    EXPECT_EQ(xt::GetAttributeNameForId(0), "item");
    EXPECT_EQ(xt::GetAttributeNameForId(1), "path");
    EXPECT_EQ(xt::GetAttributeNameForId(2), "id");
    EXPECT_EQ(xt::GetAttributeNameForId(3), "name");
    EXPECT_EQ(CExceptionMessage([] { xt::GetAttributeNameForId(4); }), "Attribute name not defined for id 4");
    EXPECT_EQ(CExceptionMessage([] { xt::GetAttributeNameForId(-1); }), "Attribute name not defined for id -1");
}

TEST(XMLTools, GetRequiredAttributeMatchesTheNameExactly)
{
    auto document = xt::ParseString("<a Name=\"upper\" name=\"first\" name=\"second\"/>", false);
    EXPECT_EQ(xt::GetRequiredAttribute(document->GetRoot(), "name"), "first");
    EXPECT_EQ(CExceptionMessage([&] { xt::GetRequiredAttribute(document->GetRoot(), "nam"); }),
              "Attribute (nam) required not defined");
}

struct VersionCase
{
    const char* version;
    int major, minor, patch;
};

TEST(XMLTools, ReadVersionReadsThreeNumbers)
{
    const VersionCase cases[] = {
        {"1.2.3", 1, 2, 3}, {"1.2.3.4", 1, 2, 3}, {"1.2.3beta", 1, 2, 3}, {" 4.+5.-6", 4, 5, -6}, {"10.0.127", 10, 0, 127}};
    for (const VersionCase& c : cases)
    {
        auto document = xt::ParseString(std::string("<a version=\"") + c.version + "\"/>", false);
        int major = -99, minor = -99, patch = -99;
        EXPECT_TRUE(xt::ReadVersion(document->GetRoot(), major, minor, patch));
        EXPECT_EQ(major, c.major) << c.version;
        EXPECT_EQ(minor, c.minor) << c.version;
        EXPECT_EQ(patch, c.patch) << c.version;
    }
}

TEST(XMLTools, ReadVersionErrors)
{
    auto read = [](const std::string& element) {
        auto document = xt::ParseString(element, false);
        int major = 0, minor = 0, patch = 0;
        xt::ReadVersion(document->GetRoot(), major, minor, patch);
    };
    EXPECT_EQ(CExceptionMessage([&] { read("<a version=\"1.2\"/>"); }), "Version without 2 . : 1.2");
    EXPECT_EQ(CExceptionMessage([&] { read("<a version=\"12\"/>"); }), "Version without . : 12");
    EXPECT_EQ(CExceptionMessage([&] { read("<a/>"); }), "Attribute (version) required not defined");

    try
    {
        read("<a version=\"1.x.3\"/>");
        ADD_FAILURE() << "no exception";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "invalid stoi argument");
    }
    try
    {
        read("<a version=\"1.2.99999999999\"/>");
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "stoi argument out of range");
    }
}

TEST(XMLTools, PredefinedStyleName)
{
    auto document = xt::ParseString(
        "<r><predefined-style title=\"dark\" predefined-style=\"no\"/><knob predefined-style=\"big\"/><label/></r>", false);
    const xt::Node* style = document->GetRoot()->first_node("predefined-style");
    EXPECT_EQ(xt::GetPredefinedStyleName(style), "dark");
    EXPECT_EQ(xt::GetPredefinedStyleName(document->GetRoot()->first_node("knob")), "big");
    EXPECT_EQ(xt::GetPredefinedStyleName(document->GetRoot()->first_node("label")), "");
    EXPECT_EQ(xt::GetPredefinedStyleName(nullptr), "");
}

TEST(XMLTools, ParseStringRootSkipsTheDeclaration)
{
    const std::string text = "<?xml version=\"1.0\"?><!-- note --><a><b/></a>";
    auto keepAll = xt::ParseString(text, true);
    ASSERT_NE(keepAll->GetRoot(), nullptr);
    EXPECT_EQ(keepAll->GetRoot()->type(), rapidxml::node_comment);

    auto plain = xt::ParseString(text, false);
    ASSERT_NE(plain->GetRoot(), nullptr);
    EXPECT_STREQ(plain->GetRoot()->name(), "a");

    EXPECT_EQ(xt::ParseString("  \n ", false)->GetRoot(), nullptr);
}

TEST(XMLTools, ParseStringErrors)
{
    try
    {
        xt::ParseString("", false);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "invalid string position");
    }

    // Closing tags are compared only when everything is kept.
    EXPECT_NO_THROW(xt::ParseString("<a></b>", false));
    const std::string message = CExceptionMessage([] { xt::ParseString("<a></b>", true); });
    EXPECT_EQ(message.rfind("Failed to parse file: <string>\nwith message: \"", 0), 0u) << message;
}

TEST(XMLTools, ParseErrorExcerptStopsAtNewlineAfterGreaterThanAndAt100Characters)
{
    EXPECT_EQ(CExceptionMessage([] { xt::ParseString("<r><a b=c>tail</a></r>", false); }),
              "Failed to parse file: <string>\nwith message: \"expected ' or \"\"\nat location: c>");
    EXPECT_EQ(CExceptionMessage([] { xt::ParseString("<r><a b=cd\nnext line", false); }),
              "Failed to parse file: <string>\nwith message: \"expected ' or \"\"\nat location: cd");

    const std::string longLine = "<r><a b=" + std::string(300, 'x');
    EXPECT_EQ(CExceptionMessage([&] { xt::ParseString(longLine, false); }),
              "Failed to parse file: <string>\nwith message: \"expected ' or \"\"\nat location: " +
                  std::string(100, 'x'));
}

TEST(XMLTools, BuildingCopiesNamesAndValuesIntoThePool)
{
    xt::Document document;
    xt::Node* root = xt::CreateDocument(&document);
    ASSERT_NE(root, nullptr);
    {
        std::string name = "knob";
        std::string value = "cutoff";
        xt::Node* knob = xt::AddNode(document, name, root);
        xt::AddAttribute(document, knob, "title", value);
        name.assign("XXXX");
        value.assign("XXXXXX");
    }
    EXPECT_EQ(xt::NodeToString(root), "<rootnode>\n\t<knob title=\"cutoff\"/>\n</rootnode>\n");
    EXPECT_STREQ(root->first_node()->name(), "knob");
    EXPECT_EQ(xt::CreateDocument(nullptr), nullptr);
    EXPECT_EQ(xt::AddNode(document, "free", nullptr)->parent(), nullptr);
}

TEST(XMLTools, CloneNodeCopiesAttributesAndChildrenInOrder)
{
    auto source = xt::ParseString("<panel a=\"1\" b=\"2\"><knob t=\"x\"><led/></knob>text<knob t=\"y\"/></panel>", false);
    xt::Document target;
    xt::Node* root = xt::CreateDocument(&target);
    xt::CloneNode(target, "copy", root, source->GetRoot());
    EXPECT_EQ(xt::NodeToString(root), "<rootnode>\n"
                                      "\t<copy a=\"1\" b=\"2\">\n"
                                      "\t\t<knob t=\"x\">\n"
                                      "\t\t\t<led/>\n"
                                      "\t\t</knob>\n"
                                      "\t\ttext\n"
                                      "\t\t<knob t=\"y\"/>\n"
                                      "\t</copy>\n"
                                      "</rootnode>\n");
}

class XMLToolsFiles : public ::testing::Test
{
protected:
    xmltest::TempFolder mFolder;
};

TEST_F(XMLToolsFiles, ReadFileToStringKeepsBytesAndFailsEmpty)
{
    const std::string path = mFolder.File("bytes.bin");
    const std::string bytes("a\r\nb\0c", 6);
    xmltest::WriteFile(path, bytes);
    EXPECT_EQ(xt::ReadFileToString(path), bytes);
    EXPECT_EQ(xt::ReadFileToString(mFolder.File("missing.xml")), "");
    EXPECT_EQ(xt::ReadWideFileToString(mFolder.Path().wstring() + L"/bytes.bin"), bytes);
}

TEST_F(XMLToolsFiles, ReadWideFileToStringHandlesNonAsciiNames)
{
    const std::filesystem::path path = mFolder.Path() / std::filesystem::u8path("pr\xc3\xa9" "f.xml");
    xmltest::WriteFile(path.string(), "<rootnode/>");
    EXPECT_EQ(xt::ReadWideFileToString(mFolder.Path().wstring() + L"/pr\u00e9f.xml"), "<rootnode/>");
}

TEST_F(XMLToolsFiles, LoadDocumentAndRootNode)
{
    const std::string path = mFolder.File("prefs.xml");
    xmltest::WriteFile(path, "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<other/>\n<rootnode a=\"1\"/>\n");
    xt::Document document;
    std::string text;
    xt::Node* root = xt::LoadRootNode(path, document, text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(xt::GetRequiredAttribute(root, "a"), "1");

    xt::Document other;
    std::string otherText;
    EXPECT_FALSE(xt::LoadDocument(mFolder.File("missing.xml"), other, otherText));
    xmltest::WriteFile(mFolder.File("empty.xml"), "");
    EXPECT_EQ(xt::LoadRootNode(mFolder.File("empty.xml"), other, otherText), nullptr);
    xmltest::WriteFile(mFolder.File("noroot.xml"), "<root/>");
    EXPECT_EQ(xt::LoadRootNode(mFolder.File("noroot.xml"), other, otherText), nullptr);
}

TEST_F(XMLToolsFiles, MalformedFileLeavesThePreviousDocumentIntact)
{
    const std::string good = mFolder.File("good.xml");
    const std::string bad = mFolder.File("bad.xml");
    xmltest::WriteFile(good, "<rootnode><item name=\"kept\">text &amp; more</item></rootnode>");
    xmltest::WriteFile(bad, "<rootnode><item name=\"lost\">&#x110000;</item></rootnode>");

    xt::Document document;
    std::string text;
    ASSERT_TRUE(xt::LoadDocument(good, document, text));
    const std::string before = xt::NodeToString(&document);

    const std::string message = CExceptionMessage([&] { xt::LoadDocument(bad, document, text); });
    EXPECT_EQ(message.rfind("Failed to parse file: " + bad + "\nwith message: \"", 0), 0u) << message;
    EXPECT_EQ(xt::NodeToString(&document), before);
    EXPECT_EQ(xt::GetRequiredAttribute(document.first_node("rootnode")->first_node("item"), "name"), "kept");

    // The same document can load again afterwards.
    xmltest::WriteFile(bad, "<rootnode><item name=\"new\"/></rootnode>");
    ASSERT_TRUE(xt::LoadDocument(bad, document, text));
    EXPECT_EQ(xt::GetRequiredAttribute(document.first_node("rootnode")->first_node("item"), "name"), "new");
}

TEST_F(XMLToolsFiles, XMLDocumentLoadFileReplacesTheSlotOnlyOnSuccess)
{
    const std::string first = mFolder.File("first.xml");
    xmltest::WriteFile(first, "<?xml version=\"1.0\"?>\n<constants a=\"1\"/>");
    std::unique_ptr<Norvane::XMLDocument> document;
    ASSERT_TRUE(Norvane::XMLDocument::LoadFile(first, document));
    ASSERT_NE(document->GetRoot(), nullptr);
    EXPECT_STREQ(document->GetRoot()->name(), "constants");
    const Norvane::XMLDocument* loaded = document.get();

    xmltest::WriteFile(mFolder.File("empty.xml"), "");
    xmltest::WriteFile(mFolder.File("bad.xml"), "<a><b></a>");
    EXPECT_FALSE(Norvane::XMLDocument::LoadFile(mFolder.File("missing.xml"), document));
    EXPECT_FALSE(Norvane::XMLDocument::LoadFile(mFolder.File("empty.xml"), document));
    const std::string message =
        CExceptionMessage([&] { Norvane::XMLDocument::LoadFile(mFolder.File("bad.xml"), document); });
    EXPECT_EQ(message.rfind("Failed to parse file: " + mFolder.File("bad.xml"), 0), 0u) << message;
    EXPECT_EQ(document.get(), loaded);
}

} // namespace

// Kept whole (the widget editor's parse), "<?xml" not followed by a blank would be a processing
// instruction named "xml", which the printer writes back as a declaration: refused as malformed.
TEST(XMLTools, ProcessingInstructionsNamedXmlAreRefused)
{
    for (const char* text : {"<?xml?pi target?><rootnode/>", "<?XmL?x?><rootnode/>", "<rootnode><a><?xml?y?></a></rootnode>"})
    {
        EXPECT_THROW(xt::ParseString(text, true), Norvane::CException) << text;
        EXPECT_NO_THROW(xt::ParseString(text, false)) << text; // processing instructions are skipped
    }
    for (const char* text : {"<?xml version=\"1.0\"?><rootnode/>", "<?xml-stylesheet href=\"a\"?><rootnode/>",
                             "<rootnode><?xmlx y?></rootnode>"})
        EXPECT_NO_THROW(xt::ParseString(text, true)) << text;
}
