// Steinberg::IPluginCompatibility: a plug-in module's answer to "which older plug-in classes do
// your classes replace", as a JSON text written into a host stream.
//
// The interface came with VST3 SDK 3.7.5 (pluginterfaces/base/iplugincompatibility.h), after the
// 3.7.2 copy we build against, so it is declared here with the SDK's identifier
// {4AFD4B6A-35D7-C240-A5C3-1414FB7D15E6} (declared from its four 32-bit words, so that its text is
// the same on every platform). The factory class that carries it has the category
// kPluginCompatibilityClass.
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"

namespace Steinberg {

// Category of the factory class whose instances implement IPluginCompatibility.
constexpr const char8* kPluginCompatibilityClass = "Plugin Compatibility Class";

class IPluginCompatibility : public FUnknown
{
public:
    // Writes the compatibility JSON into `stream`.
    virtual tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) = 0;

    static const FUID iid;
};

DECLARE_CLASS_IID(IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)

} // namespace Steinberg
