#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace Norvane::WrapperLib {
namespace {

class ProcessDataManagerStreamsTest : public ::testing::Test
{
protected:
    Processor::ParameterDataPacket Message(uint32_t index)
    {
        Processor::ParameterDataPacket message;
        message.mIndex = index;
        message.mSize = 8;
        message.mData = new uint8_t[8]();
        return message;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Norvane::testing::LogCapture mLog;
    ProcessDataManager mManager;
    std::unique_ptr<ProcessDataWithBuffers> mData = std::make_unique<ProcessDataWithBuffers>();
};

TEST_F(ProcessDataManagerStreamsTest, DataMessagesGoToTheListInOrderAndBackThroughTheReleaseQueue)
{
    SlotQueues& queues = mManager.GetSlotQueues(2);
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(queues.mMessageInputQueue.push(Message(10 + i)));

    mManager.TakeDataMessages(2, *mData);
    ASSERT_EQ(mData->mNumDataPackets, 3u);
    EXPECT_EQ(mData->mDataPackets[0].mIndex, 10u);
    EXPECT_EQ(mData->mDataPackets[2].mIndex, 12u);
    EXPECT_EQ(queues.mMessageInputQueue.read_available(), 0u);

    mManager.ReleaseDataMessages(2, *mData);
    EXPECT_EQ(mData->mNumDataPackets, 0u);
    EXPECT_EQ(queues.mReleaseQueue.read_available(), 3u);
    mManager.ClearQueues(2, false);  // frees the bytes
}

TEST_F(ProcessDataManagerStreamsTest, DataMessagesWaitWhileTheReleaseQueueHasNoRoom)
{
    SlotQueues& queues = mManager.GetSlotQueues(0);
    for (size_t i = 0; i + 2 < SlotQueues::kReleaseCapacity; ++i)
        ASSERT_TRUE(queues.mReleaseQueue.push(Processor::ParameterDataPacket{}));
    for (uint32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(queues.mMessageInputQueue.push(Message(20 + i)));

    mManager.TakeDataMessages(0, *mData);
    EXPECT_EQ(mData->mNumDataPackets, 2u);
    EXPECT_EQ(queues.mMessageInputQueue.read_available(), 2u);
    mManager.ReleaseDataMessages(0, *mData);
    EXPECT_EQ(queues.mReleaseQueue.write_available(), 0u);

    mManager.ClearQueues(0, false);
}

TEST_F(ProcessDataManagerStreamsTest, FeedbackChannelsFillTheirStreamsUpToTheirRoom)
{
    mManager.ResizeFeedbackStreams(1, 2, 10.0f);  // two samples each
    float first[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float second[4] = {5.0f, 6.0f, 7.0f, 8.0f};
    float* feedback[2] = {first, second};
    mData->mFeedbackBuffers = feedback;
    mData->mNumFrames = 4;

    {
        Norvane::testing::AllocationCounter allocations;
        mManager.WriteFeedbackStreams(1, *mData, 2);
        EXPECT_EQ(allocations.Count(), 0);
    }
    auto& streams = mManager.GetSlotQueues(1).mFeedbackStreams;
    float sample = 0.0f;
    ASSERT_EQ(streams[1].Queue()->read_available(), 2u);
    ASSERT_TRUE(streams[1].Queue()->pop(sample));
    EXPECT_EQ(sample, 5.0f);
    ASSERT_EQ(streams[0].Queue()->read_available(), 2u);

    // A held lock skips the block for that stream only.
    streams[0].Queue()->reset();
    ASSERT_TRUE(streams[0].TryLock());
    mManager.WriteFeedbackStreams(1, *mData, 2);
    streams[0].Unlock();
    EXPECT_EQ(streams[0].Queue()->read_available(), 0u);
    EXPECT_EQ(streams[1].Queue()->read_available(), 2u);
}

TEST_F(ProcessDataManagerStreamsTest, MoreFeedbackChannelsThanStreamsWriteNothing)
{
    mManager.ResizeFeedbackStreams(0, 1, 10.0f);
    float first[2] = {1.0f, 2.0f};
    float* feedback[2] = {first, first};
    mData->mFeedbackBuffers = feedback;
    mData->mNumFrames = 2;
    mManager.WriteFeedbackStreams(0, *mData, 2);
    EXPECT_TRUE(mLog.Contains("Too many feedback streams in the engine"));
    EXPECT_EQ(mManager.GetSlotQueues(0).mFeedbackStreams[0].Queue()->read_available(), 0u);
}

} // namespace
} // namespace Norvane::WrapperLib
