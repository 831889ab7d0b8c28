// The processor calls of a host block and of each engine block, by interface version: call
// order, the process operation per version, parameter id base, output lists and their limits,
// data parameters and the denormal mode.

#include "wrapperlib/src/NorvaneProcessor/ProcessRebufferized.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/HostRecord.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/RecordingProcessor.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;
using testing::HostRecord;
using testing::RecordingProcessor;

constexpr unsigned int kDenormalBits = 0x8040u;

Info_V6 MakeInfo(uint32_t version)
{
    Info_V6 info;
    info.mVersion = version;
    info.mBlockSize = 44;
    info.mInputChannels = 1;
    info.mOutputChannels = 1;
    info.mFlag = true;
    return info;
}

// One host block of exactly one engine block with two values and two MIDI events; the calls the
// processor saw.
template <typename Interface>
std::vector<std::string> CallsOfOneEngineBlock(uint32_t version)
{
    Rebufferizer rebufferizer;
    EXPECT_TRUE(rebufferizer.SetUp(MakeInfo(version), 0));
    RecordingProcessor<Interface> processor(version);
    HostRecord host;
    host.StartBlock(44);
    host.AddValue(3, 0, 0.25f);
    host.AddValue(4, 0, 0.75f);
    host.AddMidi(0, 0x90);
    host.AddMidi(10, 0x80);
    EXPECT_TRUE(ProcessRebufferized(rebufferizer, host.Record(), &processor, 0));
    return processor.mCalls;
}

TEST(ProcessRebufferized, EachVersionGetsTheFixedCallOrderWithItsOwnProcessOperation)
{
    struct Case
    {
        uint32_t mVersion;
        std::vector<std::string> (*mRun)(uint32_t);
        const char* mOperation;
    };
    const Case cases[] = {
        {2, &CallsOfOneEngineBlock<IProcessor_V2>, "ProcessV2"},
        {3, &CallsOfOneEngineBlock<IProcessor_V3>, "ProcessV3"},
        {4, &CallsOfOneEngineBlock<IProcessor_V4>, "ProcessV4"},
        {5, &CallsOfOneEngineBlock<IProcessor_V5>, "ProcessV4"},
        {6, &CallsOfOneEngineBlock<IProcessor_V6>, "ProcessV6"},
        {7, &CallsOfOneEngineBlock<IProcessor_V7>, "ProcessV6"},
        {8, &CallsOfOneEngineBlock<IProcessor_V8>, "Process"},
        {9, &CallsOfOneEngineBlock<IProcessor_V9>, "Process"},
    };
    for (const Case& test : cases)
    {
        const std::vector<std::string> expected = {
            "ClearMidiQueue", "SetParameterValue 3", "SetParameterValue 4", "BeforeMidiHook", "PushMidiEvent",
            "PushMidiEvent",  test.mOperation,       "PopOutputValuePackets", "PopOutputDataPackets"};
        EXPECT_EQ(test.mRun(test.mVersion), expected) << "version " << test.mVersion;
    }
}

TEST(ProcessRebufferized, NoProcessorOrAnUnknownVersionProcessesNothing)
{
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.SetUp(MakeInfo(9), 0));
    HostRecord host;
    host.StartBlock(44);
    EXPECT_FALSE(ProcessRebufferized(rebufferizer, host.Record(), nullptr, 0));

    ASSERT_TRUE(rebufferizer.SetUp(MakeInfo(10), 0));
    RecordingProcessor<IProcessor_V9> processor(10);
    EXPECT_FALSE(ProcessRebufferized(rebufferizer, host.Record(), &processor, 0));
    EXPECT_TRUE(processor.mCalls.empty());
}

TEST(ProcessRebufferized, ProcessorsWithoutMidiInTheProcessDataArePoppedIntoTheHostList)
{
    Info_V6 info = MakeInfo(5);
    info.mFlag = false;
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.SetUp(info, 0));
    RecordingProcessor<IProcessor_V5> processor(5);
    NorvaneMIDIPacket note;
    note.mStatus = 0x90;
    processor.mPoppedMidi.assign(1100, note);
    HostRecord host;
    host.StartBlock(44);

    Norvane::testing::LogCapture log;
    EXPECT_TRUE(ProcessRebufferized(rebufferizer, host.Record(), &processor, 0));

    EXPECT_EQ(processor.mCalls.back(), "PopOutputMidiPackets");
    EXPECT_EQ(host.Record().mNumMidiOutputPackets, 1024u);
    EXPECT_TRUE(log.Contains("Failed to push Midi Output from engine, queue is full. 76 packets lost."));
}

// ----- Parameter ids -----

TEST(ProcessRebufferized, AnIdBaseShiftsIdsBothWaysAndKeepsOtherProcessorsParametersAway)
{
    constexpr uint32_t kBase = 1000;
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.SetUp(MakeInfo(9), kBase));
    RecordingProcessor<IProcessor_V9> processor(9);
    processor.mOutputValues = {{5, 0, 0.5f}};
    const char bytes[] = "abc";
    processor.mOutputData = {{7, 4, bytes}};
    HostRecord host;
    host.StartBlock(88);
    host.AddValue(999, 0, 0.1f);
    host.AddValue(1003, 0, 0.2f);
    ProcessDataWithBuffers& record = host.Record();
    record.DataParameters()[0] = {999, 4, bytes};
    record.DataParameters()[1] = {1002, 4, bytes};
    record.mNumDataPackets = 2;

    ASSERT_TRUE(ProcessRebufferized(rebufferizer, record, &processor, kBase));

    ASSERT_EQ(processor.mValueCalls.size(), 1u);
    EXPECT_EQ(processor.mValueCalls[0].mIndex, 3u);
    EXPECT_EQ(processor.mDataCalls, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 4}}));
    ASSERT_EQ(record.mNumOutputParameterPackets, 1u);  // engine block 0's output, at host sample 44
    EXPECT_EQ(record.OutputParameters()[0].mIndex, 1005u);
    ASSERT_EQ(record.mNumOutputDataPackets, 1u);
    EXPECT_EQ(record.mOutputDataPackets[0].mIndex, 1007u);
}

TEST(ProcessRebufferized, TheCurrentValueIsAskedWithTheProcessorsOwnId)
{
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.SetUp(MakeInfo(9), 100));
    RecordingProcessor<IProcessor_V9> processor(9);
    processor.mCurrentValues[2] = 0.5f;
    HostRecord host;
    host.StartBlock(128);
    host.AddValue(102, 100, 1.0f);
    ASSERT_TRUE(ProcessRebufferized(rebufferizer, host.Record(), &processor, 100));

    EXPECT_EQ(processor.mCalls[0], "GetParameterValue 2");
    ASSERT_FALSE(processor.mValueCalls.empty());
    EXPECT_FLOAT_EQ(processor.mValueCalls[0].mValue, 0.5f);
}

// ----- One engine block -----

class EngineBlockTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mRebufferizer.SetUp(MakeInfo(9), 0)); }

    void AddValue(uint32_t id, float value)
    {
        mRecord.Parameters()[mRecord.mNumValuePackets++] = {id, 0, value};
    }

    Rebufferizer mRebufferizer;
    RecordingProcessor<IProcessor_V9> mProcessor{9};
    ProcessDataWithBuffers mRecord;
};

TEST_F(EngineBlockTest, IdMinusOneIsLoggedPerPacketAndTheOtherPacketsStillArrive)
{
    AddValue(kNoParameterIndex, 0.1f);
    AddValue(3, 0.2f);
    AddValue(kNoParameterIndex, 0.3f);
    AddValue(4, 0.4f);

    Norvane::testing::LogCapture log;
    mRebufferizer.ProcessEngineBlock(0, mProcessor, mRecord);

    int lines = 0;
    for (const std::string& line : log.Lines())
        lines += line.find("Trying to send param id -1 to engine") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 2);
    ASSERT_EQ(mProcessor.mValueCalls.size(), 2u);
    EXPECT_EQ(mProcessor.mValueCalls[0].mIndex, 3u);
    EXPECT_EQ(mProcessor.mValueCalls[1].mIndex, 4u);
}

TEST_F(EngineBlockTest, OutputValuesBeyondTheListCapacityAreReportedLost)
{
    mProcessor.mOutputValues.assign(5000, ParameterValuePacket{5, 0, 0.5f});

    Norvane::testing::LogCapture log;
    mRebufferizer.ProcessEngineBlock(0, mProcessor, mRecord);

    EXPECT_EQ(mRecord.mNumOutputParameterPackets, 4096u);
    EXPECT_TRUE(log.Contains("Failed to push parameters from engine, queue is full. 904 packets lost."));
}

TEST_F(EngineBlockTest, TheAnswerIsTheProcessOperationsAnswer)
{
    mProcessor.mProcessAnswer = false;
    EXPECT_FALSE(mRebufferizer.ProcessEngineBlock(0, mProcessor, mRecord));
    mProcessor.mProcessAnswer = true;
    EXPECT_TRUE(mRebufferizer.ProcessEngineBlock(0, mProcessor, mRecord));
}

TEST_F(EngineBlockTest, DenormalsAreFlushedForTheBlockAndTheModeIsRestoredOnEveryExit)
{
    const unsigned int saved = _mm_getcsr();
    _mm_setcsr(saved & ~kDenormalBits);

    mRebufferizer.ProcessEngineBlock(0, mProcessor, mRecord);
    const unsigned int inBlock = mProcessor.mCsrInProcess;
    const unsigned int afterBlock = _mm_getcsr();

    mProcessor.mThrowInProcess = true;
    EXPECT_THROW(mRebufferizer.ProcessEngineBlock(0, mProcessor, mRecord), std::runtime_error);
    const unsigned int inThrowingBlock = mProcessor.mCsrInProcess;
    const unsigned int afterThrow = _mm_getcsr();
    _mm_setcsr(saved);

    EXPECT_EQ(inBlock & kDenormalBits, kDenormalBits);
    EXPECT_EQ(afterBlock & kDenormalBits, 0u);
    EXPECT_EQ(inThrowingBlock & kDenormalBits, kDenormalBits);
    EXPECT_EQ(afterThrow & kDenormalBits, 0u);
}

} // namespace
} // namespace Norvane::WrapperLib
