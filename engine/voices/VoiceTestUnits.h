// A small unit for the voice layer's tests: it copies input 0 to output 0 scaled by 1 + "Boost",
// writes its copy index into output 0 when input 0 is not connected, and records how it is
// called (rate, block, input pointers). Test code only; not part of the engine.
#pragma once

#include "engine/dsp/UnitModule.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::engine::testing {

template <uint32_t Inputs = 2, uint32_t Outputs = 1>
class ProbeUnit : public dsp::UnitModule
{
public:
    static constexpr uint32_t kNumParams = 2;

    explicit ProbeUnit(std::string name)
        : dsp::UnitModule(std::move(name), Inputs, Outputs, std::vector<std::string>{"Boost", "Mode"})
    {
    }

    void Init(float sampleRate, int blockSize) override
    {
        mSampleRate = sampleRate;
        mBlockSize = blockSize;
    }
    void Reset(bool) override { ++mResets; }
    bool UpdateParameters(dsp::ProcessContext&) override
    {
        mGain = 1.0f + GetPlainValue(0);
        return true;
    }
    bool Process(dsp::ProcessContext& context) override
    {
        ++mProcessCalls;
        mLastSamples = context.mNumSamples;
        mLastInputs.assign(context.mInputs, context.mInputs + context.mNumInputs);
        const float* in = context.mInputs[0];
        for (uint32_t o = 0; o < context.mNumOutputs; ++o)
        {
            float* out = context.mOutputs[o];
            if (out == nullptr)
                continue;
            for (uint32_t k = 0; k < context.mNumSamples; ++k)
                out[k] = in ? in[k] * mGain : mMarkValue;
        }
        return true;
    }

    float mGain = 1.0f;
    float mMarkValue = 0.0f;
    float mSampleRate = 0.0f;
    int mBlockSize = 0;
    int mResets = 0;
    int mProcessCalls = 0;
    uint32_t mLastSamples = 0;
    std::vector<float*> mLastInputs;
};

} // namespace Norvane::engine::testing
