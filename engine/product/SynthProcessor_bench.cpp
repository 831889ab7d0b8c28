// Cost of the synth processor's own block work: the master gain (settled and moving) and one whole
// engine block of the product with the level meter running.
#include "engine/module/DsplibProcessor.h"
#include "engine/product/KestrelProcessor.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Norvane::Processor;

void BM_MasterGainSettled(benchmark::State& state)
{
    Norvane::dsp::SmootherLPF gain;
    gain.Reset(0.5f);
    std::vector<float> left(48, 0.25f), right(48, 0.25f), buffer(48);
    float* channels[2] = {left.data(), right.data()};
    for (auto _ : state)
    {
        ApplyMasterGain(gain, buffer.data(), 48, channels, 2, 48);
        benchmark::DoNotOptimize(left.data());
    }
}
BENCHMARK(BM_MasterGainSettled);

void BM_MasterGainMoving(benchmark::State& state)
{
    Norvane::dsp::SmootherLPF gain;
    gain.mTime = 0.005;
    gain.mSampleRate = 48000.0;
    gain.UpdateCoefficients();
    std::vector<float> left(48, 0.25f), right(48, 0.25f), buffer(48);
    float* channels[2] = {left.data(), right.data()};
    bool up = true;
    for (auto _ : state)
    {
        gain.Reset(up ? 0.0f : 1.0f);
        gain.SetTarget(up ? 1.0f : 0.0f);
        up = !up;
        ApplyMasterGain(gain, buffer.data(), 48, channels, 2, 48);
        benchmark::DoNotOptimize(left.data());
    }
}
BENCHMARK(BM_MasterGainMoving);

/// One 48-sample block of the whole product (its own rendering still silent) with the meter on.
void BM_ProductBlockWithMeter(benchmark::State& state)
{
    // Keep the engine away from the real program-data folder.
    char programData[] = "/tmp/kestrel-bench-XXXXXX";
    if (mkdtemp(programData) != nullptr)
        setenv("KESTREL_PROGRAMDATA", programData, 1);
    setenv("KESTREL_MTS_ESP_FOLDER", "/nonexistent", 1);
    Norvane::engine::BuildEngineTables();
    auto processor = std::make_unique<DsplibProcessor<KestrelProcessor, 1>>();
    float rate = 48000.0f;
    processor->SetSampleRate(&rate);
    processor->SetParameterValue(14574, 1.0f);
    processor->SetParameterValue(14573, 0.0f);
    std::vector<float> left(48), right(48);
    float* outputs[2] = {left.data(), right.data()};
    NorvaneProcessData data;
    data.mOutputs = outputs;
    data.mNumOutputs = 2;
    data.mNumFrames = 48;
    for (auto _ : state)
        processor->Process(&data);
}
BENCHMARK(BM_ProductBlockWithMeter);

} // namespace
