// ProxyParam ("proxy_param" in the actions file): keeps a group of parameters equal. When one of
// them changes, every other member that does not already hold the new value is written once.
// Typically one host-visible parameter (the one the engine uses) is mirrored by internal
// parameters that the editor shows in several places; at most one member may be host-visible.
//
//     <proxy_param>
//       <multiple_params param="Cutoff"/>
//       <multiple_params param="Cutoff Panel 2"/>
//     </proxy_param>
//
// It writes with a private change origin and ignores the changes that carry it, so one change
// gives at most one write per other member. No quiet gate.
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

class ProxyParam : public IParamAction
{
public:
    // Reads the element and registers the proxy for each member. Throws CException for a
    // "multiple_params" without "param", an unknown name ("ParamForcer: unknown param ") or a second
    // host-visible member; std::out_of_range for an id that names no parameter.
    static std::unique_ptr<ProxyParam> Create(xml_tools::Node& element, const std::string& tagName,
                                              const ParamIdResolverFunction& resolver, IParamActionHost& host,
                                              JuceNorvaneLib::DeclarativeUI::SShared& shared);

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    const std::vector<uint32_t>& GetParamIds() const { return mParamIds; }
    uint32_t GetOrigin() const { return mOrigin; }

private:
    ProxyParam(IParamActionHost& host, std::vector<uint32_t> paramIds);

    IParamActionHost& mHost;
    std::vector<uint32_t> mParamIds;
    uint32_t mOrigin = 0;
};

} // namespace Norvane::WrapperLib
