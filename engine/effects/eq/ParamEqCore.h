// ParamEqCore<N>: the signal path of the N-band parametric equaliser.
//
// Each block the owner hands over the block's controls (scale, smoothing switch, and per band its
// on switch, mode, gain in dB, cut-off in Hz and Q, each with whether it changed) to Update, then
// calls Process. Update turns them into the bands' filter targets: A = 10^(Scale · gain / 40) for
// the shelves and the bell (0 for the other modes), fc / fs and 1 / Q, optionally through
// per-block smoothers (gain factor and cut-off 0.02 s, 1 / Q 0.05 s). Bands are updated whether
// they are on or off, so switching one on starts from current coefficients.
//
// Process runs the bands that are on in order over both channels (left only in mono; output 1 is
// then not written); with no band on the input is copied.
//
// Threading: audio thread. Init allocates; every other call is real-time safe.
#pragma once

#include "engine/dsp/ProcessContext.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/effects/eq/EqBand.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Norvane::dsp {

template <uint32_t N>
class ParamEqCore
{
public:
    struct BandControls
    {
        bool mOn = false;
        bool mOnChanged = false;
        int32_t mMode = 0;
        bool mModeChanged = false;
        float mGainDb = 0.0f;
        float mCutoffHz = 1000.0f;
        float mQ = 1.0f;
    };

    ParamEqCore()
    {
        for (uint32_t j = 0; j < N; ++j)
        {
            mGainSmoothers[j].mTime = 0.02;
            mCutoffSmoothers[j].mTime = 0.02;
            mInverseQSmoothers[j].mTime = 0.05;
        }
    }

    void Init(float sampleRate, uint32_t blockSize)
    {
        mInverseSampleRate = 1.0f / sampleRate;
        for (uint32_t j = 0; j < N; ++j)
        {
            mBands[j].Init(blockSize);
            for (SmootherLPF* smoother : {&mGainSmoothers[j], &mCutoffSmoothers[j], &mInverseQSmoothers[j]})
            {
                smoother->mSampleRate = sampleRate;
                smoother->mStepLength = blockSize;
                smoother->UpdateCoefficients();
            }
        }
    }

    /// Band states to 0; the next update applies its coefficients at once.
    void Clear() noexcept
    {
        for (EqBand& band : mBands)
        {
            band.ClearStates();
            band.RequestJump();
        }
    }

    void SetStereo(bool stereo) noexcept
    {
        mStereo = stereo;
        Clear();
    }

    /// allChanged: the module's first block after a prepare or reset (smoothers jump).
    void Update(float scale, bool smoothing, bool allChanged, const std::array<BandControls, N>& bands) noexcept
    {
        for (uint32_t j = 0; j < N; ++j)
        {
            const BandControls& c = bands[j];
            const float gainFactor = std::pow(10.0f, scale * 0.5f * c.mGainDb * 0.05f);
            if (allChanged)
            {
                mInverseQSmoothers[j].Reset(1.0f / c.mQ);
                mGainSmoothers[j].Reset(gainFactor);
                mCutoffSmoothers[j].Reset(c.mCutoffHz * mInverseSampleRate);
            }
            EqBand& band = mBands[j];
            if (c.mOnChanged)
            {
                mOn[j] = c.mOn;
                band.ClearStates();
                band.RequestJump();
            }
            if (c.mModeChanged)
                mMode[j] = c.mMode;
            const bool gainMode = mMode[j] >= EqBand::kLowShelf;
            float a;
            float cutoff;
            float inverseQ;
            if (smoothing)
            {
                a = 0.0f;
                if (gainMode)
                {
                    if (c.mModeChanged)
                        mGainSmoothers[j].Reset(gainFactor);
                    else
                        mGainSmoothers[j].SetTarget(gainFactor);
                    a = mGainSmoothers[j].Next();
                }
                mCutoffSmoothers[j].SetTarget(c.mCutoffHz * mInverseSampleRate);
                cutoff = mCutoffSmoothers[j].Next();
                mInverseQSmoothers[j].SetTarget(1.0f / c.mQ);
                inverseQ = mInverseQSmoothers[j].Next();
            }
            else
            {
                a = gainMode ? gainFactor : 0.0f;
                cutoff = c.mCutoffHz * mInverseSampleRate;
                inverseQ = 1.0f / c.mQ;
            }
            band.Set(mMode[j], a, cutoff, inverseQ);
            band.Ramp();
        }
    }

    void Process(const ProcessContext& context) noexcept
    {
        const uint32_t n = context.mNumSamples;
        const uint32_t channels = mStereo && context.mNumInputs > 1 && context.mInputs[1] != nullptr &&
                                          context.mNumOutputs > 1 && context.mOutputs[1] != nullptr
                                      ? 2u
                                      : 1u;
        bool first = true;
        for (uint32_t j = 0; j < N; ++j)
        {
            if (!mOn[j])
                continue;
            for (uint32_t c = 0; c < channels; ++c)
            {
                const float* in = first ? context.mInputs[c] : context.mOutputs[c];
                float* out = context.mOutputs[c];
                for (uint32_t k = 0; k < n; ++k)
                    out[k] = mBands[j].Tick(in[k], k, c);
            }
            first = false;
        }
        if (first)
            for (uint32_t c = 0; c < channels; ++c)
                if (context.mOutputs[c] != context.mInputs[c])
                    std::memcpy(context.mOutputs[c], context.mInputs[c], n * sizeof(float));
    }

    bool IsStereo() const noexcept { return mStereo; }

private:
    std::array<EqBand, N> mBands;
    std::array<SmootherLPF, N> mGainSmoothers;
    std::array<SmootherLPF, N> mCutoffSmoothers;
    std::array<SmootherLPF, N> mInverseQSmoothers;
    std::array<bool, N> mOn{};
    std::array<int32_t, N> mMode{};
    float mInverseSampleRate = 1.0f / 48000.0f;
    bool mStereo = true;
};

} // namespace Norvane::dsp
