// Juno6Chorus: ensemble chorus modelled on a bucket-brigade chorus with noise and output filters (effect type 6).
//
//
// Parameters: 0 .. 24 the LFO child "LFO"'s, then (names from Juno6ChorusParamNames) 25 "ModeSelector",
// 26 "WetMix", 27 "RateHz", 28 "MidiSync", 29 "RateSync" (one step per entry of the LFO's sync
// table), 30 "DepthMs", 31 "ManLFOPhase", 32 "NoiseGaindB", 33 "WetMixKnobOn", 34 "DistA", 35 "DistB",
// 36 "OutputGainLin".
// Inputs: 0, 1 audio; 2 modulation of "WetMix"; 3 modulation of "DepthMs". Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as Module. Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/generators/LFO.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Juno6Chorus : public ModuleContainer<LFO>
{
public:
    static constexpr uint32_t kNumOwnParams = 12;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kModeSelector = 0, kWetMix, kRateHz, kMidiSync, kRateSync, kDepthMs, kManLFOPhase, kNoiseGaindB, kWetMixKnobOn, kDistA, kDistB, kOutputGainLin };

    explicit Juno6Chorus(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;
};

} // namespace Norvane::dsp
