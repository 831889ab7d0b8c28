#include "wrapperlib/src/actions/ActionFileParsingHelper.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Norvane;
using Norvane::JuceNorvaneLib::DeclarativeUI::SShared;
using Norvane::WrapperLib::ActionFileParsingHelper::ParseActionConstants;

namespace {

class ActionConstantsTest : public ::testing::Test
{
protected:
    // Parses an actions root element whose body is `body`; the includes resolve in mFolder.
    bool Parse(const std::string& body)
    {
        mDocument = xml_tools::ParseString("<rootnode>" + body + "</rootnode>", false);
        return ParseActionConstants(*mDocument->GetRoot(), mShared, mFolder.Path().string());
    }

    // The CException message without its source location.
    std::string ParseError(const std::string& body)
    {
        try
        {
            Parse(body);
        }
        catch (const CException& error)
        {
            const std::string what = error.what();
            return what.substr(0, what.rfind('('));
        }
        return "no exception";
    }

    Norvane::testing::TempFolder mFolder;
    SShared mShared;
    std::unique_ptr<XMLDocument> mDocument;
};

} // namespace

TEST_F(ActionConstantsTest, DoublesAreExpressionsOverTheConstantsDefinedBefore)
{
    EXPECT_TRUE(Parse(R"(<constants><double name="A" value="2"/><double name="B" value="A*3+1"/>)"
                      R"(<string name="S" value="B + A"/></constants>)"));
    EXPECT_EQ(mShared.GetDoubleConstants().at("B"), 7.0);
    // String values are kept as written: no substitution, no evaluation.
    EXPECT_EQ(mShared.GetStringConstants().at("S"), "B + A");

    SShared reversed;
    mShared = reversed;
    const std::string error =
        ParseError(R"(<constants><double name="B" value="A*3"/><double name="A" value="2"/></constants>)");
    EXPECT_EQ(error.rfind("Unknown constant: A in expression:\nA*3\n", 0), 0u) << error;
}

TEST_F(ActionConstantsTest, NoConstantsSectionAndSecondSectionIgnored)
{
    EXPECT_TRUE(Parse(R"(<param_forcer val="0"/>)"));
    EXPECT_TRUE(mShared.GetStringConstants().empty());

    EXPECT_TRUE(Parse(R"(<constants><string name="First" value="1"/></constants>)"
                      R"(<constants><string name="Second" value="2"/><xmlfile filename="missing.xml"/></constants>)"));
    EXPECT_EQ(mShared.GetStringConstants().size(), 1u);
    EXPECT_TRUE(mShared.GetStringConstants().contains("First"));
}

TEST_F(ActionConstantsTest, NameAndDuplicateRules)
{
    const struct
    {
        int syntax;
        const char* body;
        const char* expected;
    } cases[] = {
        {1, R"(<string name="Osc" value="1"/><string name="OscMix" value="2" ignore-if-exists="1"/>)",
         "Conflict in constant names (one is a substring of the other): OscMix vs Osc "},
        {2, R"(<string name="Osc" value="1"/><string name="OscMix" value="2"/>)", "no exception"},
        {1, R"(<string name="X" value="1"/><string name="X" value="2" ignore-if-exists="true"/>)",
         "String constant X already exists !"},
        {1, R"(<double name="X" value="1"/><double name="X" value="2" ignore-if-exists="true"/>)",
         "Double constant Xalready exists !"},
        {1, R"(<double name="X" value="1"/><double name="X" value="2" ignore-if-exists="1"/>)", "no exception"},
        {1, R"(<string name="" value="1"/>)", "Constants can't begin with a '-' or a number: "},
        {1, R"(<string name="-a" value="1"/>)", "Constants can't begin with a '-' or a number: -a"},
        {1, R"(<double name="1a" value="1"/>)", "Constants can't begin with a '-' or a number: 1a"},
        {1, R"(<double value="1"/>)", "Attribute (name) required not defined"},
        {1, R"(<double name="a"/>)", "Attribute (value) required not defined"},
        {1, R"(<string name="a"/>)", "Attribute (value) required not defined"},
        {1, R"(<xmlfile/>)", "Attribute (filename) required not defined"},
    };
    for (const auto& c : cases)
    {
        mShared = SShared();
        mShared.SetSyntaxVersion(c.syntax);
        EXPECT_EQ(ParseError(std::string("<constants>") + c.body + "</constants>"), c.expected) << c.body;
    }
}

TEST_F(ActionConstantsTest, UnsupportedElementIsLoggedAndEndsTheSection)
{
    Norvane::testing::LogCapture log;
    EXPECT_FALSE(Parse(R"(<constants><string name="Before" value="1"/><foo name="Title"/>)"
                       R"(<string name="After" value="2"/></constants>)"));
    EXPECT_TRUE(log.Contains("[XML] Constants Node not supported in param xml: foo title = Title")) << log.Text();
    EXPECT_TRUE(mShared.GetStringConstants().contains("Before"));
    EXPECT_FALSE(mShared.GetStringConstants().contains("After"));
}

TEST_F(ActionConstantsTest, IncludedFilesResolveAgainstTheTopFolder)
{
    mFolder.Write("shared/colours.xml", R"(<anyroot><constants><double name="Inner" value="Outer+1"/>)"
                                        R"(<xmlfile filename="deeper.xml"/></constants></anyroot>)");
    // Nested includes are again relative to the top folder, not to the including file's folder.
    mFolder.Write("deeper.xml", R"(<rootnode><constants><string name="Deep" value="yes"/></constants></rootnode>)");
    EXPECT_TRUE(Parse(R"(<constants><double name="Outer" value="1"/><xmlfile filename="shared\colours.xml"/>)"
                      R"(<double name="Last" value="Inner*10"/></constants>)"));
    EXPECT_EQ(mShared.GetDoubleConstants().at("Last"), 20.0);
    EXPECT_EQ(mShared.GetStringConstants().at("Deep"), "yes");

    // A name written from the root is still looked up below the actions folder.
    mFolder.Write("rooted.xml", R"(<r><constants><string name="Rooted" value="here"/></constants></r>)");
    EXPECT_TRUE(Parse(R"(<constants><xmlfile filename="/rooted.xml"/></constants>)"));
    EXPECT_EQ(mShared.GetStringConstants().at("Rooted"), "here");
}

TEST_F(ActionConstantsTest, IncludeFailures)
{
    mFolder.Write("empty.xml", "");
    mFolder.Write("blank.xml", "   \n");
    mFolder.Write("broken.xml", "<a><b></a>");
    mFolder.Write("self.xml", R"(<r><constants><xmlfile filename="other.xml"/></constants></r>)");
    mFolder.Write("other.xml", R"(<r><constants><xmlfile filename="self.xml"/></constants></r>)");
    const std::string folder = mFolder.Path().string();

    EXPECT_EQ(ParseError(R"(<constants><xmlfile filename="none.xml"/></constants>)"),
              "Could not find file " + folder + "/none.xml");
    EXPECT_EQ(ParseError(R"(<constants><xmlfile filename="empty.xml"/></constants>)"),
              "Failed to read file " + folder + "/empty.xml");
    EXPECT_EQ(ParseError(R"(<constants><xmlfile filename="blank.xml"/></constants>)"),
              "File " + folder + "/blank.xml has no root node.");
    EXPECT_EQ(ParseError(R"(<constants><xmlfile filename="broken.xml"/></constants>)").rfind("Failed to parse file: ", 0),
              0u);
    EXPECT_EQ(ParseError(R"(<constants><xmlfile filename="self.xml"/></constants>)"),
              "Constants file " + folder + "/self.xml includes itself");
}
