// TolvanEnv: the envelope of the emulated voice module (two per voice).
//
// The product's ADSR with the module's time ranges (attack 3.8 ms to 5 s, decay and release
// 6.96 ms to 30 s, exponential knobs), its modelled decay (a fast logistic drop in the first
// 6.96 ms), release (a short hold in the first 4.7 ms) and per-voice drift: with drift d the attack
// peaks at 1 - 0.15 d, the sustain sits at 1 - 0.18 d of its level and then creeps up (levels above
// 0.85) or sags (below 0.6) with time. Release follows the decay ("ReleaseLink" on), soft retrigger.
//
// The voice drives it through "TolvanGateIn" (14): a note-on always retriggers the inner gate; a
// note-off keeps the inner gate on for 9 more blocks before the release starts, so a new note
// within those blocks retriggers without a release. "Drift" (15) and "DriftDispAmount" (16) set the
// drift.
// Threading and real time: as dsp::ADSR.
#pragma once

#include "engine/tolvan/generators/ADSR.h"

#include <cstdint>
#include <string>

namespace Norvane::Processor {

class TolvanEnv : public ADSR
{
public:
    enum Param : uint32_t
    {
        kTolvanGateIn = kNumADSRParams,
        kDrift,
        kDriftDispAmount,
    };
    static constexpr uint32_t kNumParams = kDriftDispAmount + 1;
    /// Blocks between a note-off and the start of the release.
    static constexpr uint32_t kReleaseDelayBlocks = 9;

    explicit TolvanEnv(std::string name);

    bool UpdateParameters(dsp::ProcessContext& context) override;

    float GetAttackPeak() const noexcept { return mAttackPeak; }
    float GetSustainScale() const noexcept { return mSustainScale; }

protected:
    float AttackValue() noexcept override;
    float AttackPositionForLevel() noexcept override;
    float DecayValue(float sustain) noexcept override;
    void RenderDecaySteps(float* out, const float* sustain, uint32_t steps) noexcept override;
    float SustainValue(float sustain) noexcept override;
    float ReleaseValue(float startLevel) noexcept override;
    void RenderReleaseSteps(float* out, uint32_t steps) noexcept override;

private:
    uint32_t mGateOffBlocks = 0;
    float mDrift = 0.0f;
    float mAttackPeak = 1.0f;
    float mSustainScale = 1.0f;
    // The decay's blend weight depends only on the decay time: kept for the time it was worked out
    // for, so that the power is taken once per change rather than once per sample.
    float mBlendDecaySeconds = -1.0f;
    float mDecayBlend = 1.0f;

    void UpdateDecayBlend(float decaySeconds) noexcept;
    /// The release level at a stage position, with the hold's time span (the decay time, at least
    /// 4.7 ms) and the long-release fade worked out.
    float ReleaseLevel(float position, float startLevel, float holdSpan, float longFade) const noexcept;
    static float ReleaseLongFade(float decaySeconds) noexcept;
};

} // namespace Norvane::Processor
