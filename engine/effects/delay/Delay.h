// Delay: stereo delay with feedback filters, stereo and ping-pong modes, tempo sync and vibrato
// (effect type 2).
//
// Parameters: 0 "DelayTimeMs", 1 "Feedback", 2 "Wet", 3 "HPFreq", 4 "LPFreq", 5 "StereoWidth",
// 6 "StereoWidthPP", 7 "StereoMode", 8 "MidiSync", 9 "RateSyncedType", 10 "DelayTimeSynced" (one
// step per entry of DelaySyncTimes), 11 "DelayFineMs", 12 "VibratoMaxAmount".
// Inputs: 0, 1 audio; 2 .. 8 modulation of "Wet", the delay time, "Feedback", "HPFreq", "LPFreq",
// the width, "DelayFineMs"; 9 vibrato. Outputs: 0, 1.
//
// The module turns its parameters into one StereoDelayControls record per block (free time in ms
// or a synced note value at the host tempo, fine offset, vibrato, modulation) and renders with a
// StereoDelayCore. Synced times: entry x 240 / tempo seconds, x 2/3 for triplets and x 1.5 for
// dotted values; a time beyond 4 s falls back to the longest entry below 4 s.
//
// Threading and real time: as UnitModule; Init allocates the 4 s lines.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/effects/delay/StereoDelayCore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::dsp {

class Delay : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 13;
    enum Param : uint32_t { kDelayTimeMs = 0, kFeedback, kWet, kHPFreq, kLPFreq, kStereoWidth, kStereoWidthPP, kStereoMode, kMidiSync, kRateSyncedType, kDelayTimeSynced, kDelayFineMs, kVibratoMaxAmount };
    enum Input : uint32_t { kInLeft = 0, kInRight, kModWet, kModDelayTime, kModFeedback, kModHPFreq, kModLPFreq, kModWidth, kModFine, kInVibrato };

    explicit Delay(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    /// The synced delay in seconds for a "DelayTimeSynced" step at the current tempo and type.
    float SyncedSeconds(float step) const noexcept;

    StereoDelayCore mCore;
    std::vector<float> mSyncTimes;  ///< copy of DelaySyncTimes, whole notes
    float mTempo = 100.0f;
    bool mStereo = true;
    bool mSync = false;
    int32_t mSyncedType = 0;
    float mVibratoMs = 100.0f;
};

} // namespace Norvane::dsp
