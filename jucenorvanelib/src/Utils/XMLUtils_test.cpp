#include "jucenorvanelib/src/Utils/XMLUtils.h"

#include "basictools/stlutils/CException.h"
#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using namespace Norvane;
using namespace Norvane::JuceNorvaneLib;

namespace {

std::string ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CException& error)
    {
        const std::string what = error.what();
        return what.substr(0, what.rfind('('));
    }
    return "no exception";
}

class XMLUtilsTest : public ::testing::Test
{
protected:
    xml_tools::Node& Parse(const std::string& text)
    {
        mDocument = xml_tools::ParseString(text, false);
        return *mDocument->GetRoot();
    }

    std::unique_ptr<XMLDocument> mDocument;
    XMLUtils::DoubleConstants mConstants{{"Three", 3.0}, {"On", 1.0}, {"Half", 0.5}};
};

} // namespace

TEST_F(XMLUtilsTest, NumericReadersConvertPerType)
{
    xml_tools::Node& node = Parse("<n a='2.9' b='-2.9' c='1/3' d='-1' e='Three*2' f='0/0'/>");
    EXPECT_EQ(XMLUtils::GetOptionalAttribute<int>("a", &node, nullptr, 0, mConstants), 2);
    EXPECT_EQ(XMLUtils::GetOptionalAttribute<int>("b", &node, nullptr, 0, mConstants), -2);
    EXPECT_EQ(XMLUtils::GetOptionalAttribute<float>("c", &node, nullptr, 0.0f, mConstants, 1.0f), 1.0f / 3.0f);
    EXPECT_EQ(XMLUtils::GetRequiredAttribute<uint32_t>("e", &node, nullptr, mConstants, ""), 6u);
    EXPECT_TRUE(std::isnan(XMLUtils::GetRequiredAttribute<float>("f", &node, nullptr, mConstants, "", 1.0f)));
    // Absent: the default, unchecked.
    EXPECT_EQ(XMLUtils::GetOptionalAttribute<uint32_t>("missing", &node, nullptr, 99u, mConstants, 1u), 99u);
    EXPECT_EQ(XMLUtils::GetIntAttributeWithMax("missing", &node, nullptr, 1, 2147483647, mConstants), 1);
}

TEST_F(XMLUtilsTest, RangeAndMissingErrors)
{
    xml_tools::Node& node = Parse("<n n='-1' i='5' f='1.5'/>");
    const struct
    {
        std::function<void()> read;
        std::string expected;
    } cases[] = {
        {[&] { XMLUtils::GetOptionalAttribute<uint32_t>("n", &node, nullptr, 0u, mConstants, 100u); },
         "attribute n too big: 4294967295 (max 100)"},
        {[&] { XMLUtils::GetRequiredAttribute<uint32_t>("n", &node, nullptr, mConstants, "ctx", 100u); },
         "ctx: attribute n too big: 4294967295 (max 100)"},
        {[&] { XMLUtils::GetRequiredAttribute<uint32_t>("n", &node, nullptr, mConstants, "", 100u); },
         ": attribute n too big: 4294967295 (max 100)"},
        {[&] { XMLUtils::GetIntAttributeWithMax("i", &node, nullptr, 0, 4, mConstants); },
         "attribute i too big: 5 (max 4)"},
        {[&] { XMLUtils::GetRequiredAttribute<float>("f", &node, nullptr, mConstants, "slider", 1.0f); },
         "slider: attribute f too big: 1.500000 (max 1.000000)"},
        {[&] { XMLUtils::GetRequiredAttribute<float>("min", &node, nullptr, mConstants, "slider"); },
         "slider: Attribute (min) required not defined"},
        {[&] { XMLUtils::GetRequiredAttribute<uint32_t>("min", &node, nullptr, mConstants, ""); },
         "Attribute (min) required not defined"},
        {[&] { XMLUtils::GetAttribute("x", nullptr, &node); }, "Node null when accessing to attribute x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.read), c.expected);
}

TEST_F(XMLUtilsTest, FloatMessagesUseTheCLocale)
{
    xml_tools::Node& node = Parse("<n f='1.5'/>");
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    const std::string error =
        ErrorOf([&] { XMLUtils::GetOptionalAttribute<float>("f", &node, nullptr, 0.0f, mConstants, 1.0f); });
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(error, "attribute f too big: 1.500000 (max 1.000000)");
}

TEST_F(XMLUtilsTest, FallbackElementAndFirstAttribute)
{
    xml_tools::Node& root = Parse("<r><own a='1'/><style a='7' b='8'/></r>");
    xml_tools::Node* own = XMLUtils::FirstChildNamed(root, "own");
    xml_tools::Node* style = XMLUtils::FirstChildNamed(root, "style");
    ASSERT_TRUE(own && style);
    EXPECT_EQ(XMLUtils::GetOptionalAttribute<int>("a", own, style, 0, mConstants), 1);
    EXPECT_EQ(XMLUtils::GetOptionalAttribute<int>("b", own, style, 0, mConstants), 8);
    EXPECT_EQ(std::string(XMLUtils::GetAttribute("", style, nullptr)->name()), "a");
    EXPECT_EQ(XMLUtils::FirstChildNamed(root, ""), own);
    EXPECT_EQ(XMLUtils::FirstChildNamed(root, "none"), nullptr);
}

TEST_F(XMLUtilsTest, BooleanReader)
{
    xml_tools::Node& node = Parse("<node t='true' z='0' on='${On}' bare='On' half='Half' yes='yes'/>");
    EXPECT_TRUE(XMLUtils::GetBoolAttribute("t", &node, nullptr, mConstants));
    EXPECT_FALSE(XMLUtils::GetBoolAttribute("z", &node, nullptr, mConstants));
    EXPECT_TRUE(XMLUtils::GetBoolAttribute("on", &node, nullptr, mConstants));
    EXPECT_TRUE(XMLUtils::GetBoolAttribute("bare", &node, nullptr, mConstants));
    EXPECT_TRUE(XMLUtils::GetBoolAttribute("half", &node, nullptr, mConstants)); // 0.5 rounds to 1
    EXPECT_EQ(ErrorOf([&] { XMLUtils::GetBoolAttribute("yes", &node, nullptr, mConstants); }),
              "Invalid argument for attribute yes in node node: required one of 0, false, 1, true instead of : yes");
    EXPECT_EQ(ErrorOf([&] { XMLUtils::GetBoolAttribute("gone", &node, nullptr, mConstants); }),
              "Attribute empty for node gone");
    EXPECT_FALSE(XMLUtils::GetOptionalBoolAttribute("gone", &node, nullptr, mConstants));
    EXPECT_TRUE(XMLUtils::GetOptionalBoolAttribute("gone", &node, nullptr, mConstants, true));
}

TEST_F(XMLUtilsTest, StringReadersSubstituteBySyntaxVersion)
{
    xml_tools::Node& node = Parse("<n plain='Osc Level' bracket='${Osc} Level'/>");
    DeclarativeUI::SShared shared;
    shared.AddStringConstant("Osc", "Oscillator", false);
    EXPECT_EQ(XMLUtils::GetRequiredAttribute(shared, "plain", &node, nullptr, ""), "Oscillator Level");
    EXPECT_EQ(XMLUtils::GetOptionalStringAttribute(shared, "gone", &node, nullptr, "Osc"), "Osc");
    EXPECT_EQ(ErrorOf([&] { XMLUtils::GetRequiredAttribute(shared, "gone", &node, nullptr, "ctx"); }),
              "ctx: Attribute (gone) required not defined");

    shared.SetSyntaxVersion(2);
    EXPECT_EQ(XMLUtils::GetOptionalStringAttribute(shared, "plain", &node, nullptr, ""), "Osc Level");
    EXPECT_EQ(XMLUtils::GetRequiredAttribute(shared, "bracket", &node, nullptr, ""), "Oscillator Level");
}
