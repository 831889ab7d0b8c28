// PhaserCore: the signal path of the phaser effect.
//
// Each channel runs a chain of 2 to 12 first-order all-pass sections sharing one coefficient, with
// feedback from the last section's previous output into the first section's input. The output is
// (input + gain x T(feedback) x chain output) / (1 + gain), where T is a fixed 101-point curve that
// lowers the chain's level as the feedback rises (1.05925 at no feedback, 0.2873 at 0.99). The
// coefficient comes from a break frequency f by the bilinear transform without pre-warping,
// a = (2 sr - 2 pi f) / (2 sr + 2 pi f), and each channel's coefficient follows its target with a
// slew limiter of 100 units per second. Gain and feedback are smoothed per sample.
//
// The owning container keeps the parameters and the LFO child, works out the coefficient targets
// (StaticCoefficient() when nothing sweeps, CoefficientFor(f) of the swept frequency otherwise) and
// calls:
//     Init(rate, block)                         from its Init;
//     Clear(feedback, gain, freqHz)             from its Reset (ClearState);
//     SetStaticFrequency(freqHz), SetPoles(P)   from UpdateParameters when those changed;
//     Process(context, gain, feedback, coefL, coefR) from Process (inputs 0/1, outputs 0/1).
//
// Threading and real time: audio thread only. Init allocates; everything else allocates nothing,
// takes no locks and never throws.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ProcessContext.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherSRL.h"

#include <cstdint>

namespace Norvane::dsp {

class PhaserCore
{
public:
    static constexpr uint32_t kMaxPoles = 12;
    static constexpr uint32_t kCurvePoints = 101;
    /// Gain of the chain's output by feedback x 100.
    static const float kFeedbackGainCurve[kCurvePoints];

    void Init(float sampleRate, int blockSize);
    /// Smoothers jump to feedback and gain, the coefficient limiters to freqHz's coefficient; the
    /// chains are silenced.
    void Clear(float feedback, float gain, float freqHz);
    void SetStaticFrequency(float freqHz) noexcept;
    /// Number of sections (2 .. 12); silences both chains.
    void SetPoles(uint32_t poles) noexcept;

    /// All-pass coefficient of break frequency freqHz.
    float CoefficientFor(float freqHz) const noexcept;
    float StaticCoefficient() const noexcept { return mStaticCoefficient; }
    /// The chain-gain curve at a feedback amount (linear between its points).
    static float FeedbackGain(float feedback) noexcept;

    /// Renders context.mNumSamples samples; gain and feedback are the block's (modulated) targets,
    /// coefficientLeft/Right the coefficient targets of the two channels.
    void Process(const ProcessContext& context, float gain, float feedback, float coefficientLeft,
                 float coefficientRight);

private:
    struct Chain
    {
        float mPreviousInput = 0.0f;        ///< previous input of the first section
        float mPreviousOutput[kMaxPoles] = {};  ///< previous output of each section
    };

    void ClearChains() noexcept;

    float mSampleRate = 48000.0f;
    float mTwiceSampleRate = 96000.0f;
    float mStaticCoefficient = 0.98585f;
    uint32_t mPoles = 2;
    Chain mChains[2];

    SmootherInterpLPF mFeedbackSmoother;
    SmootherInterpLPF mGainSmoother;
    SmootherSRL mCoefficientSlew[2];

    BlockBufferArray mBufferArray;
    float* mFeedback = nullptr;
    float* mChainGain = nullptr;
    float* mGain = nullptr;
    float* mNormalizer = nullptr;
    float* mCoefficients[2] = {};
};

} // namespace Norvane::dsp
