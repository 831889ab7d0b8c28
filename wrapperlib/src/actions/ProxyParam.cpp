#include "wrapperlib/src/actions/ProxyParam.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/actions/IParamActionHost.h"
#include "wrapperlib/src/actions/MultipleParams.h"

#include <cmath>

namespace Norvane::WrapperLib {

std::unique_ptr<ProxyParam> ProxyParam::Create(xml_tools::Node& element, const std::string& tagName,
                                               const ParamIdResolverFunction& resolver, IParamActionHost& host,
                                               JuceNorvaneLib::DeclarativeUI::SShared& shared)
{
    (void)tagName;
    std::unique_ptr<ProxyParam> proxy(new ProxyParam(host, ReadMultipleParams(element, resolver, shared)));

    // Registering as the walk goes: on a failure the proxy is destroyed, which removes the
    // registrations made so far.
    bool hostVisibleSeen = false;
    for (const uint32_t id : proxy->mParamIds)
    {
        if (static_cast<int32_t>(id) >= 0)
        {
            if (hostVisibleSeen)
                NORVANE_THROW("ParamForcer: Only one param should be vst(usualy the param used by engine) , others "
                              "should be internal ");
            hostVisibleSeen = true;
        }
        host.GetParamManager().AddParamListener(id, proxy.get());
    }
    proxy->mOrigin = host.TakePrivateOrigin();
    return proxy;
}

ProxyParam::ProxyParam(IParamActionHost& host, std::vector<uint32_t> paramIds)
    : mHost(host)
    , mParamIds(std::move(paramIds))
{
}

void ProxyParam::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    if (origin == mOrigin)
        return;
    const float newValue = value.GetFloat();
    for (const uint32_t id : mParamIds)
    {
        if (id == paramId)
            continue;
        const float current = mHost.GetParametersModifier().GetParamFloatValue(id);
        // NaN on either side counts as equal: such a member is left alone.
        if (current == newValue || std::isnan(current) || std::isnan(newValue))
            continue;
        mHost.GetParamManager().SetParamValue(mOrigin, id, value);
    }
}

} // namespace Norvane::WrapperLib
