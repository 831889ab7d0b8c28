// SShared: the shared parsing context of one build from XML (a layout, or an instrument's actions
// file with its includes): the constants declared so far, the file's syntax version, and what the
// readers of that build need to reach (slot, resources folder, parameter controllers, parameter
// ids).
//
//     DeclarativeUI::SShared shared;
//     shared.SetSyntaxVersion(2);
//     shared.AddStringConstant("Osc", "Oscillator 1", false);
//     std::string name = shared.SubstituteConstants("${Osc} Level");   // "Oscillator 1 Level"
//
// `BasicShared` (Utils/BasicShared.h) holds the constant tables and their rules; `SShared` adds the
// build's context. A context is made for one build and destroyed after it; nothing keeps it.
//
// Threading: used by the one thread that runs the build.
#pragma once

#include "jucenorvanelib/src/Utils/BasicShared.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class IParameterControllerGenerator;
class Signals;
class Slots;

class SShared : public BasicShared
{
public:
    // A parameter name to its global id; -1 when the slot's instrument has no such parameter.
    using ParamIdResolver = std::function<int32_t(const std::string&)>;

    uint32_t mSlotIndex = 0;
    std::string mResourcesFolder;
    // Not owned; null when the build creates no parameter controllers.
    IParameterControllerGenerator* mParameterControllerGenerator = nullptr;
    ParamIdResolver mParamIdResolver;

    // No components or actions are registered with this context yet: every name throws
    // "'<name>' not found in components and actions.".
    Signals* FindSignals(const std::string& name) override;
    Slots* FindSlots(const std::string& name) override;
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
