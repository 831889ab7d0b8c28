#include "wrapperlib/src/NorvaneProcessor/ProcessDataQueues.h"

#include "basictools/testsupport/AllocationCounter.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

template <typename Ring>
size_t Capacity(const Ring& ring)
{
    return ring.read_available() + ring.write_available();
}

TEST(ProcessDataQueuesTest, OneAllocationHoldsEveryQueueOfTheFourSlotsEmpty)
{
    ProcessDataQueues::Pointer queues;
    {
        Norvane::testing::AllocationCounter allocations;
        queues = ProcessDataQueues::Create();
        EXPECT_EQ(allocations.Count(), 1);
    }
    for (uint32_t slot = 0; slot < ProcessDataQueues::kSlotCount; ++slot)
    {
        SlotQueues& s = queues->Slot(slot);
        EXPECT_EQ(s.mMessageInputQueue.write_available(), 4096u);
        EXPECT_EQ(s.mParamInputQueue.write_available(), 16384u);
        EXPECT_EQ(s.mForwardQueue.write_available(), 1792u);
        EXPECT_EQ(s.mGuiMidiQueue.write_available(), 1024u);
        EXPECT_EQ(s.mPendingMidiQueue.write_available(), 1024u);
        EXPECT_EQ(s.mMessageOutputQueue.WriteAvailable(), 512u);
        EXPECT_EQ(s.mParamOutputQueue.write_available(), 4096u);
        EXPECT_EQ(s.mReleaseQueue.write_available(), 4096u);
        EXPECT_TRUE(s.mFeedbackStreams.empty());
        EXPECT_EQ(s.mParamInputQueue.read_available(), 0u);
    }
}

TEST(ProcessDataQueuesTest, FullRingRefusesAndStaysUnchanged)
{
    auto queues = ProcessDataQueues::Create();
    auto& ring = queues->Slot(2).mForwardQueue;
    for (size_t i = 0; i < SlotQueues::kForwardCapacity; ++i)
        ASSERT_TRUE(ring.push(ForwardedParamEntry{static_cast<uint32_t>(i), 0.5f, 0}));
    EXPECT_FALSE(ring.push(ForwardedParamEntry{99999, 1.0f, 0}));
    ForwardedParamEntry first;
    ASSERT_TRUE(ring.pop(first));
    EXPECT_EQ(first.mParamId, 0u);
    EXPECT_EQ(ring.read_available(), SlotQueues::kForwardCapacity - 1);
}

TEST(ProcessDataQueuesTest, ClearSlotEmptiesOneSlotAndFreesItsMessages)
{
    auto queues = ProcessDataQueues::Create();
    for (uint32_t slot : {0u, 1u})
    {
        SlotQueues& s = queues->Slot(slot);
        Processor::ParameterDataPacket message;
        message.mSize = 16;
        message.mData = new uint8_t[16];
        ASSERT_TRUE(s.mMessageInputQueue.push(message));
        message.mData = new uint8_t[16];
        ASSERT_TRUE(s.mReleaseQueue.push(message));
        ASSERT_TRUE(s.mParamInputQueue.push(ParamInputEntry{5, 1, 0.5f}));
        ASSERT_TRUE(s.mForwardQueue.push(ForwardedParamEntry{1, 0.5f, 0}));
        ASSERT_TRUE(s.mParamOutputQueue.push(Processor::ParameterValuePacket{}));
        ASSERT_TRUE(s.mGuiMidiQueue.push(Processor::NorvaneMIDIPacket{}));
        ASSERT_TRUE(s.mPendingMidiQueue.push(Processor::NorvaneMIDIPacket{}));
        MessageOutputQueue::Record record;
        record.mPacket.mSize = 32;
        record.mPacket.mData = s.mMessageOutputQueue.AllocateInPool(32);
        record.mPooled = true;
        ASSERT_TRUE(s.mMessageOutputQueue.Push(record));
        record.mPacket.mSize = 9000;
        record.mPacket.mData = new uint8_t[9000];
        record.mPooled = false;
        ASSERT_TRUE(s.mMessageOutputQueue.Push(record));
    }

    for (bool withMidi : {false, true})
    {
        queues->ClearSlot(1, withMidi);
        SlotQueues& s = queues->Slot(1);
        EXPECT_EQ(s.mMessageInputQueue.read_available(), 0u);
        EXPECT_EQ(s.mReleaseQueue.read_available(), 0u);
        EXPECT_EQ(s.mParamInputQueue.read_available(), 0u);
        EXPECT_EQ(s.mForwardQueue.read_available(), 0u);
        EXPECT_EQ(s.mParamOutputQueue.read_available(), 0u);
        EXPECT_EQ(s.mMessageOutputQueue.ReadAvailable(), 0u);
        EXPECT_EQ(s.mGuiMidiQueue.read_available(), withMidi ? 0u : 1u);
        EXPECT_EQ(s.mPendingMidiQueue.read_available(), withMidi ? 0u : 1u);
    }
    // The pool took its block back: the next block follows it.
    const uint8_t* next = queues->Slot(1).mMessageOutputQueue.AllocateInPool(MessageOutputQueue::kMaxPooledSize);
    EXPECT_EQ(next, queues->Slot(1).mMessageOutputQueue.PoolStart() + 32);
    EXPECT_EQ(queues->Slot(0).mParamInputQueue.read_available(), 1u);
    queues->ClearSlot(0, true);  // frees slot 0's messages (leak-checked by the sanitizer build)
}

TEST(ProcessDataQueuesTest, ResizeFeedbackStreamsKeepsCountAndSetsTheRate)
{
    auto queues = ProcessDataQueues::Create();
    queues->ResizeFeedbackStreams(3, 2, 48000.0f);
    auto& streams = queues->Slot(3).mFeedbackStreams;
    ASSERT_EQ(streams.size(), 2u);
    ASSERT_NE(streams[1].Queue(), nullptr);
    EXPECT_EQ(Capacity(*streams[1].Queue()), 9600u);
    ASSERT_TRUE(streams[0].Queue()->push(0.5f));

    queues->ResizeFeedbackStreams(3, 1, 48000.0f);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].Queue()->read_available(), 1u);  // same rate: content kept

    queues->ResizeFeedbackStreams(3, 3, 44100.0f);
    ASSERT_EQ(streams.size(), 3u);
    for (auto& stream : streams)
        EXPECT_EQ(Capacity(*stream.Queue()), 8820u);
}

} // namespace
} // namespace Norvane::WrapperLib
