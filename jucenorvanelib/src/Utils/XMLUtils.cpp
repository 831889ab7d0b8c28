#include "jucenorvanelib/src/Utils/XMLUtils.h"

#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace Norvane::JuceNorvaneLib::XMLUtils {

namespace {

std::string AttributeText(const xml_tools::Attribute& attribute)
{
    return std::string(attribute.value(), attribute.value_size());
}

[[noreturn]] void ThrowMissing(const std::string& name, const std::string& context)
{
    const std::string prefix = context.empty() ? std::string() : context + ": ";
    NORVANE_THROW(prefix + "Attribute (" + name + ") required not defined");
}

// printf's "%f" (fixed, six decimals) in the C locale.
std::string FixedText(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// Truncation toward zero into a 64-bit integer; NaN gives 0 and values beyond the range saturate,
// so a wild expression cannot make the conversion undefined.
int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

template <typename T>
struct Converted
{
    T value;
    bool tooBig;
    std::string valueText;
    std::string maximumText;
};

template <typename T>
Converted<T> Convert(double evaluated, T maximum);

template <>
Converted<int> Convert<int>(double evaluated, int maximum)
{
    const int64_t truncated = TruncateToInt64(evaluated);
    const int value = static_cast<int>(std::max<int64_t>(truncated, std::numeric_limits<int>::min()));
    return {value, truncated > maximum, std::to_string(truncated), std::to_string(maximum)};
}

template <>
Converted<uint32_t> Convert<uint32_t>(double evaluated, uint32_t maximum)
{
    const auto value = static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(evaluated)));
    return {value, value > maximum, std::to_string(value), std::to_string(maximum)};
}

template <>
Converted<float> Convert<float>(double evaluated, float maximum)
{
    const auto value = static_cast<float>(evaluated);
    return {value, value > maximum, FixedText(value), FixedText(maximum)};
}

template <typename T>
T Evaluate(const xml_tools::Attribute& attribute, const std::string& name, const DoubleConstants& constants,
           T maximum, const std::string& errorPrefix)
{
    const Converted<T> converted = Convert<T>(ArithmeticExpression::Evaluate(AttributeText(attribute), constants),
                                              maximum);
    if (converted.tooBig)
        NORVANE_THROW(errorPrefix + "attribute " + name + " too big: " + converted.valueText + " (max " +
                      converted.maximumText + ")");
    return converted.value;
}

} // namespace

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

xml_tools::Node* FirstChildNamed(const xml_tools::Node& element, const std::string& name)
{
    for (xml_tools::Node* child = element.first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element &&
            (name.empty() || std::string_view(child->name(), child->name_size()) == name))
            return child;
    return nullptr;
}

template <typename T>
T GetOptionalAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                       T defaultValue, const DoubleConstants& constants, T maximum)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    if (!attribute)
        return defaultValue;
    return Evaluate<T>(*attribute, name, constants, maximum, "");
}

template <typename T>
T GetRequiredAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                       const DoubleConstants& constants, const std::string& context, T maximum)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    if (!attribute)
        ThrowMissing(name, context);
    return Evaluate<T>(*attribute, name, constants, maximum, context + ": ");
}

template int GetOptionalAttribute<int>(const std::string&, const xml_tools::Node*, const xml_tools::Node*, int,
                                       const DoubleConstants&, int);
template uint32_t GetOptionalAttribute<uint32_t>(const std::string&, const xml_tools::Node*, const xml_tools::Node*,
                                                 uint32_t, const DoubleConstants&, uint32_t);
template float GetOptionalAttribute<float>(const std::string&, const xml_tools::Node*, const xml_tools::Node*, float,
                                           const DoubleConstants&, float);
template uint32_t GetRequiredAttribute<uint32_t>(const std::string&, const xml_tools::Node*, const xml_tools::Node*,
                                                 const DoubleConstants&, const std::string&, uint32_t);
template float GetRequiredAttribute<float>(const std::string&, const xml_tools::Node*, const xml_tools::Node*,
                                           const DoubleConstants&, const std::string&, float);

int GetIntAttributeWithMax(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                           int defaultValue, int maximum, const DoubleConstants& constants)
{
    return GetOptionalAttribute<int>(name, element, fallback, defaultValue, constants, maximum);
}

std::string GetOptionalStringAttribute(const DeclarativeUI::BasicShared& shared, const std::string& name,
                                       const xml_tools::Node* element, const xml_tools::Node* fallback,
                                       const std::string& defaultValue)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    return attribute ? shared.SubstituteConstants(AttributeText(*attribute)) : defaultValue;
}

std::string GetRequiredAttribute(const DeclarativeUI::BasicShared& shared, const std::string& name,
                                 const xml_tools::Node* element, const xml_tools::Node* fallback,
                                 const std::string& context)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    if (!attribute)
        ThrowMissing(name, context);
    return shared.SubstituteConstants(AttributeText(*attribute));
}

bool GetBoolAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                      const DoubleConstants& constants)
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    if (!attribute)
        NORVANE_THROW("Attribute empty for node " + name);
    return xml_tools::GetAttribute(attribute, std::string(element->name(), element->name_size()), constants);
}

bool GetOptionalBoolAttribute(const std::string& name, const xml_tools::Node* element,
                              const xml_tools::Node* fallback, const DoubleConstants& constants, bool defaultValue)
{
    if (!GetAttribute(name, element, fallback))
        return defaultValue;
    return GetBoolAttribute(name, element, fallback, constants);
}

} // namespace Norvane::JuceNorvaneLib::XMLUtils
