// TapeWowFlutter: the speed irregularities of the tape echo's transport, as a modulation of the
// tape read position.
//
// Two banks of sinusoids (11 harmonics of fA, 9 of fB = fA / 7, of which the odd ones above the
// first are silent) whose base frequency follows the tape speed (shorter delays wobble faster),
// evaluated once per block with a polynomial sine and ramped linearly across the block, plus a
// slowly wandering noise (uniform noise through a 2.62 Hz low-pass). The sinusoidal part is scaled
// by WowDepth, which also follows the tape speed.
//
// Use: SetSampleRate in the owner's Init; ResetWowFlutter in its ClearState; per block
// SetWowFrequency and FillRamp; per sample NextNoise and WowDepth. The random state is seeded once
// at construction from the clock; each reset draws new phases from it, so two instances (and two
// resets) start at different phases. SetSeed lets tests make a run repeatable.
// Real time: everything but construction is allocation-free and never throws.
#pragma once

#include "engine/dsp/units/BiquadDF1.h"

#include <cstdint>

namespace Norvane::dsp {

class TapeWowFlutter
{
public:
    static constexpr int kBankASize = 11;
    static constexpr int kBankBSize = 9;

    TapeWowFlutter();

    void SetSeed(uint32_t seed) noexcept { mRandomState = seed; }
    /// Stores 1/sr and designs the noise low-pass (2.62 Hz).
    void SetSampleRate(float sampleRate) noexcept;

    /// New random phases, the fixed amplitudes, base frequencies 0, and the previous block value
    /// recomputed for a block of blockSize samples.
    void ResetWowFlutter(uint32_t blockSize) noexcept;
    /// Base frequencies from the block-start tape delay in milliseconds (already clamped to 60..1000).
    void SetWowFrequency(float ms) noexcept;
    /// Advances both banks by n samples and returns the sum of all component outputs.
    float WowFlutterValue(uint32_t n) noexcept;
    /// WowFlutterValue(n), then a linear ramp from the previous block's value to it into ramp[0..n).
    void FillRamp(float* ramp, uint32_t n) noexcept;
    /// One sample of low-passed noise.
    float NextNoise() noexcept;
    /// Depth of the sinusoidal part for the current delay ms, the segment chosen by the
    /// block-start delay ms0 (both in milliseconds, clamped to 60..1000).
    static float WowDepth(float ms, float ms0) noexcept;

    float GetFrequencyA() const noexcept { return mFrequencyA; }
    float GetFrequencyB() const noexcept { return mFrequencyB; }
    /// Clears the noise low-pass state.
    void ClearNoiseFilter() noexcept { mNoiseState.Clear(); }

private:
    struct Component
    {
        float mPhase = 0.0f;  ///< radians, 0 <= phase < 2 pi
        float mAmplitude = 0.0f;
        float mOutput = 0.0f;
    };
    static float Advance(Component& component, float frequency, float invSampleRate, uint32_t n) noexcept;

    uint32_t mRandomState = 1;
    Component mBankA[kBankASize];
    Component mBankB[kBankBSize];
    float mFrequencyA = 0.0f;
    float mFrequencyB = 0.0f;
    float mPrevious = 0.0f;
    float mInvSampleRate = 1.0f / 48000.0f;
    BiquadCoefficients mNoiseLowPass;
    BiquadState mNoiseState;
};

} // namespace Norvane::dsp
