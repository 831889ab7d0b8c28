// JuceVst3Host: a headless JUCE VST3 host for tests of the plug-in module as real hosts see it.
//
// It holds JUCE's GUI initialiser (the calling thread becomes the host's message thread; no X
// display is needed until a window is made), lists the plug-ins of a bundle and creates instances
// synchronously. Tests observe through JUCE's API, through Component() (the IComponent that JUCE
// holds, as getPlatformSpecificData() gives it, to call the other VST3 faces while JUCE is the
// host) and through the plug-in's log (see PluginProgramData).
//
// Needs juce_host, which carries its own copy of the VST3 SDK: only test programs of their own
// (*JuceHost_test.cpp) include it, never a module or a library linked into one.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "pluginterfaces/vst/ivstcomponent.h"

#include <memory>
#include <string>

namespace Norvane::testing {

class JuceVst3Host
{
public:
    JuceVst3Host() = default;

    // The plug-ins of the bundle folder.
    juce::OwnedArray<juce::PluginDescription> FindTypes(const std::string& bundlePath)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        mFormat.findAllTypesForFile(types, juce::String(bundlePath));
        return types;
    }

    // An instance of the description, or null with `error` set.
    std::unique_ptr<juce::AudioPluginInstance> Create(const juce::PluginDescription& description,
                                                      juce::String& error, double sampleRate = 48000.0,
                                                      int blockSize = 512)
    {
        return mFormat.createInstanceFromDescription(description, sampleRate, blockSize, error);
    }

    // The plug-in's IComponent as JUCE holds it (no reference added); null for other formats.
    static Steinberg::Vst::IComponent* Component(juce::AudioPluginInstance& instance)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client(const VST3Client& client) override
            {
                component = static_cast<Steinberg::Vst::IComponent*>(client.getIComponentPtr());
            }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;
        instance.getExtensions(visitor);
        return visitor.component;
    }

private:
    juce::ScopedJuceInitialiser_GUI mJuce;
    juce::VST3PluginFormat mFormat;
};

} // namespace Norvane::testing
