// The per-channel program lists and units of the plug-in as JUCE's VST3 host sees them: 128
// programs, and one parameter group per MIDI channel holding that channel's program change.
#include "kestrel/src/testsupport/JuceVst3Host.h"

#include "wrapperlib/src/testsupport/PluginProgramData.h"
#include "wrapperlib/src/testsupport/Vst3BundleHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Norvane::Kestrel {
namespace {

const std::filesystem::path kBundle = KESTREL_VST3_BUNDLE;

TEST(KestrelProgramsJuceHostTest, HostSeesOneProgramListAndOneGroupPerMidiChannel)
{
    Norvane::testing::PluginProgramData programData({});
    const std::filesystem::path copy = Norvane::testing::CopyBundle(kBundle, programData.Folder() / "bundle");
    Norvane::testing::JuceVst3Host host;
    const auto types = host.FindTypes(copy.string());
    ASSERT_EQ(types.size(), 1);
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance = host.Create(*types[0], error);
    ASSERT_NE(instance, nullptr) << error;

    EXPECT_EQ(instance->getNumPrograms(), 128);
    EXPECT_EQ(instance->getProgramName(0), "ProgramChange 1");
    EXPECT_EQ(instance->getProgramName(127), "ProgramChange 128");

    const juce::AudioProcessorParameterGroup& tree = instance->getParameterTree();
    for (int channel = 1; channel <= 16; ++channel)
    {
        SCOPED_TRACE(channel);
        const juce::AudioProcessorParameterGroup* group = nullptr;
        for (const juce::AudioProcessorParameterGroup* candidate : tree.getSubgroups(false))
            if (candidate->getName() == "Program Ch" + juce::String(channel))
                group = candidate;
        ASSERT_NE(group, nullptr);
        const juce::Array<juce::AudioProcessorParameter*> params = group->getParameters(false);
        ASSERT_EQ(params.size(), 1);
        EXPECT_EQ(params[0]->getName(128), "VST_ProgramChange_" + juce::String(channel - 1));
    }
}

} // namespace
} // namespace Norvane::Kestrel
