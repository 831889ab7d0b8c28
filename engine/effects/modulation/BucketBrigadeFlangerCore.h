// BucketBrigadeFlangerCore: the signal path of the bucket-brigade flanger (FlangerBelLite).
//
// Model of a hardware flanger around a 256-cell bucket-brigade delay per channel whose clock comes
// from a voltage-controlled oscillator. Per channel: input gain 1.07, a second-order input low-pass
// (double pole at 22.6 kHz), the memory written at the clock rate (soft nonlinearity, bias -7.24),
// a read-out that reconstructs the held cell values at the audio rate (integrated cubic Lagrange
// kernel), a DC blocker, two third-order output low-passes, a 0.5 Hz high-pass, and a regeneration
// path (380 Hz and 11 Hz high-passes, 7600 Hz low-pass) back to the memory input. The clock's control
// voltage is (5.45 - manual) - (1 + lfo) x depth / 2, slew-limited to 100 units per second; the clock
// runs from about 22.8 kHz to 820 kHz, a delay of 11.2 ms to 0.31 ms. The output mixes the wet path
// and the dry (gained) input with equal-power gains and is clamped to +-10. With no wet signal the
// output is 0.64 x 1.4579438 x 1.07 = 0.9984 x the input.
//
// The owning container keeps the parameters and the LFO child. It runs the LFO into LfoOutput(0/1)
// and calls:
//     Init(rate, block)                       from its Init;
//     Clear(stereoInputMix, mixWet)           from its Reset (ClearState);
//     SetAutoDepth / SetManual / SetRegen / SetStereoInputMix, UpdateMixGains  from UpdateParameters;
//     Process(context, reverseMod, firstBlock) from Process (inputs 0/1, outputs 0/1 of the context).
//
// Threading and real time: audio thread only. Init allocates; everything else allocates nothing,
// takes no locks and never throws. The tick loop runs clock / sample-rate times per sample: about 13
// at 44.1 kHz at the shortest delay.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ProcessContext.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherSRL.h"

#include <array>
#include <cstdint>

namespace Norvane::dsp {

class BucketBrigadeFlangerCore
{
public:
    static constexpr uint32_t kCells = 256;
    static constexpr float kBias = -7.24f;
    /// Control voltage at "ManualRange" 0 and no sweep; also the pivot of "ReverseMod".
    static constexpr float kTopVoltage = 5.45f;

    void Init(float sampleRate, int blockSize);
    /// Memories at the bias, filters at their start states; input-mix limiter and wet smoother snap.
    void Clear(float stereoInputMix, float mixWet);

    void SetAutoDepth(float depth) noexcept { mDepth = depth; }
    void SetManual(float manual) noexcept { mManual = manual; }
    void SetRegen(float regen) noexcept { mRegen = regen; }
    /// 0: stereo inputs; 1: both channels fed with the mid signal (faded over 10 ms).
    void SetStereoInputMix(float target) noexcept { mInputMixSlew.SetTarget(target); }
    /// Sets the wet target (the modulated "MixWet") and refills the gain buffers while the mix moves
    /// (and always in the first block).
    void UpdateMixGains(float mixWet, uint32_t numSamples, bool firstBlock);

    /// Where the owner's LFO writes channel c's sweep for the block.
    float* LfoOutput(uint32_t channel) noexcept { return mLfo[channel]; }
    /// Renders context.mNumSamples samples from inputs 0 and 1 into outputs 0 and 1.
    void Process(const ProcessContext& context, bool reverseMod, bool firstBlock);

    /// Clock frequency in Hz for a control voltage (the VCO law).
    static float ClockForVoltage(float voltage) noexcept;

private:
    struct FirstOrder
    {
        float mB0 = 1.0f;
        float mB1 = 0.0f;
        float mA1 = 0.0f;
        float Run(float x, float& s) const noexcept
        {
            const float y = mB0 * x + s;
            s = mB1 * x - mA1 * y;
            return y;
        }
    };
    struct SecondOrder
    {
        float mB[3] = {1.0f, 0.0f, 0.0f};
        float mA[3] = {1.0f, 0.0f, 0.0f};
        float Run(float x, float* s) const noexcept
        {
            const float y = mB[0] * x + s[0];
            s[0] = mB[1] * x - mA[1] * y + s[1];
            s[1] = mB[2] * x - mA[2] * y;
            return y;
        }
    };
    struct ThirdOrder
    {
        float mB[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        float mA[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        float Run(float x, float* s) const noexcept
        {
            const float y = mB[0] * x + s[0];
            s[0] = mB[1] * x - mA[1] * y + s[1];
            s[1] = mB[2] * x - mA[2] * y + s[2];
            s[2] = mB[3] * x - mA[3] * y;
            return y;
        }
    };
    struct Channel
    {
        std::array<float, kCells> mMemory{};
        uint32_t mIndex = 0;
        float mPhase = 0.0f;          ///< E: clock ticks owed, below 1 between samples
        float mPreviousInput = 0.0f;  ///< C: memory input of the previous sample
        float mOut1 = 0.0f;           ///< newest value pushed out of the memory
        float mOut2 = 0.0f;
        float mOut3 = 0.0f;
        float mRegenSignal = 0.0f;    ///< w of the previous sample
        float mInputLowPass[2] = {};
        float mDcBlocker = 0.0f;
        float mOutputLowPass1[3] = {};
        float mOutputLowPass2[3] = {};
        float mHighPassHalfHz = 0.0f;
        float mHighPass380 = 0.0f;
        float mHighPass11 = 0.0f;
        float mLowPass7600 = 0.0f;
    };

    void ComputeCoefficients();
    void RunMemory(Channel& channel, const float* filtered, const float* clock, float* wet, uint32_t n) noexcept;

    float mSampleRate = 48000.0f;
    float mInvSampleRate = 1.0f / 48000.0f;
    float mDepth = 0.0f;
    float mManual = 0.0f;
    float mRegen = 0.0f;

    Channel mChannels[2];
    SecondOrder mInputLowPass;
    FirstOrder mDcBlocker;
    ThirdOrder mOutputLowPass1;
    ThirdOrder mOutputLowPass2;
    FirstOrder mHighPassHalfHz;
    FirstOrder mHighPass380;
    FirstOrder mHighPass11;
    FirstOrder mLowPass7600;

    SmootherSRL mVoltageSlew[2];
    SmootherSRL mInputMixSlew;
    SmootherInterpLPF mWetSmoother;

    BlockBufferArray mBufferArray;
    float* mScaled[2] = {};    ///< 1.07 x the mixed input; also the dry signal
    float* mWet[2] = {};
    float* mFiltered[2] = {};
    float* mLfo[2] = {};
    float* mVoltage[2] = {};
    float* mClock[2] = {};
    float* mInputMixRamp = nullptr;
    float* mMixed[2] = {};
    float* mDryGain = nullptr;
    float* mWetGain = nullptr;
};

} // namespace Norvane::dsp
