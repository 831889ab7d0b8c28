// ReadMultipleParams: the "multiple_params" children that several actions use to name their group
// of parameters, one "param" attribute each (string constants substituted), resolved to ids in
// document order. Other children are ignored.
//
// Throws CException "Attribute (param) required not defined" and, for a name that the resolver
// does not know, "ParamForcer: unknown param ".
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <cstdint>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

std::vector<uint32_t> ReadMultipleParams(xml_tools::Node& element, const ParamIdResolverFunction& resolver,
                                         JuceNorvaneLib::DeclarativeUI::SShared& shared);

} // namespace Norvane::WrapperLib
