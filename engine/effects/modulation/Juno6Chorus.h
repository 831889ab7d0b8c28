// Juno6Chorus: ensemble chorus modelled on a bucket-brigade chorus with noise and output filters (effect type 6).
//
// The container keeps the parameters and the LFO child (one value per sample, triangle, outputs 180
// degrees apart); EnsembleChorusCore renders. "ModeSelector" 0 .. 2 are presets that fix the LFO's
// waveform, rate and spread and the delay range (modes 0/1: 1.0754 .. 5.5108 ms); mode 3 takes
// "RateHz" or "RateSync", "ManLFOPhase" and "DepthMs" (modulated by input 3). "WetMixKnobOn" off mixes
// 0.70795 x (dry + wet); on, "WetMix" mixes at equal power. "NoiseGaindB" at its minimum adds no noise.
//
// Parameters: 0 .. 24 the LFO child "LFO"'s, then (names from Juno6ChorusParamNames) 25 "ModeSelector",
// 26 "WetMix", 27 "RateHz", 28 "MidiSync", 29 "RateSync" (one step per entry of the LFO's sync
// table), 30 "DepthMs", 31 "ManLFOPhase", 32 "NoiseGaindB", 33 "WetMixKnobOn", 34 "DistA", 35 "DistB",
// 36 "OutputGainLin".
// Inputs: 0, 1 audio; 2 modulation of "WetMix"; 3 modulation of "DepthMs". Outputs: 0, 1.
//
// Threading and real time: as Module. Construction needs the engine tables and allocates the memories.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/generators/LFO.h"
#include "engine/effects/modulation/EnsembleChorusCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Juno6Chorus : public ModuleContainer<LFO>
{
public:
    static constexpr uint32_t kNumOwnParams = 12;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kModeSelector = 0, kWetMix, kRateHz, kMidiSync, kRateSync, kDepthMs, kManLFOPhase, kNoiseGaindB, kWetMixKnobOn, kDistA, kDistB, kOutputGainLin };

    /// randomPhase starts the LFO at a random phase; cells is the memory length of each channel (the
    /// effect slot's ensemble uses the defaults).
    explicit Juno6Chorus(std::string name, bool randomPhase = true, uint32_t cells = 512);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    EnsembleChorusCore& GetCore() noexcept { return mCore; }

private:
    EnsembleChorusCore mCore;
    bool mJustCleared = false;
};

} // namespace Norvane::dsp
