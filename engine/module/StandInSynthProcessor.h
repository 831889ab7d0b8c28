#pragma once
// StandInSynthProcessor: a STAND-IN root module that renders silence.
//
// The engine module's factory needs a module-tree root to put behind the processor adapter.
// Until the product processor (KestrelProcessor, on the synth processor) exists, this stand-in
// takes its place: a dsp::Module with no inputs and two outputs that offers what the adapter
// needs of a root, keeps three host-control parameters ("Synth_Master_Volume", "Panic",
// "PresetLoading") as plain stored values, leaves the outputs silent and reports nothing.
// Replace it with the product processor in KestrelProcessorFactory.h; nothing else refers to it.
//
// Threading: as every root, called by the adapter on one thread at a time; the block path
// allocates nothing and takes no locks.

#include <cstdint>

#include "engine/dsp/Module.h"
#include "engine/dsp/ParamNameBuffer.h"
#include "engine/dsp/ProcessContext.h"
#include "processorsdk/tools/OutputPacketManager.h"
#include "processorsdk/tools/ParameterDataBlock.h"

namespace Norvane::Processor {

class StandInSynthProcessor final : public dsp::Module
{
public:
    static constexpr uint32_t kParameterCount = 3;

    StandInSynthProcessor() : dsp::Module("", 0, 2) {}

    bool SetNormalizedValue(uint32_t index, float value) override
    {
        if (index >= kParameterCount)
            return false;
        mValues[index] = value;
        return true;
    }
    float GetNormalizedValue(uint32_t index) override { return index < kParameterCount ? mValues[index] : -1.0f; }
    bool SetPlainValue(uint32_t index, float value) override { return SetNormalizedValue(index, value); }
    void GetParameterName(uint32_t index, dsp::ParamNameBuffer& buffer) override
    {
        static constexpr const char* kNames[kParameterCount] = {"Synth_Master_Volume", "Panic", "PresetLoading"};
        if (index < kParameterCount)
            buffer.AppendPath(mName, kNames[index]);
    }
    void Init(float sampleRate, int blockSize) override
    {
        mSampleRate = sampleRate;
        mBlockSize = blockSize;
    }
    void Reset(bool) override {}
    bool UpdateParameters(dsp::ProcessContext&) override { return true; }
    /// Silence: the adapter has already cleared the outputs.
    bool Process(dsp::ProcessContext&) override { return true; }

    // What the synth processor adds for the adapter.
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
