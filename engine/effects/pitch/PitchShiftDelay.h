// PitchShiftDelay: a delay whose repeats are pitch-shifted; one voice of the octaver (not an effect type itself).
//
//
// Parameters (names from PitchShiftDelayParamNames): 0 "Stereo", 1 "DelayTimeMs", 2 "DelayTimeSynced",
// 3 "Feedback", 4 "PitchShift", 5 "Window", 6 "Spray", 7 "HPFreq", 8 "LPFreq", 9 "MidiSync",
// 10 "RateSyncedType", 11 "DelayOffset", 12 "Detune", 13 "ModDelayConnected", 14 "ModOffsetConnected",
// 15 "ModPitchShiftConnected". Inputs: 0, 1 audio (no modulation inputs). Outputs: 0, 1 (wet only).
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/UnitModule.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class PitchShiftDelay : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 16;
    enum Param : uint32_t { kStereo = 0, kDelayTimeMs, kDelayTimeSynced, kFeedback, kPitchShift, kWindow, kSpray, kHPFreq, kLPFreq, kMidiSync, kRateSyncedType, kDelayOffset, kDetune, kModDelayConnected, kModOffsetConnected, kModPitchShiftConnected };

    explicit PitchShiftDelay(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;
};

} // namespace Norvane::dsp
