// Wavefolder: the wave folder of the distortion (distortion type 9).
//
//
// Parameters (names from WavefolderParamNames): 0 "Type", 1 "Wet", 2 "Drive", 3 "OutputGain",
// 4 "Overload" (plain 0 .. 1; the distortion remaps "Drive" and "OutputGain" to decibels), 5 "Stereo"
// (stepped 0/1), 6 "Upsmp" (1), 7 "AntiAl" (1), 8 "AutoComp", 9 "eConfFeedbackOn", 10
// "ConfGainStagingIn", 11 "ConfGainStagingOut" (linear -60 .. 60 dB).
// Inputs: 0, 1 audio; 2 modulation of "Wet"; 3 of "Drive"; 4, 5 feedback. Outputs: 0, 1 audio; 2, 3
// the folded signal for the feedback path.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/UnitModule.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Wavefolder : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 12;
    enum Param : uint32_t { kType = 0, kWet, kDrive, kOutputGain, kOverload, kStereo, kUpsmp, kAntiAl, kAutoComp, kConfFeedbackOn, kConfGainStagingIn, kConfGainStagingOut };

    explicit Wavefolder(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;
};

} // namespace Norvane::dsp
