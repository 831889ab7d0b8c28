// Test helpers for the generator and envelope units: a block driver that owns input channels
// (each with its modulation marker in front), output channels and the block's ProcessContext, and
// runs a module through RunModule as its parent would. Not part of the engine.
#pragma once

#include "engine/dsp/Module.h"
#include "engine/dsp/ModuleParam.h"
#include "engine/dsp/UnitModule.h"

#include <cstdint>
#include <vector>

namespace Norvane::dsp::testing {

class BlockDriver
{
public:
    BlockDriver(uint32_t numInputs, uint32_t numOutputs, uint32_t blockSize)
        : mBlockSize(blockSize),
          mInputStorage(numInputs, std::vector<float>(blockSize + kLead, 0.0f)),
          mOutputStorage(numOutputs, std::vector<float>(blockSize, 0.0f))
    {
        for (auto& channel : mInputStorage)
            mInputs.push_back(channel.data() + kLead);
        for (auto& channel : mOutputStorage)
            mOutputs.push_back(channel.data());
        mContext.mInputs = mInputs.empty() ? nullptr : mInputs.data();
        mContext.mOutputs = mOutputs.empty() ? nullptr : mOutputs.data();
        mContext.mNumInputs = numInputs;
        mContext.mNumOutputs = numOutputs;
        mContext.mNumSamples = blockSize;
        mContext.mTempo = 120.0f;
    }

    BlockDriver(const BlockDriver&) = delete;
    BlockDriver& operator=(const BlockDriver&) = delete;

    /// Marks input channel k as connected and fills it with value.
    void Connect(uint32_t k, float value)
    {
        mInputStorage[k][kLead - 1] = ModuleParam::kModulationMarker;
        for (uint32_t j = 0; j < mBlockSize; ++j)
            mInputs[k][j] = value;
    }
    void Disconnect(uint32_t k) { mInputStorage[k][kLead - 1] = 0.0f; }

    ProcessContext& Context() { return mContext; }
    const float* Output(uint32_t k) const { return mOutputs[k]; }
    uint32_t BlockSize() const { return mBlockSize; }

    bool Run(Module& module) { return RunModule(module, mContext); }

    /// Runs blocks and appends output channel k of each (count values per block).
    std::vector<float> Collect(Module& module, uint32_t blocks, uint32_t k = 0, uint32_t valuesPerBlock = 0)
    {
        const uint32_t count = valuesPerBlock == 0 ? mBlockSize : valuesPerBlock;
        std::vector<float> out;
        out.reserve(static_cast<std::size_t>(blocks) * count);
        for (uint32_t b = 0; b < blocks; ++b)
        {
            Run(module);
            out.insert(out.end(), mOutputs[k], mOutputs[k] + count);
        }
        return out;
    }

private:
    static constexpr uint32_t kLead = 4; // keeps the channel 16-byte aligned with the marker just before it

    uint32_t mBlockSize;
    std::vector<std::vector<float>> mInputStorage;
    std::vector<std::vector<float>> mOutputStorage;
    std::vector<float*> mInputs;
    std::vector<float*> mOutputs;
    ProcessContext mContext;
};

/// A gate pulse as the voice writes it: 0, then 1, within one update.
inline void PulseGate(UnitModule& unit, uint32_t index)
{
    unit.SetNormalizedValue(index, 0.0f);
    unit.SetNormalizedValue(index, 1.0f);
}

} // namespace Norvane::dsp::testing
