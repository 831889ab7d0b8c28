// ParamReseterOnLoad ("param_reseter_onload" in the actions file): puts one parameter back to its
// descriptor's reset value after every preset load.
//
//     <param_reseter_onload param="Arp Latch"/>
//
// It hears the loads through the preset manager (PresetLoadNotifier.h) and listens to no
// parameter. A load notified while a saved state is being restored leaves the parameter alone. A
// name that resolves to no parameter is kept as id -1; its writes are then refused by the
// parameter manager.
//
// Threading: created on the thread that reads the actions file; notified on the message thread.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"
#include "wrapperlib/src/actions/PresetLoadNotifier.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class ParamReseterOnLoad : public IParamAction, public IPresetLoadListener
{
public:
    // Throws CException "<tag>: Attribute (param) required not defined" without "param".
    static std::unique_ptr<ParamReseterOnLoad> Create(xml_tools::Node& element, const std::string& tagName,
                                                      const ParamIdResolverFunction& resolver, IParamActionHost& host,
                                                      JuceNorvaneLib::DeclarativeUI::SShared& shared);
    ~ParamReseterOnLoad() override;

    void ParamChangedNotification(uint32_t, const ParamValue&, uint32_t) override {}
    void OnPresetLoaded() override;

    int32_t GetParamId() const { return mParamId; }

private:
    ParamReseterOnLoad(int32_t paramId, IParamActionHost& host);

    int32_t mParamId;
    IParamActionHost& mHost;
    IPresetLoadNotifier* mNotifier = nullptr;
};

} // namespace Norvane::WrapperLib
