// Test helper: a waveform core run as hard-sync slave of a 440 Hz master phase generator.
// Test code only; not part of the engine.
#pragma once

#include "engine/dsp/oscillators/OscillatorTestSupport.h"
#include "engine/dsp/oscillators/PolyBlepPhaseGenBase.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Norvane::dsp::testing {

// Renders a core of type Core as hard-sync slave (slaveHz, restart phase H; a negative frequency
// runs backwards) of a 440 Hz master; the output is periodic at 440 Hz.
template <typename Core>
std::vector<float> RenderSyncedCore(bool antiAliased, float restartPhase, float slaveHz, std::size_t count,
                                    float sampleRate = 48000.0f, uint32_t blockSize = 32)
{
    PolyBlepPhaseGenBase<1> master("PolyBlepPhaseGen");
    PolyBlepPhaseGenBase<1> slave("PolyBlepPhaseGen");
    Core core("Core");
    ModuleRunner masterRunner(PolyBlepPhaseGenBase<1>::kNumInputs, PolyBlepPhaseGenBase<1>::kNumOutputs, blockSize);
    ModuleRunner slaveRunner(PolyBlepPhaseGenBase<1>::kNumInputs, PolyBlepPhaseGenBase<1>::kNumOutputs, blockSize);
    ModuleRunner coreRunner(Core::kNumInputs, Core::kNumOutputs, blockSize);
    master.Prepare(sampleRate, blockSize);
    slave.Prepare(sampleRate, blockSize);
    core.Prepare(sampleRate, blockSize);
    master.SetNormalizedValue(PolyBlepPhaseGenBase<1>::kOn, 1.0f);
    master.SetNormalizedValue(PolyBlepPhaseGenBase<1>::kHSMaster, 1.0f);
    master.SetPlainValue(PolyBlepPhaseGenBase<1>::kFrequency, 440.0f);
    slave.SetNormalizedValue(PolyBlepPhaseGenBase<1>::kOn, 1.0f);
    slave.SetNormalizedValue(PolyBlepPhaseGenBase<1>::kHSSlave, 1.0f);
    slave.SetNormalizedValue(PolyBlepPhaseGenBase<1>::kHSPhase0, restartPhase);
    slave.SetPlainValue(PolyBlepPhaseGenBase<1>::kFrequency, slaveHz);
    core.SetNormalizedValue(Core::kOn, 1.0f);
    core.SetNormalizedValue(Core::kHSSlave, 1.0f);
    core.SetNormalizedValue(Core::kHSPhase0, restartPhase);
    core.SetNormalizedValue(Core::kAAOn, antiAliased ? 1.0f : 0.0f);
    for (uint32_t k = 0; k < 3; ++k)
        slaveRunner.Connect(k, masterRunner.Output(k + 2));
    for (uint32_t k = 0; k < 5; ++k)
        coreRunner.Connect(k, slaveRunner.Output(k));
    std::vector<float> samples;
    while (samples.size() < count + 1024)
    {
        masterRunner.Run(master);
        slaveRunner.Run(slave);
        coreRunner.Run(core);
        samples.insert(samples.end(), coreRunner.Output(0), coreRunner.Output(0) + blockSize);
    }
    return std::vector<float>(samples.begin() + 1024, samples.begin() + 1024 + static_cast<std::ptrdiff_t>(count));
}

struct SyncCase
{
    float restartPhase;
    float slaveHz;
};

/// How much less energy off the 440 Hz harmonics the corrected synced core has than the uncorrected
/// one, in dB (8192 samples, Blackman-Harris window).
template <typename Core>
double SyncAliasImprovementDb(float restartPhase, float slaveHz)
{
    const std::vector<float> corrected = RenderSyncedCore<Core>(true, restartPhase, slaveHz, 8192);
    const std::vector<float> uncorrected = RenderSyncedCore<Core>(false, restartPhase, slaveHz, 8192);
    const double correctedAliases =
        OffHarmonicEnergy(PowerSpectrum(corrected.data(), 8192, WindowKind::BlackmanHarris), 440.0, 48000.0, 6);
    const double uncorrectedAliases =
        OffHarmonicEnergy(PowerSpectrum(uncorrected.data(), 8192, WindowKind::BlackmanHarris), 440.0, 48000.0, 6);
    return 10.0 * std::log10(uncorrectedAliases / correctedAliases);
}

} // namespace Norvane::dsp::testing
