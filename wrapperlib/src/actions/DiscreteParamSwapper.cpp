#include "wrapperlib/src/actions/DiscreteParamSwapper.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/actions/IParamActionHost.h"

#include <algorithm>
#include <cmath>

namespace Norvane::WrapperLib {

std::unique_ptr<DiscreteParamSwapper> DiscreteParamSwapper::Create(xml_tools::Node& element,
                                                                   const std::string& tagName,
                                                                   const ParamIdResolverFunction& resolver,
                                                                   IParamActionHost& host,
                                                                   JuceNorvaneLib::DeclarativeUI::SShared& shared)
{
    namespace DeclarativeUI = JuceNorvaneLib::DeclarativeUI;
    namespace XMLUtils = JuceNorvaneLib::XMLUtils;

    const std::string selectorName = shared.GetRequiredAttribute("selector_param", &element, nullptr, "");
    const int32_t selectorId = resolver(selectorName);
    if (selectorId == -1)
        NORVANE_THROW("[DISCRETE PARAM SWAPPER] Selector: Unknown Param ID: " + selectorName);

    const int32_t targetId = resolver(shared.GetRequiredAttribute("target_param", &element, nullptr, ""));
    if (targetId == -1)
        NORVANE_THROW("[DISCRETE PARAM SWAPPER] Target: Unknown Param ID: ");

    std::vector<uint32_t> proxyIds;
    DeclarativeUI::ExpandTemplatesWithCallback(
        element, shared, "proxy_param",
        [&](xml_tools::Node& child) {
            const int32_t proxyId = resolver(shared.GetRequiredAttribute("title", &child, nullptr, ""));
            if (proxyId == -1)
                NORVANE_THROW("[DISCRETE PARAM SWAPPER]  One of the Proxy Params ID undefined");
            proxyIds.push_back(static_cast<uint32_t>(proxyId));
        },
        DeclarativeUI::kExpandForActions);

    IParamManager& manager = host.GetParamManager();
    const size_t valueCount = manager.GetDescriptor(static_cast<uint32_t>(selectorId)).GetItemCount();
    if (valueCount != proxyIds.size())
    {
        std::string message = "[DISCRETE PARAM SWAPPER] You should specify as much proxy_param (";
        message += std::to_string(proxyIds.size());
        message += ") as items number in selector_param (";
        message += std::to_string(valueCount);
        message += ")";
        NORVANE_THROW(message);
    }

    std::unique_ptr<DiscreteParamSwapper> swapper(new DiscreteParamSwapper(
        static_cast<uint32_t>(selectorId), static_cast<uint32_t>(targetId), std::move(proxyIds), host));
    swapper->mOrigin = host.TakePrivateOrigin();
    manager.AddParamListener(swapper->mSelectorId, swapper.get());
    manager.AddParamListener(swapper->mTargetId, swapper.get());
    const std::string tag = shared.SubstituteConstants(tagName);
    for (const uint32_t proxyId : swapper->mProxyIds)
    {
        if (!IsInternalParamId(proxyId))
        {
            std::string message = "ParamForcer (";
            message += tag;
            message += ") : Only one param should be vst (usualy the param used by engine), others should be internal";
            NORVANE_THROW(message);
        }
        manager.AddParamListener(proxyId, swapper.get());
    }
    return swapper;
}

DiscreteParamSwapper::DiscreteParamSwapper(uint32_t selectorId, uint32_t targetId, std::vector<uint32_t> proxyIds,
                                           IParamActionHost& host)
    : mSelectorId(selectorId)
    , mTargetId(targetId)
    , mProxyIds(std::move(proxyIds))
    , mHost(host)
{
}

void DiscreteParamSwapper::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    if (origin == mOrigin || mProxyIds.empty())
        return;

    IParamManager& manager = mHost.GetParamManager();
    const auto count = static_cast<int32_t>(mProxyIds.size());
    if (paramId == mSelectorId)
    {
        const float scaled = std::trunc(static_cast<float>(count) * value.GetFloat());
        mCurrentIndex = std::isnan(scaled) ? 0 : static_cast<int32_t>(std::clamp(scaled, 0.0f, static_cast<float>(count - 1)));
        const float targetValue = mHost.GetParametersModifier().GetParamFloatValue(mTargetId);
        manager.SetParamValue(mOrigin, mProxyIds[static_cast<size_t>(mCurrentIndex)], ParamValue(targetValue));
    }
    else if (paramId == mTargetId)
        manager.SetParamValue(mOrigin, mProxyIds[static_cast<size_t>(mCurrentIndex)], value);
    else if (paramId == mProxyIds[static_cast<size_t>(mCurrentIndex)])
        manager.SetParamValue(mOrigin, mTargetId, value);
}

} // namespace Norvane::WrapperLib
