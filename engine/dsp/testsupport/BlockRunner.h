// BlockRunner: drives one module block by block in tests, the way a parent does.
//
// It owns the input and output buffers of a context (each input preceded by its modulation
// marker, 0 = not connected), Prepare()s the module and runs it with RunModule. Inputs are zero
// until a test fills them; Connect() marks an input as carrying modulation. Test code only.
#pragma once

#include "engine/dsp/Module.h"
#include "engine/dsp/ModuleParam.h"
#include "engine/dsp/ProcessContext.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Norvane::dsp::testing {

class BlockRunner
{
public:
    BlockRunner(uint32_t numInputs, uint32_t numOutputs, uint32_t blockSize)
        : mBlockSize(blockSize),
          mInputStorage(numInputs, std::vector<float>(blockSize + kMarkerSlot, 0.0f)),
          mOutputStorage(numOutputs, std::vector<float>(blockSize, 0.0f))
    {
        for (auto& input : mInputStorage)
            mInputs.push_back(input.data() + kMarkerSlot);
        for (auto& output : mOutputStorage)
            mOutputs.push_back(output.data());
        mContext.mInputs = mInputs.data();
        mContext.mOutputs = mOutputs.data();
        mContext.mNumInputs = numInputs;
        mContext.mNumOutputs = numOutputs;
        mContext.mNumSamples = blockSize;
    }

    float* In(uint32_t k) { return mInputs[k]; }
    float* Out(uint32_t k) { return mOutputs[k]; }
    ProcessContext& Context() { return mContext; }
    uint32_t BlockSize() const { return mBlockSize; }

    /// Marks input k as connected (modulation marker) and fills it with a constant.
    void Connect(uint32_t k, float value)
    {
        mInputs[k][-1] = ModuleParam::kModulationMarker;
        Fill(k, value);
    }
    void Disconnect(uint32_t k) { mInputs[k][-1] = 0.0f; }
    void Fill(uint32_t k, float value)
    {
        for (uint32_t i = 0; i < mBlockSize; ++i)
            mInputs[k][i] = value;
    }

    bool Run(Module& module) { return RunModule(module, mContext); }

    /// Runs `blocks` blocks; before each, source(input, block start sample, buffer) fills the audio
    /// inputs listed in `audioInputs`; the outputs of every block are appended to `recorded`
    /// (one vector per output).
    void RunBlocks(Module& module, std::size_t blocks, const std::vector<uint32_t>& audioInputs,
                   const std::function<float(uint32_t input, std::size_t sample)>& source,
                   std::vector<std::vector<float>>& recorded)
    {
        recorded.resize(mOutputs.size());
        for (std::size_t b = 0; b < blocks; ++b)
        {
            for (const uint32_t input : audioInputs)
                for (uint32_t i = 0; i < mBlockSize; ++i)
                    mInputs[input][i] = source(input, b * mBlockSize + i);
            Run(module);
            for (std::size_t o = 0; o < mOutputs.size(); ++o)
                recorded[o].insert(recorded[o].end(), mOutputs[o], mOutputs[o] + mBlockSize);
        }
    }

private:
    static constexpr std::size_t kMarkerSlot = 4;  // keeps the data 16-byte aligned after the marker

    uint32_t mBlockSize;
    std::vector<std::vector<float>> mInputStorage;
    std::vector<std::vector<float>> mOutputStorage;
    std::vector<float*> mInputs;
    std::vector<float*> mOutputs;
    ProcessContext mContext;
};

} // namespace Norvane::dsp::testing
