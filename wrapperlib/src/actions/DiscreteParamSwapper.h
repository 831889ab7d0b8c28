// DiscreteParamSwapper ("discrete_param_swapper" in the actions file): shows one target parameter,
// usually the host-visible one the engine uses, in the editor as one internal proxy parameter per
// value of a discrete selector.
//
//     <discrete_param_swapper selector_param="Env Select" target_param="Env Attack">
//       <proxy_param title="Env1 Attack"/>
//       <proxy_param title="Env2 Attack"/>
//     </discrete_param_swapper>
//
// Only the proxy of the selector's current value is connected: its edits go to the target, the
// target's changes go to it, and switching the selector hands the target's value to the proxy that
// becomes current. The other proxies keep what they hold. The current value starts at the first
// proxy and follows the selector from its first change on. Writes carry the swapper's private
// origin, and changes carrying it are ignored.
//
// Threading: created on the thread that reads the actions file; notified on the message thread.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

class DiscreteParamSwapper : public IParamAction
{
public:
    // Throws CException for missing attributes, unknown names, a proxy count that differs from the
    // selector's value count and a host-visible proxy.
    static std::unique_ptr<DiscreteParamSwapper> Create(xml_tools::Node& element, const std::string& tagName,
                                                        const ParamIdResolverFunction& resolver,
                                                        IParamActionHost& host,
                                                        JuceNorvaneLib::DeclarativeUI::SShared& shared);

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    const std::vector<uint32_t>& GetProxyIds() const { return mProxyIds; }
    uint32_t GetOrigin() const { return mOrigin; }

private:
    DiscreteParamSwapper(uint32_t selectorId, uint32_t targetId, std::vector<uint32_t> proxyIds,
                         IParamActionHost& host);

    int32_t mCurrentIndex = 0;
    uint32_t mSelectorId;
    uint32_t mTargetId;
    std::vector<uint32_t> mProxyIds;
    IParamActionHost& mHost;
    uint32_t mOrigin = 0;
};

} // namespace Norvane::WrapperLib
