// ContentLoader: parameter mappings (mapping tables, mapping attributes and versioned mappings).
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/math/mapping/PotardMappingFactory.h"
#include "basictools/math/mapping/TablePotardMapping.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/stlutils/StlUtils.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace Norvane::WrapperLib {

namespace {

std::string AttributeValue(const xml_tools::Node* element, std::string_view name)
{
    const xml_tools::Attribute* attribute = element->first_attribute(name.data(), name.size());
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// C atoi: the decimal integer at the start of the text after blanks, 0 when there is none.
int32_t LeadingInteger(const std::string& text)
{
    try
    {
        return stlutils::StoI(text);
    }
    catch (const std::invalid_argument&)
    {
        return 0;
    }
}

// The numbers of a "values" text: "f", ",", blank and tab separate; anything else starts a number.
std::vector<float> ReadTableValues(const std::string& tableName, const std::string& text)
{
    std::vector<float> values;
    size_t position = 0;
    while (position < text.size())
    {
        const char c = text[position];
        if (c == 'f' || c == ',' || c == ' ' || c == '\t')
        {
            ++position;
            continue;
        }
        const std::string_view rest = std::string_view(text).substr(position);
        size_t used = 0;
        try
        {
            values.push_back(stlutils::StoF(rest, &used));
        }
        catch (const std::invalid_argument&)
        {
            NORVANE_THROW("mapping-table '" + tableName + "': Can't convert value to float: " + std::string(rest));
        }
        position += used;
    }
    return values;
}

} // namespace

ContentLoader::MappingAttributes ContentLoader::MappingAttributes::FromElement(const xml_tools::Node* element)
{
    MappingAttributes attributes;
    attributes.mElementName.assign(element->name(), element->name_size());
    attributes.mMapping = AttributeValue(element, "mapping");
    attributes.mMappingMin = AttributeValue(element, "mapping-min");
    attributes.mMappingMax = AttributeValue(element, "mapping-max");
    attributes.mMappingPrecision = AttributeValue(element, "mapping-precision");
    attributes.mMappingPrecisionFinetune = AttributeValue(element, "mapping-precision-finetune");
    attributes.mMappingFlipped = AttributeValue(element, "mapping-flipped");
    attributes.mMappingTable = AttributeValue(element, "mapping-table");
    return attributes;
}

void ContentLoader::ReadMappingTables(xml_tools::Node* node, ParsingContext& context)
{
    for (xml_tools::Node* table = node->first_node("mapping-table"); table; table = table->next_sibling("mapping-table"))
    {
        const std::string name = xml_tools::GetRequiredAttribute(table, "name");
        const std::string text = xml_tools::GetRequiredAttribute(table, "values");
        std::vector<float> values = ReadTableValues(name, text);
        if (context.mDescriptors)
            context.mDescriptors->AddCustomMapping(
                name, std::make_unique<MappingTools::TablePotardMapping>(std::move(values)));
    }
}

void ContentLoader::ReadMappingAttributes(std::optional<MappingTools::MappedRange>& mapping,
                                          const MappingAttributes& attributes, const std::string& paramName,
                                          ParsingContext& context)
{
    MappingTools::MappedRange range;
    if (!attributes.mMapping.empty() || !attributes.mMappingMin.empty() || !attributes.mMappingMax.empty())
    {
        if (!attributes.mMappingTable.empty())
            NORVANE_THROW("mapping-table is not compatible with mapping, mapping-min, and mapping-max.");
        const std::string curve = attributes.mMapping.empty() ? std::string("linear") : attributes.mMapping;
        if (context.mLoader)
            range = context.mLoader->CreateMapping(curve, context);
        else
            MappingTools::CreatePotardMapping(range, curve);

        // A plain-units curve gives the parameter's values itself: its range is not used.
        if (!range.IsAbsolute())
        {
            if (attributes.mMappingMin.empty())
                NORVANE_THROW(paramName + ": Attribute (mapping-min) required not defined");
            if (attributes.mMappingMax.empty())
                NORVANE_THROW(paramName + ": Attribute (mapping-max) required not defined");
            const double min = ArithmeticExpression::Evaluate(attributes.mMappingMin, context.mNumericConstants);
            const double max = ArithmeticExpression::Evaluate(attributes.mMappingMax, context.mNumericConstants);
            range.SetRange(static_cast<float>(min), static_cast<float>(max));
        }
    }
    else if (!attributes.mMappingTable.empty())
    {
        const MappingTools::TablePotardMapping* table =
            context.mDescriptors ? context.mDescriptors->FindCustomMapping(attributes.mMappingTable) : nullptr;
        if (!table)
            NORVANE_THROW("mapping-table '" + attributes.mMappingTable + "' not found.");
        range = MappingTools::MappedRange(*table); // range = the table's first and last values
    }
    else
    {
        mapping.reset();
        return;
    }

    if (!attributes.mMappingPrecision.empty())
    {
        const int32_t precision = LeadingInteger(attributes.mMappingPrecision);
        range.SetPrecision(precision);
        range.SetPrecisionFineTune(attributes.mMappingPrecisionFinetune.empty()
                                       ? precision
                                       : LeadingInteger(attributes.mMappingPrecisionFinetune));
    }
    if (!attributes.mMappingFlipped.empty())
        range.SetFlipped(xml_tools::ParseBool(attributes.mMappingFlipped, "mapping-flipped", attributes.mElementName));
    mapping = std::move(range);
}

void ContentLoader::ReadMappingNode(std::optional<MappingTools::MappedRange>& mapping, const xml_tools::Node* element,
                                    const std::string& paramName, ParsingContext& context)
{
    ReadMappingAttributes(mapping, MappingAttributes::FromElement(element), paramName, context);
}

void ContentLoader::ReadParamMappings(const xml_tools::Node* paramElement, const MappingAttributes& attributes,
                                      ParamDescriptor& descriptor, ParsingContext& context)
{
    const std::string& paramName = descriptor.mName;
    std::optional<MappingTools::MappedRange> own;
    ReadMappingAttributes(own, attributes, paramName, context);
    if (own)
    {
        descriptor.mMapping = std::move(*own);
        if (paramElement->first_node("mapping"))
            NORVANE_THROW(paramName + ": can't have <mapping> child node if the param already has mapping attributes");
        return;
    }

    bool appended = false;
    for (const xml_tools::Node* child = paramElement->first_node("mapping"); child;
         child = child->next_sibling("mapping"))
    {
        const xml_tools::Attribute* versionAttribute = child->first_attribute("version");
        if (!versionAttribute)
            NORVANE_THROW(paramName + ": Attribute (version) required not defined");
        const stlutils::Version version = stlutils::ParseVersion(stlutils::ReplaceConstantNames(
            std::string(versionAttribute->value(), versionAttribute->value_size()), context.mStringConstants));

        std::optional<MappingTools::MappedRange> range;
        ReadMappingNode(range, child, paramName, context);
        if (!range)
            NORVANE_THROW(paramName + ": missing mapping info in <mapping> child node.");

        auto& entries = descriptor.mVersionedValues;
        if (!entries.empty() && !stlutils::VersionLessOrEqual(entries.back().mVersion, version))
            NORVANE_THROW("Versionned mappings must be ordered by version number");
        VersionedValueEntry entry;
        entry.mVersion = version;
        entry.mMapping = std::move(*range);
        entries.push_back(std::move(entry));
        appended = true;
    }
    if (appended)
        descriptor.mMapping = descriptor.mVersionedValues.back().mMapping;
}

} // namespace Norvane::WrapperLib
