#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/testsupport/HostProcessData.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include <gtest/gtest.h>

#include <memory>

namespace Norvane::WrapperLib {
namespace {

using Norvane::testing::HostProcessData;
using testing::TestInstrument;

class ProcessDataManagerBlockTest : public ::testing::Test
{
protected:
    ProcessDataManagerBlockTest() { mInstrument.AddVstFloat("Cutoff", 0.5f); }

    void QueueMessage(uint32_t slot)
    {
        Processor::ParameterDataPacket message;
        message.mIndex = 3;
        message.mSize = 4;
        message.mData = new uint8_t[4]();
        ASSERT_TRUE(mManager.GetSlotQueues(slot).mMessageInputQueue.push(message));
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Norvane::testing::LogCapture mLog;
    TestInstrument mInstrument;
    PlugInHandler mHandler{"Fake", mInstrument.GetId(), nullptr, nullptr};
    ProcessDataManager mManager;
    HostProcessData mHost{{2}, {2}, 64};
    std::unique_ptr<ProcessDataWithBuffers> mData = std::make_unique<ProcessDataWithBuffers>();
};

TEST_F(ProcessDataManagerBlockTest, DataMessagesOfTheCurrentProcessorGoThroughTheBlockAndBackForFreeing)
{
    QueueMessage(1);
    mData->mNumValuePackets = 7;  // left over from the last block
    ASSERT_TRUE(mManager.SetUpNorvaneProcessData(mHost.Data(), *mData, 1, mHandler, true));
    EXPECT_EQ(mData->mNumValuePackets, 0u);
    ASSERT_EQ(mData->mNumDataPackets, 1u);
    EXPECT_EQ(mData->mDataPackets[0].mIndex, 3u);
    EXPECT_EQ(mData->mNumFrames, 64u);
    EXPECT_EQ(mData->mOutputs[0], mHost.Output(0, 0));

    ASSERT_TRUE(mManager.TearDownNorvaneProcessData(*mData, mHost.Data(), 1, mHandler, true));
    EXPECT_EQ(mData->mNumDataPackets, 0u);
    EXPECT_EQ(mManager.GetSlotQueues(1).mReleaseQueue.read_available(), 1u);
    mManager.ClearQueues(1, false);
}

TEST_F(ProcessDataManagerBlockTest, OutgoingProcessorTakesNoTrafficAndDropsItsOutputValues)
{
    QueueMessage(0);
    ASSERT_TRUE(mManager.SetUpNorvaneProcessData(mHost.Data(), *mData, 0, mHandler, false));
    EXPECT_EQ(mData->mNumDataPackets, 0u);
    EXPECT_EQ(mManager.GetSlotQueues(0).mMessageInputQueue.read_available(), 1u);
    mData->mNumOutputParameterPackets = 5;
    ASSERT_TRUE(mManager.TearDownNorvaneProcessData(*mData, mHost.Data(), 0, mHandler, false));
    EXPECT_EQ(mData->mNumOutputParameterPackets, 0u);
    mManager.ClearQueues(0, false);
}

TEST_F(ProcessDataManagerBlockTest, TearDownRefusesABadSlotOrInstrument)
{
    EXPECT_FALSE(mManager.TearDownNorvaneProcessData(*mData, mHost.Data(), 4, mHandler, true));
    EXPECT_TRUE(mLog.Contains("[TearDownNorvaneProcessData] Wrong slot id in TearDownNorvaneProcessData: 4"));

    PlugInHandler unknown("Fake", 987654, nullptr, nullptr);
    EXPECT_FALSE(mManager.TearDownNorvaneProcessData(*mData, mHost.Data(), 0, unknown, true));
    EXPECT_TRUE(mLog.Contains("Wrong InstrumentId in TearDownNorvaneProcessData: 987654"));
}

TEST_F(ProcessDataManagerBlockTest, SetUpBeforeSetUpCallAndBadSlotAreLogged)
{
    EXPECT_FALSE(mManager.SetUpNorvaneProcessData(mHost.Data(), *mData, 4, mHandler, true));
    EXPECT_TRUE(mLog.Contains("[SetUpNorvaneProcessData] you need to call setup first"));
    EXPECT_TRUE(mLog.Contains("This function be called from the audio thread, OR the audio thread ID is wrong"));
}

} // namespace
} // namespace Norvane::WrapperLib
