#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/StlUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Norvane;
using namespace Norvane::stlutils;

TEST(CException, MessageCarriesLocationAndLine)
{
    const CException error("Value missing", "Params.cpp", 12);
    EXPECT_STREQ(error.what(), "Value missing(Params.cpp:12)");
}

TEST(StlUtils, ReplaceAllNeverRereadsInsertedText)
{
    std::string text = "aaaa";
    EXPECT_TRUE(ReplaceAllInPlace(text, "aa", "a"));
    EXPECT_EQ(text, "aa");
    EXPECT_EQ(ReplaceAll("x\"y\"", "\"", "\"\""), "x\"\"y\"\"");
    std::string unchanged = "abc";
    EXPECT_FALSE(ReplaceAllInPlace(unchanged, "z", "y"));
}

TEST(StlUtils, SplitByCharactersAndByWholeDelimiter)
{
    std::vector<std::string> bySet;
    Split(std::string(",a,,b,"), bySet, std::string(","), false);
    EXPECT_EQ(bySet, (std::vector<std::string>{"a", "b"}));

    std::vector<std::string> byWhole;
    Split(std::string(",a,,b,"), byWhole, std::string(","), true);
    EXPECT_EQ(byWhole, (std::vector<std::string>{"a", "", "b", ""}));

    std::vector<std::string> multi;
    Split(std::string("a::b:c::"), multi, std::string("::"), true);
    EXPECT_EQ(multi, (std::vector<std::string>{"a", "b:c", ""}));

    std::vector<std::string_view> views;
    SplitView(" \t", views, " \t");
    EXPECT_TRUE(views.empty());
}

TEST(StlUtils, IsFloatNeedsTheWholeText)
{
    const std::pair<const char*, bool> cases[] = {
        {"1.5", true}, {"1e3", true}, {"-2", true}, {"1.5x", false}, {"1.5 ", false}, {" 1.5", false}, {"", false}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IsFloat(text), expected) << '"' << text << '"';
}

TEST(StlUtils, HexToBytes)
{
    EXPECT_EQ(HexToBytes("0aFF"), std::string("\x0a\xff", 2));
    EXPECT_EQ(HexToBytes("abc"), "");
    EXPECT_EQ(HexToBytes("zz1g"), std::string("\x00\x01", 2));
}

TEST(StlUtils, FillRandomHexReplacesOnlyPercentSigns)
{
    const std::string id = FillRandomHex("%%%%-%%%%-%%%%-%%%%");
    ASSERT_EQ(id.size(), 19u);
    for (size_t i = 0; i < id.size(); ++i)
    {
        if (i % 5 == 4)
            EXPECT_EQ(id[i], '-');
        else
            EXPECT_NE(std::string("0123456789abcdef").find(id[i]), std::string::npos);
    }
    EXPECT_NE(FillRandomHex("%%%%%%%%%%%%%%%%"), FillRandomHex("%%%%%%%%%%%%%%%%"));
}

TEST(StlUtils, Versions)
{
    const Version v = ParseVersion("1.2");
    EXPECT_EQ(v.major, 1);
    EXPECT_EQ(v.minor, 2);
    EXPECT_EQ(v.patch, 0);
    const Version four = ParseVersion("1.2.3.4");
    EXPECT_EQ(four.patch, 3);
    const Version gap = ParseVersion("1..2");
    EXPECT_EQ(gap.minor, 2);
    EXPECT_FALSE(IsVersionLessOrEqual({10, 0, 1}, "9.9.9"));
    EXPECT_TRUE(IsVersionLessOrEqual({1, 2, 3}, "1.2.3"));
    EXPECT_TRUE(VersionLessOrEqual({1, 2, 3}, {1, 10, 0}));
}

TEST(StlUtils, NaturalOrder)
{
    EXPECT_TRUE(NaturalLess("file9", "file10"));
    EXPECT_FALSE(NaturalLess("file10", "file9"));
    EXPECT_TRUE(NaturalLess("File2", "file3"));
    EXPECT_TRUE(NaturalLess("a100", "a19")); // digit runs start at the first difference
    EXPECT_TRUE(NaturalLess("abc", "ABCD"));
    EXPECT_TRUE(NaturalLess("", "a"));
    EXPECT_FALSE(NaturalLess("a", ""));
    // A run too long for 64 bits clamps and the comparison goes on.
    EXPECT_TRUE(NaturalLess("x5", "x99999999999999999999999"));

    std::vector<std::string> names{"file10", "file2", "File1", "track 3"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    EXPECT_EQ(names, (std::vector<std::string>{"File1", "file2", "file10", "track 3"}));
}

TEST(StlUtils, WindowsStylePathHelpers)
{
    EXPECT_EQ(GetFolderPath("C:\\A\\B\\x.dll"), "C:\\A\\B");
    EXPECT_EQ(GetFolderPath("C:/A/B/"), "C:\\A");
    EXPECT_EQ(GetFolderPath("C:\\A\\"), "C:");
    EXPECT_EQ(GetFolderPath("C:"), "");
    EXPECT_EQ(GetFolderPath("x.dll"), "");
    EXPECT_EQ(GetFolderPath("//"), "");
    EXPECT_EQ(GetFileName("C:\\A\\x.dll"), "x.dll");
    EXPECT_EQ(GetFileName("C:/A/x.dll"), "C:/A/x.dll");

    EXPECT_EQ(GetExtension("C:\\a.b\\file"), "");
    EXPECT_EQ(RemoveExtension("C:\\a.b\\file"), "C:\\a.b\\file");
    EXPECT_EQ(GetExtension("C:\\a\\file.tar.gz"), ".gz");
    EXPECT_EQ(RemoveExtension("C:\\a\\file.tar.gz"), "C:\\a\\file.tar");
    EXPECT_EQ(GetExtension("C:/x.y/file"), ".y/file");
    EXPECT_EQ(RemoveExtension("C:/x.y/file"), "C:/x");

    std::string drive = "c:\\x";
    UpperDriveLetter(drive);
    EXPECT_EQ(drive, "C:\\x");
    std::string noDrive = "c:";
    UpperDriveLetter(noDrive);
    EXPECT_EQ(noDrive, "c:");
}

TEST(StlUtils, SubstituteValues)
{
    const std::unordered_map<std::string, double> values{{"WIDTH", 1.5}, {"HEIGHT", 1234567.0}, {"", 3.0}};
    EXPECT_EQ(SubstituteValues("WIDTH*2+HEIGHT", values, {}), "1.5*2+1.23457e+06");
    EXPECT_EQ(SubstituteValues("WIDTH+HEIGHT", values, {"HEIGHT"}), "1.5+HEIGHT");
}

TEST(StlUtils, ExpandVariables)
{
    const std::map<std::string, std::string> variables{{"A", "1"}, {"B", "x"}, {"A_x", "5"}};
    EXPECT_EQ(ExpandVariables("plain", variables), "plain");
    EXPECT_EQ(ExpandVariables("${A}${A}", variables), "11");
    EXPECT_EQ(ExpandVariables("<${UNKNOWN}>", variables), "<${UNKNOWN}>");
    EXPECT_EQ(ExpandVariables("${A_${B}}", variables), "5");
    try
    {
        ExpandVariables("${A", variables);
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Brackets mismatch in string: ${A(", 0), 0u) << error.what();
    }
}

TEST(StlUtils, ReplaceConstantNamesWholeMatchesAndNameOrder)
{
    struct Case
    {
        std::map<std::string, std::string> constants;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {{{"AB", "1"}, {"B", "2"}}, "AB", "1"},         // whole text is a name
        {{{"AB", "1"}, {"B", "2"}}, "xAB", "x1"},       // AB sorts before B
        {{{"X", "Y"}, {"Y", "z"}}, "X", "Y"},           // a whole match is not replaced further
        {{{"X", "Y"}, {"Y", "z"}}, "aX", "az"},         // later names see earlier replacements
        {{{"ROOT", "synth"}}, "ROOT/osc", "synth/osc"},
        {{{"P", "Q"}, {"aQ", "done"}}, "aP", "done"},   // a replaced text that is now a name
        {{{"ab", "b"}}, "aabb", "abb"},                 // inserted values are not searched again
        {{}, "plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceConstantNames(c.text, c.constants), c.expected) << c.text;
}

TEST(StlUtils, FindOverlappingNameTakesTheFirstInNameOrder)
{
    const std::map<std::string, std::string> constants{{"A", ""}, {"AB", ""}, {"XYZ", ""}};
    const struct
    {
        std::string name;
        bool found;
        std::string overlapping;
    } cases[] = {
        {"AB", true, "A"},   // "A" sorts first and lies inside "AB"
        {"B", true, "AB"},   // contained in a longer name
        {"A", true, "A"},    // the name itself
        {"Y", true, "XYZ"},
        {"Q", false, "unchanged"},
    };
    for (const auto& c : cases)
    {
        std::string overlapping = "unchanged";
        EXPECT_EQ(FindOverlappingName(c.name, constants, overlapping), c.found) << c.name;
        EXPECT_EQ(overlapping, c.overlapping) << c.name;
    }
}

namespace {

// The CException text is the message followed by "(<file>:<line>)".
std::string ReplaceConstantsError(std::string_view text, const std::map<std::string, std::string>& constants)
{
    try
    {
        ReplaceConstants(text, constants);
    }
    catch (const CException& error)
    {
        const std::string what = error.what();
        return what.substr(0, what.rfind('('));
    }
    return "no exception";
}

} // namespace

TEST(StlUtils, ReplaceConstantsBracketForm)
{
    const std::map<std::string, std::string> constants{
        {"a", "1"}, {"b", "x"}, {"ax", "nested"}, {"loop", "${a}"}, {"brace", "}"}, {"ok", "fine"}, {"e", ""}};
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"v${a}w${a}", "v1w1"},
        {"${a}", "1"},
        {"${a${b}}", "nested"},
        // A value holding "${" is inserted unchanged and not expanded again.
        {"[${loop}]", "[${a}]"},
        // A "}" brought in by an inner value does not end the outer reference.
        {"${o${e}k}", "fine"},
        {"plain $ and } stay", "plain $ and } stay"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceConstants(c.text, constants), c.expected) << c.text;

    const std::map<std::string, std::string> emptyInner{{"a", "ok"}, {"b", ""}};
    EXPECT_EQ(ReplaceConstants("${a${b}}", emptyInner), "ok");
}

TEST(StlUtils, ReplaceConstantsErrors)
{
    const std::map<std::string, std::string> constants{{"a", "1"}, {"b", "x"}};
    EXPECT_EQ(ReplaceConstantsError("${unknown}", constants), "In string \"${unknown}\", constant not found: unknown");
    EXPECT_EQ(ReplaceConstantsError("${a${b}}", constants), "In string \"${a${b}}\", constant not found: ax");
    EXPECT_EQ(ReplaceConstantsError("x${}", constants), "In string \"x${}\", constant not found: ");
    EXPECT_EQ(ReplaceConstantsError("${a", constants), "Brackets mismatch in string: ${a");
    EXPECT_EQ(ReplaceConstantsError("pre${a${b}", constants), "Brackets mismatch in string: pre${a${b}");
}

TEST(StlUtils, ReplaceConstantsDeepNestingNeedsNoDeepCallStack)
{
    // Outside files may hold anything: a million unclosed references are found out in one pass,
    // without a call level per reference.
    std::string opens;
    for (size_t i = 0; i < 1'000'000; ++i)
        opens += "${";
    const std::map<std::string, std::string> constants{{"a", "a"}};
    EXPECT_EQ(ReplaceConstantsError(opens, constants).rfind("Brackets mismatch in string: ${${", 0), 0u);

    // Nested references resolve from the inside out at any depth.
    constexpr size_t kDepth = 20'000;
    std::string nested;
    for (size_t i = 0; i < kDepth; ++i)
        nested += "${";
    nested += "a" + std::string(kDepth, '}');
    EXPECT_EQ(ReplaceConstants(nested, constants), "a");
}
