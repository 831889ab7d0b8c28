// The built Kestrel3.vst3 bundle through JUCE's VST3 host, headless.
#include "kestrel/src/testsupport/JuceVst3Host.h"

#include "wrapperlib/src/testsupport/PluginProgramData.h"
#include "wrapperlib/src/testsupport/Vst3BundleHost.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace Norvane::Kestrel {
namespace {

using namespace Steinberg;

const std::filesystem::path kBundle = KESTREL_VST3_BUNDLE;

TEST(KestrelBundleJuceHostTest, ListsExactlyOneInstrument)
{
    Norvane::testing::PluginProgramData programData({});
    const std::filesystem::path copy = Norvane::testing::CopyBundle(kBundle, programData.Folder() / "bundle");
    Norvane::testing::JuceVst3Host host;
    const auto types = host.FindTypes(copy.string());
    ASSERT_EQ(types.size(), 1);
    const juce::PluginDescription& description = *types[0];
    EXPECT_EQ(description.name, "Kestrel3");
    EXPECT_EQ(description.manufacturerName, "Norvane");
    EXPECT_EQ(description.version, "3.0.1.6366");
    EXPECT_EQ(description.category, "Instrument|Synth");
    EXPECT_TRUE(description.isInstrument);
    EXPECT_EQ(description.pluginFormatName, "VST3");
}

TEST(KestrelBundleJuceHostTest, CreatedAndDeletedInstanceIsDestroyed)
{
    Norvane::testing::PluginProgramData programData({"init", "exit"});
    const std::filesystem::path copy = Norvane::testing::CopyBundle(kBundle, programData.Folder() / "bundle");
    {
        Norvane::testing::JuceVst3Host host;
        const auto types = host.FindTypes(copy.string());
        ASSERT_EQ(types.size(), 1);
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> instance = host.Create(*types[0], error);
        ASSERT_NE(instance, nullptr) << error;
        EXPECT_EQ(instance->getName(), "Kestrel3");

        // The other VST3 faces of the object JUCE holds.
        Vst::IComponent* component = Norvane::testing::JuceVst3Host::Component(*instance);
        ASSERT_NE(component, nullptr);
        Vst::IMidiMapping* midiMapping = nullptr;
        ASSERT_EQ(component->queryInterface(Vst::IMidiMapping::iid, reinterpret_cast<void**>(&midiMapping)),
                  kResultOk);
        Vst::ParamID id = 0;
        EXPECT_EQ(midiMapping->getMidiControllerAssignment(0, 0, 1, id), kResultFalse);
        midiMapping->release();

        instance.reset();
    }
    // The log restarts with the first object after the last one went, so it holds the created
    // instance's life: every object constructed since was destroyed.
    const std::string log = programData.LogText();
    const std::regex constructed(R"(In : BaseController\.cpp:\d+ \[BaseController\] (0x[0-9a-f]+))");
    std::vector<std::string> addresses;
    for (std::sregex_iterator it(log.begin(), log.end(), constructed), end; it != end; ++it)
        addresses.push_back((*it)[1]);
    ASSERT_FALSE(addresses.empty()) << log;
    for (const std::string& address : addresses)
        EXPECT_NE(log.find("[~BaseController] " + address + " FirstCtorLastDtor::Id"), std::string::npos)
            << address << "\n" << log;
}

} // namespace
} // namespace Norvane::Kestrel
