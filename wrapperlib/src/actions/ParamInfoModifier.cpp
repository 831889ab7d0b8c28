#include "wrapperlib/src/actions/ParamInfoModifier.h"

#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/actions/IParamActionHost.h"

#include <cmath>

namespace Norvane::WrapperLib {

namespace {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;

std::optional<float> ReadDecimalAttribute(const xml_tools::Node& element, const char* name)
{
    const xml_tools::Attribute* attribute = element.first_attribute(name);
    if (!attribute)
        return std::nullopt;
    return stlutils::StoF(std::string(attribute->value(), attribute->value_size()));
}

} // namespace

std::unique_ptr<ParamInfoModifier> ParamInfoModifier::Create(xml_tools::Node& element,
                                                             const ParamIdResolverFunction& resolver,
                                                             IParamActionHost& host,
                                                             JuceNorvaneLib::DeclarativeUI::SShared& shared)
{
    const auto sourceId =
        static_cast<uint32_t>(resolver(shared.GetRequiredAttribute("src", &element, nullptr, "")));
    const auto destinationId =
        static_cast<uint32_t>(resolver(shared.GetRequiredAttribute("dest", &element, nullptr, "")));

    // The mapping attributes read as the content file's do, over the actions file's constants and
    // the mapping tables of the destination's instrument.
    const auto instrumentId = static_cast<int32_t>(
        host.GetParametersModifier().GetSlotInstrumentId(GetSlotOfParamId(destinationId)));
    ContentLoader::ParsingContext context(InstrumentParamDescArray::GetInstance()->FindOrNull(instrumentId), nullptr);
    for (const auto& [name, value] : shared.GetDoubleConstants())
        context.mNumericConstants[name] = value;
    for (const auto& [name, value] : shared.GetStringConstants())
        context.mStringConstants[name] = value;

    std::vector<ParamInfoVariant> variants;
    for (xml_tools::Node* child = element.first_node(); child; child = child->next_sibling())
    {
        const std::string tag(child->name(), child->name_size());
        if (tag != "child")
            NORVANE_THROW("[DISCRETE PARAM CONVERTER] Unknown node " + tag);

        ParamInfoVariant variant;
        variant.mTitle = shared.GetRequiredAttribute("name", child, nullptr, "");
        variant.mResetOnChange = child->first_attribute("reset_on_change") != nullptr;
        ContentLoader::ReadMappingNode(variant.mMapping, child, variant.mTitle, context);

        const std::optional<float> mappedDefault = ReadDecimalAttribute(*child, "defaultvalmapped");
        const std::optional<float> normalisedDefault = ReadDecimalAttribute(*child, "defaultvalnorm");
        if (mappedDefault && normalisedDefault)
            NORVANE_THROW("Param " + variant.mTitle + ": can't have both defaultvalnorm and defaultvalmapped.");
        if (mappedDefault)
        {
            if (!variant.mMapping)
                NORVANE_THROW("Param " + variant.mTitle + ": can't defaultvalmapped without a mapping.");
            variant.mDefaultValue = variant.mMapping->MapInverse(*mappedDefault);
        }
        else if (normalisedDefault)
            variant.mDefaultValue = normalisedDefault;

        if (const xml_tools::Attribute* unit = child->first_attribute("unit"))
            variant.mUnit = std::string(unit->value(), unit->value_size());
        variants.push_back(std::move(variant));
    }

    std::unique_ptr<ParamInfoModifier> modifier(
        new ParamInfoModifier(std::move(variants), host, sourceId, destinationId));
    host.GetParamManager().AddParamListener(sourceId, modifier.get());
    return modifier;
}

ParamInfoModifier::ParamInfoModifier(std::vector<ParamInfoVariant> variants, IParamActionHost& host,
                                     uint32_t sourceId, uint32_t destinationId)
    : mVariants(std::move(variants))
    , mHost(host)
    , mSourceId(sourceId)
    , mDestinationId(destinationId)
{
}

void ParamInfoModifier::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    (void)origin;
    if (paramId != mSourceId)
        return;

    IParamManager& manager = mHost.GetParamManager();
    const size_t valueCount = manager.GetDescriptor(mSourceId).GetItemCount();
    if (valueCount == 0)
        return;
    const double index = std::trunc(static_cast<double>(valueCount - 1) * static_cast<double>(value.GetFloat()));
    if (!(index >= 0.0 && index < static_cast<double>(mVariants.size())))
        return;

    const ParamInfoVariant& variant = mVariants[static_cast<size_t>(index)];
    manager.SetParamTitle(mDestinationId, variant.mTitle);
    if (variant.mMapping)
        manager.SetParamMappedRange(mDestinationId, *variant.mMapping);
    if (variant.mUnit)
        manager.SetParamUnit(mDestinationId, *variant.mUnit);
    if (variant.mDefaultValue)
    {
        manager.SetParamDefaultNormalizedValue(mDestinationId, *variant.mDefaultValue);
        if (variant.mResetOnChange)
            manager.SetParamValue(kOriginBookkeeping, mDestinationId, ParamValue(*variant.mDefaultValue));
    }
}

} // namespace Norvane::WrapperLib
