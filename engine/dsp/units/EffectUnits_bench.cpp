// Cost of one 44-sample block at 44.1 kHz of the band splitter (both crossovers, stereo) and of
// the envelope follower (RMS, stereo).
#include "engine/dsp/units/EnvFollower.h"
#include "engine/dsp/units/MultibandSplitter.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Norvane::dsp::ProcessContext;

constexpr uint32_t kBlock = 44;

struct Buffers
{
    Buffers(uint32_t inputs, uint32_t outputs)
        : mStorage(inputs * (kBlock + 4), 0.0f), mOutStorage(outputs * kBlock, 0.0f)
    {
        for (uint32_t k = 0; k < inputs; ++k)
        {
            mInputs.push_back(mStorage.data() + k * (kBlock + 4) + 4);
            for (uint32_t i = 0; i < kBlock; ++i)
                mInputs.back()[i] = std::sin(0.05f * static_cast<float>(i + 7 * k));
        }
        for (uint32_t k = 0; k < outputs; ++k)
            mOutputs.push_back(mOutStorage.data() + k * kBlock);
        mContext.mInputs = mInputs.data();
        mContext.mNumInputs = inputs;
        mContext.mOutputs = mOutputs.data();
        mContext.mNumOutputs = outputs;
        mContext.mNumSamples = kBlock;
    }
    std::vector<float> mStorage, mOutStorage;
    std::vector<float*> mInputs, mOutputs;
    ProcessContext mContext;
};

void BM_MultibandSplitterBlock(benchmark::State& state)
{
    Norvane::engine::BuildEngineTables();
    Norvane::dsp::MultibandSplitter unit("MultibandSplitter");
    unit.SetPlainValue(Norvane::dsp::MultibandSplitter::kLowMidCrossover, 200.0f);
    unit.SetPlainValue(Norvane::dsp::MultibandSplitter::kMidHighCrossover, 4000.0f);
    unit.SetPlainValue(Norvane::dsp::MultibandSplitter::kLowOnOff, 1.0f);
    unit.SetPlainValue(Norvane::dsp::MultibandSplitter::kHighOnOff, 1.0f);
    unit.Prepare(44100.0f, kBlock);
    Buffers buffers(2, 6);
    for (auto _ : state)
    {
        Norvane::dsp::RunModule(unit, buffers.mContext);
        benchmark::DoNotOptimize(buffers.mOutputs[2]);
    }
}
BENCHMARK(BM_MultibandSplitterBlock);

void BM_EnvFollowerBlock(benchmark::State& state)
{
    Norvane::engine::BuildEngineTables();
    Norvane::dsp::EnvFollower unit("EnvFollower");
    unit.SetPlainValue(Norvane::dsp::EnvFollower::kStereoInput, 1.0f);
    unit.Prepare(44100.0f, kBlock);
    Buffers buffers(3, 1);
    for (auto _ : state)
    {
        Norvane::dsp::RunModule(unit, buffers.mContext);
        benchmark::DoNotOptimize(buffers.mOutputs[0]);
    }
}
BENCHMARK(BM_EnvFollowerBlock);

} // namespace
