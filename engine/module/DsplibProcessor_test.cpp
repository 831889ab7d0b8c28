#include "engine/module/DsplibProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Norvane::Processor;
using Norvane::dsp::ProcessContext;

namespace {

// A root with four parameters whose behaviour each test sets up and whose calls it records.
// Parameter 2 is a data parameter of 5 bytes.
struct FakeRoot : Norvane::dsp::Module
{
    static constexpr uint32_t kParameterCount = 4;
    static inline bool sThrowOnConstruction = false;

    FakeRoot() : Module("", 0, 2)
    {
        if (sThrowOnConstruction)
            throw std::runtime_error("root construction failed");
        mValueQueue.SetRefusalFlag(&mPresetLoading);
    }

    void Init(float sampleRate, int blockSize) override
    {
        mPreparedRate = sampleRate;
        mPreparedBlock = blockSize;
    }
    void Reset(bool) override {}
    void Terminate() override { ++mTerminateCalls; }
    bool SetNormalizedValue(uint32_t index, float value) override
    {
        mValues[index] = value;
        return true;
    }
    bool SetPlainValue(uint32_t index, float value) override { return SetNormalizedValue(index, value); }
    float GetNormalizedValue(uint32_t index) override { return mValues[index]; }
    void GetParameterName(uint32_t index, Norvane::dsp::ParamNameBuffer& buffer) override
    {
        if (!mNames[index].empty())
            buffer.AppendPath(mName, mNames[index]);
    }
    bool UpdateParameters(ProcessContext& context) override
    {
        ++mUpdateCalls;
        mSeenContext = context;
        return mUpdateResult;
    }
    bool Process(ProcessContext& context) override
    {
        ++mProcessCalls;
        for (uint32_t channel = 0; channel < context.mNumOutputs; ++channel)
            for (uint32_t i = 0; i < context.mNumSamples; ++i)
                context.mOutputs[channel][i] = 0.25f;
        for (const EngineEvent& event : mEventsToEmit)
            context.mOutputEvents->Push(event);
        for (const ParameterValuePacket& packet : mValuesToPush)
            mValueQueue.Push(packet);
        return true;
    }
    void SetAllChanged(bool changed) override { mSetAllChangedCalls.push_back(changed); }
    bool SetParameterData(uint32_t index, const void* data, uint32_t* size)
    {
        mReceivedData.assign(static_cast<const char*>(data), *size);
        return index == 2;
    }
    ParameterDataBlock GetParameterData(uint32_t index)
    {
        return index == 2 ? ParameterDataBlock{5, "hello"} : ParameterDataBlock{};
    }
    uint32_t GetLatency() { return 7; }
    OutputValuePacketQueue& GetOutputValueQueue() { return mValueQueue; }
    OutputDataPacketQueue& GetOutputDataQueue() { return mDataQueue; }

    std::string mNames[kParameterCount] = {"Env1_Attack", "Volume", "Pattern", ""};
    float mValues[kParameterCount] = {0.0f, 0.5f, -1.0f, 0.0f};
    bool mUpdateResult = true;
    bool mPresetLoading = false;
    std::vector<EngineEvent> mEventsToEmit;
    std::vector<ParameterValuePacket> mValuesToPush;
    std::string mReceivedData;
    float mPreparedRate = 0.0f;
    int mPreparedBlock = 0;
    int mTerminateCalls = 0;
    int mUpdateCalls = 0;
    int mProcessCalls = 0;
    std::vector<bool> mSetAllChangedCalls;
    ProcessContext mSeenContext;
    OutputValuePacketQueue mValueQueue;
    OutputDataPacketQueue mDataQueue;
};

using Adapter = DsplibProcessor<FakeRoot, 1>;

struct RecordingHandler : IProcessorHandler
{
    void Log(const char* text, int32_t severity) override { mLines.emplace_back(std::to_string(severity) + ":" + text); }
    void Dump(const void*, uint64_t) override {}
    std::vector<std::string> mLines;
};

// Host-side buffers of one block.
struct Block
{
    explicit Block(uint32_t frames, uint32_t outputs = 2, uint32_t feedback = 0)
        : mSamples(outputs + feedback, std::vector<float>(frames, 9.0f))
    {
        for (auto& channel : mSamples)
            mPointers.push_back(channel.data());
        mData.mOutputs = mPointers.data();
        mData.mNumOutputs = outputs;
        mData.mFeedbackBuffers = feedback ? mPointers.data() + outputs : nullptr;
        mData.mNumFeedbackBuffers = feedback;
        mData.mNumFrames = frames;
    }
    bool AllEqual(float value) const
    {
        for (const auto& channel : mSamples)
            for (float sample : channel)
                if (sample != value)
                    return false;
        return true;
    }
    std::vector<std::vector<float>> mSamples;
    std::vector<float*> mPointers;
    NorvaneProcessData mData;
};

std::unique_ptr<Adapter> MakePrepared(float rate = 48000.0f)
{
    auto adapter = std::make_unique<Adapter>();
    adapter->SetSampleRate(&rate);
    return adapter;
}

NorvaneMIDIPacket Midi(uint8_t status, uint8_t data1, uint8_t data2)
{
    NorvaneMIDIPacket packet;
    packet.mStatus = status;
    packet.mData1 = data1;
    packet.mData2 = data2;
    packet.mSampleOffset = 17;  // ignored: events take effect at the block start
    return packet;
}

EngineEvent Event(uint32_t kind, uint8_t status, uint8_t data1, uint8_t data2)
{
    EngineEvent event;
    event.mKind = kind;
    event.mStatus = status;
    event.mData1 = data1;
    event.mData2 = data2;
    return event;
}

}  // namespace

TEST(DsplibProcessorBlockSize, FollowsTheRateInMultiplesOfFourWithinTheClampedRange)
{
    Adapter adapter;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float rate;
        uint32_t block;
    } cases[] = {{44100.0f, 44},  {48000.0f, 48},   {88200.0f, 88},     {96000.0f, 96},
                 {176400.0f, 176}, {192000.0f, 192}, {384000.0f, 384},   {22050.0f, 44},
                 {0.0f, 44},       {-inf, 44},       {1000000.0f, 384},  {inf, 384},
                 {nan, 384}};
    for (const auto& c : cases)
        EXPECT_EQ(adapter.GetBlockSizeForSampleRate(c.rate), c.block) << c.rate;
}

TEST(DsplibProcessorSampleRate, PreparesTheTreeWithTheClampedRateAndItsBlock)
{
    const struct
    {
        float rate;
        float prepared;
        int block;
    } cases[] = {{48000.0f, 48000.0f, 48}, {22050.0f, 44100.0f, 44}, {500000.0f, 384000.0f, 384},
                 {96000.0f, 96000.0f, 96}};
    for (const auto& c : cases)
    {
        Adapter adapter;
        EXPECT_TRUE(adapter.SetSampleRate(&c.rate));
        EXPECT_TRUE(adapter.IsPrepared());
        EXPECT_EQ(adapter.GetProcessor().mPreparedRate, c.prepared) << c.rate;
        EXPECT_EQ(adapter.GetProcessor().mPreparedBlock, c.block) << c.rate;
    }
}

TEST(DsplibProcessorInfo, InitPublishesTheParameterCountAndSlotZeroShowsTheV6Object)
{
    Adapter adapter;
    RecordingHandler handler;
    Info_V6* info = adapter.GetInfoObjectV6();
    EXPECT_EQ(info->mVersion, 9u);
    EXPECT_EQ(info->mMinSampleRate, 44100.0f);
    EXPECT_EQ(info->mMaxSampleRate, 384000.0f);
    EXPECT_EQ(info->mOutputChannels, 2u);
    EXPECT_EQ(info->mBlockSize, 44u);
    EXPECT_EQ(info->mMidiOutputSlots, 0u);
    EXPECT_EQ(info->mParameterNumber, 0u);

    ASSERT_TRUE(adapter.Init(&handler, nullptr, 0));
    EXPECT_EQ(adapter.GetParameterCount(), FakeRoot::kParameterCount + 2);
    EXPECT_EQ(info->mParameterNumber, 6u);
    EXPECT_EQ(adapter.mHeadInfoV2.mParameterNumber, 6u);
    EXPECT_EQ(adapter.mHeadInfoV3.mParameterNumber, 6u);
    EXPECT_EQ(adapter.mHeadInfoV4.mParameterNumber, 6u);
    EXPECT_EQ(adapter.mHeadInfoV2.mVersion, 3u);
    EXPECT_EQ(adapter.mHeadInfoV3.mVersion, 4u);
    EXPECT_EQ(adapter.mHeadInfoV4.mVersion, 5u);
    EXPECT_EQ(adapter.mHandler, &handler);
    EXPECT_EQ(adapter.GetVersion(), 9u);
    EXPECT_EQ(static_cast<const void*>(adapter.GetInfo()), static_cast<const void*>(&info->mParameterNumber));
    EXPECT_EQ(adapter.GetInfoObject(), info);

    // The host writes the block size back before SetSampleRate; the latency follows it.
    info->mBlockSize = adapter.GetBlockSizeForSampleRate(96000.0f);
    EXPECT_EQ(adapter.GetProcessingLatency(), 7u);
    EXPECT_EQ(adapter.GetLatency(), 7u + 96u);
    EXPECT_TRUE(adapter.Terminate());
    EXPECT_EQ(adapter.GetProcessor().mTerminateCalls, 1);
}

TEST(DsplibProcessorAllocation, IsSixteenByteAlignedAndConstructionFailurePropagates)
{
    std::vector<IProcessor*> processors;
    for (int i = 0; i < 8; ++i)
    {
        IProcessor* processor = new (std::nothrow) Adapter();
        ASSERT_NE(processor, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(processor) % 16, 0u);
        processors.push_back(processor);
    }
    for (IProcessor* processor : processors)
        delete processor;  // the deleting destructor, as the host releases it

    FakeRoot::sThrowOnConstruction = true;
    EXPECT_THROW((void)new (std::nothrow) Adapter(), std::runtime_error);
    FakeRoot::sThrowOnConstruction = false;
}

TEST(DsplibProcessorProcess, BeforeSetSampleRateClearsOutputsAndFeedbackAndDoesNotRunTheTree)
{
    Adapter adapter;
    Block block(48, 2, 1);
    EXPECT_TRUE(adapter.Process(&block.mData));
    EXPECT_TRUE(block.AllEqual(0.0f));
    EXPECT_EQ(adapter.GetProcessor().mUpdateCalls, 0);
}

TEST(DsplibProcessorProcess, RunsTheTreeWithTheRunProtocol)
{
    auto adapter = MakePrepared();
    FakeRoot& root = adapter->GetProcessor();
    Block block(48);
    EXPECT_TRUE(adapter->Process(&block.mData));
    EXPECT_EQ(root.mProcessCalls, 1);
    EXPECT_TRUE(block.AllEqual(0.25f));
    EXPECT_FALSE(root.IsFirstBlock());
    EXPECT_EQ(root.mSetAllChangedCalls, std::vector<bool>{false});
}

TEST(DsplibProcessorProcess, TreeThatRefusesOrHasTooFewChannelsLeavesSilenceAndItsFlags)
{
    {
        auto adapter = MakePrepared();
        adapter->GetProcessor().mUpdateResult = false;
        Block block(48);
        EXPECT_TRUE(adapter->Process(&block.mData));
        EXPECT_TRUE(block.AllEqual(0.0f));
        EXPECT_EQ(adapter->GetProcessor().mProcessCalls, 0);
        EXPECT_TRUE(adapter->GetProcessor().IsFirstBlock());
        EXPECT_TRUE(adapter->GetProcessor().mSetAllChangedCalls.empty());
    }
    {
        auto adapter = MakePrepared();
        Block block(48, 3);  // three outputs, the tree has two
        EXPECT_TRUE(adapter->Process(&block.mData));
        EXPECT_TRUE(block.AllEqual(0.0f));
        EXPECT_EQ(adapter->GetProcessor().mUpdateCalls, 1);
        EXPECT_EQ(adapter->GetProcessor().mProcessCalls, 0);
    }
}

TEST(DsplibProcessorProcess, FillsTheContextFromTheProcessData)
{
    auto adapter = MakePrepared();
    Block block(48);
    float input[48] = {};
    float* inputs[] = {input};
    block.mData.mInputs = inputs;
    block.mData.mNumInputs = 0;
    block.mData.mTempo = 97.5f;
    block.mData.mSongPosition = 12.25f;
    block.mData.mPlaying = 1;
    block.mData.mHostValueA = 1234;
    block.mData.mHostValueB = -2.5f;

    const struct
    {
        uint32_t offline;
        uint32_t expected;
    } offlineCases[] = {{0, 0}, {1, 1}, {2, 0}};
    for (const auto& c : offlineCases)
    {
        block.mData.mOffline = c.offline;
        ASSERT_TRUE(adapter->Process(&block.mData));
        const ProcessContext& context = adapter->GetProcessor().mSeenContext;
        EXPECT_EQ(context.mOffline, c.expected);
        EXPECT_EQ(context.mInputs, inputs);
        EXPECT_EQ(context.mOutputs, block.mPointers.data());
        EXPECT_EQ(context.mNumOutputs, 2u);
        EXPECT_EQ(context.mNumSamples, 48u);
        EXPECT_EQ(context.mTempo, 97.5f);
        EXPECT_EQ(context.mSongPosition, 12.25f);
        EXPECT_EQ(context.mPlaying, 1);
        EXPECT_EQ(context.mHostValueA, 1234u);
        EXPECT_EQ(context.mHostValueB, -2.5f);
        EXPECT_EQ(context.mInputEvents, &adapter->GetMidiInputQueue());
        EXPECT_EQ(context.mOutputEvents, &adapter->GetProcessorMidiOutput());
    }
}

TEST(DsplibProcessorProcess, ClearsMoreThan255FeedbackBuffers)
{
    Adapter adapter;
    Block block(8, 2, 300);
    EXPECT_TRUE(adapter.Process(&block.mData));
    EXPECT_TRUE(block.AllEqual(0.0f));
}

TEST(DsplibProcessorProcess, HostMidiOutputSlotsBeyondTheAnnouncedOnesAreLeftAlone)
{
    auto adapter = MakePrepared();
    Block block(48);
    NorvaneMIDIOutputSlot slot;
    slot.mPacketCount = 99;
    NorvaneMIDIOutputSlot* slots[] = {&slot};
    block.mData.mMidiOutputSlots = slots;
    block.mData.mNumMidiOutputSlots = 1;
    EXPECT_TRUE(adapter->Process(&block.mData));
    EXPECT_EQ(slot.mPacketCount, 99u);
}

TEST(DsplibProcessorMidi, The257thEventOfABlockIsDroppedAndClearEmptiesTheQueue)
{
    auto adapter = MakePrepared();
    for (int i = 0; i < 256; ++i)
    {
        const NorvaneMIDIPacket noteOn = Midi(0x90, static_cast<uint8_t>(i % 128), 100);
        ASSERT_TRUE(adapter->PushMidiEvent(&noteOn));
    }
    const NorvaneMIDIPacket noteOff = Midi(0x80, 60, 0);
    EXPECT_TRUE(adapter->PushMidiEvent(&noteOff));
    const auto& queue = adapter->GetMidiInputQueue();
    ASSERT_EQ(queue.mCount, 256u);
    EXPECT_EQ(queue.mEvents[255].mStatus, 0x90);
    EXPECT_EQ(queue.mEvents[0].mKind, kEngineEventMidi);
    EXPECT_EQ(queue.mEvents[0].mSampleOffset, 0u);
    EXPECT_EQ(queue.mEvents[5].mData1, 5);
    EXPECT_EQ(queue.mEvents[5].mData2, 100);

    Block block(48);
    ASSERT_TRUE(adapter->Process(&block.mData));
    EXPECT_EQ(adapter->GetProcessor().mSeenContext.mInputEvents->mCount, 256u);
    EXPECT_TRUE(adapter->ClearMidiQueue());
    EXPECT_EQ(queue.mCount, 0u);
    EXPECT_TRUE(adapter->PushMidiEvent(&noteOff));
    EXPECT_EQ(queue.mCount, 1u);
}

TEST(DsplibProcessorMidi, OutputEventsBecomeAtMost256PacketsOfKindOneOnly)
{
    auto adapter = MakePrepared();
    FakeRoot& root = adapter->GetProcessor();
    root.mEventsToEmit.push_back(Event(0, 0xF0, 1, 2));  // not a MIDI event: skipped
    for (int i = 0; i < 300; ++i)
        root.mEventsToEmit.push_back(Event(kEngineEventMidi, 0x91, static_cast<uint8_t>(i % 128), 64));
    root.mEventsToEmit[1].mSampleOffset = 30;
    root.mEventsToEmit[1].mReserved = 5;

    Block block(48);
    ASSERT_TRUE(adapter->Process(&block.mData));
    ASSERT_EQ(block.mData.mNumMidiOutputPackets, 255u);  // the list held 255 MIDI events + 1 other
    const NorvaneMIDIPacket& first = block.mData.mMidiOutputPackets[0];
    EXPECT_EQ(first.mStatus, 0x91);
    EXPECT_EQ(first.mData1, 0);
    EXPECT_EQ(first.mData2, 64);
    EXPECT_EQ(first.mReserved, 0);
    EXPECT_EQ(first.mSampleOffset, 0u);
    EXPECT_EQ(first.mByteCount, 3u);

    // A list of 256 MIDI events fills every packet.
    adapter->ClearMidiQueue();
    root.mEventsToEmit.erase(root.mEventsToEmit.begin());
    ASSERT_TRUE(adapter->Process(&block.mData));
    EXPECT_EQ(block.mData.mNumMidiOutputPackets, 256u);
    EXPECT_EQ(block.mData.mMidiOutputPackets[255].mData1, 255 % 128);
}

TEST(DsplibProcessorParameters, ValueCallsFollowTheIndexRanges)
{
    auto adapter = MakePrepared();
    float value = 0.0f;
    EXPECT_TRUE(adapter->GetParameterValue(1, &value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_FALSE(adapter->GetParameterValue(2, &value));  // the tree answers -1
    EXPECT_EQ(value, -1.0f);

    value = 0.3f;
    EXPECT_TRUE(adapter->GetParameterValue(Adapter::kToolTipUpdateIndex, &value));
    EXPECT_EQ(value, 0.3f);
    EXPECT_TRUE(adapter->GetParameterValue(Adapter::kToolTipTextIndex, &value));
    value = -1.0f;
    EXPECT_FALSE(adapter->GetParameterValue(1000, &value));

    EXPECT_TRUE(adapter->SetParameterValue(0, 0.75f));
    EXPECT_EQ(adapter->GetProcessor().mValues[0], 0.75f);
    EXPECT_FALSE(adapter->SetParameterValue(Adapter::kToolTipTextIndex, 0.5f));
    EXPECT_FALSE(adapter->SetParameterValue(1000, 0.5f));
}

TEST(DsplibProcessorParameters, ToolTipUpdateMakesTheNextDataPopOneEmptyText)
{
    auto adapter = MakePrepared();
    static const char bytes[] = "xyz";
    adapter->GetProcessor().mDataQueue.Push({2, 3, bytes});

    EXPECT_TRUE(adapter->SetParameterValue(Adapter::kToolTipUpdateIndex, Adapter::kParameterCount));
    const ParameterDataPacket* packets = nullptr;
    int32_t count = 0;
    // A value at or above the parameter count changes nothing: the tree's queue comes out.
    ASSERT_TRUE(adapter->PopOutputDataPackets(&packets, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(packets[0].mIndex, 2u);

    adapter->GetProcessor().mDataQueue.Push({2, 3, bytes});
    EXPECT_TRUE(adapter->SetParameterValue(Adapter::kToolTipUpdateIndex, 0.0f));
    ASSERT_TRUE(adapter->PopOutputDataPackets(&packets, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(packets[0].mIndex, Adapter::kToolTipTextIndex);
    EXPECT_EQ(packets[0].mSize, 256u);
    ASSERT_NE(packets[0].mData, nullptr);
    EXPECT_STREQ(static_cast<const char*>(packets[0].mData), "");

    // The tree's packet waits for the following pop.
    ASSERT_TRUE(adapter->PopOutputDataPackets(&packets, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(packets[0].mIndex, 2u);
    EXPECT_FALSE(adapter->PopOutputDataPackets(&packets, &count));
    EXPECT_EQ(packets, nullptr);
}

TEST(DsplibProcessorParameters, ValuePacketsOfTheTreeReachTheHost)
{
    auto adapter = MakePrepared();
    adapter->GetProcessor().mValuesToPush = {{1, 0, 0.5f}, {3, 0, 1.0f}};
    Block block(48);
    ASSERT_TRUE(adapter->Process(&block.mData));
    const ParameterValuePacket* packets = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(adapter->PopOutputValuePackets(&packets, &count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(packets[1].mIndex, 3u);
    EXPECT_EQ(packets[1].mValue, 1.0f);
    EXPECT_FALSE(adapter->PopOutputValuePackets(&packets, &count));
}

TEST(DsplibProcessorParameters, DataCallsCopyOnlyWhenTheCallersBufferFits)
{
    auto adapter = MakePrepared();
    char buffer[8] = {};
    uint32_t size = 4;
    EXPECT_FALSE(adapter->GetParameterData(2, buffer, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(buffer[0], '\0');
    size = sizeof(buffer);
    EXPECT_TRUE(adapter->GetParameterData(2, buffer, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    size = sizeof(buffer);
    EXPECT_FALSE(adapter->GetParameterData(1, buffer, &size));  // no data block
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(adapter->GetParameterData(Adapter::kToolTipTextIndex, buffer, &size));
    EXPECT_FALSE(adapter->GetParameterData(Adapter::kToolTipUpdateIndex, buffer, &size));

    uint32_t dataSize = 3;
    EXPECT_TRUE(adapter->SetParameterData(2, "abc", &dataSize));
    EXPECT_EQ(adapter->GetProcessor().mReceivedData, "abc");
    EXPECT_TRUE(adapter->SetParameterData(Adapter::kToolTipTextIndex, "abc", &dataSize));
    EXPECT_FALSE(adapter->SetParameterData(Adapter::kToolTipUpdateIndex, "abc", &dataSize));
}

TEST(DsplibProcessorNames, AdapterParametersAndTreeParametersAreNamed)
{
    Adapter adapter;
    ParameterInfo info;
    uint32_t id = 0;
    ASSERT_TRUE(adapter.GetParameterInfo(Adapter::kToolTipTextIndex, &id, &info));
    EXPECT_EQ(id, Adapter::kToolTipTextIndex);
    EXPECT_STREQ(info.mName, "ToolTipText");
    EXPECT_EQ(info.mKind, kDataParameter);
    EXPECT_EQ(info.mDataSize, 256u);

    info = ParameterInfo{};
    ASSERT_TRUE(adapter.GetParameterName(Adapter::kToolTipUpdateIndex, &info));
    EXPECT_STREQ(info.mName, "ToolTipUpdate");
    EXPECT_EQ(info.mKind, kValueParameter);

    info = ParameterInfo{};
    ASSERT_TRUE(adapter.GetParameterInfo(0, &id, &info));
    EXPECT_EQ(id, 0u);
    EXPECT_STREQ(info.mName, "Env1_Attack");
    EXPECT_EQ(info.mKind, kValueParameter);

    info = ParameterInfo{};
    ASSERT_TRUE(adapter.GetParameterName(2, &info));
    EXPECT_STREQ(info.mName, "Pattern");
    EXPECT_EQ(info.mKind, kDataParameter);
    EXPECT_EQ(info.mDataSize, 5u);

    info = ParameterInfo{};
    EXPECT_FALSE(adapter.GetParameterName(3, &info));  // the tree has no name for it
    EXPECT_FALSE(adapter.GetParameterName(Adapter::kParameterCount, &info));
    id = 77;
    EXPECT_FALSE(adapter.GetParameterInfo(Adapter::kParameterCount, &id, &info));
    EXPECT_EQ(id, 77u);
}

TEST(DsplibProcessorNames, A255CharacterNameFitsAndA256CharacterNameIsReported)
{
    Adapter adapter;
    RecordingHandler handler;
    ASSERT_TRUE(adapter.Init(&handler, nullptr, 0));

    adapter.GetProcessor().mNames[1] = std::string(255, 'a');
    ParameterInfo info;
    ASSERT_TRUE(adapter.GetParameterName(1, &info));
    EXPECT_EQ(std::string(info.mName), std::string(255, 'a'));
    EXPECT_TRUE(handler.mLines.empty());

    adapter.GetProcessor().mNames[1] = std::string(255, 'b') + "c";
    info = ParameterInfo{};
    EXPECT_FALSE(adapter.GetParameterName(1, &info));
    ASSERT_EQ(handler.mLines.size(), 1u);
    EXPECT_EQ(handler.mLines[0], "2:Param name too long: (257 chars instead of 256) : " + std::string(255, 'b'));

    // Without a handler the name still fails, silently.
    Adapter quiet;
    quiet.GetProcessor().mNames[1] = std::string(300, 'x');
    info = ParameterInfo{};
    EXPECT_FALSE(quiet.GetParameterName(1, &info));
}
