// PlateReverbCore: Dattorro's plate reverberator (J. Dattorro, "Effect Design, Part 1", JAES 1997).
//
// Mono in, stereo out. A predelay, four input all-pass diffusers in series, and a figure-of-eight
// tank of two halves; each half runs a modulated all-pass, a delay, a one-pole damping low-pass, a
// second all-pass and a second delay, and the end of each half feeds the start of the other through
// the decay gain. Each output is the signed sum of seven taps on the tank's lines.
//
// Every length is the published one at 29761 Hz, scaled by the sample rate and by the size
// (0.1 .. 1.9), truncated in single precision. The modulated all-passes are swept by two slow sines
// (the second slightly slower than the first, starting 1 radian apart) with an excursion in
// milliseconds. Size and predelay glide with an adjustable smoothing time; decay glides over 50 ms.
// While the size glides every line is read fractionally and all lengths follow it sample by sample;
// while it stands still the lines are read at whole samples (the modulated all-passes always read
// fractionally). Freeze feeds the tank silence, holds decay at 1 without damping and stops the
// modulation at whole samples, so the tank's content circulates without loss.
//
// The owner (the reverb effect's core module) forwards its parameters: the Set* calls when a
// parameter changed, UpdateExcursion every block, and a PlateReverbTargets record with the
// modulated decay, damping, predelay and size to every Process.
//
// Threading: audio thread only. Init allocates; every other call is real-time safe (no allocation,
// no locks, no exceptions). The host sets flush-to-zero / denormals-are-zero on the audio thread;
// the tank decays towards zero and relies on it.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/units/DelayLineBase.h"
#include "engine/effects/common/LineAccess.h"

#include <array>
#include <cstdint>

namespace Norvane::dsp {

/// One block's modulated targets of the plate.
struct PlateReverbTargets
{
    float mDecay = 0.4625f;          ///< tank feedback gain, 0 .. 0.925
    float mDamping = 0.0005f;        ///< one-pole damping at 29761 Hz, 0 .. 1
    float mPredelaySeconds = 0.0f;   ///< 0 .. 0.2
    float mSize = 1.0f;              ///< 0.1 .. 1.9
};

class PlateReverbCore
{
public:
    static constexpr float kReferenceRate = 29761.0f;
    /// 1 / 29761 in single precision; the rate factor is sample rate x this.
    static constexpr float kReferencePeriod = 3.360102e-5f;
    static constexpr float kMinSize = 0.1f;
    static constexpr float kMaxSize = 1.9f;
    static constexpr float kMaxPredelaySeconds = 0.2f;
    static constexpr float kMaxExcursionMs = 1.0f;

    enum Allpass : uint32_t
    {
        kInput1 = 0, kInput2, kInput3, kInput4,
        kModulatedA, kSecondA, kModulatedB, kSecondB,
        kNumAllpasses
    };
    enum TankDelay : uint32_t { kFirstA = 0, kSecondDelayA, kFirstB, kSecondDelayB, kNumTankDelays };
    static constexpr uint32_t kNumTaps = 14;  ///< seven per side: left 0 .. 6, right 7 .. 13

    /// A length in samples split into its whole part and fraction.
    struct Length
    {
        int32_t mWhole = 0;
        float mFraction = 0.0f;
    };

    PlateReverbCore();

    /// Sizes every line for the rate (10000 Hz or below counts as 29761 Hz) and the work buffers
    /// for the block size. Allocates.
    void Init(float sampleRate, int blockSize);

    /// Empties every line, jumps the smoothers to the given plain values, restarts the oscillators
    /// and recomputes the lengths.
    void Clear(float predelaySeconds, float decay, float size, float excursionMs) noexcept;

    void SetFreeze(bool frozen) noexcept { mFrozen = frozen; }
    /// Input diffusion 1 (all-passes 1 and 2) and 2 (all-passes 3 and 4).
    void SetInputDiffusion1(float g) noexcept;
    void SetInputDiffusion2(float g) noexcept;
    /// Decay diffusion 1 (the modulated all-passes, negated) and 2 (the second all-passes).
    void SetDecayDiffusion1(float g) noexcept;
    void SetDecayDiffusion2(float g) noexcept;
    /// Rate of the first oscillator in Hz; the second runs (1 - slowDown) times as fast.
    void SetModulationRate(float hz, float slowDown) noexcept;
    /// Glide time of predelay and size in seconds.
    void SetSmoothTime(float seconds) noexcept;
    /// Called every block: a changed excursion (ms) glides over one block and 50 ms; until it has
    /// settled the modulation uses per-sample excursion values.
    void UpdateExcursion(float excursionMs, bool changed) noexcept;

    /// Renders n samples (a multiple of 4, at most the block size) of the mono input into both
    /// outputs. Audio thread.
    void Process(const float* input, float* outLeft, float* outRight, uint32_t n,
                 const PlateReverbTargets& targets) noexcept;

    /// With the size standing still and every line filled, the tank is rendered in one pass over
    /// the block (the default); off, sample by sample through the lines' own reads and writes. The
    /// two give the same bits; tests switch the pass off to compare them.
    void SetBlockTankRender(bool enabled) noexcept { mBlockTankRender = enabled; }

    float GetSampleRate() const noexcept { return mSampleRate; }
    float GetSize() const noexcept { return mSize; }
    Length GetAllpassLength(uint32_t i) const noexcept { return mAllpassLength[i]; }
    Length GetTankLength(uint32_t j) const noexcept { return mTankLength[j]; }
    Length GetTapLength(uint32_t t) const noexcept { return mTapLength[t]; }
    int32_t GetAllpassLineLength(uint32_t i) const noexcept { return mAllpasses[i].GetLength(); }
    int32_t GetTankLineLength(uint32_t j) const noexcept { return mTankDelays[j].GetLength(); }

private:
    void ApplySize() noexcept;
    void RenderPredelay(const float* source, uint32_t n) noexcept;
    void RenderTankSteady(float* outLeft, float* outRight, uint32_t k, float u, float decay, float damping,
                          float m1, float m2) noexcept;
    /// RenderTankSteady for samples begin .. n - 1 in three passes over the block, with the ring
    /// positions held in locals: the input diffusers (each line only their own), the two halves
    /// of the tank, then the output taps, four samples at a time. Only when CanRenderTankBlock.
    void RenderTankSteadyBlock(float* outLeft, float* outRight, uint32_t begin, uint32_t n, const float* predelayed,
                               const float* decay, float damping, const float* modulation1,
                               const float* modulation2) noexcept;
    /// Every line is filled, so reads need no check for the unwritten range, and no output tap
    /// reads a place that a later sample of a count-sample pass overwrites, so the taps can be
    /// read after the tank has run.
    bool CanRenderTankBlock(uint32_t count) const noexcept;
    /// Every line has been written all round since the last Resize or Clear.
    bool AreLinesFilled() const noexcept;
    /// RenderTankGliding through the rings' raw storage; every line must be filled.
    void RenderTankGlidingFilled(float* outLeft, float* outRight, uint32_t k, float u, float decay, float damping,
                                 float m1, float m2) noexcept;
    void RenderTankGliding(float* outLeft, float* outRight, uint32_t k, float u, float decay, float damping,
                          float m1, float m2) noexcept;

    float mSampleRate = kReferenceRate;
    float mRateFactor = 1.0f;
    uint32_t mBlockSize = 0;
    uint32_t mFillLength = 4;

    float mSize = 1.0f;
    std::array<Norvane::effects::LineAccess<AllpassDelayLine<float>>, kNumAllpasses> mAllpasses;
    std::array<Norvane::effects::LineAccess<DelayLineBase<float>>, kNumTankDelays> mTankDelays;
    DelayLineBase<float> mPredelayLine;
    std::array<Length, kNumAllpasses> mAllpassLength{};
    std::array<Length, kNumTankDelays> mTankLength{};
    std::array<Length, kNumTaps> mTapLength{};

    float mInputDiffusion1 = 0.75f;
    float mInputDiffusion2 = 0.625f;
    float mDecayDiffusion1 = 0.7f;
    float mDecayDiffusion2 = 0.5f;
    float mDampingA = 0.0f;
    float mDampingB = 0.0f;
    bool mFrozen = false;
    bool mBlockTankRender = true;

    float mExcursion = 16.0f;  ///< samples, while settled
    bool mExcursionSettled = false;
    float mPhase1 = 0.0f;
    float mPhase2 = 1.0f;
    float mOmega1 = 0.0f;
    float mOmega2 = 0.0f;

    SmootherLPF mPredelaySmoother;
    SmootherLPF mDecaySmoother;
    SmootherInterpLPF mSizeSmoother;
    SmootherInterpLPF mExcursionSmoother;

    // Work buffers: slices of one aligned allocation, addressed by offset so that copies of the
    // core own their buffers.
    enum WorkBuffer : uint32_t
    {
        kDecayBuffer = 0, kPredelayBuffer, kPredelayed, kPhase1, kPhase2, kModulation1, kModulation2, kZeros,
        kExcursionBuffer, kDiffused, kNumWorkBuffers
    };
    float* Work(WorkBuffer which) noexcept { return mBuffers.data() + which * mFillLength; }
    BlockBufferArray mBuffers;
};

} // namespace Norvane::dsp
