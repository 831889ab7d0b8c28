// Delay: stereo delay with feedback filters, stereo and ping-pong modes, tempo sync and vibrato
//
// (effect type 2).
//
// Parameters: 0 "DelayTimeMs", 1 "Feedback", 2 "Wet", 3 "HPFreq", 4 "LPFreq", 5 "StereoWidth",
// 6 "StereoWidthPP", 7 "StereoMode", 8 "MidiSync", 9 "RateSyncedType", 10 "DelayTimeSynced" (one
// step per entry of DelaySyncTimes), 11 "DelayFineMs", 12 "VibratoMaxAmount".
// Inputs: 0, 1 audio; 2 .. 8 modulation of "Wet", the delay time, "Feedback", "HPFreq", "LPFreq",
// the width, "DelayFineMs"; 9 vibrato. Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/UnitModule.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Delay : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 13;
    enum Param : uint32_t { kDelayTimeMs = 0, kFeedback, kWet, kHPFreq, kLPFreq, kStereoWidth, kStereoWidthPP, kStereoMode, kMidiSync, kRateSyncedType, kDelayTimeSynced, kDelayFineMs, kVibratoMaxAmount };

    explicit Delay(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;
};

} // namespace Norvane::dsp
