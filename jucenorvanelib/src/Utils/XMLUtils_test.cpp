#include "jucenorvanelib/src/Utils/XMLUtils.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/testsupport/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::JuceNorvaneLib;
using Norvane::testing::ErrorOf;

namespace {

class XMLUtilsTest : public Norvane::testing::XmlTestFixture
{
protected:
    DoubleConstants mConstants{{"Three", 3.0}, {"On", 1.0}, {"Half", 0.5}};
};

} // namespace

TEST_F(XMLUtilsTest, NumericReadersConvertPerType)
{
    xml_tools::Node& node =
        Parse("<n a='2.9' b='-2.9' c='1/3' d='-1' e='Three*2' f='0/0' g='300' h='-2' z='0' w='WIDTH * 2'/>");
    mConstants["WIDTH"] = 10.0;
    EXPECT_EQ(GetBoundedAttribute<int>("a", &node, nullptr, 0, mConstants, 100), 2);
    EXPECT_EQ(GetBoundedAttribute<int>("b", &node, nullptr, 0, mConstants, 100), -2);
    EXPECT_EQ(GetBoundedAttribute<float>("c", &node, nullptr, 0.0f, mConstants, 1.0f), 1.0f / 3.0f);
    EXPECT_EQ(GetRequiredBoundedAttribute<unsigned>("e", &node, nullptr, mConstants, "", 10u), 6u);
    EXPECT_EQ(GetRequiredBoundedAttribute<unsigned>("d", &node, nullptr, mConstants, "", 4294967295u), 4294967295u);
    EXPECT_EQ(GetRequiredBoundedAttribute<unsigned char>("g", &node, nullptr, mConstants, "", 255), 44);
    EXPECT_EQ(GetRequiredBoundedAttribute<std::size_t>("h", &node, nullptr, mConstants, "",
                                                       std::numeric_limits<std::size_t>::max()),
              std::numeric_limits<std::size_t>::max() - 1); // wraps modulo 2^64
    EXPECT_EQ(GetRequiredBoundedAttribute<double>("c", &node, nullptr, mConstants, "", 1.0), 1.0 / 3.0);
    EXPECT_TRUE(GetRequiredBoundedAttribute<bool>("b", &node, nullptr, mConstants, "", true));
    EXPECT_FALSE(GetRequiredBoundedAttribute<bool>("z", &node, nullptr, mConstants, "", true));
    EXPECT_EQ(GetRequiredBoundedAttribute<int>("w", &node, nullptr, mConstants, "", 100), 20);
    EXPECT_EQ(GetOptionalBoundedAttribute<int>("w", &node, nullptr, mConstants, 100), 20);
    EXPECT_EQ(GetRequiredBoundedAttribute<int>("a", &node, "", 100), 2);
    EXPECT_EQ(GetBoundedAttribute<int>("a", &node, nullptr, 0, 100), 2);
    EXPECT_EQ(EvaluateAttribute("c", &node, nullptr), 1.0 / 3.0);
    // Absent: the default, unchecked, or an empty optional.
    EXPECT_EQ(GetBoundedAttribute<unsigned>("missing", &node, nullptr, 99u, mConstants, 1u), 99u);
    EXPECT_EQ(GetBoundedAttribute<int>("missing", &node, nullptr, 1000, 4), 1000);
    EXPECT_EQ(GetOptionalBoundedAttribute<float>("missing", &node, nullptr, mConstants, 1.0f), std::nullopt);
    EXPECT_EQ(EvaluateAttribute("missing", &node, nullptr), std::nullopt);
}

TEST_F(XMLUtilsTest, RangeAndMissingErrors)
{
    xml_tools::Node& node = Parse("<n n='-1' i='5' f='1.5' w='101' ok='100' px='12px' big='3000000000' nan='0/0' "
                                  "huge='2^128' wide='WIDTH * 2' s='-100000000000000000000'/>");
    mConstants["WIDTH"] = 10.0;
    const struct
    {
        std::function<void()> read;
        std::string expected;
    } cases[] = {
        {[&] { GetBoundedAttribute<unsigned>("n", &node, nullptr, 0u, mConstants, 100u); },
         "attribute n too big: 4294967295 (max 100)"},
        {[&] { GetRequiredBoundedAttribute<unsigned>("n", &node, nullptr, mConstants, "ctx", 100u); },
         "ctx: attribute n too big: 4294967295 (max 100)"},
        {[&] { GetRequiredBoundedAttribute<int>("w", &node, nullptr, mConstants, "", 100); },
         ": attribute w too big: 101 (max 100)"},
        {[&] { GetRequiredBoundedAttribute<int>("ok", &node, nullptr, mConstants, "", 100); }, "no exception"},
        {[&] { GetBoundedAttribute<int>("i", &node, nullptr, 0, mConstants, 4); }, "attribute i too big: 5 (max 4)"},
        {[&] { GetRequiredBoundedAttribute<float>("f", &node, nullptr, mConstants, "slider", 1.0f); },
         "slider: attribute f too big: 1.500000 (max 1.000000)"},
        {[&] { GetRequiredBoundedAttribute<float>("min", &node, nullptr, mConstants, "slider", 1.0f); },
         "slider: Attribute (min) required not defined"},
        {[&] { GetRequiredBoundedAttribute<unsigned>("min", &node, nullptr, mConstants, "", 1u); },
         "Attribute (min) required not defined"},
        {[&] { GetAttribute("x", nullptr, &node); }, "Node null when accessing to attribute x"},
        {[&] { GetPrefixedAttribute("color", "border-", nullptr, &node); },
         "Node null when accessing to attribute border-color"},
        {[&] { GetOptionalBoundedAttribute<int>("w", "", &node, nullptr, mConstants, 100); },
         "attribute w too big: 101 (max 100)"},
        // Values outside the intermediate integer, or not finite, fail as too big (in "%f" form)
        // instead of converting to whatever the processor makes of them.
        {[&] { GetRequiredBoundedAttribute<int>("big", &node, nullptr, mConstants, "", 2147483647); },
         ": attribute big too big: 3000000000.000000 (max 2147483647)"},
        {[&] { GetRequiredBoundedAttribute<unsigned>("s", &node, nullptr, mConstants, "", 4294967295u); },
         ": attribute s too big: -100000000000000000000.000000 (max 4294967295)"},
        {[&] { GetRequiredBoundedAttribute<float>("huge", &node, nullptr, mConstants, "", 3.4028235e38f); },
         ": attribute huge too big: 340282366920938463463374607431768211456.000000 (max "
         "340282346638528859811704183484516925440.000000)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.read), c.expected);

    const std::string trailing = ErrorOf([&] { GetBoundedAttribute<int>("px", &node, nullptr, 0, mConstants, 100); });
    EXPECT_EQ(trailing.rfind("Unknown character or missing operator", 0), 0u) << trailing;
    EXPECT_NE(trailing.find('^'), std::string::npos) << trailing;

    const std::string notANumber =
        ErrorOf([&] { GetRequiredBoundedAttribute<float>("nan", &node, nullptr, mConstants, "", 1.0f); });
    EXPECT_EQ(notANumber.rfind(": attribute nan too big: ", 0), 0u) << notANumber;
    EXPECT_NE(notANumber.find("nan (max 1.000000)"), std::string::npos) << notANumber;

    // The short forms and EvaluateAttribute know no constants.
    for (const auto& read : std::vector<std::function<void()>>{
             [&] { GetRequiredBoundedAttribute<int>("wide", &node, "", 100); },
             [&] { GetBoundedAttribute<int>("wide", &node, nullptr, 0, 100); },
             [&] { EvaluateAttribute("wide", &node, nullptr); }})
        EXPECT_EQ(ErrorOf(read).rfind("Unknown constant: WIDTH", 0), 0u);
}

TEST_F(XMLUtilsTest, FloatMessagesUseTheCLocale)
{
    xml_tools::Node& node = Parse("<n f='1.5'/>");
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    const std::string error =
        ErrorOf([&] { GetBoundedAttribute<float>("f", &node, nullptr, 0.0f, mConstants, 1.0f); });
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(error, "attribute f too big: 1.500000 (max 1.000000)");
}

TEST_F(XMLUtilsTest, FallbackElementPrefixesAndFirstAttribute)
{
    xml_tools::Node& root = Parse("<r><own a='1' border-color='red'/><style a='7' b='8' hover-b='9'/><empty/>"
                                  "<plain border='1'/></r>");
    xml_tools::Node* own = FirstChildNamed(root, "own");
    xml_tools::Node* style = FirstChildNamed(root, "style");
    xml_tools::Node* empty = FirstChildNamed(root, "empty");
    xml_tools::Node* plain = FirstChildNamed(root, "plain");
    ASSERT_TRUE(own && style && empty && plain);
    EXPECT_EQ(GetBoundedAttribute<int>("a", own, style, 0, mConstants, 100), 1);
    EXPECT_EQ(GetBoundedAttribute<int>("b", own, style, 0, mConstants, 100), 8);
    EXPECT_EQ(std::string(GetAttribute("", style, nullptr)->name()), "a");
    EXPECT_EQ(std::string(GetAttribute("", empty, style)->name()), "a");
    EXPECT_EQ(GetPrefixedAttribute("b", "hover-", own, style)->value(), std::string("9"));
    EXPECT_EQ(GetPrefixedAttribute("b", "hover-", own, nullptr), nullptr);
    EXPECT_EQ(GetOptionalBoundedAttribute<int>("b", "hover-", own, style, mConstants, 100), 9);
    EXPECT_TRUE(HasAttributeWithPrefix("border-", own, nullptr));
    EXPECT_FALSE(HasAttributeWithPrefix("border-", plain, nullptr));
    EXPECT_TRUE(HasAttributeWithPrefix("border", plain, nullptr));
    EXPECT_TRUE(HasAttributeWithPrefix("hover-", nullptr, style));
    EXPECT_EQ(FirstChildNamed(root, ""), own);
    EXPECT_EQ(FirstChildNamed(root, "none"), nullptr);
    EXPECT_EQ(GetRequiredStringAttribute("a", empty, style, ""), "7");
    EXPECT_EQ(GetStringAttribute("gone", own, style, "dflt"), "dflt");
    EXPECT_EQ(ErrorOf([&] { GetRequiredStringAttribute("gone", own, style, "knob"); }),
              "knob: Attribute (gone) required not defined");
}

TEST_F(XMLUtilsTest, NamedRangesWalkMatchingSiblingsOnly)
{
    xml_tools::Node& root = Parse("<r x='1' y='2' x='3'>text<item n='1'/><other/><item n='2'/><!-- c --></r>");
    std::vector<std::string> seen;
    for (xml_tools::Node& item : ChildrenNamed(root, "item"))
        seen.push_back(item.first_attribute("n")->value());
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
    seen.clear();
    for (xml_tools::Node& child : ChildrenNamed(root, ""))
        seen.push_back(child.name());
    EXPECT_EQ(seen, (std::vector<std::string>{"item", "other", "item"}));
    seen.clear();
    for (xml_tools::Attribute& attribute : AttributesNamed(root, "x"))
        seen.push_back(attribute.value());
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(std::distance(AttributesNamed(root, "").begin(), AttributesNamed(root, "").end()), 3);
}

TEST_F(XMLUtilsTest, BooleanReaders)
{
    xml_tools::Node& node =
        Parse("<b t='true' z='0' one='1' f='false' on='${On}' bare='On' half='Half' b='True' two='Two' "
              "one_name='ONE' one_ref='${ONE}'/>");
    mConstants["ONE"] = 1.0;
    mConstants["Two"] = 2.0;
    EXPECT_TRUE(GetBoolAttribute("t", &node, nullptr, false));
    EXPECT_TRUE(GetBoolAttribute("one", &node, nullptr, false));
    EXPECT_FALSE(GetBoolAttribute("z", &node, nullptr, true));
    EXPECT_FALSE(GetBoolAttribute("f", &node, nullptr, true));
    EXPECT_TRUE(GetBoolAttribute("gone", &node, nullptr, true));
    EXPECT_TRUE(GetBoolAttribute("on", &node, nullptr, false, mConstants));
    EXPECT_TRUE(GetBoolAttribute("bare", &node, nullptr, false, mConstants));
    EXPECT_TRUE(GetBoolAttribute("half", &node, nullptr, false, mConstants)); // 0.5 rounds to 1
    EXPECT_TRUE(GetBoolAttribute("one_name", &node, nullptr, false, mConstants));
    EXPECT_TRUE(GetBoolAttribute("one_ref", &node, nullptr, false, mConstants));
    EXPECT_FALSE(GetBoolAttribute("gone", &node, nullptr, false, mConstants));
    EXPECT_EQ(ErrorOf([&] { GetBoolAttribute("b", &node, nullptr, false); }),
              "Invalid argument for attribute b in node b: required one of 0, false, 1, true instead of : True");
    EXPECT_TRUE(GetElementBoolAttribute("one_ref", node, false, mConstants));
    EXPECT_TRUE(GetElementBoolAttribute("gone", node, true, mConstants));
    EXPECT_EQ(ErrorOf([&] { GetElementBoolAttribute("b", node, false, mConstants); }),
              "Invalid argument for attribute b in node b: required one of 0, false, 1, true instead of : True");
    EXPECT_EQ(ErrorOf([&] { GetElementBoolAttribute("two", node, false, mConstants); }),
              "Invalid argument for attribute two in node b: required one of 0, false, 1, true instead of : 2");
    EXPECT_EQ(ErrorOf([&] { GetBoolAttribute("two", &node, nullptr, false, mConstants); }),
              "Invalid argument for attribute two in node two: required one of 0, false, 1, true instead of : 2");
}

TEST_F(XMLUtilsTest, StringReadersSubstituteBySyntaxVersion)
{
    xml_tools::Node& node = Parse("<n plain='Osc Level' bracket='${Osc} Level'/>");
    DeclarativeUI::SShared shared;
    shared.AddStringConstant("Osc", "Oscillator", false);
    EXPECT_EQ(shared.GetRequiredAttribute("plain", &node, nullptr, ""), "Oscillator Level");
    EXPECT_EQ(shared.GetStringAttribute("gone", &node, nullptr, "Osc"), "Osc");
    EXPECT_EQ(ErrorOf([&] { shared.GetRequiredAttribute("gone", &node, nullptr, "ctx"); }),
              "ctx: Attribute (gone) required not defined");

    shared.SetSyntaxVersion(2);
    EXPECT_EQ(shared.GetStringAttribute("plain", &node, nullptr, ""), "Osc Level");
    EXPECT_EQ(shared.GetRequiredAttribute("bracket", &node, nullptr, ""), "Oscillator Level");
}
