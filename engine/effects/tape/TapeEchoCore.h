// TapeEchoCore: the signal processing of the tape echo effect type (SpaceEchoLite).
//
// A tape delay per channel: the input is high- and low-passed, gained onto the tape and
// pre-emphasised; the playback delay follows a tape speed that glides when the delay time changes
// (2 s law when the delay lengthens, 1 s when it shortens, see SpaceEchoSmootherLPFDouble); the
// read position wobbles with wow and flutter (TapeWowFlutter) and a modulation echo; the playback
// is saturated, de-emphasised, darkened by six head-loss low-pass sections whose cut-offs follow
// the tape speed (TapeHeadLoss), high-passed at 100 Hz, given a head bump, and fed back with the
// "Intensity" gain. Stereo mode runs two lines, the right one up to 20 % slower ("StereoWidth");
// ping-pong mode records the left playback on the right line, whose playback returns to the left.
// An envelope follower of the tape input reports saturation (PeakMeter).
//
// The owning module reads its parameters (with their modulation inputs) into a TapeEchoControls
// record once per block and calls, on the audio thread: UpdateParameters(controls, reset) then
// Process(controls, ...). Init (allocates) and ClearState mirror the module's Init and Reset.
// Construction builds an EnvFollower, so the engine tables must have been built.
// Real time: UpdateParameters, Process and ClearState allocate nothing, lock nothing, never throw.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherSRL.h"
#include "engine/dsp/units/BiquadDF1.h"
#include "engine/dsp/units/DelayLineBase.h"
#include "engine/dsp/units/EnvFollower.h"
#include "engine/effects/tape/SpaceEchoSmoother.h"
#include "engine/effects/tape/TapeWowFlutter.h"

#include <cstdint>
#include <vector>

namespace Norvane::dsp {

/// The tape echo's parameter values for one block, plain values with modulation applied as the
/// comments say ("with input k": the modulated read of input k).
struct TapeEchoControls
{
    float mInputVolumeDb = -12.0f;        ///< "InputVolume" with input 6
    float mDelayTimeMs = 10.0f;           ///< "DelayTime" with input 3 (free running)
    float mDelayTimeFineMs = -50.0f;      ///< "DelayTimeFine" with input 4
    float mIntensity = 0.0f;              ///< "Intensity" with input 5
    float mDryWet = 0.0f;                 ///< "DryWet" with input 2
    int32_t mDelayTimeType = 0;           ///< "DelayTimeType": 0 free, 1 straight, 2 triplet, 3 dotted
    float mDelayTimeSynced = 0.0f;        ///< "DelayTimeSynced" with input 3 (synced)
    int32_t mDelayType = 0;               ///< "DelayType": 0 stereo, 1 ping-pong
    float mStereoWidth = 0.0f;            ///< "StereoWidth", unmodulated (the delay jump on reset)
    float mStereoWidthModulated = 0.0f;   ///< "StereoWidth" with input 7
    float mStereoWidthPP = 0.0f;          ///< "StereoWidthPP" with input 7
    float mLPFreq = 20000.0f;             ///< "LPFreq" with input 9
    float mHPFreq = 20.0f;                ///< "HPFreq" with input 8
    float mInGainCompensatedDb = 0.0f;    ///< "ConfInGainCompensated"
    float mTempo = 100.0f;                ///< host tempo, beats per minute
};

class TapeEchoCore
{
public:
    static constexpr float kLowPassSpanHz = 19750.0f;   ///< span of "LPFreq" (250 .. 20000 Hz)
    static constexpr float kHighPassSpanHz = 9980.0f;   ///< span of "HPFreq" (20 .. 10000 Hz)

    /// Copies the synced note values (whole notes, ascending); needs the engine tables.
    TapeEchoCore();

    /// Sizes lines and buffers and computes the fixed filters. Not real-time.
    void Init(float sampleRate, int blockSize);
    /// Silences lines and filters and restarts wow and flutter; smoothers and delays keep their
    /// values. full is passed to the envelope follower.
    void ClearState(bool full) noexcept;
    /// Applies the block's controls; reset (first block after Prepare or Reset) jumps every
    /// smoother and both tape delays to their targets.
    void UpdateParameters(const TapeEchoControls& controls, bool reset) noexcept;
    /// Renders n samples (a multiple of 4, at most the block size). inRight may be null (the left
    /// input feeds both channels); outputs may be the input buffers. Returns the PeakMeter value
    /// (1 when the tape input's envelope is above 0.4 at the block start, else 0).
    float Process(const TapeEchoControls& controls, const float* inLeft, const float* inRight, float* outLeft,
                  float* outRight, uint32_t n) noexcept;

    /// The synced delay of a note value in whole notes, in seconds: clamped to 0.01 .. 4 s before
    /// the triplet or dotted factor (so a dotted value may reach 6 s).
    float SyncedDelaySeconds(float entry) const noexcept;
    /// Fixes the wow-and-flutter random state (tests).
    void SetRandomSeed(uint32_t seed) noexcept { mWow.SetSeed(seed); }
    /// The current tape delays in samples (left, right).
    float GetCurrentDelay(int channel) const noexcept { return mDelay[channel]; }

private:
    float DelayTargetSamples(const TapeEchoControls& controls) const noexcept;
    void UpdateInputHighPass() noexcept;
    void UpdateInputLowPass() noexcept;
    void UpdateToneFilters() noexcept;
    void StepTapeSpeed(int channel, float target) noexcept;

    std::vector<float> mSyncTable;

    float mSampleRate = 48000.0f;
    float mInvSampleRate = 1.0f / 48000.0f;
    float mRateRatio = 1.0f;  ///< sr / 48000
    uint32_t mBlockSize = 0;
    int32_t mMaxDelay = 0;    ///< ceil(4 s x sr) samples
    float mTempo = 100.0f;
    int32_t mSyncedType = 0;
    bool mPingPong = false;
    float mInputGain = 1.0f;
    float mInvInputGain = 1.0f;
    float mInGainCompensatedDb = 0.0f;
    bool mInputGainKnown = false;

    float mDelay[2] = {0.0f, 0.0f};  ///< current tape delays in samples
    float mHeadBumpSum[2] = {0.0f, 0.0f};
    DelayLineBase<float> mTape[2];
    DelayLineBase<float> mModulationEcho[2];
    DelayLineBase<float> mHeadBump[2];
    SpaceEchoSmootherLPFDouble mSpeedUp[2];
    SpaceEchoSmootherLPFDouble mSpeedDown[2];

    SmootherInterpLPF mFeedback;
    SmootherInterpLPF mStereoWidth;
    SmootherInterpLPF mPingPongWidth;
    SmootherInterpLPF mInputVolume;
    SmootherInterpLPF mDryWet;
    SmootherSRL mLowPassLimiter;
    SmootherSRL mHighPassLimiter;
    float mLowPassHz = 20000.0f;
    float mHighPassHz = 20.0f;

    BiquadCoefficients mInputHighPass;
    BiquadCoefficients mInputLowPass;
    BiquadState mInputHighPassState[2];
    BiquadState mInputLowPassState[2];
    BiquadCoefficients mPreEmphasis;
    BiquadCoefficients mDeEmphasis;
    BiquadCoefficients mHighPass100;
    BiquadState mPreEmphasisState[2];
    BiquadState mDeEmphasisState[2];
    BiquadState mHighPass100State[2];
    BiquadCoefficients mHeadLoss[2];       ///< sections 1 to 5, per channel
    BiquadCoefficients mHeadLossLast[2];   ///< section 6, per channel
    BiquadState mHeadLossState[2][6];
    float mOutputHighPassB = 0.0f;
    float mOutputHighPassA = 0.0f;
    float mOutputHighPassX1[2] = {0.0f, 0.0f};
    float mOutputHighPassY1[2] = {0.0f, 0.0f};

    TapeWowFlutter mWow;
    EnvFollower mFollower;

    BlockBufferArray mBufferArray;
    float* mWowRamp = nullptr;
    float* mPingPongWidthBuffer = nullptr;
    float* mWetBuffer = nullptr;
    float* mDryBuffer = nullptr;
    float* mInputVolumeBuffer = nullptr;
    float* mFollowerInput = nullptr;
    float* mFollowerOutput = nullptr;
    float* mTapeInput[2] = {nullptr, nullptr};
};

} // namespace Norvane::dsp
