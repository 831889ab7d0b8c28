#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFakes.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Norvane::WrapperLib {
namespace {

using testing::FakeEngineHost;
using testing::TestInstrument;
using testing::TestParamManager;

Processor::ParameterValuePacket MakeValuePacket(uint32_t id, float value, uint32_t sampleOffset = 0)
{
    Processor::ParameterValuePacket packet;
    packet.mIndex = id;
    packet.mReserved = sampleOffset;
    packet.mValue = value;
    return packet;
}

// A heap record of the message output queue, as the tear-down queues a message too large for the pool.
MessageOutputQueue::Record MakeHeapRecord(uint32_t id, const std::string& bytes)
{
    auto* copy = new uint8_t[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    MessageOutputQueue::Record record;
    record.mPacket.mIndex = id;
    record.mPacket.mSize = bytes.size();
    record.mPacket.mData = copy;
    return record;
}

class ProcessDataManagerTimerTest : public ::testing::Test
{
protected:
    ProcessDataManagerTimerTest()
    {
        mCutoff = mInstrument.AddVstFloat("Cutoff", 0.5f);
        mDisplay = mInstrument.AddInternalData("Display", "none");
        mParams.SetSlotInstrument(0, mInstrument.GetId());
        mParams.SetSlotInstrument(1, mInstrument.GetId());
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Norvane::testing::LogCapture mLog;
    FakeEngineHost mHost;
    TestInstrument mInstrument;
    TestParamManager mParams;
    uint32_t mCutoff = 0;
    uint32_t mDisplay = 0;
};

TEST_F(ProcessDataManagerTimerTest, BeforeSetUpTheTimerOnlyLogs)
{
    ProcessDataManager manager;
    ASSERT_TRUE(manager.AddParameterPacketOnOutputQueue(MakeValuePacket(mCutoff, 0.25f), 0));
    manager.timerCallback();
    EXPECT_TRUE(mLog.Contains("ProcessDataManager.cpp:"));
    EXPECT_TRUE(mLog.Contains(" [timerCallback] you need to call setup first"));
    EXPECT_EQ(manager.GetSlotQueues(0).mParamOutputQueue.read_available(), 1u);
    EXPECT_TRUE(mParams.GetAppliedEdits().empty());
    EXPECT_EQ(mHost.mFeedbackFlushCount, 0);
}

TEST_F(ProcessDataManagerTimerTest, OutputValuesReachTheParametersAtMost512PerTick)
{
    ProcessDataManager manager;
    manager.SetUp(&mHost, &mParams, &mHost, nullptr);
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(manager.AddParameterPacketOnOutputQueue(MakeValuePacket(mCutoff, i / 1000.0f, 7), 0));

    manager.timerCallback();
    ASSERT_EQ(mParams.GetAppliedEdits().size(), 512u);
    EXPECT_EQ(mParams.GetAppliedEdits()[0].mOrigin, kOriginEngine);
    EXPECT_EQ(mParams.GetAppliedEdits()[0].mParamId, mCutoff);
    EXPECT_FLOAT_EQ(mParams.GetAppliedEdits()[511].mValue.GetFloat(), 0.511f);
    EXPECT_EQ(mHost.mFeedbackFlushCount, 1);
    EXPECT_FALSE(mLog.Contains("you need to call setup first"));

    manager.timerCallback();
    ASSERT_EQ(mParams.GetAppliedEdits().size(), 600u);
    EXPECT_FLOAT_EQ(mParams.GetAppliedEdits()[599].mValue.GetFloat(), 0.599f);
    EXPECT_EQ(manager.GetSlotQueues(0).mParamOutputQueue.read_available(), 0u);
    EXPECT_EQ(mHost.mFeedbackFlushCount, 2);
}

TEST_F(ProcessDataManagerTimerTest, FullParameterOutputQueueRefusesAndLogs)
{
    ProcessDataManager manager;
    for (size_t i = 0; i < SlotQueues::kParamOutputCapacity; ++i)
        ASSERT_TRUE(manager.AddParameterPacketOnOutputQueue(MakeValuePacket(mCutoff, 0.5f), 2));
    EXPECT_FALSE(mLog.Contains("No more space"));
    EXPECT_FALSE(manager.AddParameterPacketOnOutputQueue(MakeValuePacket(mCutoff, 0.5f), 2));
    EXPECT_TRUE(mLog.Contains(" [AddParameterPacketOnOutputQueue] No more space available in the parameter output queue"));
    Processor::ParameterValuePacket first;
    ASSERT_TRUE(manager.GetSlotQueues(2).mParamOutputQueue.pop(first));
    EXPECT_EQ(first.mIndex, mCutoff);
    EXPECT_EQ(manager.GetSlotQueues(0).mParamOutputQueue.read_available(), 0u);
}

TEST_F(ProcessDataManagerTimerTest, DataRecordsAreDeliveredAndTheirBytesFreed)
{
    ProcessDataManager manager;
    manager.SetUp(&mHost, &mParams, &mHost, nullptr);
    MessageOutputQueue& queue = manager.GetSlotQueues(0).mMessageOutputQueue;
    // One pooled record and one on the heap, in that order.
    const std::string pooledBytes = "pooled bytes";
    uint8_t* block = queue.AllocateInPool(pooledBytes.size());
    ASSERT_NE(block, nullptr);
    std::memcpy(block, pooledBytes.data(), pooledBytes.size());
    MessageOutputQueue::Record pooled;
    pooled.mPacket = {mDisplay, pooledBytes.size(), block};
    pooled.mPooled = true;
    ASSERT_TRUE(queue.Push(pooled));
    ASSERT_TRUE(queue.Push(MakeHeapRecord(mDisplay, std::string(9000, 'x'))));
    // A data message the engine consumed comes back for freeing (run under ASan/LSan to see it).
    auto* consumed = new uint8_t[16];
    ASSERT_TRUE(manager.GetSlotQueues(0).mReleaseQueue.push({mDisplay, 16, consumed}));

    manager.timerCallback();
    const auto& edits = mParams.GetAppliedEdits();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].mOrigin, kOriginEngine);
    EXPECT_EQ(edits[0].mParamId, mDisplay);
    EXPECT_EQ(edits[0].mValue, ParamValue(pooledBytes.data(), pooledBytes.size()));
    EXPECT_EQ(edits[1].mValue.GetSize(), 9000u);
    EXPECT_EQ(queue.ReadAvailable(), 0u);
    EXPECT_EQ(manager.GetSlotQueues(0).mReleaseQueue.read_available(), 0u);
    // The pooled record was given back: the next one passes the pool's order check.
    uint8_t* next = queue.AllocateInPool(8);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(queue.Push({{mDisplay, 8, next}, true}));
    manager.timerCallback();
    EXPECT_EQ(mParams.GetAppliedEdits().size(), 3u);
    EXPECT_FALSE(mLog.Contains("working quit unexpectedly"));
}

TEST_F(ProcessDataManagerTimerTest, ABrokenQueueDisciplineSkipsTheSlotAndTheTimerGoesOn)
{
    ProcessDataManager manager;
    manager.SetUp(&mHost, &mParams, &mHost, nullptr);
    MessageOutputQueue& queue = manager.GetSlotQueues(0).mMessageOutputQueue;
    // A pooled record whose bytes do not start where the pool expects the next release.
    ASSERT_NE(queue.AllocateInPool(16), nullptr);
    MessageOutputQueue::Record stray;
    stray.mPacket = {mDisplay, 16, queue.PoolStart() + 100};
    stray.mPooled = true;
    ASSERT_TRUE(queue.Push(stray));
    ASSERT_TRUE(manager.AddParameterPacketOnOutputQueue(MakeValuePacket(mCutoff, 0.25f), 0));
    const uint32_t slotOneCutoff = MakeVstParamId(1, mCutoff);
    ASSERT_TRUE(manager.AddParameterPacketOnOutputQueue(MakeValuePacket(slotOneCutoff, 0.75f), 1));

    manager.timerCallback();
    EXPECT_TRUE(mLog.Contains(" [timerCallback] ProcessDataManager::timerCallback working quit unexpectedly"));
    // Slot 0 stopped before its values; slot 1 was served, and the feedback flush still ran.
    EXPECT_EQ(manager.GetSlotQueues(0).mParamOutputQueue.read_available(), 1u);
    ASSERT_EQ(mParams.GetAppliedEdits().size(), 1u);
    EXPECT_EQ(mParams.GetAppliedEdits()[0].mParamId, slotOneCutoff);
    EXPECT_EQ(mHost.mFeedbackFlushCount, 1);
}

TEST_F(ProcessDataManagerTimerTest, SlotThreeIsNotServed)
{
    ProcessDataManager manager;
    manager.SetUp(&mHost, &mParams, &mHost, nullptr);
    ASSERT_TRUE(manager.AddParameterPacketOnOutputQueue(MakeValuePacket(mCutoff, 0.25f), 3));
    manager.timerCallback();
    EXPECT_EQ(manager.GetSlotQueues(3).mParamOutputQueue.read_available(), 1u);
    EXPECT_TRUE(mParams.GetAppliedEdits().empty());
}

} // namespace
} // namespace Norvane::WrapperLib
