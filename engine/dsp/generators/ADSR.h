// ADSR: the generic envelope of the DSP library (attack, decay, sustain, release), driven by its
// "GateIn" parameter; base of the DADSR of the modulator slots and of the product's envelopes.
//
// Stages: 0 idle, 1 attack, 2 decay, 3 sustain, 4 release; the output is the level in [0, 1] per
// sample (one value per block at control rate). Each timed stage follows the shape
// S(p) = (e^(c p) - 1) / (e^c - 1) of its curvature c over the stage position p (a straight line for
// |c| < 0.01), computed with FastExp. The first seven parameters are modulated, once per block, by
// inputs 0-6. The sustain level is smoothed (10 ms, one-block line then a low-pass). A gate-on
// restarts the attack, from 0 with "HardRetrig", otherwise from the present level; in ADR mode the
// decay runs into the release and the gate's end is ignored.
//
// The product's envelope base (Norvane::Processor::ADSR) derives from this class and switches on
// sustain tracking: its sustain stage then calls the virtual SustainValue and counts the samples
// spent in sustain. The shape operations are virtual so that a derived envelope can model its own.
//
// Threading and real time: as UnitModule. Init allocates; UpdateParameters and Process neither
// allocate nor throw.
#pragma once

#include "engine/dsp/FastMath.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/UnitModule.h"
#include "engine/dsp/generators/OwnedBlockBuffers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::dsp {

class ADSR : public UnitModule
{
public:
    enum Param : uint32_t
    {
        kAttack = 0,
        kAttackCurve,
        kDecay,
        kDecayCurve,
        kSustain,
        kRelease,
        kReleaseCurve,
        kReleaseLink,
        kADRMode,
        kHardRetrig,
        kGateIn,
        kControlRate,
        kOutState,
        kOutStatePhase,
        kNumADSRParams
    };
    static constexpr uint32_t kNumParams = kNumADSRParams;

    enum Stage : int32_t
    {
        kIdle = 0,
        kAttackStage,
        kDecayStage,
        kSustainStage,
        kReleaseStage
    };

    /// 7 inputs, 1 output.
    explicit ADSR(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    int32_t GetStage() const noexcept { return mStage; }
    float GetStagePosition() const noexcept { return mStagePosition; }
    float GetValue() const noexcept { return mValue; }

    /// S(p) for curvature c with denominator FastExp(c) - 1 (inline: the envelopes' per-step loops
    /// call it for every step).
    static float Shape(float curve, float denominator, float position) noexcept
    {
        if (denominator == 0.0f)
            return position;
        return (FastExp(curve * position) - 1.0f) / denominator;
    }

protected:
    /// For envelopes that add parameters after the 14 (and possibly more inputs).
    ADSR(std::string name, uint32_t numInputs, const std::vector<ModuleParam>& extraParams);

    virtual float AttackIncrement(float seconds) const noexcept;
    virtual float DecayIncrement(float seconds) const noexcept;
    virtual void UpdateSustain(float level, uint32_t blockSize) noexcept;
    virtual float ReleaseIncrement(float seconds) const noexcept;
    virtual float AttackValue() noexcept;
    virtual float AttackPositionForLevel() noexcept;
    virtual float DecayValue(float sustain) noexcept;
    /// A whole block inside the decay stage: out[i] = Clamp01(DecayValue(sustain[i])), the stage
    /// position advancing by the decay increment after each step. The default calls DecayValue step
    /// by step; a derived envelope may override it to hoist its per-block work out of the loop.
    virtual void RenderDecaySteps(float* out, const float* sustain, uint32_t steps) noexcept;
    /// Sustain level of one sample; used only with sustain tracking on.
    virtual float SustainValue(float sustain) noexcept;
    virtual float ReleaseValue(float startLevel) noexcept;
    /// A whole block inside the release stage: out[i] = ReleaseValue(mLastLevel), the stage position
    /// advancing by the release increment after each step. The default calls ReleaseValue step by
    /// step; a derived envelope may override it to hoist its per-block work out of the loop.
    virtual void RenderReleaseSteps(float* out, uint32_t steps) noexcept;

    float* SustainBuffer() const noexcept { return mSustainBuffer.Get(0); }

    float mSampleRate = 0.0f;
    bool mControlRate = false;
    int32_t mStage = kIdle;
    float mStagePosition = 0.0f;
    float mValue = 0.0f;
    uint32_t mSustainSamples = 0;     ///< samples spent in sustain (with sustain tracking)
    OwnedBlockBuffers<1> mSustainBuffer;
    SmootherInterpLPF mSustainSmoother;
    bool mAdrMode = false;
    float mLastLevel = 0.0f;          ///< the level the release starts from
    float mAttackIncrement = 0.0f;
    float mDecayIncrement = 0.0f;
    float mReleaseIncrement = 0.0f;
    float mAttackCurve = 0.0f;
    float mAttackCurveDenominator = 0.0f;
    float mDecayCurve = 0.0f;
    float mDecayCurveDenominator = 0.0f;
    float mReleaseCurve = 0.0f;
    float mReleaseCurveDenominator = 0.0f;
    uint32_t mStepsPerBlock = 1;
    bool mHardRetrig = true;
    bool mTracksSustain = false;      ///< set by the product's envelope base

private:
    static std::vector<ModuleParam> MakeParams(const std::vector<ModuleParam>& extra);
    void RenderOneStage(float* out) noexcept;
    void RenderStepByStep(float* out) noexcept;

    // The increments and curve denominators of the last block, with the values they were worked out
    // from (compared bit for bit), so that unchanged times and curves skip the divisions and
    // exponentials. The increments are taken to depend on the time and the sample rate only.
    struct IncrementCache
    {
        uint32_t secondsBits = 0;
        uint32_t rateBits = 0;
        float increment = 0.0f;
        bool valid = false;
    };
    struct CurveCache
    {
        uint32_t valueBits = 0;
        float curve = 0.0f;
        float denominator = 0.0f;
        bool valid = false;
    };
    IncrementCache mAttackCache;
    IncrementCache mDecayCache;
    IncrementCache mReleaseCache;
    CurveCache mAttackCurveCache;
    CurveCache mDecayCurveCache;
    CurveCache mReleaseCurveCache;
    template <typename Compute>
    float CachedIncrement(IncrementCache& cache, float seconds, Compute compute) noexcept;
    void ReadCurve(const ProcessContext& context, uint32_t param, CurveCache& cache, float& curve,
                   float& denominator) noexcept;
};

} // namespace Norvane::dsp
