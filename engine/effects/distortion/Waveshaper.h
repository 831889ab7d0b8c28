// Waveshaper: the soft-clipping shaper of the distortion (distortion type 3).
//
// Parameters (names from WaveshaperParamNames), plain 0 .. 1 as built (the distortion remaps "Drive"
// and "OutGain" to decibels): 0 "Drive", 1 "OutGain", 2 "Wet", 3 "Overload" (written by the module),
// 4 "Stereo" (stepped 0/1: processed channels - 1), 5 "AutoComp".
// Inputs: 0, 1 audio; 2 modulation of "Wet"; 3 modulation of "Drive". Outputs: 0, 1.
//
// Process builds the per-sample drive, wet, output-gain and level-compensation buffers from the
// parameters and their modulation inputs and runs WaveshaperCore (oversampled, anti-aliased cubic
// soft clipper) on each processed channel; it writes "Overload" from the core's envelope.
// Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/UnitModule.h"
#include "engine/effects/distortion/WaveshaperCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Waveshaper : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 6;
    enum Param : uint32_t { kDrive = 0, kOutGain, kWet, kOverload, kStereo, kAutoComp };

    explicit Waveshaper(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    WaveshaperCore mCore;
    SmootherInterpLPF mDriveSmoother;
    SmootherInterpLPF mWetSmoother;
    SmootherInterpLPF mOutGainSmoother;
    BlockBufferArray mBuffers;
    float* mOutGain = nullptr;
    float* mDrive = nullptr;
    float* mWet = nullptr;
    float* mSpare = nullptr;
    float* mComp = nullptr;
    uint32_t mChannels = 1;
    bool mAutoComp = false;
};

} // namespace Norvane::dsp
