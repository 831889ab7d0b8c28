// PluginCompatibility: the object of the factory's "Plugin Compatibility Class". Hosts that
// support IPluginCompatibility ask it which older plug-in classes the module's classes replace,
// so that projects saved with the product's VST2 plug-in open with its VST3 audio class.
//
// The answer names one replacement: the audio class id ("New") replaces the VST3 class id that
// the VST3 SDK's rule gives a VST2 plug-in wrapped as VST3 ("Old"): "VST" as "%06X", the VST2
// unique id as "%08X", then the first nine bytes of the lower-cased VST2 name as "%02X" each (00
// past its end). Both ids are printed as a host prints class ids (FUID text, 32 upper-case hex
// digits). The JSON keeps its trailing commas; it is built as text on purpose.
//
// Reference counted (FObject, 1 after creation); stateless otherwise, so any thread may call it.
#pragma once

#include "wrapperlib/src/VST3/IPluginCompatibility.h"

#include "base/source/fobject.h"

#include <cstdint>
#include <string>

namespace Norvane::WrapperLib {

class PluginCompatibility : public Steinberg::FObject, public Steinberg::IPluginCompatibility
{
public:
    // `newClassId`: the audio class that replaces the VST2 plug-in `vst2Name` with `vst2UniqueId`.
    PluginCompatibility(const Steinberg::TUID newClassId, uint32_t vst2UniqueId, std::string vst2Name);

    // ----- IPluginCompatibility -----
    // Writes the JSON with one write. A null stream: kResultFalse. A failing write is logged and
    // its result returned.
    Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) SMTG_OVERRIDE;

    // ----- FUnknown -----
    // Answers the FUnknown and IPluginCompatibility ids with the IPluginCompatibility face; any
    // other id gets null and kNoInterface.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return FObject::addRef(); }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return FObject::release(); }

    // The id as a host prints it (FUID text).
    static std::string ClassIdText(const Steinberg::TUID classId);
    // The VST3 class id text of a VST2 plug-in wrapped as VST3.
    static std::string Vst2ClassIdText(uint32_t vst2UniqueId, const std::string& vst2Name);
    // The whole JSON text for the two id texts.
    static std::string CompatibilityJSON(const std::string& newIdText, const std::string& oldIdText);

private:
    Steinberg::TUID mNewClassId{};
    uint32_t mVst2UniqueId = 0;
    std::string mVst2Name;
};

} // namespace Norvane::WrapperLib
