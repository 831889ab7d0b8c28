// PitchShiftDelay: a delay whose repeats are pitch-shifted; one voice of the octaver (not an effect type itself).
//
//
// Parameters (names from PitchShiftDelayParamNames): 0 "Stereo", 1 "DelayTimeMs", 2 "DelayTimeSynced",
// 3 "Feedback", 4 "PitchShift", 5 "Window", 6 "Spray", 7 "HPFreq", 8 "LPFreq", 9 "MidiSync",
// 10 "RateSyncedType", 11 "DelayOffset", 12 "Detune", 13 "ModDelayConnected", 14 "ModOffsetConnected",
// 15 "ModPitchShiftConnected". Inputs: 0, 1 audio (no modulation inputs). Outputs: 0, 1 (wet only).
//
// Each block the module copies its parameters' plain values into a PitchShiftDelayControls record
// and runs a PitchShiftDelayCore with it; the first block after Prepare or Reset snaps the core's
// glides and smoothers to their targets. The owner (the octaver) writes the "Mod...Connected" flags
// when it modulates the delay, the offset or the pitch.
// With "Stereo" off only the left channel is processed, and the right output repeats the left one,
// so that a one-channel voice never leaves a stale right buffer behind.
//
// Threading and real time: as UnitModule; Init allocates the lines. Construction needs the engine
// tables.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/UnitModule.h"
#include "engine/effects/pitch/PitchShiftDelayCore.h"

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

    /// The voice core (tests fix its random seed).
    PitchShiftDelayCore& GetCore() noexcept { return mCore; }

private:
    PitchShiftDelayCore mCore;
    PitchShiftDelayControls mControls;
    BlockBufferArray mSpareBuffer;
    float* mSpareRight = nullptr;  ///< stands in for a missing right output
};

} // namespace Norvane::dsp
