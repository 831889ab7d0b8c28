// Cost of one 44-sample engine block through the multi-arpeggiator: idle (disabled, no notes) and
// with all four arpeggiators playing a held four-note chord at a fast step rate.
#include "engine/voices/arpeggiator/MultiArp.h"

#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Norvane::engine::Arpeggiator;
using Norvane::engine::MasterGenerator;
using Multi = Norvane::engine::MultiArp<0>;

std::unique_ptr<Multi> MakeMulti(bool playing)
{
    Norvane::engine::BuildEngineTables();
    auto multi = std::make_unique<Multi>("MultiArp");
    multi->Prepare(44100.0f, 44);
    multi->SetNormalizedValue(Norvane::dsp::IGenerator::kRateUnSynced, 1.0f);
    if (playing)
    {
        multi->SetPlainValue(Multi::kNumChildParams + Multi::kEnable, 1.0f);
        for (uint32_t k = 0; k < Multi::kNumArps; ++k)
        {
            multi->SetPlainValue(Multi::kNumChildParams + Multi::kArpEnable + k, 1.0f);
            multi->SetPlainValue(MasterGenerator::kNumParams + k * Arpeggiator::kNumParams +
                                     Norvane::dsp::IGenerator::kRateSynced,
                                 12.0f);
        }
    }
    return multi;
}

void RunBlocks(benchmark::State& state, bool playing)
{
    std::unique_ptr<Multi> multi = MakeMulti(playing);
    Norvane::dsp::EventList input;
    Norvane::dsp::EventList output;
    Norvane::dsp::ProcessContext context;
    context.mNumSamples = 44;
    context.mInputEvents = &input;
    context.mOutputEvents = &output;
    if (playing)
        for (uint8_t note : {60, 64, 67, 71})
            input.PushMidi(0x90, note, 100);
    Norvane::dsp::RunModule(*multi, context);
    input.Clear();
    for (auto _ : state)
    {
        output.Clear();
        Norvane::dsp::RunModule(*multi, context);
        benchmark::DoNotOptimize(output.mCount);
    }
}

void BM_MultiArpIdleBlock(benchmark::State& state)
{
    RunBlocks(state, false);
}
void BM_MultiArpFourArpsPlayingBlock(benchmark::State& state)
{
    RunBlocks(state, true);
}

} // namespace

BENCHMARK(BM_MultiArpIdleBlock);
BENCHMARK(BM_MultiArpFourArpsPlayingBlock);
