// TranceGate: stereo step gate. A pattern of up to 32 steps, each on or off and optionally tied to
// the next, opens and closes the signal in time with a step clock (TranceGatePhaseGenerator, free
// or tempo-synced), with one of five envelope shapes per step, ratchets (repeats inside a step)
// and a dry/wet amount.
//
// Envelope modes ("EnvelopeMode", shaped by "EnvelopeShape" s):
//   0 ramp       a triangle peaking at s;
//   1 decay      fast fade-in, then an exponential fall whose curvature follows s;
//   2 rise       an exponential rise whose curvature follows s, then a fast fade-out;
//   3 trapezoid  linear edges, the flat top narrower as s falls;
//   4 pulse      open from the start for a length set by s, with short fades; a tie group plays
//                one pulse over all its steps.
// A tie group (steps joined by ties) plays one envelope spread over its steps; a tie on the last
// step of the pattern does not wrap to step 0.
//
// The effect chain pulses "GateIn" at the start of a block in which the first key goes down; with
// "ResetOnFirstKeyPressed" on this restarts the pattern. "CurrentStep" and "CurrentPhase" are
// written each block, without changed flags, for the editor.
//
// Parameters: 0-16 the phase generator's, then 17 "DryWet", 18 "EnvelopeMode", 19 "EnvelopeShape",
// 20 "ResetPeriod", 21 "Length", 22 "CurrentStep", 23 "CurrentPhase", 24 "Ratchet",
// 25 "ResetOnFirstKeyPressed", 26 "GateIn". Inputs: 0, 1 audio; 2 "DryWet", 3 "EnvelopeShape",
// 4 "Ratchet" modulation; 5 the step-rate modulation. Outputs: 0, 1 (may be the input buffers).
//
// Threading and real time: as Module. Construction and Init allocate; the pattern setters,
// Reset, UpdateParameters and Process are real-time safe. The engine tables must be built before
// construction.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/SmootherSRL.h"
#include "engine/effects/units/TranceGatePhaseGenerator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvane::dsp {

class TranceGate : public ModuleContainer<TranceGatePhaseGenerator>
{
public:
    static constexpr uint32_t kMaxSteps = 32;
    static constexpr uint32_t kNumOwnParams = 10;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    static constexpr std::size_t kFadeTableSize = 131;

    /// Own parameter numbers; the container index is kNumChildParams + the own number.
    enum OwnParam : uint32_t
    {
        kDryWet = 0,
        kEnvelopeMode,
        kEnvelopeShape,
        kResetPeriod,
        kLength,
        kCurrentStep,
        kCurrentPhase,
        kRatchet,
        kResetOnFirstKeyPressed,
        kGateIn
    };

    explicit TranceGate(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    /// Pattern edits (the product processor's data parameters); indices at or beyond 32 are ignored.
    void SetStepOn(uint32_t step, bool on) noexcept;
    void SetStepTie(uint32_t step, bool tied) noexcept;

    /// The fade curve W(x) of the envelopes, about 1 - e^(-200 x), read from the fade table.
    static float FadeCurve(float x) noexcept;
    /// T[j] = 1 - e^(-200 (j - 1) / 127) for j >= 1, T[0] = 0.
    static const std::array<float, kFadeTableSize>& FadeTable();

private:
    enum Buffer : std::size_t { kGateOnBuffer = 0, kGroupOffsetBuffer, kGroupLengthBuffer, kStepPhaseBuffer,
                                kDryWetBuffer, kShapeBuffer, kNumBuffers };
    float* Scratch(std::size_t slice) noexcept { return mScratch.data() + slice * mSliceLength; }
    void RebuildTieGroups() noexcept;
    float Envelope(int32_t choice, float x, float shape) const noexcept;

    std::array<uint8_t, kMaxSteps> mStepOn{};
    std::array<uint8_t, kMaxSteps> mStepTie{};
    std::array<float, kMaxSteps> mGroupLength{};
    std::array<float, kMaxSteps> mGroupOffset{};
    uint32_t mLength = kMaxSteps;
    uint32_t mCurrentStep = kMaxSteps - 1;
    int32_t mEnvelopeMode = 0;
    float mRatchet = 1.0f;
    int mBlockSize = 0;
    float mPreviousPhase = 0.0f;  ///< last step phase of the previous block
    SmootherSRL mGateSmoother;
    SmootherLPF mDryWetSmoother;
    SmootherLPF mShapeSmoother;
    BlockBufferArray mScratch;
    std::size_t mSliceLength = 0;
};

} // namespace Norvane::dsp
