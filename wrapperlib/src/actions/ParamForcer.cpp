#include "wrapperlib/src/actions/ParamForcer.h"

#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/actions/IParamActionHost.h"
#include "wrapperlib/src/actions/MultipleParams.h"

#include <limits>
#include <stdexcept>

namespace Norvane::WrapperLib {

namespace {

// The leading decimal number of the text, as the C library's text-to-double conversion reads it in
// the C locale; a text that does not start with a number gives 0, one beyond the double range NaN
// (which the range check then refuses).
double LeadingNumber(const std::string& text)
{
    try
    {
        return stlutils::StoD(text);
    }
    catch (const std::invalid_argument&)
    {
        return 0.0;
    }
    catch (const std::out_of_range&)
    {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

} // namespace

std::unique_ptr<ParamForcer> ParamForcer::Create(xml_tools::Node& element, const ParamIdResolverFunction& resolver,
                                                 IParamActionHost& host, JuceNorvaneLib::DeclarativeUI::SShared& shared)
{
    std::vector<uint32_t> ids = ReadMultipleParams(element, resolver, shared);

    const xml_tools::Attribute* valAttribute = element.first_attribute("val");
    if (!valAttribute)
        NORVANE_THROW("ParamForcer: you must specify a val ");
    const double value = LeadingNumber(std::string(valAttribute->value(), valAttribute->value_size()));
    if (!(value >= 0.0 && value <= 1.0))
        NORVANE_THROW("ParamForcer: val attribute's value must be 0 <= x <= 1, but is " + Norvane::stlutils::FixedText(value));

    std::unique_ptr<ParamForcer> forcer(new ParamForcer(static_cast<float>(value), std::move(ids), host));
    for (const uint32_t id : forcer->mParamIds)
        host.GetParamManager().AddParamListener(id, forcer.get());
    forcer->mOrigin = host.TakePrivateOrigin();
    return forcer;
}

ParamForcer::ParamForcer(float forcedValue, std::vector<uint32_t> paramIds, IParamActionHost& host)
    : mForcedValue(forcedValue)
    , mParamIds(std::move(paramIds))
    , mHost(host)
{
}

void ParamForcer::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    (void)value;
    if (origin == mOrigin)
        return;
    mHost.GetParamManager().SetParamValue(mOrigin, paramId, ParamValue(mForcedValue));
}

} // namespace Norvane::WrapperLib
