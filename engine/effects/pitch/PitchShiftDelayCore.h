// PitchShiftDelayCore: the signal processing of one pitch-shift delay voice (PitchShiftDelay, the
// octaver's voices).
//
// Per channel: a long delay line (up to 4.02 s), then a two-tap delay-line pitch shifter (two read
// taps sweep through a short line at the grain rate and are crossfaded by windows, half a grain
// apart), then a high-pass and a low-pass; the filtered signal is the output and, times the
// feedback, goes back into the long line. The grain length, rate and crossfade width follow the
// smoothed pitch every sample. With no shift, no detune and no pitch modulation a blend moves over
// 0.5 s to a plain centre tap, so an unshifted voice is a clean delay. "Detune" spreads the
// channels by +-detune/2 cents; "Spray" adds a random delay to each new grain. Wet output only.
//
// The owning module reads its parameters into a PitchShiftDelayControls record once per block and
// calls UpdateParameters(controls, reset), then Process. Init allocates; the rest is real-time
// safe (no allocation, no locks, no exceptions). The grain random generator is seeded from the
// clock at construction (SetRandomSeed for tests).
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/SmootherSRL.h"
#include "engine/dsp/units/BiquadDF1.h"
#include "engine/dsp/units/DelayLineBase.h"

#include <cstdint>
#include <vector>

namespace Norvane::dsp {

/// Plain values of the voice's parameters for one block.
struct PitchShiftDelayControls
{
    bool mStereo = true;               ///< "Stereo" above 0.5: both channels
    float mDelayTimeMs = 1.0f;         ///< "DelayTimeMs"
    float mDelayTimeSynced = 0.0f;     ///< "DelayTimeSynced" (step index)
    float mFeedback = 0.0f;            ///< "Feedback"
    float mPitchShift = -24.0f;        ///< "PitchShift", semitones
    int32_t mWindow = 0;               ///< "Window": 0 raised cosine, 1 sine, 2 linear
    float mSprayMs = 0.0f;             ///< "Spray"
    float mHPFreq = 20.0f;             ///< "HPFreq"
    float mLPFreq = 250.0f;            ///< "LPFreq"
    bool mMidiSync = false;            ///< "MidiSync" at least 0.5
    int32_t mRateSyncedType = 0;       ///< "RateSyncedType": 0 straight, 1 triplet, 2 dotted
    float mDelayOffsetMs = -20.0f;     ///< "DelayOffset"
    float mDetuneCents = -100.0f;      ///< "Detune"
    bool mModDelayConnected = false;   ///< "ModDelayConnected" above 0.5
    bool mModOffsetConnected = false;  ///< "ModOffsetConnected" above 0.5
    bool mModPitchShiftConnected = false;  ///< "ModPitchShiftConnected" above 0.5
    float mTempo = 100.0f;             ///< host tempo of the block (used by the snap and Process)
};

/// Grain of the shifter for a pitch in semitones.
struct PitchShiftGrain
{
    float mLengthSeconds = 0.0f;
    float mRateHz = 0.0f;            ///< negative for downward shifts
    float mCrossfadeWidth = 0.0f;    ///< 0 .. 0.5 of a grain
};

class PitchShiftDelayCore
{
public:
    static constexpr float kPitchLineSeconds = 2.0f;

    /// Copies the synced note values; needs the engine tables.
    PitchShiftDelayCore();

    static PitchShiftGrain ComputeGrain(float semitones) noexcept;
    /// Window gain at argument a for ramp width b; kind 0 raised cosine, 1 sine, 2 linear.
    static float Window(int32_t kind, float a, float b) noexcept;

    void Init(float sampleRate, int blockSize);
    /// Silences the lines and restarts the grains; smoothers, glides and filter states stay.
    void ClearState() noexcept;
    /// Applies the block's controls; reset (first block after Prepare or Reset) snaps every
    /// smoother, glide and filter state first.
    void UpdateParameters(const PitchShiftDelayControls& controls, bool reset) noexcept;
    /// Renders n samples (n <= block size). With one channel the right output is left untouched.
    void Process(float tempo, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                 uint32_t n) noexcept;

    void SetRandomSeed(uint32_t seed) noexcept;
    uint32_t GetChannelCount() const noexcept { return mChannels; }

private:
    /// One-pole glide in double precision, filled into a buffer once per block.
    struct Glide
    {
        double mCurrent = 0.0;
        double mTarget = 0.0;
        double mCoefficient = 0.0;
        double mFloor = 0.0;  ///< smallest step taken; below it the glide lands on the target
        void Jump(double value) noexcept { mCurrent = mTarget = value; }
        bool Arrived() const noexcept { return mCurrent == mTarget; }
        void Fill(float* out, uint32_t n, bool relativeFloor) noexcept;
    };

    struct Channel
    {
        SmootherLPF mPitch;
        SmootherLPF mGrainLength;
        SmootherLPF mCompensation;
        SmootherLPF mCrossfade;
        float mRate = 0.0f;
        float mPhase = 0.4999f;
        float mPreviousTapPosition = 0.00019997358f;
        float mTapOffset[2] = {0.0f, 0.0f};
        BiquadState mHighPassState;
        BiquadState mLowPassState;
    };

    float DelayTargetSamples(const PitchShiftDelayControls& controls, float tempo) const noexcept;
    void ApplyGrain(Channel& channel, float pitch, bool jump) noexcept;
    void Snap(const PitchShiftDelayControls& controls) noexcept;

    std::vector<float> mSyncTable;
    float mSampleRate = 48000.0f;
    float mInvSampleRate = 1.0f / 48000.0f;
    uint32_t mBlockSize = 0;
    float mTempo = 100.0f;
    uint32_t mChannels = 2;
    bool mSync = true;
    int32_t mSyncedType = 0;
    int32_t mWindowKind = 0;
    float mSpraySamples = 0.0f;
    float mFeedback = 0.0f;
    float mLongest = 0.0f;
    float mShortest = 0.0f;
    bool mInterpolateAlways = false;  ///< delay or offset modulated, or a glide moving this block

    Glide mDelay;
    Glide mOffset;
    DelayLineBase<float> mMainLine[2];
    DelayLineBase<float> mPitchLine[2];
    Channel mChannel[2];
    SmootherSRL mShiftBlend;
    SmootherInterpLPF mDetuneMix;
    SmootherSRL mHighPassLimiter;
    SmootherSRL mLowPassLimiter;
    float mHighPassHz = -1.0f;
    float mLowPassHz = -1.0f;
    BiquadCoefficients mHighPass;
    BiquadCoefficients mLowPass;
    uint32_t mRandomState = 1;

    BlockBufferArray mBufferArray;
    float* mDelayBuffer = nullptr;
    float* mOffsetBuffer = nullptr;
};

} // namespace Norvane::dsp
