// MultiModeFilterCore: the signal path and control logic of the multimode filter, without its
// parameter list.
//
// 21 modes in three structures (FilterModeInfo): first-order filters (modes 0, 4, 8), cascades of
// one to three state-variable stages (trapezoidal integrators; low-pass, high-pass, band-pass,
// all-pass, notch, peak) and two comb filters (19 feedback, 20 feed-forward). Around them: an
// exponential FM of the cutoff at block or audio rate, a Q-dependent make-up gain, a saturating
// variant of the state-variable stages ("BassComp") with a Q-dependent input drive, a 25-block
// fade that hides mode switches, and a bypass for a fully open low-pass or high-pass.
//
// The owning module reads its parameters (with modulation) into Controls once per block and calls:
//   FullUpdate after Prepare/Reset; DecideModeSwitch / DecideBassCompSwitch and SwitchUpdate when
//   the mode or BassComp changes; UpdateBlock every block; then Process.
// State-variable coefficients glide linearly to their new targets over one block (the block size
// given to Init); with audio-rate FM they are recomputed every sample.
//
// Init allocates (work buffers, comb lines); every other operation runs on the audio thread
// without allocation, locks or exceptions.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/SmootherSRL.h"
#include "engine/dsp/units/DelayLineBase.h"

#include <cstdint>

namespace Norvane::dsp {

enum class FilterStructure : int32_t { kFirstOrder = 0, kStateVariable = 1, kComb = 2 };

struct FilterModeInfo
{
    FilterStructure mStructure = FilterStructure::kStateVariable;
    int32_t mStages = 1;     ///< 1 .. 3 state-variable stages (1 for the other structures)
    float mBandGain = 1.0f;  ///< input gain of the saturating band-pass variant
};

class MultiModeFilterCore
{
public:
    static constexpr int32_t kNumModes = 21;
    static constexpr int32_t kFadeBlocks = 25;

    /// Fade states.
    enum FadeState : int32_t { kFadeIdle = 0, kFadeOut = 1, kFadeIn = 2 };

    /// The values the owner reads from its parameters (modulation included) each block.
    struct Controls
    {
        float mCutoffHz = 20000.0f;
        float mQ = 0.70710677f;
        float mGainDb = 0.0f;
        float mCombFreqHz = 2000.0f;
        float mCombFeedback = 0.0f;  ///< normalised "Q" plus its modulation, 0 .. 1
        float mFmAmount = 0.0f;
        const float* mFm = nullptr;  ///< the FM signal; null when the owner has none
        bool mCutoffModulated = false;
    };

    static FilterModeInfo GetModeInfo(int32_t mode) noexcept;
    /// Make-up gain (linear) for a mode: 1 without compensation, for first-order, all-pass .. peak
    /// and feed-forward comb; a cubic in the feedback for the feedback comb; a Q table otherwise.
    static float MakeupGain(int32_t mode, float q, float combGain, bool compensationOn, bool bassComp) noexcept;
    /// Input drive of the saturating variant in dB, from -31 dB at Q 0.5 to -6 dB from Q 9.5 on.
    static float SaturationDriveDb(float q) noexcept;

    MultiModeFilterCore();

    /// fs, block size N, whether the comb modes are offered (sizes the lines), the cutoff limits.
    void Init(float sampleRate, int blockSize, bool withComb, float minCutoffHz, float maxCutoffHz);
    /// The ClearState part: fade idle with counter 0.
    void ResetFade() noexcept;

    /// Applies mode and BassComp, reads the controls, computes coefficients, snaps the smoothers
    /// and clears the memories (the first block after Prepare or Reset).
    void FullUpdate(int32_t mode, bool bassComp, const Controls& controls) noexcept;
    /// The same for a mode or BassComp switch, in the switch's order (memories cleared before the
    /// coefficients are computed).
    void SwitchUpdate(int32_t mode, bool bassComp, const Controls& controls) noexcept;

    /// Whether a "Mode" change applies now; starts a fade instead when the fade is on.
    bool DecideModeSwitch(bool modeChanged, int32_t requestedMode, bool fadeOn) noexcept;
    /// Whether a BassComp change applies now; always goes through the fade.
    bool DecideBassCompSwitch(bool bassCompChanged, bool requestedBassComp) noexcept;

    /// Per-block controls: cutoff/Q/gain smoothers, comb delay, coefficients, make-up gain, bypass
    /// and drive buffers for n samples.
    void UpdateBlock(const Controls& controls, uint32_t n) noexcept;

    /// Renders n samples; mono (stereo false) writes outL only. Outputs may equal inputs.
    void Process(const float* inL, const float* inR, float* outL, float* outR, uint32_t n) noexcept;

    void SetStereo(bool on) noexcept { mStereo = on; }
    void SetBypassOnOpen(bool on) noexcept { mBypassOnOpen = on; }
    void SetGainCompensation(bool on) noexcept { mGainCompensation = on; }
    void SetAudioRateFm(bool on) noexcept { mAudioRateFm = on; }

    int32_t GetAppliedMode() const noexcept { return mMode; }
    bool GetAppliedBassComp() const noexcept { return mBassComp; }
    bool IsBypassed() const noexcept { return mBypassed; }
    bool IsSaturating() const noexcept { return mSaturation; }
    FadeState GetFadeState() const noexcept { return mFadeState; }
    int32_t GetFadeCounter() const noexcept { return mFadeCounter; }
    float GetCutoff() const noexcept { return mCutoff; }
    float GetCombGain() const noexcept { return mCombGain; }
    /// Delay in samples the comb uses at the first sample of the last block.
    float GetCombDelay() const noexcept { return mCombDelayBuffer != nullptr ? mCombDelayBuffer[0] : 0.0f; }

private:
    void ApplyMode(int32_t mode, bool bassComp) noexcept;
    void ReadControls(const Controls& controls) noexcept;
    void ComputeCoefficients() noexcept;
    void ComputeStateVariableTargets() noexcept;
    void SnapSmoothers(const Controls& controls) noexcept;
    void ClearMemories(const Controls& controls) noexcept;
    void StartFadeOut() noexcept { mFadeState = kFadeOut; }
    void ApplyFade(float* out, uint32_t n) noexcept;
    float CurrentMakeup() const noexcept;

    void ProcessFirstOrder(const float* in[2], float* out[2], int channels, uint32_t n) noexcept;
    void ProcessStateVariable(const float* in[2], float* out[2], int channels, uint32_t n) noexcept;
    void ProcessComb(const float* in[2], float* out[2], int channels, uint32_t n) noexcept;

    float mSampleRate = 48000.0f;
    float mInvSampleRate = 1.0f / 48000.0f;
    float mInvBlockSize = 1.0f;
    float mMinCutoff = 20.0f;
    float mMaxCutoff = 20000.0f;

    int32_t mMode = 1;
    FilterModeInfo mInfo{};
    bool mStereo = false;
    bool mBypassOnOpen = false;
    bool mBypassed = false;
    bool mGainCompensation = true;
    bool mBassComp = false;
    bool mSaturation = false;
    bool mAudioRateFm = false;
    bool mPerSampleCutoff = false;

    float mCutoff = 20000.0f;
    float mQ = 0.70710677f;
    float mK = 1.4142135f;
    float mPeakGain = 1.0f;
    float mCombFeedback = 0.0f;
    float mFmAmount = 0.0f;

    FadeState mFadeState = kFadeIdle;
    int32_t mFadeCounter = 0;
    float mFadeStep = 0.0f;

    // First order (b0, b1, a1) and the high-pass section of mode 8; one state per channel.
    float mB0 = 0.0f, mB1 = 0.0f, mA1 = 0.0f;
    float mHpB0 = 0.0f, mHpB1 = 0.0f, mHpA1 = 0.0f;
    float mState[2] = {};
    float mHpState[2] = {};

    // State variable: glided a1, a2, a3, m1; fixed m0, m2; two integrators per stage and channel.
    float mSvA[3] = {}, mSvATarget[3] = {}, mSvAInc[3] = {};
    float mM1 = 0.0f, mM1Target = 0.0f, mM1Inc = 0.0f;
    float mM0 = 0.0f, mM2 = 1.0f;
    float mIc1[3][2] = {};
    float mIc2[3][2] = {};

    float mCombGain = 0.0f;
    DelayLineBase<float> mCombLines[2];

    SmootherLPF mCutoffSmoother;
    SmootherLPF mGainSmoother;
    SmootherLPF mQSmoother;
    SmootherSRL mCombDelaySmoother;
    SmootherInterpLPF mMakeupSmoother;
    SmootherInterpLPF mDriveSmoother;

    BlockBufferArray mBuffers;
    float* mCombDelayBuffer = nullptr;
    float* mMakeupBuffer = nullptr;
    float* mDriveBuffer = nullptr;
    float* mCutoffBuffer = nullptr;
};

} // namespace Norvane::dsp
