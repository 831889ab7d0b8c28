#include "wrapperlib/src/VST3/SingleComponentEffect.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

namespace Steinberg::Vst {
namespace {

class TwoBusEffect : public SingleComponentEffect
{
public:
    TwoBusEffect()
    {
        addAudioInput(STR16("In"), SpeakerArr::kStereo, kAux, 0);
        addAudioOutput(STR16("Out"), SpeakerArr::kStereo);
        addEventInput(STR16("MIDI"), 16);
    }
    const ProcessSetup& Setup() const { return processSetup; }
};

TEST(SingleComponentEffectTest, BusListsAnswerTheComponentAndProcessorQueries)
{
    auto* effect = new TwoBusEffect();
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kOutput), 0);

    BusInfo info{};
    ASSERT_EQ(effect->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    ASSERT_EQ(effect->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 16);
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, 1, info), kInvalidArgument);
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, -1, info), kInvalidArgument);
    EXPECT_EQ(effect->activateBus(kAudio, kInput, 0, true), kResultTrue);
    EXPECT_EQ(effect->activateBus(kAudio, kInput, 3, true), kResultFalse);

    SpeakerArrangement mono = SpeakerArr::kMono;
    EXPECT_EQ(effect->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(effect->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kMono);
    EXPECT_EQ(effect->setBusArrangements(&mono, 2, &mono, 1), kResultFalse); // more buses than exist
    EXPECT_EQ(effect->setBusArrangements(&mono, -1, &mono, 1), kInvalidArgument);
    EXPECT_EQ(effect->getBusArrangement(kOutput, 1, arrangement), kInvalidArgument);

    // terminate empties the bus lists
    EXPECT_EQ(effect->initialize(nullptr), kResultOk);
    EXPECT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 0);
    effect->release();
}

TEST(SingleComponentEffectTest, KeepsOnlyThirtyTwoBitSetups)
{
    auto* effect = new TwoBusEffect();
    EXPECT_EQ(effect->Setup().sampleRate, 44100.0);
    EXPECT_EQ(effect->Setup().maxSamplesPerBlock, 1024);

    ProcessSetup setup{kRealtime, kSample64, 256, 96000.0};
    EXPECT_EQ(effect->setupProcessing(setup), kResultFalse);
    EXPECT_EQ(effect->Setup().sampleRate, 44100.0);
    setup.symbolicSampleSize = kSample32;
    EXPECT_EQ(effect->setupProcessing(setup), kResultOk);
    EXPECT_EQ(effect->Setup().sampleRate, 96000.0);
    EXPECT_EQ(effect->Setup().maxSamplesPerBlock, 256);
    EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(effect->getLatencySamples(), 0u);
    EXPECT_EQ(effect->getTailSamples(), kNoTail);
    EXPECT_EQ(effect->getProcessContextRequirements(), 0u);
    effect->release();
}

} // namespace
} // namespace Steinberg::Vst
