// Cost of the modulation matrix per engine block, 8 voices playing and 20 live routes.
#include "engine/voices/modulation/ModulationsManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Norvane::Processor::ModulationsManager;

std::unique_ptr<ModulationsManager> MakeMatrix()
{
    auto matrix = std::make_unique<ModulationsManager>();
    for (uint32_t v = 0; v < 8; ++v)
    {
        matrix->SetVoiceActive(v, true);
        for (uint32_t s = 1; s <= 5; ++s)
            matrix->SetVoiceSourceValue(v, s, 0.1f * static_cast<float>(v + s));
    }
    matrix->SetReferenceVoice(7);
    // 20 live routes: 12 from the modulator slots (evaluated every block), 8 from the voice sources,
    // a few of them with a curve or a range so that both evaluation paths run.
    const uint32_t routes[20][2] = {{0, 10},   {3, 10},  {15, 10},  {21, 10}, {40, 10}, {100, 10}, {5, 11},
                                    {22, 11},  {60, 11}, {120, 11}, {137, 11}, {9, 12}, {18, 1},  {21, 2},
                                    {23, 3},   {25, 4},  {31, 5},   {1, 1},   {70, 12}, {140, 2}};
    uint32_t k = 0;
    for (const auto& route : routes)
    {
        const uint32_t index = route[0] * 13 + route[1];
        matrix->SetNormalizedValue(index, 0.8f);
        if (k % 4 == 1)
            matrix->SetPlainValue(2 * 2041 + index, 4.0f);
        if (k % 4 == 2)
            matrix->SetPlainValue(3 * 2041 + index, 0.2f);
        ++k;
    }
    return matrix;
}

// Every destination of every voice and of the instrument, as after a block-length change.
void BM_AllDestinationsEightVoices(benchmark::State& state)
{
    auto matrix = MakeMatrix();
    const auto all = ModulationsManager::DestinationSet::All();
    for (auto _ : state)
    {
        matrix->ComputeDestinations(all, 44);
        benchmark::DoNotOptimize(matrix->GetVoiceDestinationBuffer(3, 21).mValues[0]);
    }
}
BENCHMARK(BM_AllDestinationsEightVoices);

// A regular block: the slot sources and the voice sources changed, then Process.
void BM_ProcessBlockTwentyLiveRoutes(benchmark::State& state)
{
    auto matrix = MakeMatrix();
    Norvane::dsp::ProcessContext context;
    context.mNumSamples = 44;
    matrix->Process(context);
    float value = 0.0f;
    for (auto _ : state)
    {
        value = value > 1.0f ? 0.0f : value + 0.01f;
        *matrix->GetSourceBuffer(10).mValues = value;
        *matrix->GetSourceBuffer(11).mValues = 1.0f - value;
        for (uint32_t v = 0; v < 8; ++v)
            matrix->SetVoiceSourceValue(v, 4, value);
        matrix->MarkSourceChanged(2);
        matrix->Process(context);
        benchmark::DoNotOptimize(matrix->GetVoiceDestinationBuffer(3, 21).mValues[0]);
    }
}
BENCHMARK(BM_ProcessBlockTwentyLiveRoutes);

} // namespace
