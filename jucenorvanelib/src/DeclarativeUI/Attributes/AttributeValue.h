// AttributeValue: the value of one named attribute as it travels between an attribute holder
// (AttributesHolder) and whoever reads or writes that attribute by name: the components' attribute
// slots, the copy of attributes between components, actions and widgets.
//
// A small tagged value, always one of seven kinds (there is no empty state):
//   Bool, Int64, UInt64, Double, String (owned text), StringRef (text living elsewhere), Colour.
// Kinds are made implicitly from bool, int / std::int64_t, unsigned / std::uint64_t, float / double,
// std::string / string_view / C string (all copied or moved into a String) and juce::Colour; a
// StringRef is made on purpose with AttributeValue::Ref(text).
//
// Conversions between kinds follow fixed rules: a kind that cannot convert at all throws
// std::invalid_argument, a number that does not fit throws std::out_of_range, both with fixed texts
// that show the value ("Attribute value '2147483648' doesn't fit in an int."). Numbers in those
// texts are formatted in the C locale whatever the process locale is. No conversion parses text or
// formats numbers, except ToString() which formats on purpose.
//
// Lifetime: a StringRef only points at its text. Getters hand out references to members of the
// holder and slots pass their argument this way, so a value is never kept past the call that
// received it.
//
// Cost: conversions that succeed allocate nothing; only a failure builds its message. Copying a
// value copies the text of a String and only the pointer of a StringRef.
//
// Threading: a plain value type; no shared state.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class AttributeValue
{
public:
    // The kind's index is the position of its payload in the variant below.
    enum class Kind : std::uint8_t
    {
        Bool = 0,
        Int64 = 1,
        UInt64 = 2,
        Double = 3,
        String = 4,
        StringRef = 5,
        Colour = 6,
    };

    AttributeValue(bool value) : mPayload(std::in_place_index<0>, value) {}
    AttributeValue(int value) : mPayload(std::in_place_index<1>, static_cast<std::int64_t>(value)) {}
    AttributeValue(long value) : mPayload(std::in_place_index<1>, static_cast<std::int64_t>(value)) {}
    AttributeValue(long long value) : mPayload(std::in_place_index<1>, static_cast<std::int64_t>(value)) {}
    AttributeValue(unsigned value) : mPayload(std::in_place_index<2>, static_cast<std::uint64_t>(value)) {}
    AttributeValue(unsigned long value) : mPayload(std::in_place_index<2>, static_cast<std::uint64_t>(value)) {}
    AttributeValue(unsigned long long value)
        : mPayload(std::in_place_index<2>, static_cast<std::uint64_t>(value))
    {
    }
    AttributeValue(float value) : mPayload(std::in_place_index<3>, static_cast<double>(value)) {}
    AttributeValue(double value) : mPayload(std::in_place_index<3>, value) {}
    AttributeValue(std::string text) : mPayload(std::in_place_index<4>, std::move(text)) {}
    AttributeValue(std::string_view text) : mPayload(std::in_place_index<4>, text) {}
    // Without it a string literal would pick the bool constructor.
    AttributeValue(const char* text) : mPayload(std::in_place_index<4>, text) {}
    AttributeValue(juce::Colour colour) : mPayload(std::in_place_index<6>, colour) {}

    // A StringRef to `text`, which must outlive the value and every copy of it.
    static AttributeValue Ref(const std::string& text) { return AttributeValue(&text); }
    static AttributeValue Ref(const std::string&&) = delete;

    Kind GetKind() const { return static_cast<Kind>(mPayload.index()); }
    bool IsString() const { return GetKind() == Kind::String || GetKind() == Kind::StringRef; }
    // Same kind, the two string kinds counting as one: the test before comparing two values.
    bool HasSameKindAs(const AttributeValue& other) const;

    // The implicit conversions; each has a named form, which is what the code of this library calls.
    operator bool() const { return ToBool(); }
    operator std::int64_t() const { return ToInt64(); }
    operator std::uint64_t() const { return ToUInt64(); }
    operator double() const { return ToDouble(); }
    operator const std::string&() const { return ToText(); }
    operator std::string_view() const { return ToText(); }
    operator juce::Colour() const { return ToColour(); }

    bool ToBool() const;
    std::int64_t ToInt64() const;
    std::uint64_t ToUInt64() const;
    double ToDouble() const;
    // The text of a string kind (no formatting; numbers and colours throw).
    const std::string& ToText() const;
    juce::Colour ToColour() const;

    // Range-checked narrowings after the 64-bit or double conversion above.
    int ToInt() const;
    unsigned ToUnsigned() const;
    float ToFloat() const;

    // The value as text, whatever its kind: the text of a string kind, otherwise the form shown in
    // the failure messages ("1", "-3", "2.500000", "FF336699"). Allocates.
    std::string ToString() const;

    // The left operand's kind decides: the right one is converted to it (and throws as that
    // conversion does when it cannot). Callers check HasSameKindAs first.
    bool operator==(const AttributeValue& other) const;

private:
    explicit AttributeValue(const std::string* text) : mPayload(std::in_place_index<5>, text) {}

    std::variant<bool, std::int64_t, std::uint64_t, double, std::string, const std::string*, juce::Colour> mPayload;
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
