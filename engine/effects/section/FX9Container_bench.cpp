// Cost of one engine block through the effect section's own machinery (four empty slots: input
// gain, slot input lists, slot variants, bus order, routing) and through the output level meter.
#include "engine/effects/section/DigitalPPMN.h"
#include "engine/effects/section/FX9Container.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace Norvane::Processor {
namespace {

using Norvane::dsp::testing::BlockRunner;
using Section = FX9Container<1, 1>;

constexpr uint32_t kBlock = 44;  // the engine block at 44.1 kHz

void BM_SectionEmptySlots(benchmark::State& state)
{
    Norvane::engine::BuildEngineTables();
    auto section = std::make_unique<Section>();
    section->SetPlainValue(Section::OwnId(Section::kEnable), 1.0f);
    section->SetPlainValue(Section::OwnId(Section::kRouting), static_cast<float>(state.range(0)));
    section->Prepare(44100.0f, kBlock);
    BlockRunner runner(Section::kNumSectionInputs, 2, kBlock);
    runner.Fill(0, 0.25f);
    runner.Fill(1, -0.25f);
    for (auto _ : state)
    {
        runner.Run(*section);
        benchmark::DoNotOptimize(runner.Out(0)[0]);
    }
}
BENCHMARK(BM_SectionEmptySlots)->Arg(0)->Arg(1)->ArgName("parallel");

void BM_OutputMeter(benchmark::State& state)
{
    Norvane::dsp::DigitalPPMN<2> meter("DigitalPPM");
    meter.Prepare(44100.0f, kBlock);
    BlockRunner runner(2, 0, kBlock);
    runner.Fill(0, 0.25f);
    runner.Fill(1, -0.5f);
    for (auto _ : state)
    {
        runner.Run(meter);
        benchmark::DoNotOptimize(meter.GetPeak(0));
    }
}
BENCHMARK(BM_OutputMeter);

} // namespace
} // namespace Norvane::Processor
