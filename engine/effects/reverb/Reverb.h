// Reverb: the plate reverb effect (effect type 1): input filters, the DattorroCore tank (mono in,
// stereo out, built with an empty name so its parameters read "Reverb_Decay"), wet/dry with a
// mid/side width and an output gain.
//
// Parameters: 0 .. 12 the core's, then 13 "LPBandWith", 14 "HPBandWith", 15 "Wet", 16 "OutputGain",
// 17 "MSMix". Inputs: 0, 1 audio; 2 .. 4 modulation of "Wet", "LPBandWith", "HPBandWith"; 5 .. 9 the
// core's inputs 1 .. 5; 10 modulation of "MSMix". Outputs: 0, 1.
//
// Signal path: each input channel passes a first-order low-pass (pre-warped) and high-pass (not
// pre-warped), the two are summed to mono at half level and fed to the core. The output is an
// equal-power crossfade at angle "Wet" x pi/2 between the unfiltered input (cosine) and the core's
// stereo output (sine, scaled by 0.26801017), the wet pair cross-fed by w = 1 - 2 x "MSMix"
// (0.5 leaves it as is, 0 gives both sides the sum), all times the output gain. Wet angle and width
// glide per sample over 2 ms; the gain once per block.
//
// Threading and real time: as Module; Init allocates the work buffers (and the core its lines).
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/effects/reverb/DattorroCore.h"

#include <bit>
#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Reverb : public ModuleContainer<DattorroCore>
{
public:
    static constexpr uint32_t kNumOwnParams = 5;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kLPBandWith = 0, kHPBandWith, kWet, kOutputGain, kMSMix };
    enum Input : uint32_t { kInLeft = 0, kInRight, kModWet, kModLPBandWith, kModHPBandWith, kCoreInputsBegin, kModMSMix = 10 };

    /// Level of the core's output in the mix: the float with bit pattern 3E8938A1.
    static constexpr float kWetLevel = std::bit_cast<float>(0x3E8938A1u);

    explicit Reverb(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    DattorroCore& GetCore() noexcept { return GetChild<0>(); }

private:
    struct FirstOrder
    {
        float mB0 = 1.0f;
        float mB1 = 0.0f;
        float mA1 = 0.0f;
    };
    static FirstOrder LowPass(float hz, float sampleRate) noexcept;
    static FirstOrder HighPass(float hz, float sampleRate) noexcept;

    float mSampleRate = 29761.0f;
    FirstOrder mLowPass;
    FirstOrder mHighPass;
    float mLowPassState[2] = {};
    float mHighPassState[2] = {};
    float mLowPassHz = 0.0f;
    float mHighPassHz = 0.0f;
    bool mLowPassWasModulated = true;
    bool mHighPassWasModulated = true;
    float mGain = 1.0f;

    SmootherInterpLPF mAngleSmoother;
    SmootherInterpLPF mWidthSmoother;
    SmootherLPF mGainSmoother;  ///< dB, one step per block

    // Work buffers: slices of one aligned allocation, addressed by offset so that copies own theirs.
    enum WorkBuffer : uint32_t { kAngle = 0, kMono, kWetLeft, kWetRight, kWidth, kNumWorkBuffers };
    float* Work(WorkBuffer which) noexcept { return mBuffers.data() + which * mSliceLength; }
    BlockBufferArray mBuffers;
    uint32_t mSliceLength = 4;
};

} // namespace Norvane::dsp
