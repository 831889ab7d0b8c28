// OctaverDelay: two pitch-shift delay voices in octave modes (effect type 4).
//
//
// Parameters: 0 .. 15 voice "PitchShiftDelay1"'s, 16 .. 31 voice "PitchShiftDelay2"'s, then (names
// from OctaverDelayParamNames) 32 "Mode", 33 "Stereo", 34 "DryWet", 35 "DelayTimeMs",
// 36 "DelayTimeSynced", 37 "Feedback", 38 "PitchShift", 39 "Window", 40 "Spray", 41 "HPFreq",
// 42 "LPFreq", 43 "MidiSync", 44 "RateSyncedType", 45 "DelayOffset", 46 "Detune". "Stereo",
// "MidiSync" and "RateSyncedType" are linked to both voices' parameters of the same name.
// Inputs: 0, 1 audio; 2 .. 10 modulation of "DryWet", the delay time, "Feedback", "HPFreq", "LPFreq",
// "PitchShift", "Spray", "DelayOffset", "Detune". Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as Module. Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/effects/pitch/PitchShiftDelay.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class OctaverDelay : public ModuleContainer<PitchShiftDelay, PitchShiftDelay>
{
public:
    static constexpr uint32_t kNumOwnParams = 15;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kMode = 0, kStereo, kDryWet, kDelayTimeMs, kDelayTimeSynced, kFeedback, kPitchShift, kWindow, kSpray, kHPFreq, kLPFreq, kMidiSync, kRateSyncedType, kDelayOffset, kDetune };

    explicit OctaverDelay(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;
};

} // namespace Norvane::dsp
