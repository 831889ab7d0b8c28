#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeValue.h"

#include "basictools/stlutils/CheckedNumbers.h"

#include <cfloat>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

constexpr std::string_view kValuePrefix = "Attribute value '";
constexpr std::string_view kStringPrefix = "std::string attribute '";
constexpr std::string_view kColourPrefix = "Colour attribute '";
constexpr std::string_view kNumberPrefix = "Number attribute '";

// 2^63 and 2^64, exact in a double: the first values that no longer fit in 64 bits.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

// The value's text inside a failure message: integers in decimal, doubles as "%f", in the C locale.
using Payload = std::variant<bool, std::int64_t, std::uint64_t, double, std::string, const std::string*, juce::Colour>;

std::string MessageText(const Payload& payload)
{
    char buffer[24]; // the longest 64-bit integer has 20 digits and a sign
    char* const end = buffer + sizeof(buffer);
    switch (payload.index())
    {
    case 0:
        return std::get<0>(payload) ? "1" : "0";
    case 1:
        return std::string(buffer, std::to_chars(buffer, end, std::get<1>(payload)).ptr);
    case 2:
        return std::string(buffer, std::to_chars(buffer, end, std::get<2>(payload)).ptr);
    case 3:
        return Norvane::stlutils::FixedText(std::get<3>(payload));
    case 4:
        return std::get<4>(payload);
    case 5:
        return *std::get<5>(payload);
    default:
    {
        // Eight upper-case hexadecimal digits, alpha first ("FF336699").
        static constexpr char kDigits[] = "0123456789ABCDEF";
        const std::uint32_t argb = std::get<6>(payload).getARGB();
        std::string text(8, '0');
        for (int digit = 0; digit < 8; ++digit)
            text[static_cast<std::size_t>(7 - digit)] = kDigits[(argb >> (4 * digit)) & 0xFu];
        return text;
    }
    }
}

std::string Compose(std::string_view prefix, const std::string& valueText, std::string_view suffix)
{
    std::string message;
    message.reserve(prefix.size() + valueText.size() + suffix.size());
    message.append(prefix).append(valueText).append(suffix);
    return message;
}

} // namespace

#define NORVANE_ATTRIBUTE_FAIL(ExceptionType, prefix, suffix) \
    throw ExceptionType(Compose(prefix, MessageText(mPayload), suffix))

bool AttributeValue::HasSameKindAs(const AttributeValue& other) const
{
    return GetKind() == other.GetKind() || (IsString() && other.IsString());
}

bool AttributeValue::ToBool() const
{
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<0>(mPayload);
    case Kind::Int64:
        return std::get<1>(mPayload) != 0;
    case Kind::UInt64:
        return std::get<2>(mPayload) != 0;
    case Kind::Double:
        return std::get<3>(mPayload) != 0.0;
    case Kind::String:
    case Kind::StringRef:
        NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kStringPrefix, "' can't convert to bool.");
    case Kind::Colour:
        break;
    }
    NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kColourPrefix, "' can't convert to bool");
}

std::int64_t AttributeValue::ToInt64() const
{
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<0>(mPayload) ? 1 : 0;
    case Kind::Int64:
        return std::get<1>(mPayload);
    case Kind::UInt64:
    {
        const std::uint64_t value = std::get<2>(mPayload);
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            NORVANE_ATTRIBUTE_FAIL(std::out_of_range, kValuePrefix, "' doesn't fit in an int64.");
        return static_cast<std::int64_t>(value);
    }
    case Kind::Double:
    {
        const double value = std::get<3>(mPayload);
        // Written so that not-a-number fails too.
        if (!(value >= -kTwoPow63 && value < kTwoPow63))
            NORVANE_ATTRIBUTE_FAIL(std::out_of_range, kValuePrefix, "' doesn't fit in an int64.");
        return static_cast<std::int64_t>(value);
    }
    case Kind::String:
    case Kind::StringRef:
        NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kStringPrefix, "' can't implicitly convert to int. Use ToInt()");
    case Kind::Colour:
        break;
    }
    NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kColourPrefix, "' can't convert to int");
}

std::uint64_t AttributeValue::ToUInt64() const
{
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<0>(mPayload) ? 1u : 0u;
    case Kind::Int64:
    {
        const std::int64_t value = std::get<1>(mPayload);
        if (value < 0)
            NORVANE_ATTRIBUTE_FAIL(std::out_of_range, kValuePrefix, "' doesn't fit in an uint64.");
        return static_cast<std::uint64_t>(value);
    }
    case Kind::UInt64:
        return std::get<2>(mPayload);
    case Kind::Double:
    {
        const double value = std::get<3>(mPayload);
        if (!(value >= 0.0 && value < kTwoPow64))
            NORVANE_ATTRIBUTE_FAIL(std::out_of_range, kValuePrefix, "' doesn't fit in an uint64.");
        return static_cast<std::uint64_t>(value);
    }
    case Kind::String:
    case Kind::StringRef:
        NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kStringPrefix,
                               "' can't implicitly convert to unsigned. Use ToUnsigned()");
    case Kind::Colour:
        break;
    }
    NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kColourPrefix, "' can't convert to unsigned");
}

double AttributeValue::ToDouble() const
{
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<0>(mPayload) ? 1.0 : 0.0;
    case Kind::Int64:
        return static_cast<double>(std::get<1>(mPayload));
    case Kind::UInt64:
        return static_cast<double>(std::get<2>(mPayload));
    case Kind::Double:
        return std::get<3>(mPayload);
    case Kind::String:
    case Kind::StringRef:
        NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kStringPrefix,
                               "' can't implicitly convert to double. Use ToDouble()");
    case Kind::Colour:
        break;
    }
    NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kColourPrefix, "' can't convert to double");
}

const std::string& AttributeValue::ToText() const
{
    switch (GetKind())
    {
    case Kind::String:
        return std::get<4>(mPayload);
    case Kind::StringRef:
        return *std::get<5>(mPayload);
    case Kind::Colour:
        NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kColourPrefix,
                               "' can't implicitly convert to string. Use ToString().");
    case Kind::Bool:
    case Kind::Int64:
    case Kind::UInt64:
    case Kind::Double:
        break;
    }
    NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kNumberPrefix,
                           "' can't implicitly convert to string. Use ToString().");
}

juce::Colour AttributeValue::ToColour() const
{
    switch (GetKind())
    {
    case Kind::Colour:
        return std::get<6>(mPayload);
    case Kind::String:
    case Kind::StringRef:
        NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kStringPrefix,
                               "' can't implicitly convert to Colour. Use ToColour()");
    case Kind::Bool:
    case Kind::Int64:
    case Kind::UInt64:
    case Kind::Double:
        break;
    }
    NORVANE_ATTRIBUTE_FAIL(std::invalid_argument, kNumberPrefix, "' can't convert to juce::Colour.");
}

int AttributeValue::ToInt() const
{
    const std::int64_t value = ToInt64();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw std::out_of_range(
            Compose(kValuePrefix, MessageText(Payload(std::in_place_index<1>, value)), "' doesn't fit in an int."));
    return static_cast<int>(value);
}

unsigned AttributeValue::ToUnsigned() const
{
    const std::uint64_t value = ToUInt64();
    if (value > std::numeric_limits<unsigned>::max())
        throw std::out_of_range(
            Compose(kValuePrefix, MessageText(Payload(std::in_place_index<2>, value)), "' doesn't fit in an unsigned."));
    return static_cast<unsigned>(value);
}

float AttributeValue::ToFloat() const
{
    const double value = ToDouble();
    // Bounds included; written so that not-a-number fails too.
    if (!(value >= -static_cast<double>(FLT_MAX) && value <= static_cast<double>(FLT_MAX)))
        throw std::out_of_range(
            Compose(kValuePrefix, MessageText(Payload(std::in_place_index<3>, value)), "' doesn't fit in a float."));
    return static_cast<float>(value);
}

std::string AttributeValue::ToString() const
{
    return MessageText(mPayload);
}

bool AttributeValue::operator==(const AttributeValue& other) const
{
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<0>(mPayload) == other.ToBool();
    case Kind::Int64:
        return std::get<1>(mPayload) == other.ToInt64();
    case Kind::UInt64:
        return std::get<2>(mPayload) == other.ToUInt64();
    case Kind::Double:
        return std::get<3>(mPayload) == other.ToDouble();
    case Kind::String:
    case Kind::StringRef:
        return ToText() == other.ToText();
    case Kind::Colour:
        break;
    }
    return std::get<6>(mPayload).getARGB() == other.ToColour().getARGB();
}

#undef NORVANE_ATTRIBUTE_FAIL

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
