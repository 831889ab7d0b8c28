#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFakes.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/testsupport/HostProcessData.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

using testing::FakeEngineHost;
using testing::TestInstrument;
using testing::TestParamManager;

size_t Occurrences(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

// An instrument whose "Cutoff" is engine parameter 5, "Display" engine 6 and "Scope" (which may
// lose messages) engine 7, run in slot 0.
class ProcessDataManagerOutputTest : public ::testing::Test
{
protected:
    ProcessDataManagerOutputTest()
    {
        mCutoff = mInstrument.AddVstFloat("Cutoff", 0.5f);
        mDisplay = mInstrument.AddInternalData("Display", "none");
        ParamDescriptor scope = TestInstrument::MakeFloatDescriptor("Scope", 0.0f);
        scope.mCanLoseMessageFromProcessor = true;
        mScope = mInstrument.AddInternal(std::move(scope));
        InstrumentParamDesc& set = mInstrument.GetDescriptors();
        EXPECT_TRUE(set.SetDescriptorPlugInsBinding(mCutoff, std::nullopt, 5));
        EXPECT_TRUE(set.SetDescriptorPlugInsBinding(mDisplay, std::nullopt, 6));
        EXPECT_TRUE(set.SetDescriptorPlugInsBinding(mScope, std::nullopt, 7));
        mParams.SetSlotInstrument(0, mInstrument.GetId());
        mManager.SetUp(&mHostController, &mParams, &mHostController, nullptr);
    }

    void SetOutputValues(uint32_t count, uint32_t engineId)
    {
        for (uint32_t i = 0; i < count; ++i)
            mData->OutputParameters()[i] = {engineId, i, 0.25f};
        mData->mNumOutputParameterPackets = count;
    }

    bool TearDownSlot0() { return mManager.TearDownNorvaneProcessData(*mData, mHost.Data(), 0, mHandler, true); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Norvane::testing::LogCapture mLog;
    FakeEngineHost mHostController;
    TestInstrument mInstrument;
    TestParamManager mParams;
    ProcessDataManager mManager;
    PlugInHandler mHandler{"Fake", mInstrument.GetId(), nullptr, nullptr};
    Norvane::testing::HostProcessData mHost{{2}, {2}, 64};
    std::unique_ptr<ProcessDataWithBuffers> mData = std::make_unique<ProcessDataWithBuffers>();
    uint32_t mCutoff = 0;
    uint32_t mDisplay = 0;
    uint32_t mScope = 0;
};

TEST_F(ProcessDataManagerOutputTest, OutputValuesReachTheParameterWithTheirOffset)
{
    SetOutputValues(3, 5);
    mData->OutputParameters()[1].mIndex = 9;  // bound to nothing
    ASSERT_TRUE(TearDownSlot0());
    EXPECT_EQ(mData->mNumOutputParameterPackets, 0u);
    EXPECT_TRUE(mLog.Contains(" [FindParamIdOfEngineParam] Audio Engine parameter not found on processor (ProcessorParamId =9)"));
    auto& queue = mManager.GetSlotQueues(0).mParamOutputQueue;
    ASSERT_EQ(queue.read_available(), 2u);
    Processor::ParameterValuePacket packet;
    ASSERT_TRUE(queue.pop(packet));
    EXPECT_EQ(packet.mIndex, mCutoff);
    EXPECT_EQ(packet.mReserved, 0u);
    EXPECT_FLOAT_EQ(packet.mValue, 0.25f);
    ASSERT_TRUE(queue.pop(packet));
    EXPECT_EQ(packet.mReserved, 2u);

    // The outgoing processor of a swap queues nothing.
    SetOutputValues(3, 5);
    ASSERT_TRUE(mManager.TearDownNorvaneProcessData(*mData, mHost.Data(), 0, mHandler, false));
    EXPECT_EQ(mData->mNumOutputParameterPackets, 0u);
    EXPECT_EQ(queue.read_available(), 0u);
}

TEST_F(ProcessDataManagerOutputTest, AFullOutputQueueStopsTheSlotsValuesUntilTheNextTick)
{
    auto& queue = mManager.GetSlotQueues(0).mParamOutputQueue;
    for (size_t i = 0; i < SlotQueues::kParamOutputCapacity - 100; ++i)
        ASSERT_TRUE(queue.push(Processor::ParameterValuePacket{mCutoff, 0, 0.0f}));
    SetOutputValues(700, 5);
    ASSERT_TRUE(TearDownSlot0());
    EXPECT_EQ(queue.read_available(), SlotQueues::kParamOutputCapacity);
    const std::string line = "No more space available in the parameter output queue";
    EXPECT_EQ(Occurrences(mLog.Text(), line), 1u);
    EXPECT_TRUE(mManager.IsParamOutputOverflowing(0));

    SetOutputValues(700, 5);
    ASSERT_TRUE(TearDownSlot0());
    EXPECT_EQ(Occurrences(mLog.Text(), line), 1u);
    EXPECT_EQ(mData->mNumOutputParameterPackets, 700u);  // left for the next set-up to drop

    mManager.timerCallback();
    EXPECT_FALSE(mManager.IsParamOutputOverflowing(0));
    SetOutputValues(1, 5);
    ASSERT_TRUE(TearDownSlot0());
    EXPECT_EQ(queue.read_available(), SlotQueues::kParamOutputCapacity - 512 + 1);
}

TEST_F(ProcessDataManagerOutputTest, DataRecordsGoToThePoolTheHeapOrAreDropped)
{
    const std::string small(100, 's');
    const std::string large(9000, 'L');
    std::vector<Processor::ParameterDataPacket> records = {
        {6, small.size(), small.data()},
        {6, large.size(), large.data()},
        {7, large.size(), large.data()},  // may lose messages: no heap copy
        {8, small.size(), small.data()},  // bound to nothing
    };
    mData->mOutputDataPackets = records.data();
    mData->mNumOutputDataPackets = static_cast<uint32_t>(records.size());
    ASSERT_TRUE(TearDownSlot0());
    EXPECT_EQ(mData->mNumOutputDataPackets, 0u);
    EXPECT_TRUE(mLog.Contains("Audio Engine parameter not found on processor (ProcessorParamId =8)"));

    MessageOutputQueue& queue = mManager.GetSlotQueues(0).mMessageOutputQueue;
    ASSERT_EQ(queue.ReadAvailable(), 2u);
    mManager.timerCallback();
    const auto& edits = mParams.GetAppliedEdits();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].mParamId, mDisplay);
    EXPECT_EQ(edits[0].mValue, ParamValue(small.data(), small.size()));
    EXPECT_EQ(edits[1].mValue, ParamValue(large.data(), large.size()));
    EXPECT_FALSE(mLog.Contains("working quit unexpectedly"));
}

TEST_F(ProcessDataManagerOutputTest, MoreDataRecordsThanFreeEntriesAreCutAndLogged)
{
    const std::string bytes(8, 'b');
    std::vector<Processor::ParameterDataPacket> records(MessageOutputQueue::kCapacity + 3, {6, bytes.size(), bytes.data()});
    mData->mOutputDataPackets = records.data();
    mData->mNumOutputDataPackets = static_cast<uint32_t>(records.size());
    ASSERT_TRUE(TearDownSlot0());
    EXPECT_EQ(mManager.GetSlotQueues(0).mMessageOutputQueue.ReadAvailable(), MessageOutputQueue::kCapacity);
    EXPECT_TRUE(mLog.Contains(" [QueueOutputData] overflow too many output messages"));
}

TEST_F(ProcessDataManagerOutputTest, QueueingTheOutputOfABlockAllocatesNothing)
{
    const std::string bytes(200, 'b');
    std::vector<Processor::ParameterDataPacket> records(4, {6, bytes.size(), bytes.data()});
    Processor::NorvaneMIDIPacket produced{0x90, 60, 100, 0, 3, 3};
    ASSERT_TRUE(TearDownSlot0());  // the log learns its categories on first use
    // The host's event list keeps its capacity across Clear: grow it before counting.
    Steinberg::Vst::Event spare{};
    for (int i = 0; i < 16; ++i)
        mHost.OutputEvents().addEvent(spare);
    mHost.OutputEvents().Clear();
    {
        Norvane::testing::AllocationCounter allocations;
        for (int block = 0; block < 8; ++block)
        {
            SetOutputValues(50, 5);
            mData->mOutputDataPackets = records.data();
            mData->mNumOutputDataPackets = static_cast<uint32_t>(records.size());
            mData->mMidiOutputPackets = &produced;
            mData->mNumMidiOutputPackets = 1;
            ASSERT_TRUE(TearDownSlot0());
        }
        EXPECT_EQ(allocations.Count(), 0);
    }
    EXPECT_EQ(mManager.GetSlotQueues(0).mParamOutputQueue.read_available(), 400u);
    EXPECT_EQ(mManager.GetSlotQueues(0).mMessageOutputQueue.ReadAvailable(), 32u);
    EXPECT_EQ(mHost.OutputEvents().Events().size(), 8u);
}

} // namespace
} // namespace Norvane::WrapperLib
