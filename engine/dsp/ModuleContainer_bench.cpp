// Cost of one engine block through a container of eight units: the baseline later containers
// (voices, modulator slots, effect chain) are compared against.
#include "engine/dsp/DspTestUnits.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherSRL.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Norvane::dsp {
namespace {

using testing::GainUnit;

constexpr uint32_t kBlock = 44;  // the engine block at 44.1 kHz

// Eight gain units in series on one channel, each modulated from the same channel.
class EightUnits : public ModuleContainer<GainUnit, GainUnit, GainUnit, GainUnit, GainUnit, GainUnit, GainUnit, GainUnit>
{
public:
    static constexpr uint32_t kNumParams = 8 * GainUnit::kNumParams;

    EightUnits() : ModuleContainer("Chain", 2, 1, {"G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8"}) {}

    void Init(float, int) override {}
    void Reset(bool) override {}
    bool UpdateParameters(ProcessContext&) override { return true; }
    bool Process(ProcessContext& context) override
    {
        ForEachChild([&context](auto& child) { RunModule(child, context); });
        return true;
    }
};

struct Fixture
{
    explicit Fixture(float modulationMarker)
    {
        audio.assign(kBlock, 0.5f);
        modulation.assign(kBlock + 1, 0.0f);
        modulation[0] = modulationMarker;
        inputs[0] = audio.data();
        inputs[1] = modulation.data() + 1;
        outputs[0] = audio.data();
        context.mInputs = inputs;
        context.mOutputs = outputs;
        context.mNumInputs = 2;
        context.mNumOutputs = 1;
        context.mNumSamples = kBlock;
        chain.Prepare(44100.0f, kBlock);
        for (uint32_t k = 0; k < EightUnits::kNumParams; k += 2)
            chain.SetNormalizedValue(k, 0.9f);
    }

    EightUnits chain;
    std::vector<float> audio;
    std::vector<float> modulation;
    float* inputs[2] = {};
    float* outputs[1] = {};
    ProcessContext context;
};

void BM_ContainerOfEightUnitsSteady(benchmark::State& state)
{
    Fixture fixture(0.0f);
    for (auto _ : state)
    {
        RunModule(fixture.chain, fixture.context);
        benchmark::DoNotOptimize(fixture.audio.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ContainerOfEightUnitsSteady);

void BM_ContainerOfEightUnitsWithParameterWrites(benchmark::State& state)
{
    Fixture fixture(0.0f);
    float value = 0.5f;
    for (auto _ : state)
    {
        value = value > 0.9f ? 0.5f : value + 0.01f;
        for (uint32_t k = 0; k < EightUnits::kNumParams; k += 2)
            fixture.chain.SetNormalizedValue(k, value);
        RunModule(fixture.chain, fixture.context);
        benchmark::DoNotOptimize(fixture.audio.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ContainerOfEightUnitsWithParameterWrites);

void BM_ContainerOfEightUnitsModulated(benchmark::State& state)
{
    Fixture fixture(ModuleParam::kModulationMarker);
    float value = 0.0f;
    for (auto _ : state)
    {
        value = value < -0.4f ? 0.0f : value - 0.01f;
        fixture.modulation[1] = value;
        RunModule(fixture.chain, fixture.context);
        benchmark::DoNotOptimize(fixture.audio.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ContainerOfEightUnitsModulated);

void BM_SmootherLPFRenderBlock(benchmark::State& state)
{
    SmootherLPF smoother;
    smoother.mTime = 0.05;
    smoother.mSampleRate = 44100.0;
    smoother.UpdateCoefficients();
    std::vector<float> block(kBlock);
    float target = 1.0f;
    for (auto _ : state)
    {
        target = -target;
        smoother.SetTarget(target);
        smoother.RenderBlock(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_SmootherLPFRenderBlock);

void BM_SmootherLPFNextPerSample(benchmark::State& state)
{
    SmootherLPF smoother;
    smoother.mTime = 0.05;
    smoother.mSampleRate = 44100.0;
    smoother.UpdateCoefficients();
    std::vector<float> block(kBlock);
    float target = 1.0f;
    for (auto _ : state)
    {
        target = -target;
        smoother.SetTarget(target);
        for (float& value : block)
            value = smoother.Next();
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_SmootherLPFNextPerSample);

void BM_SmootherInterpLPFRenderBlock(benchmark::State& state)
{
    SmootherInterpLPF smoother;
    smoother.mSampleRate = 44100.0;
    smoother.UpdateCoefficients();
    smoother.SetRampLength(kBlock);
    std::vector<float> block(kBlock);
    float target = 1.0f;
    for (auto _ : state)
    {
        target = -target;
        smoother.SetTarget(target);
        smoother.RenderBlock(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_SmootherInterpLPFRenderBlock);

void BM_SmootherSRLRenderBlock(benchmark::State& state)
{
    SmootherSRL smoother;
    smoother.mTime = 0.005f;
    smoother.mSampleRate = 44100.0f;
    smoother.UpdateCoefficients();
    std::vector<float> block(kBlock);
    float target = 1.0f;
    for (auto _ : state)
    {
        target = -target;
        smoother.SetTarget(target);
        smoother.RenderBlock(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_SmootherSRLRenderBlock);

} // namespace
} // namespace Norvane::dsp
