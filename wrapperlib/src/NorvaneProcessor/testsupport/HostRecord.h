// HostRecord: a host-side ProcessDataWithBuffers with its own channel buffers, as the
// process-data manager fills one for a host block, for the engine host's tests.
//
// The constructor gives the record `inputs`, `outputs`, `sideInputs` and `feedback` channels of
// kFrames samples each. Before each block a test sets the sample count (SetFrames), fills inputs,
// adds parameter and MIDI packets (AddValue, AddMidi) and clears the previous block's lists with
// StartBlock. Test support only.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/ProcessDataWithBuffers.h"

#include <cstdint>
#include <vector>

namespace Norvane::WrapperLib::testing {

class HostRecord
{
public:
    static constexpr uint32_t kFrames = 4096;

    explicit HostRecord(uint32_t inputs = 1, uint32_t outputs = 1, uint32_t sideInputs = 0, uint32_t feedback = 0)
    {
        Assign(mInputs, inputs, mRecord.mInputs, mRecord.mNumInputs);
        Assign(mOutputs, outputs, mRecord.mOutputs, mRecord.mNumOutputs);
        Assign(mSideInputs, sideInputs, mRecord.mExtraBuffers, mRecord.mNumExtraBuffers);
        Assign(mFeedback, feedback, mRecord.mFeedbackBuffers, mRecord.mNumFeedbackBuffers);
    }

    ProcessDataWithBuffers& Record() { return mRecord; }
    float* Input(uint32_t channel) { return mInputs.mChannels[channel].data(); }
    float* Output(uint32_t channel) { return mOutputs.mChannels[channel].data(); }

    /// Empties every list of the record (as the process-data manager does before a block).
    void StartBlock(uint32_t frames)
    {
        mRecord.mNumFrames = frames;
        mRecord.mNumValuePackets = 0;
        mRecord.mNumMidiPackets = 0;
        mRecord.mNumDataPackets = 0;
        mRecord.mNumMidiOutputPackets = 0;
        mRecord.mNumOutputParameterPackets = 0;
        mRecord.mNumOutputDataPackets = 0;
        mRecord.ResetMidiOutputSlots();
    }

    void AddValue(uint32_t id, int32_t offset, float value)
    {
        mRecord.Parameters()[mRecord.mNumValuePackets++] = {id, static_cast<uint32_t>(offset), value};
    }

    void AddMidi(int32_t offset, uint8_t status)
    {
        Processor::NorvaneMIDIPacket& packet = mRecord.MidiInput()[mRecord.mNumMidiPackets++];
        packet = {};
        packet.mStatus = status;
        packet.mData1 = 60;
        packet.mData2 = 100;
        packet.mSampleOffset = static_cast<uint32_t>(offset);
    }

private:
    struct Channels
    {
        std::vector<std::vector<float>> mChannels;
        std::vector<float*> mPointers;
    };

    static void Assign(Channels& set, uint32_t count, float**& recordChannels, uint32_t& recordCount)
    {
        set.mChannels.assign(count, std::vector<float>(kFrames, 0.0f));
        for (std::vector<float>& channel : set.mChannels)
            set.mPointers.push_back(channel.data());
        recordChannels = count != 0 ? set.mPointers.data() : nullptr;
        recordCount = count;
    }

    ProcessDataWithBuffers mRecord;
    Channels mInputs;
    Channels mOutputs;
    Channels mSideInputs;
    Channels mFeedback;
};

} // namespace Norvane::WrapperLib::testing
