// Small modules for the framework's tests and benchmarks: a unit that records how the framework
// calls it, and a gain unit that behaves like a real one (mapped parameter, smoother, block loop).
// Not part of the engine.
#pragma once

#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/UnitModule.h"

#include <string>
#include <utility>
#include <vector>

namespace Norvane::dsp::testing {

/// A unit with kNumParams plain parameters "P0", "P1", ... that counts the calls it receives.
template <uint32_t ParamCount>
class RecordingUnit : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = ParamCount;

    explicit RecordingUnit(std::string name, uint32_t numInputs = 2, uint32_t numOutputs = 2)
        : UnitModule(std::move(name), numInputs, numOutputs, MakeNames())
    {
    }

    void Init(float sampleRate, int blockSize) override
    {
        ++mInitCalls;
        mSampleRate = sampleRate;
        mBlockSize = blockSize;
    }
    void Reset(bool full) override
    {
        ++mResetCalls;
        mLastResetFull = full;
    }
    bool UpdateParameters(ProcessContext&) override
    {
        ++mUpdateCalls;
        return mReady;
    }
    bool Process(ProcessContext&) override
    {
        ++mProcessCalls;
        return true;
    }
    void Terminate() override { ++mTerminateCalls; }

    bool mReady = true;
    int mInitCalls = 0;
    int mResetCalls = 0;
    int mUpdateCalls = 0;
    int mProcessCalls = 0;
    int mTerminateCalls = 0;
    bool mLastResetFull = false;
    float mSampleRate = 0.0f;
    int mBlockSize = 0;

private:
    static std::vector<std::string> MakeNames()
    {
        std::vector<std::string> names;
        for (uint32_t k = 0; k < ParamCount; ++k)
        {
            std::string name = "P";
            name += std::to_string(k);
            names.push_back(std::move(name));
        }
        return names;
    }
};

/// Multiplies input 0 into output 0 by a smoothed gain ("Gain", exponential 0.001..1), with the
/// gain modulated from input 1 once per block.
class GainUnit : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 2;

    explicit GainUnit(std::string name)
        : UnitModule(std::move(name), 2, 1,
                     std::vector<ModuleParam>{ModuleParam("Gain", 4, 0.001f, 1.0f, 3.0f), ModuleParam::InitNamed("On")})
    {
        mGain.mTime = 0.02;
    }

    void Init(float sampleRate, int blockSize) override
    {
        mGain.mSampleRate = sampleRate;
        mGain.mStepLength = 1;
        mGain.UpdateCoefficients();
        mGainBuffer.assign(static_cast<size_t>(blockSize), 0.0f);
    }
    void Reset(bool) override { mGain.Reset(0.0f); }
    bool UpdateParameters(ProcessContext& context) override
    {
        const float gain = mParams[0].GetModulatedValue(context, 1);
        if (mFirstBlock)
            mGain.Reset(gain);
        else
            mGain.SetTarget(gain);
        return true;
    }
    bool Process(ProcessContext& context) override
    {
        const uint32_t n = context.mNumSamples;
        mGain.RenderBlock(mGainBuffer.data(), n);
        const float* in = context.mInputs[0];
        float* out = context.mOutputs[0];
        for (uint32_t k = 0; k < n; ++k)
            out[k] = in[k] * mGainBuffer[k];
        return true;
    }

private:
    SmootherLPF mGain;
    std::vector<float> mGainBuffer;
};

} // namespace Norvane::dsp::testing
