#pragma once
// DsplibProcessor<Processor, N>: the processor interface (IProcessor_V9) over a module tree.
//
// The engine module creates one per processor slot of the host. It owns the tree's root (the
// synth processor of the product) by value, numbers the parameters for the host (the tree's
// parameters, then two of its own for tooltip texts), keeps the MIDI input queue and the MIDI
// output lists, prepares the tree for a sample rate with its internal block size, runs the tree
// once per engine block and hands the tree's output packets to the host.
//
// The root is a dsp::Module (the synth processor of the product; tests use a small fake) that
// also offers what the synth processor adds for the adapter:
//   static constexpr uint32_t kParameterCount;          parameters of the tree
//   bool SetParameterData(uint32_t, const void*, uint32_t*);  ParameterDataBlock GetParameterData(uint32_t);
//   uint32_t GetLatency();
//   OutputValuePacketQueue& GetOutputValueQueue();  OutputDataPacketQueue& GetOutputDataQueue();
// N is carried for the product's instantiation (DsplibProcessor<KestrelProcessor,1>); nothing
// depends on its value.
//
// Allocation: the object is created 16-byte aligned with the nothrow form of new and freed only
// through its deleting destructor, which uses the matching aligned release.
//
// Threading: the host serialises all calls. Process, PushMidiEvent, ClearMidiQueue, the
// parameter value calls and the pops run on the audio thread: they allocate nothing, take no
// locks and throw nothing. Construction, SetSampleRate, Init and GetParameterName are set-up
// calls.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/dsp/Module.h"
#include "engine/dsp/ParamNameBuffer.h"
#include "engine/dsp/ProcessContext.h"
#include "processorsdk/include/NorvaneProcessorInterface.h"
#include "processorsdk/tools/OutputPacketManager.h"
#include "processorsdk/tools/ParameterDataBlock.h"

namespace Norvane::Processor {

/// The sample-rate range a DsplibProcessor announces in its Info_V6 object.
inline constexpr float kDsplibMinSampleRate = 44100.0f;
inline constexpr float kDsplibMaxSampleRate = 384000.0f;

template <typename Processor, int N>
class alignas(16) DsplibProcessor final : public IProcessor_V9
{
    static_assert(std::is_base_of_v<dsp::Module, Processor>, "the root of the tree is a module");

public:
    static constexpr size_t kAlignment = 16;
    static constexpr uint32_t kEventCapacity = dsp::EventList::kCapacity;
    static constexpr size_t kNameCapacity = sizeof(ParameterInfo::mName);
    static constexpr uint32_t kTreeParameterCount = Processor::kParameterCount;
    static constexpr uint32_t kToolTipUpdateIndex = kTreeParameterCount;
    static constexpr uint32_t kToolTipTextIndex = kTreeParameterCount + 1;
    static constexpr uint32_t kParameterCount = kTreeParameterCount + 2;
    static constexpr uint32_t kToolTipTextSize = 256;

    using MidiPacketBlock = std::array<NorvaneMIDIPacket, kEventCapacity>;

    DsplibProcessor() : IProcessor_V9(MakeInfoObject())
    {
        mToolTipPacket.mIndex = kNoParameterIndex;
        mToolTipPacket.mSize = 0;
        mToolTipPacket.mData = nullptr;
        mSlotMidiOutputs.resize(mInfoObject->mMidiOutputSlots);
        mSlotMidiOutputPackets.resize(mInfoObject->mMidiOutputSlots);
    }
    ~DsplibProcessor() override = default;

    // Aligned allocation: the factory creates with new (std::nothrow); the deleting destructor
    // releases with the matching aligned form.
    static void* operator new(size_t size, const std::nothrow_t&) noexcept
    {
        return ::operator new(size, std::align_val_t{kAlignment}, std::nothrow);
    }
    static void* operator new(size_t size) { return ::operator new(size, std::align_val_t{kAlignment}); }
    static void operator delete(void* block) noexcept { ::operator delete(block, std::align_val_t{kAlignment}); }
    static void operator delete(void* block, const std::nothrow_t&) noexcept
    {
        ::operator delete(block, std::align_val_t{kAlignment});
    }

    // ----- set-up ------------------------------------------------------------------------------

    bool SetSampleRate(const float* rate) override
    {
        mPrepared = true;
        const float clamped = ClampToInfoRange(*rate);
        mProcessor.Prepare(clamped, static_cast<int>(GetBlockSizeForSampleRate(clamped)));
        return mPrepared;
    }

    bool Terminate() override
    {
        mProcessor.Terminate();
        return true;
    }

    uint32_t GetParameterCount() override { return kParameterCount; }

    /// The internal block: the multiple of 4 nearest to 1 ms at 44.1 kHz scaled with the rate
    /// (44 at 44.1 kHz, 48 at 48 kHz, 96 at 96 kHz, 384 at 384 kHz), at least 4.
    uint32_t GetBlockSizeForSampleRate(float rate) override
    {
        const float quarterBlocks = ClampToInfoRange(rate) * 0.00024943311f;  // 11 / 44100 in float32
        const auto blockSize = static_cast<uint32_t>(std::lround(quarterBlocks)) * 4u;
        return std::max(blockSize, 4u);
    }

    uint32_t GetProcessingLatency() override { return mProcessor.GetLatency(); }

    Info_V6* GetInfoObjectV6() override { return static_cast<Info_V6*>(mInfoObject); }

    // ----- parameters --------------------------------------------------------------------------

    bool GetParameterValue(uint32_t index, float* value) override
    {
        if (index < kTreeParameterCount)
            *value = mProcessor.GetNormalizedValue(index);
        else if (index == kToolTipUpdateIndex)
            return true;
        return *value != -1.0f;
    }

    bool SetParameterValue(uint32_t index, float value) override
    {
        if (index < kTreeParameterCount)
            return mProcessor.SetNormalizedValue(index, value);
        if (index != kToolTipUpdateIndex)
            return false;
        if (!(value >= static_cast<float>(kParameterCount)))
        {
            mToolTipText[0] = '\0';
            mToolTipPending = true;
        }
        return true;
    }

    bool GetParameterData(uint32_t index, void* buffer, uint32_t* size) override
    {
        if (index == kToolTipTextIndex)
            return true;
        if (index >= kTreeParameterCount)
            return false;
        const ParameterDataBlock block = mProcessor.GetParameterData(index);
        if (block.mSize == 0 || *size < block.mSize)
        {
            *size = block.mSize;
            return false;
        }
        *size = block.mSize;
        std::memcpy(buffer, block.mData, block.mSize);
        return true;
    }

    bool SetParameterData(uint32_t index, const void* data, uint32_t* size) override
    {
        if (index < kTreeParameterCount)
            return mProcessor.SetParameterData(index, data, size);
        return index == kToolTipTextIndex;
    }

    bool GetParameterName(uint32_t index, ParameterInfo* info) override
    {
        if (index >= kParameterCount)
            return false;
        if (index == kToolTipUpdateIndex || index == kToolTipTextIndex)
        {
            static constexpr char kUpdateName[] = "ToolTipUpdate";
            static constexpr char kTextName[] = "ToolTipText";
            if (index == kToolTipTextIndex)
            {
                info->mKind = kDataParameter;
                info->mDataSize = kToolTipTextSize;
                std::memcpy(info->mName, kTextName, sizeof(kTextName) - 1);
            }
            else
            {
                std::memcpy(info->mName, kUpdateName, sizeof(kUpdateName) - 1);
            }
            return true;
        }

        info->mName[0] = '\0';
        dsp::ParamNameBuffer name(info->mName, kNameCapacity, 1);  // the count includes the terminating zero
        mProcessor.GetParameterName(index, name);
        if (name.mTotalLength <= 1)
            return false;  // the tree knows no such parameter
        if (name.mTotalLength > kNameCapacity)
        {
            if (mHandler != nullptr)
            {
                const std::string message = "Param name too long: (" + std::to_string(name.mTotalLength) +
                                            " chars instead of " + "256" + ") : " +
                                            std::string(info->mName, strnlen(info->mName, kNameCapacity - 1));
                mHandler->Log(message.c_str(), 2);
            }
            return false;
        }
        const ParameterDataBlock block = mProcessor.GetParameterData(index);
        if (block.mSize != 0)
        {
            info->mKind = kDataParameter;
            info->mDataSize = block.mSize;
        }
        return true;
    }

    // ----- MIDI and output packets (audio thread) ----------------------------------------------

    bool PushMidiEvent(const NorvaneMIDIPacket* packet) override
    {
        // A full queue drops further events of the block silently.
        mMidiInput.PushMidi(packet->mStatus, packet->mData1, packet->mData2, 0);
        return true;
    }

    bool ClearMidiQueue() override
    {
        mMidiInput.Clear();
        mProcessorMidiOutput.Clear();
        for (dsp::EventList& list : mSlotMidiOutputs)
            list.Clear();
        return true;
    }

    bool PopOutputValuePackets(const ParameterValuePacket** packets, int32_t* count) override
    {
        return mProcessor.GetOutputValueQueue().Pop(packets, count);
    }

    bool PopOutputDataPackets(const ParameterDataPacket** packets, int32_t* count) override
    {
        if (mToolTipPending)
        {
            mToolTipPending = false;
            mToolTipPacket.mIndex = kToolTipTextIndex;
            mToolTipPacket.mSize = kToolTipTextSize;
            mToolTipPacket.mData = mToolTipText;
            *packets = &mToolTipPacket;
            *count = 1;
            return true;
        }
        return mProcessor.GetOutputDataQueue().Pop(packets, count);
    }

    bool PopOutputMidiPackets(const NorvaneMIDIPacket** packets, int32_t* count) override
    {
        *packets = nullptr;  // MIDI output leaves through the process data instead
        *count = 0;
        return false;
    }

    // ----- block processing (audio thread) -----------------------------------------------------

    bool Process(NorvaneProcessData* data) override
    {
        const uint32_t frames = data->mNumFrames;
        ClearBuffers(data->mOutputs, data->mNumOutputs, frames);
        ClearBuffers(data->mFeedbackBuffers, data->mNumFeedbackBuffers, frames);
        if (!mPrepared)
            return true;

        dsp::ProcessContext context;
        context.mInputs = data->mInputs;
        context.mExtraBuffers = data->mExtraBuffers;
        context.mOutputs = data->mOutputs;
        context.mFeedbackBuffers = data->mFeedbackBuffers;
        context.mInputEvents = &mMidiInput;
        context.mOutputEvents = &mProcessorMidiOutput;
        context.mNumInputs = data->mNumInputs;
        context.mNumExtraBuffers = data->mNumExtraBuffers;
        context.mNumOutputs = data->mNumOutputs;
        context.mNumFeedbackBuffers = data->mNumFeedbackBuffers;
        context.mNumSamples = frames;
        context.mTempo = data->mTempo;
        context.mSongPosition = data->mSongPosition;
        context.mPlaying = data->mPlaying;
        context.mOffline = data->mOffline == 1 ? 1u : 0u;
        context.mHostValueA = data->mHostValueA;
        context.mHostValueB = data->mHostValueB;

        // Runs only when the tree agrees and accepts the channel counts; otherwise the outputs
        // stay silent for this block.
        dsp::RunModule(mProcessor, context);

        data->mNumMidiOutputPackets = ConvertMidiOutput(mProcessorMidiOutput, mMidiOutputPackets);
        data->mMidiOutputPackets = mMidiOutputPackets.data();

        // Only as many slots as this processor announced have lists behind them.
        const size_t slots = std::min<size_t>(data->mNumMidiOutputSlots, mSlotMidiOutputs.size());
        for (size_t slot = 0; slot < slots; ++slot)
        {
            NorvaneMIDIOutputSlot* record = data->mMidiOutputSlots[slot];
            record->mPacketCount = ConvertMidiOutput(mSlotMidiOutputs[slot], mSlotMidiOutputPackets[slot]);
            record->mPackets = mSlotMidiOutputPackets[slot].data();
        }
        return true;
    }

    bool ProcessV6(NorvaneProcessData* /*data*/) override { return false; }

    // ----- access for the engine module and tests ----------------------------------------------

    Processor& GetProcessor() noexcept { return mProcessor; }
    const dsp::EventList& GetMidiInputQueue() const noexcept { return mMidiInput; }
    dsp::EventList& GetProcessorMidiOutput() noexcept { return mProcessorMidiOutput; }
    bool IsPrepared() const noexcept { return mPrepared; }

private:
    static Info_V6* MakeInfoObject()
    {
        auto* info = new Info_V6(9);
        info->mMinSampleRate = kDsplibMinSampleRate;
        info->mMaxSampleRate = kDsplibMaxSampleRate;
        return info;
    }

    /// Clamps to the Info_V6 range; a rate that does not compare (NaN) takes the maximum.
    float ClampToInfoRange(float rate) const noexcept
    {
        const auto* info = static_cast<const Info_V6*>(mInfoObject);
        if (!(rate <= info->mMaxSampleRate))
            return info->mMaxSampleRate;
        return rate < info->mMinSampleRate ? info->mMinSampleRate : rate;
    }

    static void ClearBuffers(float** buffers, uint32_t count, uint32_t frames) noexcept
    {
        if (buffers == nullptr)
            return;
        for (uint32_t channel = 0; channel < count; ++channel)
            if (buffers[channel] != nullptr)
                std::fill_n(buffers[channel], frames, 0.0f);
    }

    static uint32_t ConvertMidiOutput(const dsp::EventList& events, MidiPacketBlock& packets) noexcept
    {
        uint32_t written = 0;
        for (const EngineEvent& event : events)
        {
            if (written == packets.size())
                break;
            if (event.mKind != kEngineEventMidi)
                continue;
            NorvaneMIDIPacket& packet = packets[written++];
            packet.mStatus = event.mStatus;
            packet.mData1 = event.mData1;
            packet.mData2 = event.mData2;
            packet.mReserved = 0;
            packet.mSampleOffset = 0;
            packet.mByteCount = 3;
        }
        return written;
    }

    Processor mProcessor;
    dsp::EventList mMidiInput;
    dsp::EventList mProcessorMidiOutput;
    std::vector<dsp::EventList> mSlotMidiOutputs;
    MidiPacketBlock mMidiOutputPackets{};
    std::vector<MidiPacketBlock> mSlotMidiOutputPackets;
    ParameterDataPacket mToolTipPacket;
    char mToolTipText[kToolTipTextSize] = {};
    bool mToolTipPending = false;
    bool mPrepared = false;
};

}  // namespace Norvane::Processor
