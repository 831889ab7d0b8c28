// EqBand: one band of the parametric equaliser, a state-variable filter in zero-delay-feedback
// (topology-preserving) form whose low-pass, band-pass and high-pass outputs are mixed into one of
// six responses: 0 low-pass, 1 band-pass, 2 high-pass, 3 low shelf, 4 bell, 5 high shelf.
//
// Per block the owner calls Set(mode, A, fc / fs, 1 / Q) with A = 10^(gain dB / 40) (A² is the
// linear gain at the peak or shelf), then Ramp, which fills per-sample coefficient buffers: a
// changed coefficient glides linearly across the block, a steady one is written once. Tick filters
// one sample of a channel with the buffered coefficients of that sample index.
// A mode change clears the states and makes the new coefficients apply at once (no glide), as does
// RequestJump (used after a clear, a stereo change or the band being switched).
//
// Threading: audio thread. Init allocates; every other call is real-time safe.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"

#include <cstdint>

namespace Norvane::dsp {

class EqBand
{
public:
    enum Mode : int32_t { kLowPass = 0, kBandPass, kHighPass, kLowShelf, kBell, kHighShelf };

    /// Block size and the six coefficient buffers.
    void Init(uint32_t blockSize);
    /// Integrator states of both channels to 0.
    void ClearStates() noexcept;
    /// The next Set moves every coefficient to its target at once.
    void RequestJump() noexcept { mJump = true; }

    void Set(int32_t mode, float a, float normalizedCutoff, float inverseQ) noexcept;
    void Ramp() noexcept;

    float Tick(float x, uint32_t k, uint32_t channel) noexcept
    {
        const float r = mR[k];
        const float g = mG[k];
        float& s1 = mS1[channel];
        float& s2 = mS2[channel];
        const float hp = (x - (2.0f * r + g) * s1 - s2) * mD[k];
        const float bp = s1 + g * hp;
        s1 = bp + g * hp;
        const float lp = s2 + g * bp;
        s2 = lp + g * bp;
        return mLP[k] * lp + mBP[k] * bp + mHP[k] * hp;
    }

private:
    /// A coefficient with its target and whether it glided in the last block.
    struct Glide
    {
        float mTarget = 1.0f;
        float mCurrent = 1.0f;
        bool mGlided = true;
    };
    void RampOne(Glide& glide, float* buffer, bool& glidesNow) noexcept;

    int32_t mMode = 0;
    float mA = 0.0f;
    float mCutoff = 0.0f;
    float mInverseQ = 0.0f;
    bool mHasMode = false;
    bool mHasA = false;
    bool mHasCutoff = false;
    bool mHasInverseQ = false;

    Glide mRGlide;
    Glide mGGlide;
    Glide mLPGlide;
    Glide mBPGlide;
    Glide mHPGlide;
    bool mDGlided = true;
    bool mJump = true;

    float mS1[2] = {0.0f, 0.0f};
    float mS2[2] = {0.0f, 0.0f};
    uint32_t mBlockSize = 0;
    float mInverseBlockSize = 1.0f;

    BlockBufferArray mBuffers;
    float* mR = nullptr;
    float* mG = nullptr;
    float* mD = nullptr;
    float* mLP = nullptr;
    float* mBP = nullptr;
    float* mHP = nullptr;
};

} // namespace Norvane::dsp
