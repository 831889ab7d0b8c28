// ModFunction<72, 1>: the modulator slots' function modulator, a FunctionGenerator<72, 1> that can
// also act as an envelope: with "EnvMode" on and "Mode" 0 (one-shot) a held gate stops at the sustain
// point ("SustainPoint", 1-based) or loops between "LoopStartPoint" and the sustain point
// ("LoopOn"); releasing the gate jumps to the sustain point's position and the segment after it
// starts from the curve value there. The output then passes a one-pole low-pass smoother
// ("LPFSmoothTime", 0.00001 to 4 s) that jumps to the first output after a restart.
//
// Parameters (392): the generator's 387, then "LoopOn", "SustainPoint", "LoopStartPoint",
// "EnvMode", "LPFSmoothTime". As constructed: "Mode" plain 0.5 (read as one-shot), "Scale" linear
// 0 to 1 at 1, "RateUnSynced" exponential 0.025 to 50 Hz at 0.025, the five-type rate selection,
// no hold of the last active point, and the points keep their own last position.
//
// Threading and real time: as FunctionGenerator.
#pragma once

#include "engine/dsp/SmootherLPF.h"
#include "engine/voices/modulation/FunctionGenerator.h"

#include <cstdint>
#include <string>

namespace Norvane::engine {

template <uint32_t N, uint32_t Channels>
class ModFunction;

template <>
class ModFunction<72, 1> : public Norvane::dsp::FunctionGenerator<72, 1>
{
    using Base = Norvane::dsp::FunctionGenerator<72, 1>;

public:
    enum ModParam : uint32_t
    {
        kLoopOn = Base::kNumParams,
        kSustainPoint,
        kLoopStartPoint,
        kEnvMode,
        kLPFSmoothTime,
    };
    static constexpr uint32_t kNumParams = kLPFSmoothTime + 1;

    explicit ModFunction(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(Norvane::dsp::ProcessContext& context) override;
    void ResetState(bool full) override;
    bool Render(Norvane::dsp::ProcessContext& context) override;

    bool IsEnvelopeActive() const noexcept { return mEnvActive; }
    bool IsReleased() const noexcept { return mReleased; }
    float GetEnvPosition() const noexcept { return mEnvPosition; }

private:
    /// Position of point k of the list; 0 when there is none.
    float PointPosition(int64_t k) const noexcept;
    /// The phase accumulator in force (synced or free).
    double& Accumulator() noexcept { return mSynced ? mSyncPhase : mFreePhase; }
    void ConfigureLpfStep() noexcept;

    bool mEnvActive = false;
    bool mReleased = false;
    float mReleaseStartValue = 0.0f;
    float mEnvPosition = 0.0f;
    bool mLpfReset = true;
    float mBlockSeconds = 0.0f;
    Norvane::dsp::SmootherLPF mLpf;
};

} // namespace Norvane::engine
