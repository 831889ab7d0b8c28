// ChorusCore: the signal path of the chorus effect and of the flanger built on it.
//
// Up to three modulated delay voices per channel, each swept by its own LFO (one value per block,
// turned into a per-sample curve by an interpolating smoother). The voices' LFO phases are spread
// evenly over one cycle (0/120/240 degrees for three voices) and voice v reads its line v x S
// samples further back (S = 5 ms rounded up). Each voice's output may pass a one-pole low-pass and
// a one-pole high-pass that sit inside the feedback loop; feedback is subtracted or added
// ("FBPolarity"). Mono mode runs one set of voices on the mid signal and copies it to both outputs;
// stereo mode runs a set per channel, the right LFOs a quarter cycle ahead. Dry and wet are mixed
// at equal power (cos/sin of the mix), the dry part divided by the voice count and each wet voice
// scaled by sqrt(1/V).
//
// The owning module (the chorus effect, or the flanger's chorus child) keeps the 16 parameters and
// hands their values over as a ChorusControls record with a ChorusChanged bit mask:
//     Init(rate, block, ranges)      from its Init, with the ranges its parameters hold then;
//     Clear(full, controls)          from its Reset (ClearState);
//     Update(controls, changedMask)  from its UpdateParameters;
//     Process(context, mix, feedback, gate, firstBlock) from its Process, with the modulated
//         "DryWet" and "Feedback" and its gate input (null when absent or inactive).
// The voice count is held to 1..3 whatever the parameter's range (the flanger declares 1..8).
//
// Threading and real time: audio thread only. Construction and Init allocate (lines, LFOs, work
// buffers); Clear, Update and Process allocate nothing, take no locks and never throw.
// Construction needs the engine tables (the LFOs' sync table).
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ProcessContext.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/SmootherSRL.h"
#include "engine/dsp/generators/LFO.h"
#include "engine/dsp/units/DelayLineBase.h"
#include "engine/effects/common/LineAccess.h"

#include <array>
#include <cstdint>

namespace Norvane::dsp {

/// Plain values (and, for switches, normalised values) of the chorus parameters.
struct ChorusControls
{
    float mDryWet = 0.5f;
    float mDelayMs = 5.0f;
    float mDepthMs = 2.2f;
    float mFreqHz = 0.99f;
    float mFeedback = 0.0f;
    float mFbPolarityNorm = 0.0f;     ///< normalised: 0.5 or more inverts the feedback sign
    float mStereoModeNorm = 0.0f;     ///< normalised: above 0.5 is stereo
    float mVoices = 1.0f;             ///< plain
    float mLfoShape = 0.0f;           ///< plain: 1 triangle, else sine
    float mMidiSyncNorm = 0.0f;       ///< normalised
    float mRateSyncedTypeNorm = 0.0f; ///< normalised
    float mRateSynced = 0.0f;         ///< plain table index
    float mLpfHz = 20.0f;
    float mHpfHz = 20.0f;
    float mLpfOnNorm = 0.0f;          ///< normalised: above 0.5 is on
    float mHpfOnNorm = 0.0f;          ///< normalised: above 0.5 is on
};

/// Bit i set: the chorus parameter at position i changed (positions as the chorus lists them).
enum ChorusChanged : uint32_t
{
    kChorusDryWet = 1u << 0,
    kChorusDelay = 1u << 1,
    kChorusDepth = 1u << 2,
    kChorusFreq = 1u << 3,
    kChorusFeedback = 1u << 4,
    kChorusFbPolarity = 1u << 5,
    kChorusStereoMode = 1u << 6,
    kChorusVoices = 1u << 7,
    kChorusLfoShape = 1u << 8,
    kChorusMidiSync = 1u << 9,
    kChorusRateSyncedType = 1u << 10,
    kChorusRateSynced = 1u << 11,
    kChorusLpfFc = 1u << 12,
    kChorusHpfFc = 1u << 13,
    kChorusLpfOn = 1u << 14,
    kChorusHpfOn = 1u << 15,
    kChorusAllChanged = 0xFFFFu
};

/// The parameter ranges the core sizes itself for (taken in Init).
struct ChorusRanges
{
    float mDelayMaxMs = 20.0f;
    float mDepthMaxMs = 10.0f;
    float mFreqMinHz = 0.1f;
    float mFreqMaxHz = 5.0f;
    float mLpfMinHz = 20.0f;
    float mLpfMaxHz = 20000.0f;
    float mHpfMinHz = 20.0f;
    float mHpfMaxHz = 10000.0f;
};

class ChorusCore
{
public:
    static constexpr uint32_t kMaxVoices = 3;

    ChorusCore();

    /// Sizes lines and buffers for the ranges, prepares the LFOs. Not real-time.
    void Init(float sampleRate, int blockSize, const ChorusRanges& ranges);
    /// Silences lines and filters, restarts the LFOs, snaps the smoothers to the controls.
    void Clear(bool full, const ChorusControls& controls);
    /// Applies the changed controls (changedMask: ChorusChanged bits).
    void Update(const ChorusControls& controls, uint32_t changedMask);
    /// Renders context.mNumSamples samples from inputs 0/1 into outputs 0/1 of the context.
    /// mix and feedback are the modulated "DryWet" and "Feedback"; gate feeds the LFOs (may be null);
    /// firstBlock: the owner was just prepared or reset.
    void Process(const ProcessContext& context, float mix, float feedback, float* gate, bool firstBlock);

    /// Longest delay M in samples the lines are sized for (without the voice offsets).
    int32_t GetLongestDelay() const noexcept { return mLongestDelay; }
    /// Extra delay S of each further voice, in samples.
    int32_t GetStagger() const noexcept { return mStagger; }
    uint32_t GetVoiceCount() const noexcept { return mVoices; }
    int32_t GetLineLength(uint32_t line) const noexcept { return mLines[line].GetLength(); }
    LFO& GetLfo(uint32_t voice) noexcept { return mLfos[voice]; }

private:
    struct OnePole
    {
        float mB0 = 1.0f;
        float mB1 = 0.0f;
        float mA1 = 0.0f;
    };

    void ComputeLowPass() noexcept;
    void ComputeHighPass() noexcept;
    void ApplyVoiceRates() noexcept;
    /// Runs voice `voice` of channel `channel` over n samples, adding its terms to mSum[channel].
    template <bool LowPass, bool HighPass>
    void RunVoice(uint32_t channel, uint32_t voice, uint32_t n) noexcept;

    std::array<LFO, kMaxVoices> mLfos;
    std::array<Norvane::effects::LineAccess<DelayLineBase<float>>, 2 * kMaxVoices> mLines;  ///< left voices 0..2, right voices 0..2
    float mLowPassState[2 * kMaxVoices] = {};
    float mHighPassState[2 * kMaxVoices] = {};

    float mSampleRate = 48000.0f;
    float mSamplesPerMs = 48.0f;
    ChorusRanges mRanges;
    int32_t mLongestDelay = 0;
    int32_t mStagger = 0;
    uint32_t mBlockSize = 0;

    uint32_t mVoices = 1;
    float mInvVoices = 1.0f;
    float mSqrtInvVoices = 1.0f;
    uint32_t mChannels = 1;
    bool mStereo = false;
    float mFeedbackSign = 1.0f;
    bool mLowPassOn = false;
    bool mHighPassOn = false;
    float mRateHz = 0.99f;

    OnePole mLowPass;
    OnePole mHighPass;
    float mLowPassHz = 20.0f;
    float mHighPassHz = 20.0f;

    SmootherInterpLPF mMixSmoother;
    SmootherLPF mDelaySmoother;
    SmootherLPF mDepthSmoother;
    SmootherLPF mFeedbackSmoother;
    SmootherSRL mLowPassSlew;
    SmootherSRL mHighPassSlew;
    std::array<SmootherInterpLPF, kMaxVoices> mLfoSmoothersLeft;
    std::array<SmootherInterpLPF, kMaxVoices> mLfoSmoothersRight;
    bool mGainsValid = false;

    BlockBufferArray mBufferArray;
    float* mLfoLeft[kMaxVoices] = {};
    float* mLfoRight[kMaxVoices] = {};
    float* mMix = nullptr;
    float* mDelay = nullptr;
    float* mDepth = nullptr;
    float* mDry = nullptr;
    float* mWet = nullptr;
    float* mFeedback = nullptr;
    float* mSource[2] = {};  ///< per channel: the signal the voices read (mid in mono mode)
    float* mSum[2] = {};     ///< per channel: the dry and wet terms summed over the voices
};

/// The flanger's reshaping of the chorus's delay controls: the delay sweeps from minDelayMs to
/// minDelayMs + 2 x depthMs, so the chorus runs at "Delay" = minDelay + depth and "Depth" = depth.
struct FlangerDelays
{
    float mChorusDelayMs = 0.0f;
    float mChorusDepthMs = 0.0f;
};
inline FlangerDelays MapFlangerDelays(float minDelayMs, float depthFlangerMs) noexcept
{
    return FlangerDelays{minDelayMs + depthFlangerMs, depthFlangerMs};
}

/// The chorus ranges of the flanger as the effect slot declares them.
inline constexpr ChorusRanges kFlangerChorusRanges{30.0f, 10.0f, 0.005f, 10.0f, 1000.0f, 20000.0f, 30.0f, 800.0f};

} // namespace Norvane::dsp
