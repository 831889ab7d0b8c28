// The rebufferized process path allocates nothing once set up: host blocks with parameter ramps,
// MIDI in and engine output of every kind.

#include "basictools/testsupport/AllocationCounter.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessRebufferized.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/HostRecord.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/RecordingProcessor.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;

TEST(RebufferizerRealTimeSafety, ProcessAllocatesNothingOnceSetUp)
{
    Info_V6 info;
    info.mVersion = 9;
    info.mBlockSize = 44;
    info.mInputChannels = 2;
    info.mOutputChannels = 2;
    info.mMidiOutputSlots = 1;
    info.mFlag = true;
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.SetUp(info, 0));

    testing::RecordingProcessor<IProcessor_V9> processor(9);
    processor.mRecording = false;
    for (uint32_t id = 0; id < 100; ++id)
        processor.mCurrentValues[id] = 0.5f;
    processor.mOutputValues.assign(10, ParameterValuePacket{1, 3, 0.5f});
    NorvaneMIDIPacket note;
    note.mStatus = 0x90;
    note.mSampleOffset = 5;
    processor.mMidiInProcessData.assign(4, note);
    processor.mSlotMidi.assign(2, note);

    testing::HostRecord host(2, 2);
    host.Record().mNumMidiOutputSlots = 1;
    auto runBlock = [&](uint32_t frames, uint32_t block) {
        host.StartBlock(frames);
        for (uint32_t id = 0; id < 100; ++id)
            host.AddValue(id, static_cast<int32_t>((id * 7 + block) % frames), 0.01f * static_cast<float>(id));
        for (int32_t event = 0; event < 16; ++event)
            host.AddMidi(event * 16, 0x90);
        return ProcessRebufferized(rebufferizer, host.Record(), &processor, 0);
    };
    for (uint32_t block = 0; block < 4; ++block)
        ASSERT_TRUE(runBlock(256, block));

    Norvane::testing::AllocationCounter allocations;
    bool allTrue = true;
    for (uint32_t block = 0; block < 20; ++block)
        allTrue = runBlock(block % 3 == 0 ? 32 : 256, block) && allTrue;
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_TRUE(allTrue);
}

} // namespace
} // namespace Norvane::WrapperLib
