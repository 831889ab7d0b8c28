// ParamInfoModifier ("param_info_modifier" in the actions file): lets the value of a discrete
// source parameter choose how a destination parameter presents itself. Each source value selects a
// variant giving the destination a title and, optionally, a mapping, a unit and a default value;
// a variant may also put the destination back to that default.
//
//     <param_info_modifier src="LFO Sync" dest="LFO Rate">
//       <child name="Rate Hz" mapping="Exp" mapping-min="0.1" mapping-max="50" unit="Hz"/>
//       <child name="Rate Sync" defaultvalnorm="0.5" reset_on_change="1"/>
//     </param_info_modifier>
//
// The variant of source value v is truncate((n - 1) * v) for a source with n value names. A value
// that selects no declared variant, or a source without value names, leaves the destination as it
// is. A variant without unit, mapping or default leaves the destination's current one in place; an
// empty title gives the destination its descriptor's title back. "reset_on_change" counts by its
// presence only. It reacts to every change of the source, whatever its origin.
//
// Threading: created on the thread that reads the actions file; notified on the message thread.
#pragma once

#include "basictools/math/mapping/MappedRange.h"
#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

struct ParamInfoVariant
{
    std::string mTitle;
    bool mResetOnChange = false;
    std::optional<float> mDefaultValue;  // normalised
    std::optional<MappingTools::MappedRange> mMapping;
    std::optional<std::string> mUnit;
};

class ParamInfoModifier : public IParamAction
{
public:
    // Throws CException for a missing "src", "dest" or "name", an unknown child, the content
    // loader's mapping errors and contradicting default values.
    static std::unique_ptr<ParamInfoModifier> Create(xml_tools::Node& element, const ParamIdResolverFunction& resolver,
                                                     IParamActionHost& host,
                                                     JuceNorvaneLib::DeclarativeUI::SShared& shared);

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    const std::vector<ParamInfoVariant>& GetVariants() const { return mVariants; }

private:
    ParamInfoModifier(std::vector<ParamInfoVariant> variants, IParamActionHost& host, uint32_t sourceId,
                      uint32_t destinationId);

    std::vector<ParamInfoVariant> mVariants;
    IParamActionHost& mHost;
    uint32_t mSourceId;
    uint32_t mDestinationId;
};

} // namespace Norvane::WrapperLib
