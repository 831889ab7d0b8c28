// StereoDelayCore: the signal path of the stereo delay effect.
//
// Two delay lines of up to 4 s (the right one 20 % longer, for the stereo width), a high-pass and a
// low-pass biquad in the feedback path, and two stereo modes:
//   stereo     each channel feeds back into itself; the right channel's delay is the left one's
//              times (1 + width), width 0 .. 0.2;
//   ping-pong  the filtered left repeat is written into the right line and the right repeat, with
//              the input's mono sum, back into the left line, so repeats alternate sides; the
//              ping-pong width blends from a mono sum (0) to full alternation (1).
// Dry and wet come from one wet control w (0 .. 1): dry = clamp(2 - 2w, 0, 1), wet = clamp(2w, 0, 1),
// so 0.5 gives both at unity.
//
// The owner (the delay effect module) turns its parameters into a StereoDelayControls record once
// per block: the delay target in samples (free or tempo-synced, fine offset and vibrato added),
// widths, wet, feedback and filter frequencies, all with their modulation applied. The core clamps
// the delay, smooths delay and width with 0.2 s one-poles, wet and ping-pong width with 2 ms ramps,
// and slews the filter frequencies over at most 4 ms per full range.
//
// While delay and width stand still and nothing modulates them, reads are integer lookups; while
// either moves (or mModulated is set) the block uses the four-point polynomial read.
//
// Threading: audio thread only. Init allocates; every other call is real-time safe (no allocation,
// no locks, no exceptions). Clearing a line only resets its write position and unwritten range.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/SmootherSRL.h"
#include "engine/dsp/units/BiquadDF1.h"
#include "engine/dsp/units/DelayLineBase.h"
#include "engine/effects/common/LineAccess.h"

#include <cstdint>

namespace Norvane::dsp {

/// One block's control values of the delay, modulation already applied.
struct StereoDelayControls
{
    float mDelaySamples = 0.0f;   ///< delay target in samples; clamped to [shortest, longest]
    bool mStereo = true;          ///< true: stereo mode, false: ping-pong
    float mStereoWidth = 0.0f;    ///< stereo mode: right delay = delay x (1 + width), 0 .. 0.2
    float mPingPongWidth = 0.0f;  ///< ping-pong: 1 full alternation, 0 mono sum on both sides
    float mWet = 0.0f;            ///< 0 dry only, 0.5 dry and wet at unity, 1 wet only
    float mFeedback = 0.0f;       ///< gain of the repeats fed back, 0 .. 1
    float mHighPassHz = 20.0f;
    float mLowPassHz = 20000.0f;
    bool mModulated = false;      ///< delay time, vibrato or width modulated this block: interpolate
};

class StereoDelayCore
{
public:
    static constexpr float kLineSeconds = 4.0f;       ///< longest delay
    static constexpr float kMaxStereoWidth = 0.2f;    ///< the right line holds (1 + this) x 4 s
    static constexpr float kShortestDelayMs = 2.0f;
    static constexpr float kDefaultLowPassSpanHz = 20000.0f - 250.0f;
    static constexpr float kDefaultHighPassSpanHz = 10000.0f - 20.0f;

    StereoDelayCore();

    /// Sizes the lines and work buffers and sets the smoothers' rates. Allocates.
    /// The spans are the widths of the low-pass and high-pass frequency ranges; the slew limiters
    /// cross them in 4 ms.
    void Init(float sampleRate, int blockSize, float lowPassSpanHz = kDefaultLowPassSpanHz,
              float highPassSpanHz = kDefaultHighPassSpanHz);

    /// Empties both lines and filter states; jumps the width and wet smoothers and the filter slew
    /// limiters to the given values. The delay-time and ping-pong smoothers keep their values.
    void Clear(float stereoWidth, float wet, float lowPassHz, float highPassHz) noexcept;

    /// Jumps the delay-time smoother (target and value) to a delay in samples, clamped to the
    /// shortest and longest delay.
    void SnapDelay(float delaySamples) noexcept;

    /// Applies a filter frequency at once (recomputing its coefficients), as a parameter change
    /// does before the block; Process then slews from the frequency its limiter holds.
    void SetHighPassFrequency(float hz) noexcept;
    void SetLowPassFrequency(float hz) noexcept;

    /// Renders n samples (n at most the block size, a multiple of 4). right and outRight may be
    /// null (mono): the right line is then never read and its repeats stay silent. Outputs may be
    /// the input buffers. Audio thread.
    void Process(const float* left, const float* right, float* outLeft, float* outRight, uint32_t n,
                 const StereoDelayControls& controls) noexcept;

    /// In stereo mode with both channels, the two channels' feedback filters run side by side in
    /// one SSE register (the default); off, channel by channel. The two give the same bits; tests
    /// switch the pairing off to compare them.
    void SetPairedChannels(bool enabled) noexcept { mPairedChannels = enabled; }

    float GetSampleRate() const noexcept { return mSampleRate; }
    float GetSamplesPerMs() const noexcept { return mSamplesPerMs; }
    float GetShortestDelay() const noexcept { return mShortestDelay; }
    float GetLongestDelay() const noexcept { return mLongestDelay; }
    /// The delay-time smoother's current value in samples.
    float GetCurrentDelay() const noexcept { return mDelaySmoother.GetCurrent(); }
    bool LastBlockInterpolated() const noexcept { return mInterpolated; }

    /// Biquad coefficients of the feedback filters (Q slightly above 1/sqrt(2)), single precision.
    static BiquadCoefficients LowPassCoefficients(float hz, float sampleRate) noexcept;
    static BiquadCoefficients HighPassCoefficients(float hz, float sampleRate) noexcept;

private:
    void ProcessStereoPair(const float* left, const float* right, float* outLeft, float* outRight, uint32_t n,
                           float feedback) noexcept;

    float mSampleRate = 48000.0f;
    float mSamplesPerMs = 48.0f;
    uint32_t mBlockSize = 0;
    uint32_t mFillLength = 4;  ///< block size padded to a multiple of 4: what the smoothers render
    float mLongestDelay = 0.0f;
    float mShortestDelay = 2.0f;

    Norvane::effects::LineAccess<DelayLineBase<float>> mLeftLine;
    Norvane::effects::LineAccess<DelayLineBase<float>> mRightLine;

    BiquadCoefficients mHighPass;
    BiquadCoefficients mLowPass;
    BiquadState mHighPassState[2];
    BiquadState mLowPassState[2];
    float mHighPassHz = 20.0f;
    float mLowPassHz = 250.0f;

    SmootherLPF mDelaySmoother;
    SmootherLPF mWidthSmoother;
    SmootherInterpLPF mWetSmoother;
    SmootherInterpLPF mPingPongSmoother;
    SmootherSRL mLowPassSlew;
    SmootherSRL mHighPassSlew;

    // Work buffers: slices of one aligned allocation, addressed by offset so that copies of the
    // core own their buffers.
    enum WorkBuffer : uint32_t { kWetGain = 0, kDryGain, kDelay, kWidth, kPingPongWidth, kNumWorkBuffers };
    float* Work(WorkBuffer which) noexcept { return mBuffers.data() + which * mFillLength; }
    BlockBufferArray mBuffers;

    bool mInterpolated = false;
    bool mPairedChannels = true;
};

} // namespace Norvane::dsp
