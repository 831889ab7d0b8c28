// SpaceEchoLite: tape echo with tape-speed glides, wow and flutter, head bump and saturation (effect type 3,
//
// module name "TapeEcho" in the effect slot).
//
// Parameters (names from SpaceEchoLiteParamNames): 0 "InputVolume", 1 "DelayTime", 2 "DelayTimeFine",
// 3 "Intensity", 4 "DryWet", 5 "DelayTimeType", 6 "DelayTimeSynced", 7 "DelayType", 8 "StereoWidth",
// 9 "StereoWidthPP", 10 "LPFreq", 11 "HPFreq", 12 "PeakMeter" (written by the module),
// 13 "ConfInGainCompensated".
// Inputs: 0, 1 audio; 2 .. 9 modulation of "DryWet", the delay time, "DelayTimeFine", "Intensity",
// "InputVolume", the width, "HPFreq", "LPFreq". Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/UnitModule.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class SpaceEchoLite : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 14;
    enum Param : uint32_t { kInputVolume = 0, kDelayTime, kDelayTimeFine, kIntensity, kDryWet, kDelayTimeType, kDelayTimeSynced, kDelayType, kStereoWidth, kStereoWidthPP, kLPFreq, kHPFreq, kPeakMeter, kConfInGainCompensated };

    explicit SpaceEchoLite(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;
};

} // namespace Norvane::dsp
