#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributesHolder.h"

#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeTable.h"

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

void AttributesHolder::CopyAttributesFrom(const AttributesHolder& source)
{
    const AttributeTable& table = GetAttributeSchema();
    const AttributeTable& sourceTable = source.GetAttributeSchema();
    // One class: the same definition reads both objects, so no name is looked up.
    const bool sameClass = &table == &sourceTable;

    for (const auto& [attributeName, definition] : table.definitions)
    {
        if (definition.notCopied)
            continue;

        const AttributeDefinition* sourceDefinition = &definition;
        if (!sameClass)
        {
            sourceDefinition = sourceTable.FindAttributeDefinition(attributeName);
            if (sourceDefinition == nullptr || sourceDefinition->type != definition.type)
                continue;
        }

        const AttributeValue value = sourceDefinition->getter(source);
        const AttributeValue current = definition.getter(*this);
        if (value.HasSameKindAs(current) && value == current)
            continue;
        definition.setter(*this, value);
    }
}

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
