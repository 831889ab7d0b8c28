#pragma once
// StandInSynthProcessor: a STAND-IN root module that renders silence.
//
// The engine module's factory needs a module-tree root to put behind the processor adapter.
// Until the product processor (KestrelProcessor, on the synth processor and the module
// framework) exists, this stand-in takes its place: it offers what the adapter needs of a root,
// keeps three host-control parameters ("Synth_Master_Volume", "Panic", "PresetLoading") as plain
// stored values, leaves the outputs silent and reports nothing. Replace it with the product
// processor in KestrelProcessorFactory.h; nothing else refers to it.
//
// Threading: as every root, called by the adapter on one thread at a time; the block path
// allocates nothing and takes no locks.

#include <cstdint>
#include <cstring>

#include "engine/dsp/ProcessContext.h"
#include "processorsdk/tools/OutputPacketManager.h"
#include "processorsdk/tools/ParameterDataBlock.h"

namespace Norvane::Processor {

/// The bounded name buffer the stand-in fills (the fields of the tree's name buffer).
struct StandInNameBuffer
{
    uint64_t mCapacity = 0;
    char* mText = nullptr;
    uint64_t mLength = 0;
    uint64_t mTotalLength = 0;

    /// Copies what fits before the terminator and counts the full length.
    void Append(const char* text)
    {
        const uint64_t length = std::strlen(text);
        const uint64_t room = mCapacity > mLength + 1 ? mCapacity - 1 - mLength : 0;
        const uint64_t copied = length < room ? length : room;
        std::memcpy(mText + mLength, text, copied);
        mLength += copied;
        mText[mLength] = '\0';
        mTotalLength += length;
    }
};

class StandInSynthProcessor
{
public:
    static constexpr uint32_t kParameterCount = 3;

    // Module fields the adapter reads and writes.
    uint32_t mNumInputs = 0;
    uint32_t mNumOutputs = 2;
    bool mFirstBlock = true;

    void Prepare(float sampleRate, int blockSize)
    {
        mSampleRate = sampleRate;
        mBlockSize = blockSize;
        mFirstBlock = true;
    }
    void Terminate() {}

    bool SetNormalizedValue(uint32_t index, float value)
    {
        if (index >= kParameterCount)
            return false;
        mValues[index] = value;
        return true;
    }
    float GetNormalizedValue(uint32_t index) { return index < kParameterCount ? mValues[index] : -1.0f; }

    void GetParameterName(uint32_t index, StandInNameBuffer& buffer)
    {
        static constexpr const char* kNames[kParameterCount] = {"Synth_Master_Volume", "Panic", "PresetLoading"};
        if (index < kParameterCount)
            buffer.Append(kNames[index]);
    }

    bool UpdateParameters(dsp::ProcessContext&) { return true; }
    /// Silence: the adapter has already cleared the outputs.
    bool Process(dsp::ProcessContext&) { return true; }
    void SetAllChanged(bool) {}

    bool SetParameterData(uint32_t, const void*, uint32_t*) { return false; }
    ParameterDataBlock GetParameterData(uint32_t) { return {}; }
    uint32_t GetLatency() { return 0; }

    OutputValuePacketQueue& GetOutputValueQueue() { return mValueQueue; }
    OutputDataPacketQueue& GetOutputDataQueue() { return mDataQueue; }

    float GetSampleRate() const { return mSampleRate; }
    int GetBlockSize() const { return mBlockSize; }

private:
    float mValues[kParameterCount] = {1.0f, 0.0f, 0.0f};
    float mSampleRate = 0.0f;
    int mBlockSize = 0;
    OutputValuePacketQueue mValueQueue;
    OutputDataPacketQueue mDataQueue;
};

}  // namespace Norvane::Processor
