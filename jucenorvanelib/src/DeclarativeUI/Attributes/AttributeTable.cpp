#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeTable.h"

#include <stdexcept>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

AttributeType AttributeTypeOf(AttributeValue::Kind kind)
{
    switch (kind)
    {
    case AttributeValue::Kind::Bool:
        return AttributeType::Bool;
    case AttributeValue::Kind::Int64:
        return AttributeType::Int;
    case AttributeValue::Kind::UInt64:
        return AttributeType::Unsigned;
    case AttributeValue::Kind::Double:
        return AttributeType::Float;
    case AttributeValue::Kind::String:
    case AttributeValue::Kind::StringRef:
        return AttributeType::String;
    case AttributeValue::Kind::Colour:
        break;
    }
    return AttributeType::Colour;
}

namespace AttributeOwner {

void RepaintIfComponent(AttributesHolder& holder)
{
    if (auto* component = dynamic_cast<juce::Component*>(&holder))
        component->repaint();
}

void ThrowNullNested(std::string_view attributeName)
{
    std::string message = "attribute ";
    message.append(attributeName).append(": nested attribute holder is null.");
    throw std::logic_error(message);
}

} // namespace AttributeOwner

const AttributeDefinition& AttributeTable::GetAttributeDefinition(std::string_view attributeName) const
{
    if (const AttributeDefinition* definition = FindAttributeDefinition(attributeName))
        return *definition;
    std::string message = "attribute ";
    message.append(attributeName).append(" not found.");
    throw std::out_of_range(message);
}

const AttributeDefinition* AttributeTable::FindAttributeDefinition(std::string_view attributeName) const noexcept
{
    const auto found = definitions.find(attributeName);
    return found == definitions.end() ? nullptr : &found->second;
}

AttributeTable& AttributeTable::Add(std::string_view attributeName, AttributeDefinition definition)
{
    if (const auto found = definitions.find(attributeName); found != definitions.end())
        found->second = std::move(definition);
    else
        definitions.emplace(std::string(attributeName), std::move(definition));
    return *this;
}

AttributeTable& AttributeTable::AddComponentFunctions(std::string_view attributeName,
                                                      std::function<bool(const juce::Component&)> getter,
                                                      std::function<void(juce::Component&, bool)> setter,
                                                      bool defaultValue)
{
    AttributeDefinition definition{AttributeType::Bool, AttributeValue(defaultValue)};
    definition.getter = [getter = std::move(getter)](const AttributesHolder& holder) {
        return AttributeValue(getter(dynamic_cast<const juce::Component&>(holder)));
    };
    definition.setter = [setter = std::move(setter)](AttributesHolder& holder, const AttributeValue& value) {
        juce::Component& component = dynamic_cast<juce::Component&>(holder);
        setter(component, value.ToBool());
    };
    return Add(attributeName, std::move(definition));
}

AttributeTable& AttributeTable::AddAttribute(std::string_view attributeName, AttributeValue value)
{
    AttributeDefinition definition{AttributeTypeOf(value.GetKind()), value};
    definition.getter = [value](const AttributesHolder&) { return value; };
    definition.setter = [](AttributesHolder&, const AttributeValue&) {};
    definition.readOnly = true;
    definition.notCopied = true;
    return Add(attributeName, std::move(definition));
}

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
