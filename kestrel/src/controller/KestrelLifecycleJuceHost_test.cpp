// The plug-in object's life as JUCE's VST3 host drives it: the parameters the host sees after
// initialize, a bundle without its content file, and instances made one after the other.
#include "kestrel/src/testsupport/JuceVst3Host.h"

#include "wrapperlib/src/testsupport/PluginProgramData.h"
#include "wrapperlib/src/testsupport/Vst3BundleHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace Norvane::Kestrel {
namespace {

const std::filesystem::path kBundle = KESTREL_VST3_BUNDLE;

// Every instrument gets 94 reserved VST parameters, then 16 x 130 MIDI CC helpers.
constexpr int kReservedVstCount = 94;
constexpr int kMidiCcHelperCount = 2080;

TEST(KestrelLifecycleJuceHostTest, HostSeesTheDeclaredThenTheReservedThenTheHelperParameters)
{
    Norvane::testing::PluginProgramData programData({});
    const std::filesystem::path copy = Norvane::testing::CopyBundle(kBundle, programData.Folder() / "bundle");
    Norvane::testing::JuceVst3Host host;
    const auto types = host.FindTypes(copy.string());
    ASSERT_EQ(types.size(), 1);
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance = host.Create(*types[0], error);
    ASSERT_NE(instance, nullptr) << error;

    const auto& parameters = instance->getParameters();
    int firstReserved = -1;
    for (int index = 0; index < parameters.size(); ++index)
        if (parameters[index]->getName(128) == "VST_ProgramChange_0")
        {
            firstReserved = index;
            break;
        }
    ASSERT_GT(firstReserved, 0) << "the content file's own parameters come first";
    ASSERT_EQ(parameters.size(), firstReserved + kReservedVstCount + kMidiCcHelperCount);
    EXPECT_EQ(parameters[firstReserved + kReservedVstCount]->getName(128), "MIDI CC helper 0 [1]");
    EXPECT_EQ(parameters.getLast()->getName(128), "MIDI CC helper 129 [16]");
    for (int index = firstReserved; index < parameters.size(); ++index)
        ASSERT_FALSE(parameters[index]->isAutomatable()) << parameters[index]->getName(128);
}

TEST(KestrelLifecycleJuceHostTest, BundleWithoutContentFileListsNoPlugin)
{
    Norvane::testing::PluginProgramData programData({"init", "description"});
    const std::filesystem::path copy = Norvane::testing::CopyBundle(kBundle, programData.Folder() / "bundle");
    std::filesystem::remove(copy / "Contents/resources/Kestrel3.xml");
    {
        Norvane::testing::JuceVst3Host host;
        EXPECT_EQ(host.FindTypes(copy.string()).size(), 0);
    }
    const std::string log = programData.LogText();
    EXPECT_NE(log.find("Condition failed  => fileStatus\nin file : BaseController.cpp:539\n"
                       "[XML] File not found, unlock and exit.\n[LOG] ## filename = Kestrel3.xml\n"
                       "[LOG] ## mParamXML = "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("There's no parameter actions XML."), std::string::npos);
}

TEST(KestrelLifecycleJuceHostTest, InstancesMadeOneAfterTheOtherEachStartTheLogAgain)
{
    Norvane::testing::PluginProgramData programData({"init", "exit"});
    const std::filesystem::path copy = Norvane::testing::CopyBundle(kBundle, programData.Folder() / "bundle");
    Norvane::testing::JuceVst3Host host;
    const auto types = host.FindTypes(copy.string());
    ASSERT_EQ(types.size(), 1);
    const std::regex life(R"(\[BaseController\] (0x[0-9a-f]+)[^]*\[initialize\][^]*\[terminate\][^]*)"
                          R"(\[~BaseController\] (0x[0-9a-f]+) FirstCtorLastDtor::Id 1)");
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // The last object destroyed the logger; the next one must read log.conf again to write here.
        std::filesystem::remove(programData.LogPath());
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> instance = host.Create(*types[0], error);
        ASSERT_NE(instance, nullptr) << error;
        EXPECT_GT(instance->getParameters().size(), kReservedVstCount + kMidiCcHelperCount);
        instance.reset();

        const std::string log = programData.LogText();
        std::smatch match;
        ASSERT_TRUE(std::regex_search(log, match, life)) << log;
        EXPECT_EQ(match[1], match[2]);
    }
}

} // namespace
} // namespace Norvane::Kestrel
