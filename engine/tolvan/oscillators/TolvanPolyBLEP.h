// TolvanPolyBLEP: one main oscillator of the Tolvan voice.
//
// A phase generator whose frequency is input 5 alone (Hz per sample, negative runs backwards), a
// saw core and a pulse core reading the same phase, a crossfade between them at the fixed levels of
// the original circuit (saw x 5.475, pulse x -4.425, or +4.425 with "HW Square Polarity"), a volume
// in dB ("Volume" normalised 0 is silence) and the post filter. Besides the audio (output 0) it
// outputs its phase bundle (outputs 1 to 5) for a hard-sync slave and the sub-oscillator.
//
// Inputs: 0 volume modulation, 1 waveform modulation (normalised, first sample, when marked),
// 2 to 4 a master's reset flag and discontinuity times (read with "SlaveSync"), 5 frequency in Hz,
// 6 pulse width per sample. Outputs: 0 audio (left untouched while "ComputeOutput" is off), 1 to 5
// the phase bundle. The owner (TolvanVCO) provides all six output buffers.
//
// Audio thread: UpdateParameters and Process allocate nothing and never throw. Init allocates.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/UnitModule.h"
#include "engine/dsp/oscillators/PolyBlepPhaseGenBase.h"
#include "engine/dsp/oscillators/PolyBlepPostFilter.h"
#include "engine/dsp/oscillators/PolyBlepSawBase.h"
#include "engine/dsp/oscillators/PolyBlepSquareBase.h"
#include "engine/tolvan/oscillators/LastValueCache.h"

#include <cstdint>
#include <string>

namespace Norvane::Processor {

class TolvanPolyBLEP : public dsp::UnitModule
{
public:
    static constexpr uint32_t kNumParams = 6;
    enum ParamIndex : uint32_t
    {
        kWaveform = 0,
        kVolume = 1,
        kComputeOutput = 2,
        kMasterSync = 3,
        kSlaveSync = 4,
        kSquarePolarity = 5,
    };
    static constexpr uint32_t kNumInputs = 7;
    static constexpr uint32_t kNumOutputs = 6;

    /// Output levels of the two waveforms before the crossfade.
    static constexpr float kSawLevel = 5.475f;
    static constexpr float kSquareLevel = 4.425f;

    explicit TolvanPolyBLEP(std::string name);

    void Init(float sampleRate, int blockSize) override;
    /// Resets the four inner modules (phase back to "Phase0"); smoothers and switches are kept.
    void Reset(bool full) override;
    bool UpdateParameters(dsp::ProcessContext& context) override;
    bool Process(dsp::ProcessContext& context) override;

    /// The phase generator, whose "Phase0" the VCO sets for random and retriggered start phases.
    dsp::PolyBlepPhaseGenBase<1>& GetPhaseGen() noexcept { return phaseGen; }
    bool IsComputingOutput() const noexcept { return computeOutput; }

private:
    dsp::BlockBufferArray scratch;
    float* sawBuffer = nullptr;
    float* squareBuffer = nullptr;
    float* gainRamp = nullptr;
    float* waveRamp = nullptr;
    bool slaveSync = false;
    bool computeOutput = true;
    bool squarePolarity = false;
    LastValueCache gainOfLevel;  ///< the gain of the "Volume" level in dB
    dsp::SmootherInterpLPF gainSmoother;
    dsp::SmootherLPF waveSmoother;
    dsp::PolyBlepPhaseGenBase<1> phaseGen;
    dsp::PolyBlepSawBase<1> saw;
    dsp::PolyBlepSquareBase<1> square;
    dsp::PolyBlepPostFilter postFilter;
};

} // namespace Norvane::Processor
