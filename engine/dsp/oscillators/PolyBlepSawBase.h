// PolyBlepSawBase<1>: the anti-aliased saw core.
//
// Reads a phase bundle (inputs 0 to 4, see PolyBlepPhaseGenBase) and writes a saw rising with the
// phase, 2 x phase - 1, with the band-limited step residual subtracted around every wrap ("AAOn").
// With "HSSlave" on it also smooths the hard-sync restarts the bundle reports: each is treated as a
// jump from the predicted pre-restart phase (O for the one ahead, S for the one behind) down to
// "HSPhase0", together with the own wraps just before and after such a restart. "FMOn" takes the
// increment per sample; otherwise the block's first increment serves the whole block.
//
// Audio thread: UpdateParameters and Process allocate nothing and never throw; blocks are multiples
// of 4 samples and at most the prepared block size.
#pragma once

#include "engine/dsp/oscillators/PolyBlepJumpCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

template <int NumLanes>
class PolyBlepSawBase : public PolyBlepJumpCore
{
    static_assert(NumLanes == 1, "only the single-lane saw core is built");

public:
    static constexpr uint32_t kNumParams = 5;
    enum ParamIndex : uint32_t
    {
        kOn = 0,
        kHSSlave = 1,
        kHSPhase0 = 2,
        kAAOn = 3,
        kFMOn = 4,
    };
    static constexpr uint32_t kNumInputs = 5;
    static constexpr uint32_t kNumOutputs = 1;

    explicit PolyBlepSawBase(std::string name);

    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    void ProcessFree(const float* phaseIn, const float* incrementIn, float* out, uint32_t n) const noexcept;
    void ProcessSynced(const ProcessContext& context, float* out, uint32_t n) noexcept;

    float restartPhaseLanes[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

extern template class PolyBlepSawBase<1>;

} // namespace Norvane::dsp
