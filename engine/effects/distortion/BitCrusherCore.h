// BitCrusherCore: the signal path of the bit crusher effect.
//
// Per channel: input gain (plus the feedback return while feedback is on), a 10 Hz DC blocker, an
// optional two-stage low-pass below the reduced rate (anti-alias), a fractional sample-and-hold at
// the target rate d (hold mode) or a linear glide between the taken samples, whose period can
// jitter, an optional µ-law compression, a quantiser of fractional bit depth, the matching
// expansion, then a per-sample dry/wet mix with the output gain. The crushed signal before the mix
// can be sent to outputs 2 and 3 (the feedback send).
//
// The owner turns its parameters into the setters below once per block and calls Process. The
// feedback path uses inputs 8, 9 and outputs 2, 3 only where the context carries them: with the
// switch on and a buffer missing, that channel runs without the return or without the send.
//
// Threading: audio thread. Init allocates; every other call is real-time safe.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ProcessContext.h"
#include "engine/dsp/SmootherInterpLPF.h"

#include <cstdint>

namespace Norvane::dsp {

class BitCrusherCore
{
public:
    BitCrusherCore();

    /// Wet buffer and smoother, DC blocker and anti-alias coefficients for the rate.
    void Init(float sampleRate, uint32_t blockSize);
    /// Filter states, hold phases and held values, jitter counter to 0.
    void Clear() noexcept;
    /// Replaces the clock-derived random state (0 is replaced by a fixed non-zero seed).
    void Seed(uint32_t seed) noexcept;

    void JumpWet(float wet) noexcept { mWetSmoother.Reset(wet); }
    void SetWetTarget(float wet) noexcept { mWetSmoother.SetTarget(wet); }
    /// Quantiser for a fractional bit depth (recomputed only when it changes).
    void SetBitDepth(float bits) noexcept;
    /// Target rate in Hz ("Frequency", or 44100 / "Downsample").
    void SetTargetRate(float hz) noexcept { mTargetRate = hz; }
    void SetAliasing(float amount) noexcept { mAliasAmount = amount; }
    void SetJitter(float amount) noexcept { mJitterAmount = amount; }
    void SetJitterRate(float hz) noexcept { mJitterPeriod = mSampleRate / hz; }
    /// 0: the rate moves by a random offset every jitter period; 1: each channel's period may
    /// stretch at random, drawn every block.
    void SetJitterMode(int32_t mode) noexcept { mJitterMode = mode; }
    /// true: hold the taken sample; false: glide linearly towards it.
    void SetHoldMode(bool hold) noexcept { mHold = hold; }
    void SetChannelCount(uint32_t channels) noexcept { mChannels = channels > 2 ? 2 : channels; }
    void SetAntiAlias(bool on) noexcept { mAntiAlias = on; }
    void SetCompanding(bool on) noexcept { mCompanding = on; }
    void SetMu(float mu) noexcept { mMu = mu; }
    /// µ at or below this value switches the companding off ("Scale"'s minimum).
    void SetMuMinimum(float minimum) noexcept { mMuMinimum = minimum; }
    void SetFeedback(bool on) noexcept { mFeedback = on; }
    /// Input gain 10^(dB/20), output gain its inverse.
    void SetInGainCompensatedDb(float db) noexcept;
    /// Recomputes the anti-alias coefficients from the target rate and the aliasing amount.
    void UpdateAntiAliasCoefficients() noexcept;

    /// Renders one block (n a multiple of 4).
    void Process(const ProcessContext& context) noexcept;

    bool IsAntiAliasOn() const noexcept { return mAntiAlias; }
    float GetPeriod(uint32_t channel) const noexcept { return mChannel[channel].mPeriod; }

private:
    struct ChannelState
    {
        float mDc = 0.0f;
        float mPhase = 0.0f;
        float mHeld = 0.0f;
        float mGlideStep = 0.0f;
        float mPeriod = 1.0f;
        float mInversePeriod = 1.0f;
        float mStage[2][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
    };

    void UpdatePeriods() noexcept;
    float Crush(ChannelState& state, float x) noexcept;
    float DrawUnit() noexcept;

    float mSampleRate = 48000.0f;
    uint32_t mBlockSize = 0;
    uint32_t mChannels = 0;
    float mTargetRate = 44100.0f;
    float mAliasAmount = 0.0f;
    float mJitterAmount = 0.0f;
    float mJitterPeriod = 480.0f;
    float mJitterOffset = 0.0f;
    uint32_t mJitterCounter = 0;
    uint32_t mRandom = 1;
    int32_t mJitterMode = 0;
    bool mHold = false;
    bool mAntiAlias = false;
    bool mCompanding = false;
    bool mFeedback = false;

    float mLastBitDepth = -1.0f;
    float mDeadZone = 0.0f;
    float mHalfLevels = 1.0f;
    float mTwoOverLevels = 1.0f;
    float mOneOverLevels = 1.0f;

    float mMu = 0.1f;
    float mMuMinimum = 0.1f;
    float mInputGain = 1.0f;
    float mOutputGain = 1.0f;

    ChannelState mChannel[2];
    float mDcB0 = 1.0f;
    float mDcA1 = 0.0f;
    float mAaA1 = 0.0f;
    float mAaA2 = 0.0f;
    float mAaA3 = 0.0f;

    BlockBufferArray mBuffers;
    float* mWet = nullptr;
    SmootherInterpLPF mWetSmoother;
};

} // namespace Norvane::dsp
