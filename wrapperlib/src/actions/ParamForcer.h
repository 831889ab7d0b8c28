// ParamForcer ("param_forcer" in the actions file): pins a group of parameters to one value. Any
// change of one of them, whoever makes it, is written straight back to the forced value, so every
// other listener ends up seeing the forced value.
//
//     <param_forcer val="0.5">
//       <multiple_params param="Osc Sync"/>
//     </param_forcer>
//
// It writes with a private change origin and ignores the changes that carry it. It has no quiet
// gate: it also acts during preset loads and state restores.
//
// Threading: created on the thread that reads the actions file; notified on the message thread.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

class ParamForcer : public IParamAction
{
public:
    // Reads the element and registers the forcer for each parameter. Throws CException for a
    // "multiple_params" without "param" or with an unknown name ("ParamForcer: unknown param "), a
    // missing "val" ("ParamForcer: you must specify a val ") or one outside 0 to 1; std::out_of_range
    // for an id that names no parameter.
    static std::unique_ptr<ParamForcer> Create(xml_tools::Node& element, const ParamIdResolverFunction& resolver,
                                               IParamActionHost& host, JuceNorvaneLib::DeclarativeUI::SShared& shared);

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    float GetForcedValue() const { return mForcedValue; }
    const std::vector<uint32_t>& GetParamIds() const { return mParamIds; }
    uint32_t GetOrigin() const { return mOrigin; }

private:
    ParamForcer(float forcedValue, std::vector<uint32_t> paramIds, IParamActionHost& host);

    float mForcedValue;
    std::vector<uint32_t> mParamIds;
    IParamActionHost& mHost;
    uint32_t mOrigin = 0;
};

} // namespace Norvane::WrapperLib
