// EnsembleChorusCore: the signal path of the ensemble chorus (Juno6Chorus).
//
// A stereo chorus whose delay is a bucket-brigade memory of n cells per channel, clocked by an
// LFO-driven oscillator. Per channel: a 14.3 Hz input high-pass, a fourth-order (9.5 kHz) and a
// first-order (7.2 kHz) input low-pass, an optional soft nonlinearity ("DistA", "DistB"), clock noise
// (white plus band-passed noise around 10.8 kHz that grows with the LFO), the memory written at the
// clock rate around a bias of -6.960326, a read-out that reconstructs the held cell values at the
// audio rate (integrated cubic Lagrange kernel), a DC blocker, a fifth-order (10 kHz) and a
// first-order (4 kHz) output low-pass. The per-cell clock period runs from Tmin (LFO at -1) to
// Tmin + Tspan (LFO at +1); the whole delay n x period does not depend on n. Preset modes 0/1 sweep
// 1.0754 .. 5.5108 ms, mode 2 3.0156 .. 3.4739 ms; the manual mode 3.2930934 ms +- depth / 2, kept
// at 0.1 ms or more. The wet signal is mixed either at 0.70795 x (dry + wet) or with an equal-power
// "WetMix" (sin/cos) when the mix knob is on, then scaled by the output gain.
//
// The owning container keeps the parameters and the LFO child. It runs the LFO (one value per
// sample) into LfoOutput(0/1) and calls:
//     Init(rate, block)                                         from its Init;
//     Clear(distA)                                              from its Reset (ClearState);
//     ApplyPresetMode(mode) / SetManualDepth(depthMs), SetNoiseGain, SetOutputGain, SetDistortion
//                                                               from UpdateParameters;
//     Process(context, wetMix, knobOn, firstBlock)              from Process.
// ApplyPresetMode returns the LFO settings the preset asks for; the container applies them.
//
// Noise comes from a 32-bit xorshift generator seeded from the clock at construction; a zero seed
// (which would leave the generator at 0 for ever) is replaced by a fixed non-zero one.
//
// Threading and real time: audio thread only. Construction and Init allocate; everything else
// allocates nothing, takes no locks and never throws. The tick loop runs clock / sample-rate times
// per sample: up to n / (0.0001 x sr), about 116 at 44.1 kHz with 512 cells in the manual mode at
// its shortest delay.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ProcessContext.h"
#include "engine/dsp/SmootherInterpLPF.h"

#include <cstdint>
#include <vector>

namespace Norvane::dsp {

class EnsembleChorusCore
{
public:
    static constexpr float kBias = -6.960326f;
    static constexpr uint32_t kManualMode = 3;

    /// What a preset mode sets on the LFO.
    struct LfoPreset
    {
        float mWaveform = 1.0f;     ///< 1 triangle, 0 sine
        float mRateHz = 0.40896f;
        float mSpreadDegrees = 180.0f;
    };

    /// n cells per channel memory; the noise generator is seeded from the clock.
    explicit EnsembleChorusCore(uint32_t cells);

    void Init(float sampleRate, int blockSize);
    /// Recomputes the filters, zeroes their states, fills the memories with the bias (+ distA).
    void Clear(float distA);

    /// Preset mode 0, 1 or 2: sets the delay range; returns the LFO settings of the mode.
    LfoPreset ApplyPresetMode(uint32_t mode) noexcept;
    /// Manual mode: delay 3.2930934 ms +- depthMs / 2, moved up to stay at 0.1 ms or more.
    void SetManualDepth(float depthMs) noexcept;
    /// Linear noise gain g (0: no noise at all).
    void SetNoiseGain(float gain) noexcept { mNoiseGain = gain; }
    void SetOutputGain(float gain) noexcept { mOutputGain = gain; }
    void SetDistortion(float distA, float distB) noexcept;

    float* LfoOutput(uint32_t channel) noexcept { return mLfo[channel]; }
    /// Renders context.mNumSamples samples. Input 1 absent: both channels take input 0. Output 1
    /// absent: output 0 carries input 0 with the mean of the two wet channels. wetMix is the
    /// modulated "WetMix"; knobOn selects the equal-power mix.
    void Process(const ProcessContext& context, float wetMix, bool knobOn, bool firstBlock);

    /// The next value of the noise generator (also used for the LFO's random start phase).
    uint32_t NextRandom() noexcept;
    /// Replaces the noise generator's state (tests); 0 is replaced by a non-zero seed.
    void SetNoiseSeed(uint32_t seed) noexcept;

    /// Whole delay of the memory at LFO -1 and +1, in ms.
    float GetShortestDelayMs() const noexcept;
    float GetLongestDelayMs() const noexcept;

private:
    template <int Order>
    struct Filter
    {
        float mB[Order + 1] = {};
        float mA[Order + 1] = {};
        float Run(float x, float* s) const noexcept
        {
            const float y = mB[0] * x + s[0];
            for (int j = 0; j < Order - 1; ++j)
                s[j] = mB[j + 1] * x - mA[j + 1] * y + s[j + 1];
            s[Order - 1] = mB[Order] * x - mA[Order] * y;
            return y;
        }
    };
    struct Channel
    {
        std::vector<float> mMemory;
        uint32_t mIndex = 0;
        float mPhase = 0.0f;
        float mPreviousInput = 0.0f;
        float mOut1 = 0.0f;
        float mOut2 = 0.0f;
        float mOut3 = 0.0f;
        float mInputHighPass[1] = {};
        float mInputLowPass4[4] = {};
        float mInputLowPass1[1] = {};
        float mNoiseBandPass[2] = {};
        float mDcBlocker[1] = {};
        float mOutputLowPass5[5] = {};
        float mOutputLowPass1[1] = {};
    };

    void ComputeCoefficients();
    void RunChannel(uint32_t c, const float* x, float* wet, uint32_t n) noexcept;

    uint32_t mCells;
    float mSampleRate = 48000.0f;
    float mInvSampleRate = 1.0f / 48000.0f;
    uint32_t mBlockSize = 0;
    Channel mChannels[2];

    Filter<1> mInputHighPass;
    Filter<4> mInputLowPass4;
    Filter<1> mInputLowPass1;
    Filter<2> mNoiseBandPass;
    Filter<1> mDcBlocker;
    Filter<5> mOutputLowPass5;
    Filter<1> mOutputLowPass1;

    uint32_t mNoiseState = 1;
    float mNoiseScale = 0.0f;
    float mNoiseGain = 0.0f;
    float mOutputGain = 1.0f;
    float mCellTimeMin = 0.0f;   ///< Tmin: seconds per cell at LFO -1
    float mCellTimeSpan = 0.0f;  ///< Tspan: added at LFO +1
    float mDistA = 0.0f;
    float mDistB = 0.0f;
    bool mDistortion = false;

    SmootherInterpLPF mMixSmoother;
    bool mGainsSteady = false;

    BlockBufferArray mBufferArray;
    float* mLfo[2] = {};
    float* mWet[2] = {};
    float* mMix = nullptr;  ///< the smoother's output, then the wet gain
    float* mDry = nullptr;
};

} // namespace Norvane::dsp
