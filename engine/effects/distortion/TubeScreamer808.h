// TubeScreamer808: the overdrive-pedal model of the distortion (distortion type 0).
//
// Parameters (names from TubeScreamer808ParamNames): 0 "DryWet", 1 "Drive", 2 "Tone", 3 "Level"
// (plain 0 .. 1), 4 "Stereo" (plain, two channels from 0.5; 1 as built), 5 "InGainCompensated"
// (linear -40 .. 40 dB), 6 "ClippingLED" (written by the module).
// Inputs: 0, 1 audio; 2 .. 5 modulation of "DryWet", "Drive", "Tone", "Level". Outputs: 0, 1.
//
// The circuit model is TubeScreamerCircuit's; this module smooths "DryWet", "Drive", "Tone" and
// "Level" once per block (0.25 s, whatever the block size), applies "InGainCompensated" and writes
// "ClippingLED" from the left input's envelope.
// Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/UnitModule.h"
#include "engine/effects/distortion/TubeScreamerCircuit.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class TubeScreamer808 : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 7;
    enum Param : uint32_t { kDryWet = 0, kDrive, kTone, kLevel, kStereo, kInGainCompensated, kClippingLED };

    explicit TubeScreamer808(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    TubeScreamerCircuit mCircuit;
    SmootherLPF mSmoothers[4];  ///< "DryWet", "Drive", "Tone", "Level"
    uint32_t mChannels = 2;
};

} // namespace Norvane::dsp
