#include "jucenorvanelib/src/Utils/XMLUtils.h"

#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace Norvane::JuceNorvaneLib {

namespace {

std::string_view NameOf(const xml_tools::Attribute& attribute)
{
    return std::string_view(attribute.name(), attribute.name_size());
}

std::string ValueOf(const xml_tools::Attribute& attribute)
{
    return std::string(attribute.value(), attribute.value_size());
}

[[noreturn]] void ThrowMissing(const std::string& name, const std::string& context)
{
    const std::string prefix = context.empty() ? std::string() : context + ": ";
    NORVANE_THROW(prefix + "Attribute (" + name + ") required not defined");
}

template <typename T>
std::string NumberText(T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return Norvane::stlutils::FixedText(value);
    else
        return std::to_string(+value); // unary + prints unsigned char and bool as numbers
}

// Converts per the reader's type. The double is checked against the intermediate integer first:
// converting a value outside it is undefined (x86 gives INT_MIN for 3e9 as int, which would then
// pass the bound). Such a value, or one that is not finite, is reported as too big.
template <typename T>
bool Convert(double evaluated, T& value)
{
    if (!std::isfinite(evaluated))
        return false;
    const double truncated = std::trunc(evaluated);
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, unsigned char>)
    {
        if (truncated < -2147483648.0 || truncated > 2147483647.0)
            return false;
        value = static_cast<T>(static_cast<int32_t>(truncated)); // unsigned char keeps the low 8 bits
    }
    else if constexpr (std::is_same_v<T, unsigned>)
    {
        if (truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0)
            return false;
        value = static_cast<unsigned>(static_cast<uint64_t>(static_cast<int64_t>(truncated)));
    }
    else if constexpr (std::is_same_v<T, std::size_t>)
    {
        // From 2^63 up the value converts exactly; a negative one wraps modulo 2^64 through a signed
        // 64-bit integer (never straight from a negative double, which is undefined).
        if (truncated < -9223372036854775808.0 || truncated >= 18446744073709551616.0)
            return false;
        value = truncated >= 9223372036854775808.0 ? static_cast<std::size_t>(truncated)
                                                   : static_cast<std::size_t>(static_cast<int64_t>(truncated));
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        value = static_cast<float>(evaluated);
        if (!std::isfinite(value))
            return false;
    }
    else if constexpr (std::is_same_v<T, double>)
        value = evaluated;
    else
    {
        static_assert(std::is_same_v<T, bool>, "unsupported attribute type");
        value = evaluated != 0.0;
    }
    return true;
}

template <typename T>
T ReadNumber(const xml_tools::Attribute& attribute, const std::string& name, const DoubleConstants& constants,
             T maximum, const std::string& errorPrefix)
{
    const double evaluated = ArithmeticExpression::Evaluate(ValueOf(attribute), constants);
    T value{};
    const bool fits = Convert<T>(evaluated, value);
    if (!fits || value > maximum)
        NORVANE_THROW(errorPrefix + "attribute " + name + " too big: " +
                      (fits ? NumberText<T>(value) : Norvane::stlutils::FixedText(evaluated)) + " (max " + NumberText<T>(maximum) + ")");
    return value;
}

const DoubleConstants& NoConstants()
{
    static const DoubleConstants empty;
    return empty;
}

const xml_tools::Attribute* FindPrefixed(const xml_tools::Node* node, std::string_view prefix, std::string_view name)
{
    if (name.empty())
        return node->first_attribute();
    for (const xml_tools::Attribute* attribute = node->first_attribute(); attribute;
         attribute = attribute->next_attribute())
    {
        const std::string_view candidate = NameOf(*attribute);
        if (candidate.size() == prefix.size() + name.size() && candidate.starts_with(prefix) &&
            candidate.ends_with(name))
            return attribute;
    }
    return nullptr;
}

bool HasPrefix(const xml_tools::Node* node, std::string_view prefix)
{
    if (!node)
        return false;
    for (const xml_tools::Attribute* attribute = node->first_attribute(); attribute;
         attribute = attribute->next_attribute())
        if (NameOf(*attribute).starts_with(prefix))
            return true;
    return false;
}

} // namespace

// ----- lookup -----

const xml_tools::Attribute* GetAttribute(const std::string& name, const xml_tools::Node* element,
                                         const xml_tools::Node* fallback)
{
    if (!element)
        NORVANE_THROW("Node null when accessing to attribute " + name);
    const char* attributeName = name.empty() ? nullptr : name.data();
    if (const auto* attribute = element->first_attribute(attributeName, name.size()))
        return attribute;
    return fallback ? fallback->first_attribute(attributeName, name.size()) : nullptr;
}

const xml_tools::Attribute* GetPrefixedAttribute(const std::string& name, const std::string& prefix,
                                                 const xml_tools::Node* element, const xml_tools::Node* fallback)
{
    if (!element)
        NORVANE_THROW("Node null when accessing to attribute " + prefix + name);
    if (const auto* attribute = FindPrefixed(element, prefix, name))
        return attribute;
    return fallback ? FindPrefixed(fallback, prefix, name) : nullptr;
}

bool HasAttributeWithPrefix(const std::string& prefix, const xml_tools::Node* element,
                            const xml_tools::Node* fallback)
{
    return HasPrefix(element, prefix) || HasPrefix(fallback, prefix);
}

NamedRange<xml_tools::Node> ChildrenNamed(const xml_tools::Node& element, const std::string& name)
{
    return NamedRange<xml_tools::Node>(element.first_node(name.empty() ? nullptr : name.data(), name.size()), name);
}

NamedRange<xml_tools::Attribute> AttributesNamed(const xml_tools::Node& element, const std::string& name)
{
    return NamedRange<xml_tools::Attribute>(
        element.first_attribute(name.empty() ? nullptr : name.data(), name.size()), name);
}

xml_tools::Node* FirstChildNamed(const xml_tools::Node& element, const std::string& name)
{
    const auto range = ChildrenNamed(element, name);
    const auto first = range.begin();
    return first == range.end() ? nullptr : &*first;
}

// ----- texts -----

std::string GetRequiredStringAttribute(const std::string& name, const xml_tools::Node* element,
                                       const xml_tools::Node* fallback, const std::string& context)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    if (!attribute)
        ThrowMissing(name, context);
    return ValueOf(*attribute);
}

std::string GetStringAttribute(const std::string& name, const xml_tools::Node* element,
                               const xml_tools::Node* fallback, const std::string& defaultValue)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    return attribute ? ValueOf(*attribute) : defaultValue;
}

// ----- booleans -----

bool GetBoolAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                      bool defaultValue)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    return attribute ? xml_tools::ParseBool(ValueOf(*attribute), name, name) : defaultValue;
}

bool GetBoolAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                      bool defaultValue, const DoubleConstants& constants)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    return attribute ? xml_tools::GetAttribute(attribute, name, constants) : defaultValue;
}

bool GetElementBoolAttribute(const std::string& name, const xml_tools::Node& element, bool defaultValue,
                             const DoubleConstants& constants)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, &element, nullptr);
    return attribute ? xml_tools::GetAttribute(attribute, std::string(element.name(), element.name_size()), constants)
                     : defaultValue;
}

// ----- numbers -----

std::optional<double> EvaluateAttribute(const std::string& name, const xml_tools::Node* element,
                                        const xml_tools::Node* fallback)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    if (!attribute)
        return std::nullopt;
    return ArithmeticExpression::Evaluate(ValueOf(*attribute), NoConstants());
}

template <typename T>
T GetRequiredBoundedAttribute(const std::string& name, const xml_tools::Node* element,
                              const xml_tools::Node* fallback, const DoubleConstants& constants,
                              const std::string& context, T maximum)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    if (!attribute)
        ThrowMissing(name, context);
    return ReadNumber<T>(*attribute, name, constants, maximum, context + ": ");
}

template <typename T>
T GetRequiredBoundedAttribute(const std::string& name, const xml_tools::Node* element, const std::string& context,
                              T maximum)
{
    return GetRequiredBoundedAttribute<T>(name, element, nullptr, NoConstants(), context, maximum);
}

template <typename T>
T GetBoundedAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                      T defaultValue, const DoubleConstants& constants, T maximum)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    return attribute ? ReadNumber<T>(*attribute, name, constants, maximum, "") : defaultValue;
}

template <typename T>
T GetBoundedAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                      T defaultValue, T maximum)
{
    return GetBoundedAttribute<T>(name, element, fallback, defaultValue, NoConstants(), maximum);
}

template <typename T>
std::optional<T> GetOptionalBoundedAttribute(const std::string& name, const xml_tools::Node* element,
                                             const xml_tools::Node* fallback, const DoubleConstants& constants,
                                             T maximum)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    if (!attribute)
        return std::nullopt;
    return ReadNumber<T>(*attribute, name, constants, maximum, "");
}

template <typename T>
std::optional<T> GetOptionalBoundedAttribute(const std::string& name, const std::string& prefix,
                                             const xml_tools::Node* element, const xml_tools::Node* fallback,
                                             const DoubleConstants& constants, T maximum)
{
    const xml_tools::Attribute* attribute = GetPrefixedAttribute(name, prefix, element, fallback);
    if (!attribute)
        return std::nullopt;
    return ReadNumber<T>(*attribute, name, constants, maximum, "");
}

#define KESTREL_INSTANTIATE_BOUNDED_READERS(T)                                                                      \
    template T GetRequiredBoundedAttribute<T>(const std::string&, const xml_tools::Node*, const xml_tools::Node*,   \
                                              const DoubleConstants&, const std::string&, T);                       \
    template T GetRequiredBoundedAttribute<T>(const std::string&, const xml_tools::Node*, const std::string&, T);   \
    template T GetBoundedAttribute<T>(const std::string&, const xml_tools::Node*, const xml_tools::Node*, T,        \
                                      const DoubleConstants&, T);                                                   \
    template T GetBoundedAttribute<T>(const std::string&, const xml_tools::Node*, const xml_tools::Node*, T, T);    \
    template std::optional<T> GetOptionalBoundedAttribute<T>(const std::string&, const xml_tools::Node*,            \
                                                             const xml_tools::Node*, const DoubleConstants&, T);    \
    template std::optional<T> GetOptionalBoundedAttribute<T>(const std::string&, const std::string&,                \
                                                             const xml_tools::Node*, const xml_tools::Node*,        \
                                                             const DoubleConstants&, T);

KESTREL_INSTANTIATE_BOUNDED_READERS(int)
KESTREL_INSTANTIATE_BOUNDED_READERS(unsigned)
KESTREL_INSTANTIATE_BOUNDED_READERS(std::size_t)
KESTREL_INSTANTIATE_BOUNDED_READERS(unsigned char)
KESTREL_INSTANTIATE_BOUNDED_READERS(float)
KESTREL_INSTANTIATE_BOUNDED_READERS(double)
KESTREL_INSTANTIATE_BOUNDED_READERS(bool)

#undef KESTREL_INSTANTIATE_BOUNDED_READERS

} // namespace Norvane::JuceNorvaneLib
