#include "jucenorvanelib/src/Utils/AliasInstance.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/testsupport/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::JuceNorvaneLib;
using Norvane::testing::ErrorOf;

namespace {

using Aliases = std::map<std::string, std::string>;

class AliasInstanceTest : public Norvane::testing::XmlTestFixture
{
protected:
    std::vector<Aliases> AliasesOf(const std::string& text)
    {
        std::vector<Aliases> result;
        for (const AliasInstance& instance : ReplaceNodeGetListOfAliasMap(Parse(text), mShared))
            result.push_back(instance.mAliases);
        return result;
    }

    Norvane::testing::TestBasicShared mShared;
};

} // namespace

TEST_F(AliasInstanceTest, RangesLettersAndParallelAliases)
{
    const struct
    {
        std::string xml;
        std::vector<Aliases> expected;
    } cases[] = {
        {"<p><replace src='I' from='1' to='3'/><k/></p>", {{{"I", "1"}}, {{"I", "2"}}, {{"I", "3"}}}},
        {"<p><replace src='I' from='3' to='1'/><k/></p>", {{{"I", "3"}}, {{"I", "2"}}, {{"I", "1"}}}},
        {"<p><replace src='I' from='3' to='1' src2='J' from2='10'/></p>",
         {{{"I", "3"}, {"J", "8"}}, {{"I", "2"}, {"J", "9"}}, {{"I", "1"}, {"J", "10"}}}},
        {"<p><replace src='I' from='1' to='3' src2='J' from2='10'/></p>",
         {{{"I", "1"}, {"J", "10"}}, {{"I", "2"}, {"J", "11"}}, {{"I", "3"}, {"J", "12"}}}},
        {"<p><replace src='L' from='a' to='c'/></p>", {{{"L", "a"}}, {{"L", "b"}}, {{"L", "c"}}}},
        {"<p><replace src='L' from='A' to='c'/></p>", {{{"L", "A"}}, {{"L", "B"}}, {{"L", "C"}}}},
        {"<p><replace src='L' from='a' to='c' src2='M' from2='x'/></p>",
         {{{"L", "a"}, {"M", "x"}}, {{"L", "b"}, {"M", "y"}}, {{"L", "c"}, {"M", "z"}}}},
        {"<p><replace src='I' from='N' to='N+1'/></p>", {{{"I", "2"}}, {{"I", "3"}}}}, // expressions with N = 2
        {"<p><replace src='I'/></p>", {{{"I", "0"}}}},
        {"<p><replace from='1' to='2'/></p>", {{}, {}}},
        {"<p><k/></p>", {{}}},
        // Items: the map is not reset between the items of one step.
        {"<p><replace src='I' from='1' to='1'><item src='A' dest='x' src2='B' dest2='I-y'/><item src='C' "
         "dest='z'/></replace></p>",
         {{{"I", "1"}, {"A", "x"}, {"B", "1-y"}}, {{"I", "1"}, {"A", "x"}, {"B", "1-y"}, {"C", "z"}}}},
        // Only groups: the element itself, then each group.
        {"<p><group><replace src='I' from='1' to='2'/></group><group/></p>", {{}, {{"I", "1"}}, {{"I", "2"}}, {}}},
        {"<p><k/><group/></p>", {{}, {}}},
    };
    mShared.AddDoubleConstant("N", 2.0, false);
    for (const auto& c : cases)
        EXPECT_EQ(AliasesOf(c.xml), c.expected) << c.xml;
}

TEST_F(AliasInstanceTest, Errors)
{
    const struct
    {
        std::string xml;
        std::string expected;
    } cases[] = {
        {"<p><replace src='L' from='a' to='c' src2='M' from2='y'/></p>",
         "Can't use letters in array node because it would go after Z."},
        {"<p><group/><k/></p>",
         "Group failed in p: as soon as there is a group, we cant have different children - move it to a group "
         "wihtout replace"},
        {"<p><replace src='I' from='0' to='0'><item dest='x'/></replace></p>", "Attribute (src) required not defined"},
        {"<p><replace src='I' from='0' to='0'><item src='A'/></replace></p>", "Attribute (dest) required not defined"},
        {"<p><replace src='I' from='0' to='0'><item src='A' dest='x' src2='B'/></replace></p>",
         "Attribute (dest2) required not defined"},
        {"<p><replace src='I' from='12px' to='0'/></p>", "Unknown character or missing operator"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { AliasesOf(c.xml); }).rfind(c.expected, 0), 0u) << c.xml;

    try
    {
        AliasesOf("<p><group/><k/></p>");
    }
    catch (const CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("(Norvane::JuceNorvaneLib::ReplaceNodeGetListOfAliasMap:"),
                  std::string::npos);
    }
}

TEST_F(AliasInstanceTest, BuildAliasedChildrenOverwritesTheConstants)
{
    mShared.SetSyntaxVersion(2);
    mShared.AddStringConstant("I", "", false);
    mShared.AddStringConstant("NAME", "", false);
    mShared.AddStringConstant("PREFIX", "knob", false);
    xml_tools::Node& panel = Parse("<p><replace src='I' from='1' to='3'><item src='NAME' dest='${PREFIX}_${I}'/>"
                                   "</replace><k/><other/></p>");
    // "${PREFIX}" is not an alias: item texts only see the aliases of their step.
    EXPECT_EQ(ErrorOf([&] { BuildAliasedChildren(panel, mShared, "", [](xml_tools::Node&) {}, true); })
                  .rfind("In string \"${PREFIX}_${I}\", constant not found: PREFIX", 0),
              0u);

    xml_tools::Node& valid = Parse("<p><replace src='I' from='1' to='3'/><k title='${PREFIX}_${I}'/><other/></p>");
    std::vector<std::string> seen;
    BuildAliasedChildren(
        valid, mShared, "k",
        [&](xml_tools::Node& child) {
            seen.push_back(mShared.GetRequiredAttribute("title", &child, nullptr, "") + "/" +
                           std::to_string(mShared.GetDoubleConstants().at("I")));
        },
        true);
    EXPECT_EQ(seen, (std::vector<std::string>{"knob_1/1.000000", "knob_2/2.000000", "knob_3/3.000000"}));
    EXPECT_EQ(mShared.GetStringConstants().at("I"), "3");

    xml_tools::Node& undeclared = Parse("<p><replace src='Q' from='1' to='1'/><k/></p>");
    EXPECT_EQ(ErrorOf([&] { BuildAliasedChildren(undeclared, mShared, "", [](xml_tools::Node&) {}, false); }),
              "Constant Q has not been defined in string constants");
}
