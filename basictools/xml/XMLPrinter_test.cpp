#include "basictools/xml/XMLPrinter.h"

#include "basictools/xml/testdata/XMLTestSupport.h"

#include <gtest/gtest.h>

#include <utf8.h>

namespace xt = Norvane::xml_tools;

namespace {

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// An element <v a="value">value</v> printed alone, so that both escaping paths are seen.
std::string PrintValue(const std::string& value)
{
    xt::Document document;
    xt::Node* node = xt::AddNode(document, "v", nullptr);
    xt::AddAttribute(document, node, "a", value);
    xt::Node* text = document.allocate_node(rapidxml::node_data);
    text->value(value.data(), value.size());
    node->append_node(text);
    return xt::NodeToString(node);
}

TEST(XMLPrinter, NewDocumentIsDeclarationAndEmptyRoot)
{
    xt::Document document;
    xt::CreateDocument(&document);
    EXPECT_EQ(xt::NodeToString(&document), std::string(kDeclaration) + "<rootnode/>\n");
}

TEST(XMLPrinter, EscapesMarkupNewlinesAndNonAscii)
{
    EXPECT_EQ(PrintValue("a<\xC3\xA9&"), "<v a=\"a&lt;&#xe9;&amp;\">a&lt;&#xe9;&amp;</v>\n");
    EXPECT_EQ(PrintValue("<>&\n\t\r"), "<v a=\"&lt;&gt;&amp;&#10;\t\r\">&lt;&gt;&amp;&#10;\t\r</v>\n");
    // Two-, three- and four-byte sequences, lower-case hex without leading zeros.
    EXPECT_EQ(PrintValue("\xC2\x80\xE2\x82\xAC\xF0\x9F\x98\x80"),
              "<v a=\"&#x80;&#x20ac;&#x1f600;\">&#x80;&#x20ac;&#x1f600;</v>\n");
}

TEST(XMLPrinter, AttributeQuotesFollowTheValue)
{
    // Text keeps neither quote; an attribute keeps the quote that does not delimit it.
    EXPECT_EQ(PrintValue("it's"), "<v a=\"it's\">it&apos;s</v>\n");
    EXPECT_EQ(PrintValue("say \"hi\" it's"), "<v a='say \"hi\" it&apos;s'>say &quot;hi&quot; it&apos;s</v>\n");
}

TEST(XMLPrinter, InvalidUtf8Throws)
{
    EXPECT_THROW(PrintValue("ab\xC3"), utf8::not_enough_room);
    EXPECT_THROW(PrintValue("\xE2\x82"), utf8::not_enough_room);
    EXPECT_THROW(PrintValue("\xFF"), utf8::invalid_utf8);
    EXPECT_THROW(PrintValue("\x80"), utf8::invalid_utf8);
    EXPECT_THROW(PrintValue("\xC3\x28"), utf8::invalid_utf8);
    EXPECT_THROW(PrintValue("\xC0\x80"), utf8::invalid_utf8);
    EXPECT_THROW(PrintValue("\xED\xA0\x80"), utf8::invalid_code_point);
    EXPECT_THROW(PrintValue("\xF4\x90\x80\x80"), utf8::invalid_code_point);
}

TEST(XMLPrinter, LayoutOfElementsAndOtherNodes)
{
    auto document = xt::ParseString("<?xml version=\"1.0\"?>\n<!DOCTYPE layout>\n<rootnode>"
                                    "<only>text</only>"
                                    "<mixed>before<child/></mixed>"
                                    "<empty></empty>"
                                    "<!--note-->"
                                    "<![CDATA[a<b]]>"
                                    "<?app run now?>"
                                    "<deep><a><b x=\"1\"/></a></deep>"
                                    "</rootnode>",
                                    true);
    EXPECT_EQ(xt::NodeToString(&document->GetDocument()), "<?xml version=\"1.0\"?>\n"
                                                          "<!DOCTYPE layout>\n"
                                                          "<rootnode>\n"
                                                          "\t<only>text</only>\n"
                                                          "\t<mixed>\n"
                                                          "\t\tbefore\n"
                                                          "\t\t<child/>\n"
                                                          "\t</mixed>\n"
                                                          "\t<empty/>\n"
                                                          "\t<!--note-->\n"
                                                          "\t<![CDATA[a<b]]>\n"
                                                          "\t<?app run now?>\n"
                                                          "\t<deep>\n"
                                                          "\t\t<a>\n"
                                                          "\t\t\t<b x=\"1\"/>\n"
                                                          "\t\t</a>\n"
                                                          "\t</deep>\n"
                                                          "</rootnode>\n");
    EXPECT_EQ(xt::NodeToString(nullptr), "");
}

TEST(XMLPrinter, LineBreaksSurviveARoundTrip)
{
    xt::Document document;
    xt::Node* root = xt::CreateDocument(&document);
    xt::AddAttribute(document, root, "text", "line one\nline two");
    const std::string printed = xt::NodeToString(&document);
    EXPECT_EQ(printed, std::string(kDeclaration) + "<rootnode text=\"line one&#10;line two\"/>\n");

    auto reread = xt::ParseString(printed, false);
    EXPECT_EQ(xt::GetRequiredAttribute(reread->GetRoot(), "text"), "line one\nline two");
}

// Texts the reader accepts must print to text it reads back: rapidxml leaves NUL bytes in two
// places (a processing instruction's target written against its value, and the character
// references "&#;" / "&#0;"), which a printer writing them raw turns into a truncated document;
// a declaration without attributes needs its blank.
TEST(XMLPrinter, NulBytesLeftByTheParseNeverEndThePrintedText)
{
    const struct
    {
        const char* text;
        bool keepAll;
        const char* printed;
    } cases[] = {
        {"<?target?value?><rootnode/>", true, "<?target value?>\n<rootnode/>\n"},
        {"<rootnode a=\"x&#;y\">t&#0;</rootnode>", false, "<rootnode a=\"x&#0;y\">t&#0;</rootnode>\n"},
        {"<?xml ?><rootnode/>", true, "<?xml ?>\n<rootnode/>\n"}, // not "<?xml?>", a processing instruction
    };
    for (const auto& c : cases)
    {
        auto document = xt::ParseString(c.text, c.keepAll);
        const std::string printed = xt::NodeToString(&document->GetDocument());
        EXPECT_EQ(printed, c.printed) << c.text;
        EXPECT_EQ(printed.find('\0'), std::string::npos) << c.text;
        auto reread = xt::ParseString(printed, c.keepAll);
        EXPECT_EQ(xt::NodeToString(&reread->GetDocument()), printed) << c.text;
    }
}

class XMLPrinterFiles : public ::testing::Test
{
protected:
    xmltest::TempFolder mFolder;
};

TEST_F(XMLPrinterFiles, SaveDocumentWritesThePrintedText)
{
    xt::Document document;
    xt::CreateDocument(&document);
    const std::string path = mFolder.File("new.xml");
    ASSERT_TRUE(xt::SaveDocument(path, &document));
    EXPECT_EQ(xmltest::ReadFile(path), std::string(kDeclaration) + "<rootnode/>\n");

    EXPECT_FALSE(xt::SaveDocument(path, nullptr));
    EXPECT_FALSE(xt::SaveDocument(mFolder.File("no/such/folder.xml"), &document));
}

TEST_F(XMLPrinterFiles, FailedSaveKeepsTheOldFile)
{
    const std::string path = mFolder.File("prefs.xml");
    xmltest::WriteFile(path, "old content");

    xt::Document document;
    xt::Node* root = xt::CreateDocument(&document);
    xt::AddAttribute(document, root, "broken", "\xFF");
    EXPECT_THROW(xt::SaveDocument(path, &document), utf8::invalid_utf8);
    EXPECT_EQ(xmltest::ReadFile(path), "old content");

    // Nothing but the target is left in the folder.
    root->remove_all_attributes();
    ASSERT_TRUE(xt::SaveDocument(path, &document));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(XMLPrinterFiles, ReplacingWritesUseATemporaryOfTheirOwn)
{
    // A file that looks like another writer's temporary is neither reused nor removed.
    const std::string path = mFolder.File("prefs.xml");
    xmltest::WriteFile(path + ".saving", "another writer");
    xmltest::WriteFile(path + ".saving-", "another writer");
    ASSERT_TRUE(xt::WriteFileReplacing(path, "new content"));
    EXPECT_EQ(xmltest::ReadFile(path), "new content");
    EXPECT_EQ(xmltest::ReadFile(path + ".saving"), "another writer");
    EXPECT_EQ(xmltest::ReadFile(path + ".saving-"), "another writer");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
        ++files;
    EXPECT_EQ(files, 3u);
}

} // namespace
