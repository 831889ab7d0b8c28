#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeValue.h"

#include "basictools/testsupport/AllocationCounter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

enum class Conversion
{
    ToBool,
    ToInt64,
    ToUInt64,
    ToDouble,
    ToText,
    ToTextView,
    ToColour,
    ToInt,
    ToUnsigned,
    ToFloat,
};

std::string Shortest(double value)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
}

std::string Shortest(float value)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
}

// The conversion's outcome as one text: "= result", "out_of_range: message" or
// "invalid_argument: message". Results go through the implicit conversions where there is one,
// as a setter written against the value would use them.
std::string Outcome(const AttributeValue& value, Conversion conversion)
{
    try
    {
        switch (conversion)
        {
        case Conversion::ToBool:
            return static_cast<bool>(value) ? "= true" : "= false";
        case Conversion::ToInt64:
            return "= " + std::to_string(static_cast<std::int64_t>(value));
        case Conversion::ToUInt64:
            return "= " + std::to_string(static_cast<std::uint64_t>(value));
        case Conversion::ToDouble:
            return "= " + Shortest(static_cast<double>(value));
        case Conversion::ToText:
            return "= " + static_cast<const std::string&>(value);
        case Conversion::ToTextView:
            return "= " + std::string(static_cast<std::string_view>(value));
        case Conversion::ToColour:
            return "= " + static_cast<juce::Colour>(value).toDisplayString(true).toStdString();
        case Conversion::ToInt:
            return "= " + std::to_string(value.ToInt());
        case Conversion::ToUnsigned:
            return "= " + std::to_string(value.ToUnsigned());
        case Conversion::ToFloat:
            return "= " + Shortest(value.ToFloat());
        }
    }
    catch (const std::out_of_range& error)
    {
        return std::string("out_of_range: ") + error.what();
    }
    catch (const std::invalid_argument& error)
    {
        return std::string("invalid_argument: ") + error.what();
    }
    return "unknown conversion";
}

struct ConversionCase
{
    const char* label;
    std::function<AttributeValue()> make;
    Conversion conversion;
    std::string expected;
};

const std::string kAbc = "abc";

TEST(AttributeValueTest, ConversionsGiveTheRuleResultOrTheFixedMessage)
{
    const double twoPow63 = 9223372036854775808.0;
    const double largestFloat = 3.4028234663852886e38;
    const std::vector<ConversionCase> cases = {
        // Narrowings to 32 bits.
        {"int64 2^31 to int", [] { return AttributeValue(std::int64_t{2147483648}); }, Conversion::ToInt,
         "out_of_range: Attribute value '2147483648' doesn't fit in an int."},
        {"int64 2^31-1 to int", [] { return AttributeValue(std::int64_t{2147483647}); }, Conversion::ToInt,
         "= 2147483647"},
        {"int64 -2^31 to int", [] { return AttributeValue(std::int64_t{-2147483648LL}); }, Conversion::ToInt,
         "= -2147483648"},
        {"int64 -2^31-1 to int", [] { return AttributeValue(std::int64_t{-2147483649LL}); }, Conversion::ToInt,
         "out_of_range: Attribute value '-2147483649' doesn't fit in an int."},
        {"uint64 2^32 to unsigned", [] { return AttributeValue(std::uint64_t{4294967296u}); }, Conversion::ToUnsigned,
         "out_of_range: Attribute value '4294967296' doesn't fit in an unsigned."},
        {"uint64 2^32-1 to unsigned", [] { return AttributeValue(std::uint64_t{4294967295u}); },
         Conversion::ToUnsigned, "= 4294967295"},
        {"int -1 to unsigned", [] { return AttributeValue(-1); }, Conversion::ToUnsigned,
         "out_of_range: Attribute value '-1' doesn't fit in an uint64."},
        {"double 2.9 to int", [] { return AttributeValue(2.9); }, Conversion::ToInt, "= 2"},
        {"double 3e9 to int", [] { return AttributeValue(3e9); }, Conversion::ToInt,
         "out_of_range: Attribute value '3000000000' doesn't fit in an int."},
        // 64-bit signed and unsigned.
        {"int64 -1 to uint64", [] { return AttributeValue(-1); }, Conversion::ToUInt64,
         "out_of_range: Attribute value '-1' doesn't fit in an uint64."},
        {"uint64 max to int64", [] { return AttributeValue(std::numeric_limits<std::uint64_t>::max()); },
         Conversion::ToInt64, "out_of_range: Attribute value '18446744073709551615' doesn't fit in an int64."},
        {"uint64 2^63-1 to int64", [] { return AttributeValue(std::uint64_t{9223372036854775807u}); },
         Conversion::ToInt64, "= 9223372036854775807"},
        {"double 2.7 to int64", [] { return AttributeValue(2.7); }, Conversion::ToInt64, "= 2"},
        {"double -2.7 to int64", [] { return AttributeValue(-2.7); }, Conversion::ToInt64, "= -2"},
        {"double 2^63 to int64", [=] { return AttributeValue(twoPow63); }, Conversion::ToInt64,
         "out_of_range: Attribute value '9223372036854775808.000000' doesn't fit in an int64."},
        {"double -2^63 to int64", [=] { return AttributeValue(-twoPow63); }, Conversion::ToInt64,
         "= -9223372036854775808"},
        {"double nan to int64", [] { return AttributeValue(std::numeric_limits<double>::quiet_NaN()); },
         Conversion::ToInt64, "out_of_range: Attribute value 'nan' doesn't fit in an int64."},
        {"double -0.5 to uint64", [] { return AttributeValue(-0.5); }, Conversion::ToUInt64,
         "out_of_range: Attribute value '-0.500000' doesn't fit in an uint64."},
        {"double 2^63 to uint64", [=] { return AttributeValue(twoPow63); }, Conversion::ToUInt64,
         "= 9223372036854775808"},
        {"double 2^64 to uint64", [=] { return AttributeValue(2.0 * 2.0 * twoPow63 / 2.0); }, Conversion::ToUInt64,
         "out_of_range: Attribute value '18446744073709551616.000000' doesn't fit in an uint64."},
        // Floats.
        {"double 3.5e38 to float", [] { return AttributeValue(3.5e38); }, Conversion::ToFloat,
         "out_of_range: Attribute value '350000000000000001565567347835409530880.000000' doesn't fit in a float."},
        {"double largest float to float", [=] { return AttributeValue(largestFloat); }, Conversion::ToFloat,
         "= 3.4028235e+38"},
        {"double -largest float to float", [=] { return AttributeValue(-largestFloat); }, Conversion::ToFloat,
         "= -3.4028235e+38"},
        {"double nan to float", [] { return AttributeValue(std::numeric_limits<double>::quiet_NaN()); },
         Conversion::ToFloat, "out_of_range: Attribute value 'nan' doesn't fit in a float."},
        {"float 0.1 widens exactly", [] { return AttributeValue(0.1f); }, Conversion::ToDouble,
         "= " + Shortest(static_cast<double>(0.1f))},
        {"uint64 max to double", [] { return AttributeValue(std::numeric_limits<std::uint64_t>::max()); },
         Conversion::ToDouble, "= 18446744073709551616"},
        // Bool and numbers.
        {"bool true to double", [] { return AttributeValue(true); }, Conversion::ToDouble, "= 1"},
        {"bool true to int64", [] { return AttributeValue(true); }, Conversion::ToInt64, "= 1"},
        {"int64 -3 to bool", [] { return AttributeValue(-3); }, Conversion::ToBool, "= true"},
        {"double 0 to bool", [] { return AttributeValue(0.0); }, Conversion::ToBool, "= false"},
        {"bool true to text", [] { return AttributeValue(true); }, Conversion::ToText,
         "invalid_argument: Number attribute '1' can't implicitly convert to string. Use ToString()."},
        {"double 2.5 to text view", [] { return AttributeValue(2.5); }, Conversion::ToTextView,
         "invalid_argument: Number attribute '2.500000' can't implicitly convert to string. Use ToString()."},
        {"int 5 to colour", [] { return AttributeValue(5); }, Conversion::ToColour,
         "invalid_argument: Number attribute '5' can't convert to juce::Colour."},
        // Colours.
        {"colour to int64", [] { return AttributeValue(juce::Colour(0xFF00FF00u)); }, Conversion::ToInt64,
         "invalid_argument: Colour attribute 'FF00FF00' can't convert to int"},
        {"colour to int", [] { return AttributeValue(juce::Colour(0xFF00FF00u)); }, Conversion::ToInt,
         "invalid_argument: Colour attribute 'FF00FF00' can't convert to int"},
        {"colour to bool", [] { return AttributeValue(juce::Colour(0x0A0B0C0Du)); }, Conversion::ToBool,
         "invalid_argument: Colour attribute '0A0B0C0D' can't convert to bool"},
        {"colour to uint64", [] { return AttributeValue(juce::Colour(0xFF336699u)); }, Conversion::ToUInt64,
         "invalid_argument: Colour attribute 'FF336699' can't convert to unsigned"},
        {"colour to double", [] { return AttributeValue(juce::Colour(0xFF336699u)); }, Conversion::ToDouble,
         "invalid_argument: Colour attribute 'FF336699' can't convert to double"},
        {"colour to text", [] { return AttributeValue(juce::Colour(0xFF336699u)); }, Conversion::ToText,
         "invalid_argument: Colour attribute 'FF336699' can't implicitly convert to string. Use ToString()."},
        {"colour to colour", [] { return AttributeValue(juce::Colour(0x80336699u)); }, Conversion::ToColour,
         "= 80336699"},
        // Strings.
        {"string to bool", [] { return AttributeValue("abc"); }, Conversion::ToBool,
         "invalid_argument: std::string attribute 'abc' can't convert to bool."},
        {"string ref to bool", [] { return AttributeValue::Ref(kAbc); }, Conversion::ToBool,
         "invalid_argument: std::string attribute 'abc' can't convert to bool."},
        {"string to int64", [] { return AttributeValue(std::string("12")); }, Conversion::ToInt64,
         "invalid_argument: std::string attribute '12' can't implicitly convert to int. Use ToInt()"},
        {"string ref to unsigned", [] { return AttributeValue::Ref(kAbc); }, Conversion::ToUnsigned,
         "invalid_argument: std::string attribute 'abc' can't implicitly convert to unsigned. Use ToUnsigned()"},
        {"string to float", [] { return AttributeValue("1.5"); }, Conversion::ToFloat,
         "invalid_argument: std::string attribute '1.5' can't implicitly convert to double. Use ToDouble()"},
        {"string to colour", [] { return AttributeValue("FF000000"); }, Conversion::ToColour,
         "invalid_argument: std::string attribute 'FF000000' can't implicitly convert to Colour. Use ToColour()"},
        {"string to text", [] { return AttributeValue(std::string_view("abc")); }, Conversion::ToText, "= abc"},
        {"string ref to text view", [] { return AttributeValue::Ref(kAbc); }, Conversion::ToTextView, "= abc"},
    };

    for (const ConversionCase& testCase : cases)
        EXPECT_EQ(Outcome(testCase.make(), testCase.conversion), testCase.expected) << testCase.label;
}

TEST(AttributeValueTest, KindsFollowTheTypeTheValueWasMadeFrom)
{
    EXPECT_EQ(AttributeValue(true).GetKind(), AttributeValue::Kind::Bool);
    EXPECT_EQ(AttributeValue(-7).GetKind(), AttributeValue::Kind::Int64);
    EXPECT_EQ(AttributeValue(7u).GetKind(), AttributeValue::Kind::UInt64);
    EXPECT_EQ(AttributeValue(1.5f).GetKind(), AttributeValue::Kind::Double);
    EXPECT_EQ(AttributeValue("text").GetKind(), AttributeValue::Kind::String);
    EXPECT_EQ(AttributeValue::Ref(kAbc).GetKind(), AttributeValue::Kind::StringRef);
    EXPECT_EQ(AttributeValue(juce::Colours::red).GetKind(), AttributeValue::Kind::Colour);
    // An int is sign-extended, an unsigned zero-extended.
    EXPECT_EQ(AttributeValue(-1).ToInt64(), -1);
    EXPECT_EQ(AttributeValue(0xFFFFFFFFu).ToUInt64(), 0xFFFFFFFFu);
}

TEST(AttributeValueTest, StringRefPointsAtItsTextAndCopiesOnlyTheReference)
{
    std::string text = "first";
    const AttributeValue reference = AttributeValue::Ref(text);
    const AttributeValue copy = reference;
    AttributeValue owned = AttributeValue(text);
    text = "second";
    EXPECT_EQ(copy.ToText(), "second");
    EXPECT_EQ(&copy.ToText(), &text);
    EXPECT_EQ(owned.ToText(), "first");

    owned = copy;
    EXPECT_EQ(owned.GetKind(), AttributeValue::Kind::StringRef);
    owned = 4;
    EXPECT_EQ(owned.GetKind(), AttributeValue::Kind::Int64);
}

TEST(AttributeValueTest, EqualityConvertsTheRightOperandToTheLeftKind)
{
    const std::string abc = "abc";
    EXPECT_TRUE(AttributeValue::Ref(abc) == AttributeValue("abc"));
    EXPECT_TRUE(AttributeValue("abc") == AttributeValue::Ref(abc));
    EXPECT_FALSE(AttributeValue::Ref(abc) == AttributeValue("abd"));
    EXPECT_FALSE(AttributeValue("ab") == AttributeValue::Ref(abc));
    EXPECT_TRUE(AttributeValue::Ref(abc).HasSameKindAs(AttributeValue("x")));
    EXPECT_FALSE(AttributeValue(1.0).HasSameKindAs(AttributeValue(1)));

    EXPECT_TRUE(AttributeValue(1.0) == AttributeValue(1));
    EXPECT_FALSE(AttributeValue(1.5) == AttributeValue(1));
    // An Int64 on the left truncates the double on the right.
    EXPECT_TRUE(AttributeValue(1) == AttributeValue(1.5));
    EXPECT_TRUE(AttributeValue(juce::Colour(0xFF336699u)) == AttributeValue(juce::Colour(0xFF336699u)));
    EXPECT_FALSE(AttributeValue(juce::Colour(0xFF336699u)) == AttributeValue(juce::Colour(0xFE336699u)));
    EXPECT_FALSE(AttributeValue(7u) == AttributeValue(true));

    // Incompatible kinds throw the right operand's conversion error.
    EXPECT_THROW((void)(AttributeValue(1) == AttributeValue("1")), std::invalid_argument);
    EXPECT_THROW((void)(AttributeValue(7u) == AttributeValue(-1)), std::out_of_range);
}

TEST(AttributeValueTest, ToStringFormatsEveryKindInTheCLocale)
{
    EXPECT_EQ(AttributeValue(false).ToString(), "0");
    EXPECT_EQ(AttributeValue(-42).ToString(), "-42");
    EXPECT_EQ(AttributeValue(std::numeric_limits<std::uint64_t>::max()).ToString(), "18446744073709551615");
    EXPECT_EQ(AttributeValue(2.5).ToString(), "2.500000");
    EXPECT_EQ(AttributeValue(-0.0000004).ToString(), "-0.000000");
    EXPECT_EQ(AttributeValue(juce::Colour(0x00FFFFFFu)).ToString(), "00FFFFFF");
    EXPECT_EQ(AttributeValue("as is").ToString(), "as is");
}

TEST(AttributeValueTest, ConversionsThatSucceedAllocateNothing)
{
    const std::string longText(200, 'x');
    const AttributeValue ownedText(longText);
    const AttributeValue colour(juce::Colour(0xFF336699u));

    Norvane::testing::AllocationCounter counter;
    const AttributeValue integer(2147483647);
    const AttributeValue real(3.4028234663852886e38);
    const AttributeValue reference = AttributeValue::Ref(longText);
    const AttributeValue referenceCopy = reference;
    const int narrowed = integer.ToInt();
    const unsigned narrowedUnsigned = integer.ToUnsigned();
    const float largestFloat = real.ToFloat();
    const double one = AttributeValue(true).ToDouble();
    const std::int64_t minusFive = AttributeValue(-5).ToInt64();
    const bool notZero = real;
    const std::string& text = referenceCopy;
    const std::string_view view = ownedText;
    const juce::Colour colourValue = colour;
    const bool equalTexts = reference.HasSameKindAs(ownedText) && reference == ownedText;
    const bool equalNumbers = AttributeValue(1.0) == integer;
    EXPECT_EQ(counter.Count(), 0);
    // Only a failure builds its message (and shows that the counter is live in this program).
    EXPECT_THROW((void)AttributeValue(std::int64_t{2147483648}).ToInt(), std::out_of_range);
    EXPECT_GT(counter.Count(), 0);

    EXPECT_EQ(narrowed, 2147483647);
    EXPECT_EQ(narrowedUnsigned, 2147483647u);
    EXPECT_EQ(largestFloat, std::numeric_limits<float>::max());
    EXPECT_EQ(one, 1.0);
    EXPECT_EQ(minusFive, -5);
    EXPECT_TRUE(notZero);
    EXPECT_EQ(text.size(), 200u);
    EXPECT_EQ(view.size(), 200u);
    EXPECT_EQ(colourValue.getARGB(), 0xFF336699u);
    EXPECT_TRUE(equalTexts);
    EXPECT_FALSE(equalNumbers);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
