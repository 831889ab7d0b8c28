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
// Process reads the parameters and their modulation inputs into TapeEchoControls once per block
// and runs TapeEchoCore (the tape delay lines with speed glides, wow and flutter, saturation, head
// losses and feedback); "PeakMeter" is written from the core's saturation envelope.
// Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/UnitModule.h"
#include "engine/effects/tape/TapeEchoCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class SpaceEchoLite : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 14;
    enum Param : uint32_t { kInputVolume = 0, kDelayTime, kDelayTimeFine, kIntensity, kDryWet, kDelayTimeType, kDelayTimeSynced, kDelayType, kStereoWidth, kStereoWidthPP, kLPFreq, kHPFreq, kPeakMeter, kConfInGainCompensated };
    enum Input : uint32_t { kInLeft = 0, kInRight, kModDryWet, kModDelayTime, kModDelayTimeFine, kModIntensity, kModInputVolume, kModWidth, kModHPFreq, kModLPFreq };

    explicit SpaceEchoLite(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    /// The echo core (tests fix its random seed and read its delays).
    TapeEchoCore& GetCore() noexcept { return mCore; }

private:
    /// Reads the block's parameter values, with their modulation inputs, into mControls.
    void ReadControls(const ProcessContext& context) noexcept;

    TapeEchoCore mCore;
    TapeEchoControls mControls;
    BlockBufferArray mSpareBuffer;
    float* mSpareRight = nullptr;  ///< stands in for a missing right output
};

} // namespace Norvane::dsp
