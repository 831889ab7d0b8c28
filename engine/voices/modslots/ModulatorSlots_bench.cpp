// Cost of the modulator slots per engine block (44 samples at 44.1 kHz): all three slots off, and
// three busy slots (sequencer, eight per-voice functions, eight per-voice envelopes).
#include "engine/tables/EngineTables.h"
#include "engine/voices/modslots/ModulatorSlotsManager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Norvane;
using Manager = engine::ProductModulatorSlots;
using Slot = Manager::Slot;

constexpr uint32_t kBlock = 44;
constexpr uint32_t kSlotParams = 536;
constexpr uint32_t kOwn = 524;

struct SlotsFixture
{
    explicit SlotsFixture(bool busy)
    {
        engine::BuildEngineTables();
        matrix = std::make_unique<Processor::ModulationsManager>();
        manager = std::make_unique<Manager>(nullptr, nullptr, 10, 100, &sounding);
        manager->SetModulationMatrix(matrix.get());
        manager->Prepare(44100.0f, static_cast<int>(kBlock));
        context.mNumSamples = kBlock;
        if (!busy)
            return;
        sounding = {0, 1, 2, 3, 4, 5, 6, 7};
        const auto own = [&](uint32_t slot, uint32_t param, float value) {
            manager->SetPlainValue(slot * kSlotParams + kOwn + param, value);
        };
        own(0, Slot::kOffOn, 1.0f);
        manager->SetPlainValue(dsp::IGenerator::kRateUnSynced, 8.0f);
        own(1, Slot::kOffOn, 1.0f);
        own(1, Slot::kType, Slot::kTypeFunction);
        own(1, Slot::kFunctionPlayMode, 1.0f);
        const float points[] = {0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        std::vector<unsigned char> blob(4 + sizeof points);
        const uint32_t count = 3;
        std::memcpy(blob.data(), &count, 4);
        std::memcpy(blob.data() + 4, points, sizeof points);
        manager->SetFunctionData(1, blob.data(), blob.size());
        own(2, Slot::kOffOn, 1.0f);
        own(2, Slot::kType, Slot::kTypeDADSR);
        for (uint32_t v = 0; v < 8; ++v)
        {
            manager->GetSlot(1).NoteOn(v, 60, 100, v > 0, true);
            manager->GetSlot(2).NoteOn(v, 60, 100, v > 0, true);
        }
        dsp::RunModule(*manager, context);
    }

    std::vector<uint32_t> sounding;
    std::unique_ptr<Processor::ModulationsManager> matrix;
    std::unique_ptr<Manager> manager;
    dsp::ProcessContext context;
};

void BM_SlotsIdle(benchmark::State& state)
{
    SlotsFixture fixture(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(dsp::RunModule(*fixture.manager, fixture.context));
}
BENCHMARK(BM_SlotsIdle);

void BM_SlotsBusy(benchmark::State& state)
{
    SlotsFixture fixture(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(dsp::RunModule(*fixture.manager, fixture.context));
}
BENCHMARK(BM_SlotsBusy);

} // namespace
