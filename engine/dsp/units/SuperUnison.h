// SuperUnison: stereo unison effect, up to eight swept delay taps per channel.
//
// Signal flow per channel: input -> high-pass ("HPFCutoff") -> delay line; up to eight taps read
// the line at delays that follow slow triangle LFOs between 1 sample and the "Detune" depth, each
// tap at its own rate (the base "Rate" times a fixed per-tap factor, the right channel slightly
// faster); the tap sum is low-passed ("LPFCutoff"), scaled by n^-0.375 for n taps, widened by the
// child StereoEnhancer "MidSideMixer" and mixed with the dry input at equal power ("Wet").
//
// The LFOs advance once per block; per-tap SmootherInterpLPF turn their values into per-sample
// delay curves. RetriggerLfos (called by the effect chain at the start of a block in which the
// first key goes down) restarts the LFOs when "ResetLFO" is on, crossfading from the old tap
// positions over 2 ms so that the restart does not click.
//
// Parameters (container indices): 0 "MidSideMix" and 1 "ConfGainComp" (the child's), then
// 2 "Voices", 3 "Detune", 4 "Rate", 5 "Wet", 6 "HPFCutoff", 7 "LPFCutoff", 8 "ResetLFO".
// Inputs: 0, 1 audio; 2 "Wet", 3 "Detune", 4 "MidSideMix", 5 "Rate", 6 "HPFCutoff",
// 7 "LPFCutoff" modulation (read once per block). Outputs: 0, 1. The block size must be a
// multiple of 4. The outputs may be the input buffers (processed in place).
//
// Threading and real time: as Module. Construction and Init allocate; Reset, UpdateParameters,
// Process and RetriggerLfos are real-time safe.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/SmootherSRL.h"
#include "engine/dsp/units/BiquadDF1.h"
#include "engine/dsp/units/DelayLineBase.h"
#include "engine/dsp/units/StereoEnhancer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvane::dsp {

class SuperUnison : public ModuleContainer<StereoEnhancer>
{
public:
    static constexpr uint32_t kMaxVoices = 8;
    static constexpr uint32_t kNumOwnParams = 7;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;

    /// Own parameter numbers; the container index is kNumChildParams + the own number.
    enum OwnParam : uint32_t { kVoices = 0, kDetune, kRate, kWet, kHpfCutoff, kLpfCutoff, kResetLfo };

    explicit SuperUnison(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    /// Restarts the LFOs at phase 0 when "ResetLFO" is on; applied by the next Process.
    void RetriggerLfos();

    /// Samples held by each channel's delay line (for tests and diagnostics).
    int32_t GetDelayLineLength() const noexcept { return mDelayLine[0].GetLength(); }

private:
    static constexpr uint32_t kLanes = 2 * kMaxVoices;  // taps of both channels
    // Scratch buffer slices.
    static constexpr std::size_t kTapLfoBuffers = 0;  // 8 left, then 8 right
    static constexpr std::size_t kDepthBuffer = 16;
    static constexpr std::size_t kWetBuffer = 17;
    static constexpr std::size_t kTapSumBuffers = 18;  // left, right
    static constexpr std::size_t kCrossfadeBuffer = 20;
    static constexpr std::size_t kNumScratchBuffers = 21;

    /// LFO lanes are stored in groups of four: left tap 2g, left 2g+1, right 2g, right 2g+1.
    static constexpr uint32_t Lane(uint32_t channel, uint32_t tap) noexcept
    {
        return 4 * (tap / 2) + 2 * channel + (tap & 1);
    }

    float* Scratch(std::size_t slice) noexcept { return mScratch.data() + slice * mSliceLength; }
    float* TapLfo(uint32_t channel, uint32_t tap) noexcept
    {
        return Scratch(kTapLfoBuffers + channel * kMaxVoices + tap);
    }

    void UpdateLfoRates() noexcept;
    void DesignHighPass() noexcept;
    void DesignLowPass() noexcept;
    float NextRandom() noexcept;
    /// Normalised value of an own parameter plus the modulation of `input`, clamped to [0, 1].
    float ModulatedNormalized(const ProcessContext& context, OwnParam param, uint32_t input) noexcept;

    uint32_t mVoiceCount = 1;
    uint32_t mGroupCount = 1;
    std::array<float, kMaxVoices> mLevelTable{};
    float mLevelGain = 1.0f;
    float mRateMin = 0.0f;
    float mRateMax = 2.0f;
    float mMaxDepthMs = 30.0f;
    float mBaseRateLeft = 0.0f;
    float mBaseRateRight = 0.0f;
    float mLastRate = -1.0f;

    std::array<float, kLanes> mInitialPhase{};
    std::array<float, kLanes> mPhase{};
    std::array<float, kLanes> mIncrement{};
    std::array<float, kLanes> mTriangle{};

    std::array<std::array<SmootherInterpLPF, kMaxVoices>, 2> mTapSmoother;
    SmootherLPF mDepthSmoother;
    SmootherInterpLPF mWetSmoother;
    SmootherSRL mHighPassSmoother;
    SmootherLPF mLowPassSmoother;
    float mHighPassHz = 250.0f;
    float mLowPassHz = 20000.0f;
    BiquadCoefficients mHighPass;
    BiquadCoefficients mLowPass;
    std::array<BiquadState, 2> mHighPassState{};
    std::array<BiquadState, 2> mLowPassState{};
    std::array<DelayLineBase<float>, 2> mDelayLine;

    bool mRetriggerPending = false;
    bool mCrossfadeActive = false;
    SmootherSRL mCrossfadeSmoother;
    struct FrozenTap
    {
        int32_t mDelay = 1;
        float mFraction = 0.0f;
    };
    std::array<std::array<FrozenTap, kMaxVoices>, 2> mFrozenTap{};
    uint32_t mLastBlockLength = 0;  ///< samples of the previous block (where its last LFO value lies)

    uint32_t mRandomState = 1;
    float mSampleRate = 44100.0f;
    float mBlockDuration = 0.0f;
    float mRadiansPerHz = 0.0f;
    BlockBufferArray mScratch;
    std::size_t mSliceLength = 0;
};

} // namespace Norvane::dsp
