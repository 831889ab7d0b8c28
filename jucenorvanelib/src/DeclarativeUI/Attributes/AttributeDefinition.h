// AttributeDefinition: one named attribute of a class's AttributeTable, with AttributeType, the
// declared type of the attribute.
//
// The getter and setter receive the holder (the object whose attribute is read or written) and
// reach the owner object from it; the table's builders (AttributeTable::AddMember and the others)
// write them. The parser turns attribute text of a special syntax into a value; the builders of
// AttributeTable leave it empty, and nothing here calls it.
//
// Threading: definitions belong to tables that are read-only once built.
#pragma once

#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class AttributesHolder;

// The declared type of an attribute, with the value kinds that belong to it:
// Bool - Bool, Int - Int64, Unsigned - UInt64, Float - Double, String - String and StringRef,
// Colour - Colour.
enum class AttributeType : std::int32_t
{
    Bool = 0,
    Int = 1,
    Unsigned = 2,
    Float = 3,
    String = 4,
    Colour = 5,
};

// The attribute type that a value of this kind belongs to.
AttributeType AttributeTypeOf(AttributeValue::Kind kind);

struct AttributeDefinition
{
    using Getter = std::function<AttributeValue(const AttributesHolder&)>;
    using Setter = std::function<void(AttributesHolder&, const AttributeValue&)>;
    // (attribute text, owner name) -> value; the owner name is for the parser's error messages.
    using Parser = std::function<AttributeValue(const std::string&, const std::string&)>;

    // A definition with no functions and no flags; the builders fill in the rest.
    AttributeDefinition(AttributeType attributeType, AttributeValue defaultAttributeValue)
        : type(attributeType), defaultValue(std::move(defaultAttributeValue))
    {
    }

    AttributeType type;
    AttributeValue defaultValue;
    Getter getter;
    Setter setter;
    Parser parser;
    // The components' attribute slots refuse to set it.
    bool readOnly : 1 = false;
    // CopyAttributesFrom skips it.
    bool notCopied : 1 = false;
    // An image path kept in the component's image map (AttributeTable::AddStringAttribute).
    bool isImage : 1 = false;
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
