// Host blocks to engine blocks: output timing, fixed-block mode, parameter values per engine block,
// MIDI placement, engine output lists, transport and the size checks.

#include "wrapperlib/src/NorvaneProcessor/Rebufferizer.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessRebufferized.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/HostRecord.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/RecordingProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;
using testing::HostRecord;
using testing::RecordingProcessor;
using testing::ValueCall;

Info_V6 MakeInfo(uint32_t version, uint32_t inputs = 1, uint32_t outputs = 1)
{
    Info_V6 info;
    info.mVersion = version;
    info.mBlockSize = 44;
    info.mInputChannels = inputs;
    info.mOutputChannels = outputs;
    info.mFlag = true;  // MIDI output travels inside the process data
    return info;
}

class RebufferizerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mRebufferizer.SetUp(MakeInfo(9), 0)); }

    /// Runs `blocks` host blocks of `frames` samples whose input is the running sample index + 1;
    /// collects the whole output and the engine blocks completed by each call.
    void RunRamp(uint32_t frames, uint32_t blocks)
    {
        for (uint32_t block = 0; block < blocks; ++block)
        {
            mHost.StartBlock(frames);
            for (uint32_t i = 0; i < frames; ++i)
                mHost.Input(0)[i] = static_cast<float>(mHostSamples + i + 1);
            ASSERT_TRUE(ProcessRebufferized(mRebufferizer, mHost.Record(), &mProcessor, 0));
            mOutput.insert(mOutput.end(), mHost.Output(0), mHost.Output(0) + frames);
            mBlocksPerCall.push_back(mRebufferizer.GetBlocksThisCall());
            mFillAfterCall.push_back(mRebufferizer.GetFillPosition());
            mHostSamples += frames;
        }
    }

    /// The values the processor received for one engine id.
    std::vector<ValueCall> ValuesOf(uint32_t index) const
    {
        std::vector<ValueCall> values;
        for (const ValueCall& call : mProcessor.mValueCalls)
            if (call.mIndex == index)
                values.push_back(call);
        return values;
    }

    Rebufferizer mRebufferizer;
    RecordingProcessor<IProcessor_V9> mProcessor{9};
    HostRecord mHost;
    uint32_t mHostSamples = 0;
    std::vector<float> mOutput;
    std::vector<uint32_t> mBlocksPerCall;
    std::vector<uint32_t> mFillAfterCall;
};

// ----- Output timing -----

TEST_F(RebufferizerTest, OutputIsTheInputOneEngineBlockLate)
{
    RunRamp(128, 6);

    ASSERT_EQ(mOutput.size(), 768u);
    for (uint32_t n = 0; n < mOutput.size(); ++n)
        ASSERT_EQ(mOutput[n], n < 44 ? 0.0f : static_cast<float>(n - 44 + 1)) << "sample " << n;
    EXPECT_EQ(mBlocksPerCall, (std::vector<uint32_t>{2, 3, 3, 3, 3, 3}));
}

TEST_F(RebufferizerTest, ShortHostBlocksRunTheProcessorOnlyInCallsThatCompleteAnEngineBlock)
{
    RunRamp(32, 6);

    // The second call completes the first engine block with 12 of its samples (fill 20 after it).
    EXPECT_EQ(mBlocksPerCall, (std::vector<uint32_t>{0, 1, 1, 0, 1, 1}));
    EXPECT_EQ(mFillAfterCall, (std::vector<uint32_t>{32, 20, 8, 40, 28, 16}));
    ASSERT_EQ(mOutput.size(), 192u);
    for (uint32_t n = 0; n < mOutput.size(); ++n)
        ASSERT_EQ(mOutput[n], n < 44 ? 0.0f : static_cast<float>(n - 44 + 1)) << "sample " << n;
}

TEST_F(RebufferizerTest, ResetSilencesTheHeldOutput)
{
    RunRamp(100, 2);
    mRebufferizer.Reset();
    mOutput.clear();
    RunRamp(100, 1);

    for (uint32_t n = 0; n < 44; ++n)
        ASSERT_EQ(mOutput[n], 0.0f) << "sample " << n;
    EXPECT_EQ(mOutput[44], static_cast<float>(200 + 1));
}

TEST_F(RebufferizerTest, FixedModeCutsHostBlocksStraightIntoEngineBlocksWithoutDelay)
{
    ASSERT_TRUE(mRebufferizer.SetFixedHostBlockSize(88));
    RunRamp(88, 3);

    EXPECT_EQ(mBlocksPerCall, (std::vector<uint32_t>{2, 2, 2}));
    for (uint32_t n = 0; n < mOutput.size(); ++n)
        ASSERT_EQ(mOutput[n], static_cast<float>(n + 1)) << "sample " << n;
}

TEST_F(RebufferizerTest, FixedModeRefusesAHostBlockOfAnotherSizeWithoutCallingTheProcessor)
{
    Norvane::testing::LogCapture log;
    ASSERT_TRUE(mRebufferizer.SetFixedHostBlockSize(256));
    mHost.StartBlock(128);

    EXPECT_FALSE(ProcessRebufferized(mRebufferizer, mHost.Record(), &mProcessor, 0));
    EXPECT_TRUE(log.Contains("Standalone error: called setUpProcessing with a buffer size of 256, but called process "
                             "with a buffer size of 128."));
    EXPECT_TRUE(mProcessor.mCalls.empty());
}

TEST_F(RebufferizerTest, AFixedSizeOf4096OrMoreTurnsTheModeOff)
{
    ASSERT_TRUE(mRebufferizer.SetFixedHostBlockSize(88));
    EXPECT_FALSE(mRebufferizer.SetFixedHostBlockSize(4096));
    EXPECT_FALSE(mRebufferizer.GetFixedHostBlockSize().has_value());
    EXPECT_TRUE(mRebufferizer.SetFixedHostBlockSize(std::nullopt));
}

// ----- Parameters -----

TEST_F(RebufferizerTest, APacketRampsFromTheEngineValueAcrossEngineBlocksAndHostBlocks)
{
    constexpr uint32_t kX = 7;
    mProcessor.mCurrentValues[kX] = 0.5f;
    mHost.StartBlock(128);
    mHost.AddValue(kX, 100, 1.0f);
    ASSERT_TRUE(ProcessRebufferized(mRebufferizer, mHost.Record(), &mProcessor, 0));
    for (int call = 0; call < 3; ++call)
    {
        mHost.StartBlock(128);
        ASSERT_TRUE(ProcessRebufferized(mRebufferizer, mHost.Record(), &mProcessor, 0));
    }

    // Engine blocks start at host samples 0, 44 and 88; the ramp runs from 0.5 to 1.0 at 100,
    // continued from the values carried at host samples 43 (0.71212) and 87 (0.93317).
    const std::vector<ValueCall> values = ValuesOf(kX);
    ASSERT_EQ(values.size(), 3u);
    const float expected[] = {0.5f, 0.84038f, 0.99206f};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(values[i].mBlock, i);
        EXPECT_NEAR(values[i].mValue, expected[i], 1e-5f) << "engine block " << i;
    }
}

TEST_F(RebufferizerTest, SeveralPacketsOfOneIdAtOffsetZeroAllReachTheFirstEngineBlockInOrder)
{
    mHost.StartBlock(128);
    mHost.AddValue(3, 0, 0.1f);
    mHost.AddValue(3, 0, 0.2f);
    mHost.AddValue(3, 0, 0.3f);
    mHost.AddValue(4, 0, 0.9f);
    ASSERT_TRUE(ProcessRebufferized(mRebufferizer, mHost.Record(), &mProcessor, 0));
    mHost.StartBlock(128);
    ASSERT_TRUE(ProcessRebufferized(mRebufferizer, mHost.Record(), &mProcessor, 0));

    const std::vector<ValueCall> values = ValuesOf(3);
    ASSERT_EQ(values.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(values[i].mBlock, 0u);
        EXPECT_FLOAT_EQ(values[i].mValue, 0.1f * static_cast<float>(i + 1));
    }
    EXPECT_EQ(ValuesOf(4).size(), 1u);
}

TEST_F(RebufferizerTest, ShortHostBlocksStillRampTowardsALaterPacket)
{
    constexpr uint32_t kX = 2;
    mProcessor.mCurrentValues[kX] = 0.0f;
    for (int call = 0; call < 8; ++call)
    {
        mHost.StartBlock(32);
        if (call == 1)
            mHost.AddValue(kX, 31, 1.0f);
        ASSERT_TRUE(ProcessRebufferized(mRebufferizer, mHost.Record(), &mProcessor, 0));
    }

    // The packet sits at host sample 63: engine block 0 (from 0) starts from the engine's value,
    // block 1 (from 44) gets a value on the way up, block 2 (from 88) the packet's value.
    const std::vector<ValueCall> values = ValuesOf(kX);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].mBlock, 0u);
    EXPECT_FLOAT_EQ(values[0].mValue, 0.0f);
    EXPECT_EQ(values[1].mBlock, 1u);
    EXPECT_GT(values[1].mValue, 0.0f);
    EXPECT_LT(values[1].mValue, 1.0f);
    EXPECT_EQ(values[2].mBlock, 2u);
    EXPECT_FLOAT_EQ(values[2].mValue, 1.0f);
}

// ----- MIDI -----

TEST_F(RebufferizerTest, MidiGoesToTheEngineBlockOfItsHostSampleLateEventsToTheLastSample)
{
    mHost.StartBlock(128);
    mHost.AddMidi(50, 0x90);   // engine block 1, sample 6
    mHost.AddMidi(-5, 0x91);   // dropped
    mHost.AddMidi(500, 0x92);  // beyond the host block: its last sample, engine block 2 sample 39
    ASSERT_TRUE(ProcessRebufferized(mRebufferizer, mHost.Record(), &mProcessor, 0));
    mHost.StartBlock(128);
    ASSERT_TRUE(ProcessRebufferized(mRebufferizer, mHost.Record(), &mProcessor, 0));

    ASSERT_EQ(mProcessor.mMidiCalls.size(), 2u);
    EXPECT_EQ(mProcessor.mMidiCalls[0].mStatus, 0x90);
    EXPECT_EQ(mProcessor.mMidiCalls[0].mBlock, 1u);
    EXPECT_EQ(mProcessor.mMidiCalls[0].mOffset, 6);
    EXPECT_EQ(mProcessor.mMidiCalls[1].mStatus, 0x92);
    EXPECT_EQ(mProcessor.mMidiCalls[1].mBlock, 2u);
    EXPECT_EQ(mProcessor.mMidiCalls[1].mOffset, 39);
}

// ----- Engine output -----

TEST_F(RebufferizerTest, EngineMidiAndValueOutputReachTheHostOneEngineBlockLate)
{
    NorvaneMIDIPacket note;
    note.mStatus = 0x90;
    note.mSampleOffset = 10;
    mProcessor.mMidiInProcessData = {note};
    mProcessor.mOutputValues = {{5, 3, 0.25f}};
    ASSERT_TRUE(mRebufferizer.SetUp(MakeInfo(9), 1000));

    std::vector<uint32_t> midiAt;
    std::vector<uint32_t> valuesAt;
    for (uint32_t call = 0; call < 3; ++call)
    {
        mHost.StartBlock(128);
        ASSERT_TRUE(ProcessRebufferized(mRebufferizer, mHost.Record(), &mProcessor, 1000));
        const ProcessDataWithBuffers& record = mHost.Record();
        for (uint32_t i = 0; i < record.mNumMidiOutputPackets; ++i)
            midiAt.push_back(call * 128 + record.mMidiOutputPackets[i].mSampleOffset);
        for (uint32_t i = 0; i < record.mNumOutputParameterPackets; ++i)
        {
            EXPECT_EQ(record.OutputParameters()[i].mIndex, 1005u);
            valuesAt.push_back(call * 128 + record.OutputParameters()[i].mReserved);
        }
    }

    // Engine block k takes host samples from 44k; its output starts at host sample 44(k + 1).
    EXPECT_EQ(midiAt, (std::vector<uint32_t>{54, 98, 142, 186, 230, 274, 318, 362}));
    EXPECT_EQ(valuesAt, (std::vector<uint32_t>{47, 91, 135, 179, 223, 267, 311, 355}));
}

TEST_F(RebufferizerTest, SlotMidiOutputReachesTheHostSlotListsOneEngineBlockLate)
{
    Info_V6 info = MakeInfo(6);
    info.mMidiOutputSlots = 2;
    RecordingProcessor<IProcessor_V6> processor(6);
    NorvaneMIDIPacket note;
    note.mStatus = 0x80;
    note.mSampleOffset = 1;
    processor.mSlotMidi = {note};
    ASSERT_TRUE(mRebufferizer.SetUp(info, 0));
    mHost.Record().mNumMidiOutputSlots = 2;

    mHost.StartBlock(88);
    ASSERT_TRUE(ProcessRebufferized(mRebufferizer, mHost.Record(), &processor, 0));

    for (uint32_t slot = 0; slot < 2; ++slot)
    {
        const NorvaneMIDIOutputSlot& list = *mHost.Record().mMidiOutputSlots[slot];
        ASSERT_EQ(list.mPacketCount, 1u) << "slot " << slot;
        EXPECT_EQ(list.mPackets[0].mSampleOffset, 45u);
        EXPECT_EQ(list.mPackets[0].mStatus, 0x80);
    }
}

// ----- Transport -----

TEST_F(RebufferizerTest, SongPositionFollowsTheEngineBlocksAndAJumpIsReportedAtItsSample)
{
    ASSERT_TRUE(mRebufferizer.SetUp(MakeInfo(3), 0));
    RecordingProcessor<IProcessor_V3> processor(3);
    const float beatsPerSample = 120.0f / 60.0f / 44100.0f;
    ProcessDataWithBuffers& record = mHost.Record();
    record.mSampleRate = 44100.0f;
    record.mTempo = 120.0f;
    record.mPlaying = 1;

    mHost.StartBlock(128);
    record.mSongPosition = 0.0f;
    ASSERT_TRUE(ProcessRebufferized(mRebufferizer, record, &processor, 0));
    mHost.StartBlock(128);
    record.mSongPosition = 128 * beatsPerSample;  // continuous
    ASSERT_TRUE(ProcessRebufferized(mRebufferizer, record, &processor, 0));
    mHost.StartBlock(128);
    record.mSongPosition = 10.0f;  // the host jumped
    ASSERT_TRUE(ProcessRebufferized(mRebufferizer, record, &processor, 0));

    // Blocks start at host samples 0, 44, 88, 132, 176 and 220; the third call completes the
    // last of them at fill 36, where the host's position jumped.
    ASSERT_GE(processor.mBlocks, 6u);
    for (uint32_t block = 0; block < 5; ++block)
    {
        EXPECT_NEAR(processor.mBlockSongPosition[block], 44.0f * block * beatsPerSample, 1e-6f) << block;
        EXPECT_EQ(processor.mBlockJumpIndex[block], 0u) << block;
        EXPECT_FLOAT_EQ(processor.mBlockJumpPosition[block], processor.mBlockSongPosition[block]) << block;
    }
    EXPECT_NEAR(processor.mBlockSongPosition[5], 220.0f * beatsPerSample, 1e-6f);
    EXPECT_EQ(processor.mBlockJumpIndex[5], 36u);
    EXPECT_FLOAT_EQ(processor.mBlockJumpPosition[5], 10.0f);
}

TEST_F(RebufferizerTest, SideInputsReachProcessorsFromVersion4UpToTheSetUpCount)
{
    struct Case
    {
        uint32_t mVersion;
        uint32_t mExpected;
    };
    for (const Case& test : {Case{3, 0}, Case{4, 1}, Case{9, 1}})
    {
        Info_V6 info = MakeInfo(test.mVersion);
        info.mExtraBuffers = 1;
        Rebufferizer rebufferizer;
        ASSERT_TRUE(rebufferizer.SetUp(info, 0));
        HostRecord host(1, 1, 2);
        RecordingProcessor<IProcessor_V9> processor(test.mVersion);
        host.StartBlock(44);
        ASSERT_TRUE(ProcessRebufferized(rebufferizer, host.Record(), &processor, 0));
        ASSERT_EQ(processor.mBlockSideInputs.size(), 1u);
        EXPECT_EQ(processor.mBlockSideInputs[0], test.mExpected) << "version " << test.mVersion;
    }
}

// ----- Size checks -----

TEST(RebufferizerSizeCheck, AHostWithMoreChannelsThanSetUpIsRefusedOnStandardOutput)
{
    struct Case
    {
        uint32_t mInputs;
        uint32_t mOutputs;
        uint32_t mFeedback;
        const char* mMessage;
    };
    const Case cases[] = {
        {3, 2, 0, "Data input (3) bigger than rebufferizer init (2)\n"},
        {2, 3, 0, "Data output (3) bigger than rebufferizer init (2)\n"},
        {2, 2, 1, "Data feedback (1) not equal to rebufferizer init (0)\n"},
    };
    for (const Case& test : cases)
    {
        Rebufferizer rebufferizer;
        ASSERT_TRUE(rebufferizer.SetUp(MakeInfo(9, 2, 2), 0));
        HostRecord host(test.mInputs, test.mOutputs, 0, test.mFeedback);
        RecordingProcessor<IProcessor_V9> processor(9);
        host.StartBlock(128);

        ::testing::internal::CaptureStdout();
        const bool answer = ProcessRebufferized(rebufferizer, host.Record(), &processor, 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), test.mMessage);
        EXPECT_FALSE(answer);
        EXPECT_EQ(processor.mBlocks, 0u);
        EXPECT_EQ(rebufferizer.GetFillPosition(), 0u);
    }
}

TEST(RebufferizerSetUp, RefusesUnusableBlockSizes)
{
    Rebufferizer rebufferizer;
    Info_V6 info = MakeInfo(9);
    for (uint32_t blockSize : {0u, 4096u})
    {
        info.mBlockSize = blockSize;
        EXPECT_FALSE(rebufferizer.SetUp(info, 0)) << blockSize;
        EXPECT_FALSE(rebufferizer.SetBlockSize(blockSize)) << blockSize;
    }
    // Never set up: nothing is processed.
    HostRecord host;
    RecordingProcessor<IProcessor_V9> processor(9);
    host.StartBlock(64);
    EXPECT_FALSE(ProcessRebufferized(rebufferizer, host.Record(), &processor, 0));
    EXPECT_EQ(processor.mBlocks, 0u);
}

} // namespace
} // namespace Norvane::WrapperLib
