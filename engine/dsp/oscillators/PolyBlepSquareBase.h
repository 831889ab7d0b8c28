// PolyBlepSquareBase<1>: the anti-aliased pulse core.
//
// Reads a phase bundle (inputs 0 to 4, see PolyBlepPhaseGenBase) and writes +1 while the phase is
// below the pulse width and -1 from there to the wrap, with the band-limited step residual
// subtracted around the rising edge (the wrap) and the falling edge ("AAOn"). The pulse width is
// "PulseWidth", or per sample from input 5 with "PWMOn"; both are clamped to [0, 1]. With "HSSlave"
// on, hard-sync restarts reported by the bundle are smoothed as jumps to the value at "HSPhase0",
// together with the own edges just before and after each restart. "FMOn" as for the saw core.
//
// Audio thread: UpdateParameters and Process allocate nothing and never throw; blocks are multiples
// of 4 samples and at most the prepared block size.
#pragma once

#include "engine/dsp/oscillators/PolyBlepJumpCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

template <int NumLanes>
class PolyBlepSquareBase : public PolyBlepJumpCore
{
    static_assert(NumLanes == 1, "only the single-lane square core is built");

public:
    static constexpr uint32_t kNumParams = 7;
    enum ParamIndex : uint32_t
    {
        kOn = 0,
        kHSSlave = 1,
        kHSPhase0 = 2,
        kAAOn = 3,
        kPulseWidth = 4,
        kPWMOn = 5,
        kFMOn = 6,
    };
    static constexpr uint32_t kNumInputs = 6;
    static constexpr uint32_t kNumOutputs = 1;

    explicit PolyBlepSquareBase(std::string name);

    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    /// The pulse width of sample i, clamped.
    float WidthAt(const float* widthIn, uint32_t i) const noexcept
    {
        return widthIn != nullptr ? (widthIn[i] < 0.0f ? 0.0f : (widthIn[i] > 1.0f ? 1.0f : widthIn[i])) : pulseWidth;
    }
    void ProcessFree(const float* phaseIn, const float* incrementIn, const float* widthIn, float* out,
                     uint32_t n) const noexcept;
    void ProcessSynced(const ProcessContext& context, const float* widthIn, float* out, uint32_t n) noexcept;

    float pulseWidth = -1.0f;          ///< w, clamped
    float restartComplement = 0.0f;    ///< 1 - H
    float widthComplement = 0.0f;      ///< 1 - w
    float edgeOffset = 0.0f;           ///< K = WrapPhase(H - w)
    float edgeOffsetComplement = 0.0f; ///< 1 - K
    bool restartBelowWidth = false;    ///< H < w
    bool pwmOn = false;
};

extern template class PolyBlepSquareBase<1>;

} // namespace Norvane::dsp
