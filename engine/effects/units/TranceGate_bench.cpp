// Cost of one 44-sample block of the trance gate at 44.1 kHz (pulse envelope with fades, a
// sixteenth-note pattern with ties, ratchet 2).
#include "engine/effects/units/TranceGate.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Norvane::dsp::ProcessContext;
using Norvane::dsp::TranceGate;

void BM_TranceGateBlock(benchmark::State& state)
{
    constexpr uint32_t block = 44;
    Norvane::engine::BuildEngineTables();
    TranceGate gate("TranceGate");
    constexpr uint32_t own = TranceGate::kNumChildParams;
    gate.SetPlainValue(Norvane::dsp::IGenerator::kRateSyncedType, 2.0f);
    gate.SetPlainValue(Norvane::dsp::IGenerator::kRateSynced, 4.0f);
    gate.SetPlainValue(own + TranceGate::kDryWet, 1.0f);
    gate.SetPlainValue(own + TranceGate::kLength, 16.0f);
    gate.SetPlainValue(own + TranceGate::kRatchet, 2.0f);
    gate.SetPlainValue(own + TranceGate::kEnvelopeMode, static_cast<float>(state.range(0)));
    gate.SetPlainValue(own + TranceGate::kEnvelopeShape, 0.3f);
    for (uint32_t step = 0; step < 16; step += 2)
    {
        gate.SetStepOn(step, true);
        gate.SetStepTie(step, step % 4 == 0);
    }
    gate.Prepare(44100.0f, block);

    std::vector<float> storage(6 * (block + 4), 0.0f);
    std::vector<float*> inputs(6);
    for (uint32_t k = 0; k < 6; ++k)
        inputs[k] = storage.data() + k * (block + 4) + 4;
    for (uint32_t i = 0; i < block; ++i)
        inputs[0][i] = inputs[1][i] = std::sin(0.05f * static_cast<float>(i));
    std::vector<float> outLeft(block), outRight(block);
    float* outputs[2] = {outLeft.data(), outRight.data()};
    ProcessContext context;
    context.mInputs = inputs.data();
    context.mNumInputs = 6;
    context.mOutputs = outputs;
    context.mNumOutputs = 2;
    context.mNumSamples = block;

    for (auto _ : state)
    {
        Norvane::dsp::RunModule(gate, context);
        benchmark::DoNotOptimize(outLeft.data());
    }
}
// Envelope modes 0 (ramp), 1 (decay: fast exponential and fade) and 4 (pulse: two fades).
BENCHMARK(BM_TranceGateBlock)->Arg(0)->Arg(1)->Arg(4);

} // namespace
