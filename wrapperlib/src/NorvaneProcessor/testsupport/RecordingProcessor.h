// RecordingProcessor<Interface>: an in-process fake processor of any interface version that
// records every call the host makes, for the engine host's tests.
//
// Instantiate it with the interface class of the version to fake (IProcessor_V2 ... IProcessor_V9)
// and the version number. Each process operation records its own name, so a test sees which one
// the host chose. By default a process operation copies each input channel to the output channel
// of the same index (an echo) and answers true; the public members script the rest: output
// parameter values, output data and MIDI handed out after every block, MIDI output placed inside
// the process data, an exception thrown from the process operation.
//
// With mRecording false nothing is recorded, so the fake allocates nothing while processing.
// Test support only; single-threaded.
#pragma once

#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Norvane::WrapperLib::testing {

/// One SetParameterValue call and the engine block it came in (counted from 0).
struct ValueCall
{
    uint32_t mBlock = 0;
    uint32_t mIndex = 0;
    float mValue = 0.0f;
};

/// One PushMidiEvent call: the block, the packet's offset and its status byte.
struct MidiCall
{
    uint32_t mBlock = 0;
    int32_t mOffset = 0;
    uint8_t mStatus = 0;
};

template <typename Interface>
class RecordingProcessor final : public Interface
{
public:
    explicit RecordingProcessor(uint32_t version) { mInfo.mVersion = version; }

    // ----- Script -----
    bool mRecording = true;
    bool mEcho = true;
    bool mProcessAnswer = true;
    bool mThrowInProcess = false;
    std::map<uint32_t, float> mCurrentValues;            ///< GetParameterValue answers; others refuse
    std::vector<Processor::ParameterValuePacket> mOutputValues;  ///< handed out after every block
    std::vector<Processor::ParameterDataPacket> mOutputData;     ///< handed out once per pop
    std::vector<Processor::NorvaneMIDIPacket> mPoppedMidi;       ///< handed out by PopOutputMidiPackets
    std::vector<Processor::NorvaneMIDIPacket> mMidiInProcessData;  ///< put into every processed record
    std::vector<Processor::NorvaneMIDIPacket> mSlotMidi;           ///< put into every slot list

    // ----- What happened -----
    std::vector<std::string> mCalls;
    std::vector<ValueCall> mValueCalls;
    std::vector<MidiCall> mMidiCalls;
    std::vector<std::pair<uint32_t, uint32_t>> mDataCalls;  ///< index, size
    std::vector<float> mBlockTempo;
    std::vector<float> mBlockSongPosition;
    std::vector<uint32_t> mBlockJumpIndex;
    std::vector<float> mBlockJumpPosition;
    std::vector<uint32_t> mBlockSideInputs;
    uint32_t mBlocks = 0;
    unsigned int mCsrInProcess = 0;

    // ----- IProcessor -----
    const Processor::Info* GetInfo() override { return mInfo.Fields(); }
    bool ProcessV1(Processor::NorvaneProcessData* data) override { return Run("ProcessV1", data); }
    bool SetSampleRate(const float*) override { return true; }
    bool Init(Processor::IProcessorHandler*, void*, uint32_t) override { return true; }
    bool Terminate() override { return true; }
    bool GetParameterValue(uint32_t index, float* value) override
    {
        if (mRecording)
            mCalls.push_back("GetParameterValue " + std::to_string(index));
        const auto found = mCurrentValues.find(index);
        if (found == mCurrentValues.end())
            return false;
        *value = found->second;
        return true;
    }
    bool SetParameterValue(uint32_t index, float value) override
    {
        if (mRecording)
        {
            mCalls.push_back("SetParameterValue " + std::to_string(index));
            mValueCalls.push_back({mBlocks, index, value});
        }
        return true;
    }
    bool SetParameterData(uint32_t index, const void*, uint32_t* size) override
    {
        if (mRecording)
        {
            mCalls.push_back("SetParameterData " + std::to_string(index));
            mDataCalls.emplace_back(index, *size);
        }
        return true;
    }
    bool GetParameterName(uint32_t, Processor::ParameterInfo*) override { return false; }

    // ----- IProcessor_V2 -----
    uint32_t GetVersion() override { return mInfo.mVersion; }
    uint32_t GetParameterCount() override { return 0; }
    bool ProcessV2(Processor::NorvaneProcessData* data) override { return Run("ProcessV2", data); }
    bool PushMidiEvent(const Processor::NorvaneMIDIPacket* packet) override
    {
        if (mRecording)
        {
            mCalls.push_back("PushMidiEvent");
            mMidiCalls.push_back({mBlocks, static_cast<int32_t>(packet->mSampleOffset), packet->mStatus});
        }
        return true;
    }
    bool ClearMidiQueue() override { return Record("ClearMidiQueue"); }
    bool BeforeMidiHook() override { return Record("BeforeMidiHook"); }
    bool PopOutputValuePackets(const Processor::ParameterValuePacket** packets, int32_t* count) override
    {
        Record("PopOutputValuePackets");
        *packets = mOutputValues.empty() ? nullptr : mOutputValues.data();
        *count = static_cast<int32_t>(mOutputValues.size());
        return !mOutputValues.empty();
    }
    bool PopOutputDataPackets(const Processor::ParameterDataPacket** packets, int32_t* count) override
    {
        Record("PopOutputDataPackets");
        mHandedOutData = mOutputData;
        mOutputData.clear();
        *packets = mHandedOutData.empty() ? nullptr : mHandedOutData.data();
        *count = static_cast<int32_t>(mHandedOutData.size());
        return !mHandedOutData.empty();
    }
    bool PopOutputMidiPackets(const Processor::NorvaneMIDIPacket** packets, int32_t* count) override
    {
        Record("PopOutputMidiPackets");
        *packets = mPoppedMidi.empty() ? nullptr : mPoppedMidi.data();
        *count = static_cast<int32_t>(mPoppedMidi.size());
        return !mPoppedMidi.empty();
    }
    uint32_t GetBlockSizeForSampleRate(float) override { return mInfo.mBlockSize; }

    // ----- Later versions (plain members where the interface lacks them) -----
    bool ProcessV3(Processor::NorvaneProcessData* data) { return Run("ProcessV3", data); }
    bool ProcessV4(Processor::NorvaneProcessData* data) { return Run("ProcessV4", data); }
    bool ProcessV6(Processor::NorvaneProcessData* data) { return Run("ProcessV6", data); }
    bool Process(Processor::NorvaneProcessData* data) { return Run("Process", data); }
    Processor::Info_V6* GetInfoObjectV6() { return &mInfo; }

private:
    bool Record(const char* call)
    {
        if (mRecording)
            mCalls.emplace_back(call);
        return true;
    }

    bool Run(const char* name, Processor::NorvaneProcessData* data)
    {
        Record(name);
        mCsrInProcess = _mm_getcsr();
        if (mThrowInProcess)
            throw std::runtime_error("processor failure");
        if (mRecording)
        {
            mBlockTempo.push_back(data->mTempo);
            mBlockSongPosition.push_back(data->mSongPosition);
            mBlockJumpIndex.push_back(data->mHostValueA);
            mBlockJumpPosition.push_back(data->mHostValueB);
            mBlockSideInputs.push_back(data->mNumExtraBuffers);
        }
        if (mEcho)
        {
            const uint32_t channels = std::min(data->mNumInputs, data->mNumOutputs);
            for (uint32_t channel = 0; channel < channels; ++channel)
                std::memcpy(data->mOutputs[channel], data->mInputs[channel], data->mNumFrames * sizeof(float));
        }
        if (!mMidiInProcessData.empty())
        {
            data->mMidiOutputPackets = mMidiInProcessData.data();
            data->mNumMidiOutputPackets = static_cast<uint32_t>(mMidiInProcessData.size());
        }
        if (!mSlotMidi.empty())
        {
            for (uint32_t slot = 0; slot < data->mNumMidiOutputSlots; ++slot)
            {
                data->mMidiOutputSlots[slot]->mPackets = mSlotMidi.data();
                data->mMidiOutputSlots[slot]->mPacketCount = static_cast<uint32_t>(mSlotMidi.size());
            }
        }
        ++mBlocks;
        return mProcessAnswer;
    }

    Processor::Info_V6 mInfo;
    std::vector<Processor::ParameterDataPacket> mHandedOutData;
};

} // namespace Norvane::WrapperLib::testing
