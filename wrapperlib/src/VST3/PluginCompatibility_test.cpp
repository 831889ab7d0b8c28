#include "wrapperlib/src/VST3/PluginCompatibility.h"

#include "wrapperlib/src/testsupport/Vst3BundleHost.h"

#include "basictools/testsupport/LogCapture.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

using namespace Steinberg;

const TUID kAudioClassId = INLINE_UID(0x4E72797A, 0x4F4C4550, 0x4B535433, 0x50726F63);
constexpr const char* kExpectedJson =
    R"([{"New": "4E72797A4F4C45504B53543350726F63","Old": ["5653544B5354336B65737472656C3300"],},])";

TEST(PluginCompatibilityTest, WritesTheJsonInOneWriteByteForByte)
{
    auto* compatibility = new PluginCompatibility(kAudioClassId, 0x4B535433, "Kestrel3");
    MemoryStream stream;
    EXPECT_EQ(compatibility->getCompatibilityJSON(&stream), kResultOk);
    const std::string written(stream.getData(), static_cast<size_t>(stream.getSize()));
    EXPECT_EQ(written, kExpectedJson);
    EXPECT_EQ(written.size(), 91u);
    compatibility->release();
}

TEST(PluginCompatibilityTest, OldIdFollowsTheWrappedVst2Rule)
{
    struct Case
    {
        uint32_t uniqueId;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        // lower-cased name, nine bytes, padded with 00
        {0x4B535433, "Kestrel3", "5653544B5354336B65737472656C3300"},
        {0x41424344, "AB", "56535441424344616200000000000000"},
        // only the first nine bytes of a longer name
        {0x00000001, "ABCDEFGHIJKL", "56535400000001616263646566676869"},
        {0x00000000, "", "56535400000000000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluginCompatibility::Vst2ClassIdText(c.uniqueId, c.name), c.expected) << c.name;
    EXPECT_EQ(PluginCompatibility::ClassIdText(kAudioClassId), "4E72797A4F4C45504B53543350726F63");
}

TEST(PluginCompatibilityTest, NullStreamAndFailingWriteAreLoggedAndReported)
{
    testing::LogCapture log;
    auto* compatibility = new PluginCompatibility(kAudioClassId, 0x4B535433, "Kestrel3");

    EXPECT_EQ(compatibility->getCompatibilityJSON(nullptr), kResultFalse);
    EXPECT_TRUE(log.Contains("[VST2 -> VST3] Failed to open the stream")) << log.Text();
    EXPECT_FALSE(log.Contains("Failed to write"));

    testing::FailingWriteStream failing(kOutOfMemory);
    EXPECT_EQ(compatibility->getCompatibilityJSON(&failing), kOutOfMemory);
    EXPECT_EQ(failing.WriteCalls(), 1);
    EXPECT_TRUE(log.Contains("[VST2 -> VST3] Failed to write into the stream")) << log.Text();
    EXPECT_TRUE(log.Contains("parameters"));
    compatibility->release();
}

TEST(PluginCompatibilityTest, AnswersOnlyItsOwnInterfaceWithOneMoreReference)
{
    auto* compatibility = new PluginCompatibility(kAudioClassId, 0x4B535433, "Kestrel3");
    void* face = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(compatibility->queryInterface(Vst::IComponent::iid, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(compatibility->queryInterface(FObject::iid, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);

    ASSERT_EQ(compatibility->queryInterface(IPluginCompatibility::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<IPluginCompatibility*>(compatibility));
    ASSERT_EQ(compatibility->queryInterface(FUnknown::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<IPluginCompatibility*>(compatibility));
    // 1 after creation, one more per answered query.
    EXPECT_EQ(compatibility->addRef(), 4u);
    EXPECT_EQ(compatibility->release(), 3u);
    compatibility->release();
    compatibility->release();
    EXPECT_EQ(compatibility->release(), 0u);
}

} // namespace
} // namespace Norvane::WrapperLib
