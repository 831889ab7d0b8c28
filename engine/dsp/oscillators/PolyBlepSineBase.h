// PolyBlepSineBase<1>: the sine core, sin(2 pi x phase) of a phase bundle (inputs 0 to 4, see
// PolyBlepPhaseGenBase).
//
// A sine has no step of its own; only hard-sync restarts make one. With "AAOn" and "HSSlave" both
// on, each restart the bundle reports is smoothed with a value-step residual and a slope-step
// residual (the jump from the pre-restart value and slope to those at "HSPhase0"). The increment is
// taken per sample with "FMOn" and from the block's first sample otherwise, as in the saw and
// square cores.
//
// Audio thread: UpdateParameters and Process allocate nothing and never throw; blocks are multiples
// of 4 samples.
#pragma once

#include "engine/dsp/UnitModule.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

template <int NumLanes>
class PolyBlepSineBase : public UnitModule
{
    static_assert(NumLanes == 1, "only the single-lane sine core is built");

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

    explicit PolyBlepSineBase(std::string name);

    void Init(float sampleRate, int blockSize) override;
    /// Forgets the latched restart step.
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    float restartPhase = -1.0f;
    float restartPhaseLanes[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    int blockSize = 0;
    float restartSin = 0.0f;
    float restartCos = 0.0f;
    float pendingStep = 0.0f;
    float pendingSlope = 0.0f;
    float lastStep = 0.0f;
    float lastSlope = 0.0f;
    bool isOn = false;
    bool hsSlave = false;
    bool aaOn = false;
    bool fmOn = false;
    bool syncCorrection = false;
};

extern template class PolyBlepSineBase<1>;

} // namespace Norvane::dsp
