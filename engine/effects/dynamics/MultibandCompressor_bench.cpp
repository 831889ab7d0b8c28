// Cost of one 44-sample stereo block at 44.1 kHz of the multiband compressor with all three bands
// on (split, three band compressors, sum), with and without a global control changing every block.
#include "engine/effects/dynamics/MultibandCompressor.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Norvane::dsp::MultibandCompressor;
using Norvane::dsp::ProcessContext;

constexpr uint32_t kBlock = 44;
constexpr uint32_t kInputs = 10;

struct Buffers
{
    Buffers() : mStorage(kInputs * (kBlock + 4), 0.0f), mOutStorage(2 * kBlock, 0.0f)
    {
        for (uint32_t k = 0; k < kInputs; ++k)
            mInputs.push_back(mStorage.data() + k * (kBlock + 4) + 4);  // modulation markers stay 0
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < kBlock; ++i)
                mInputs[c][i] = 0.3f * std::sin(0.05f * static_cast<float>(i + 7 * c));
        for (uint32_t c = 0; c < 2; ++c)
            mOutputs.push_back(mOutStorage.data() + c * kBlock);
        mContext.mInputs = mInputs.data();
        mContext.mNumInputs = kInputs;
        mContext.mOutputs = mOutputs.data();
        mContext.mNumOutputs = 2;
        mContext.mNumSamples = kBlock;
    }
    std::vector<float> mStorage, mOutStorage;
    std::vector<float*> mInputs, mOutputs;
    ProcessContext mContext;
};

void BM_MultibandCompressorBlock(benchmark::State& state)
{
    Norvane::engine::BuildEngineTables();
    MultibandCompressor module("MultibandCompressor");
    const uint32_t own = MultibandCompressor::kNumChildParams;
    module.SetPlainValue(Norvane::dsp::MultibandSplitter::kLowMidCrossover, 200.0f);
    module.SetPlainValue(Norvane::dsp::MultibandSplitter::kMidHighCrossover, 4000.0f);
    module.SetPlainValue(own + MultibandCompressor::kLowOnOff, 1.0f);
    module.SetPlainValue(own + MultibandCompressor::kHighOnOff, 1.0f);
    module.SetPlainValue(own + MultibandCompressor::kRMS, 1.0f);
    module.Prepare(44100.0f, kBlock);
    Buffers buffers;
    const bool changing = state.range(0) != 0;
    float knee = 0.0f;
    for (auto _ : state)
    {
        if (changing)
        {
            knee = knee > 0.9f ? 0.0f : knee + 0.01f;
            module.SetNormalizedValue(own + MultibandCompressor::kKneeWidth, knee);
        }
        Norvane::dsp::RunModule(module, buffers.mContext);
        benchmark::DoNotOptimize(buffers.mOutputs[0]);
    }
}
BENCHMARK(BM_MultibandCompressorBlock)->Arg(0)->Arg(1);

} // namespace
