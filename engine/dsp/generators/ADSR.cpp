#include "engine/dsp/generators/ADSR.h"

#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace Norvane::dsp {

namespace {

constexpr int32_t kLinearKind = 1;
constexpr float kStraightCurveLimit = 0.01f;

inline float Clamp01(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

} // namespace

std::vector<ModuleParam> ADSR::MakeParams(const std::vector<ModuleParam>& extra)
{
    std::vector<ModuleParam> params;
    params.reserve(kNumADSRParams + extra.size());
    params.push_back(ModuleParam::InitNamed("Attack"));
    params.emplace_back("AttackCurve", kLinearKind, -20.0f, 20.0f, 0.0f);
    params.push_back(ModuleParam::InitNamed("Decay"));
    params.emplace_back("DecayCurve", kLinearKind, -20.0f, 20.0f, 0.0f);
    params.push_back(ModuleParam::InitNamed("Sustain"));
    params.push_back(ModuleParam::InitNamed("Release"));
    params.emplace_back("ReleaseCurve", kLinearKind, -20.0f, 20.0f, 0.0f);
    params.push_back(ModuleParam::InitStepped("ReleaseLink", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("ADRMode"));
    params.push_back(ModuleParam::InitNamed("HardRetrig"));
    params.push_back(ModuleParam::InitNamed("GateIn"));
    params.push_back(ModuleParam::InitNamed("ControlRate"));
    params.push_back(ModuleParam::InitStepped("OutState", 5, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("OutStatePhase"));
    params.insert(params.end(), extra.begin(), extra.end());
    return params;
}

ADSR::ADSR(std::string name) : ADSR(std::move(name), 7, {})
{
}

ADSR::ADSR(std::string name, uint32_t numInputs, const std::vector<ModuleParam>& extraParams)
    : UnitModule(std::move(name), numInputs, 1, MakeParams(extraParams))
{
    SetPlainValue(kReleaseCurve, -5.0f);
    SetPlainValue(kControlRate, 0.0f);
    SetNormalizedValue(kHardRetrig, 1.0f);
}

void ADSR::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    mSustainSmoother.mStepLength = 1;
    mSustainSmoother.mSampleRate = sampleRate;
    mSustainSmoother.UpdateCoefficients();
    mSustainSmoother.SetRampLength(static_cast<uint32_t>(blockSize));
    mSustainBuffer.Allocate(blockSize);
}

void ADSR::Reset(bool)
{
    mStage = kIdle;
    mStagePosition = 0.0f;
    mValue = 0.0f;
    mParams[kOutState].WritePlain(0.0f, false);
    mParams[kOutStatePhase].WritePlain(0.0f, false);
    mSustainSmoother.Reset(mParams[kSustain].GetPlain());
}

float ADSR::AttackIncrement(float seconds) const noexcept
{
    const float samples = seconds * mSampleRate;
    return samples == 0.0f ? 1.0f : 1.0f / samples;
}

float ADSR::DecayIncrement(float seconds) const noexcept
{
    return 1.0f / (seconds * mSampleRate);
}

float ADSR::ReleaseIncrement(float seconds) const noexcept
{
    return DecayIncrement(seconds);
}

void ADSR::UpdateSustain(float level, uint32_t blockSize) noexcept
{
    mSustainSmoother.SetTarget(level);
    mSustainSmoother.RenderBlock(SustainBuffer(), blockSize);
}

float ADSR::AttackValue() noexcept
{
    return Shape(mAttackCurve, mAttackCurveDenominator, mStagePosition);
}

float ADSR::AttackPositionForLevel() noexcept
{
    if (mAttackCurveDenominator == 0.0f)
        return mValue;
    return FastLn(mAttackCurveDenominator * mValue + 1.0f) / mAttackCurve;
}

float ADSR::DecayValue(float sustain) noexcept
{
    return 1.0f - (1.0f - sustain) * Shape(mDecayCurve, mDecayCurveDenominator, mStagePosition);
}

float ADSR::SustainValue(float sustain) noexcept
{
    return sustain;
}

float ADSR::ReleaseValue(float startLevel) noexcept
{
    return startLevel - Shape(mReleaseCurve, mReleaseCurveDenominator, mStagePosition) * startLevel;
}

void ADSR::ReadCurve(const ProcessContext& context, uint32_t param, CurveCache& cache, float& curve,
                     float& denominator) noexcept
{
    const float value = mParams[param].GetModulatedValue(context, param);
    const auto bits = std::bit_cast<uint32_t>(value);
    if (!cache.valid || bits != cache.valueBits)
    {
        float c = value;
        if (c > -kStraightCurveLimit && c < kStraightCurveLimit)
            c = 0.0f;
        cache.curve = c;
        cache.denominator = FastExp(c) - 1.0f;
        cache.valueBits = bits;
        cache.valid = true;
    }
    curve = cache.curve;
    denominator = cache.denominator;
}

template <typename Compute>
float ADSR::CachedIncrement(IncrementCache& cache, float seconds, Compute compute) noexcept
{
    const auto secondsBits = std::bit_cast<uint32_t>(seconds);
    const auto rateBits = std::bit_cast<uint32_t>(mSampleRate);
    if (!cache.valid || secondsBits != cache.secondsBits || rateBits != cache.rateBits)
    {
        cache.increment = compute(seconds);
        cache.secondsBits = secondsBits;
        cache.rateBits = rateBits;
        cache.valid = true;
    }
    return cache.increment;
}

bool ADSR::UpdateParameters(ProcessContext& context)
{
    mAttackIncrement = CachedIncrement(mAttackCache, mParams[kAttack].GetModulatedValue(context, kAttack),
                                       [this](float seconds) { return AttackIncrement(seconds); });
    ReadCurve(context, kAttackCurve, mAttackCurveCache, mAttackCurve, mAttackCurveDenominator);
    mDecayIncrement = CachedIncrement(mDecayCache, mParams[kDecay].GetModulatedValue(context, kDecay),
                                      [this](float seconds) { return DecayIncrement(seconds); });
    ReadCurve(context, kDecayCurve, mDecayCurveCache, mDecayCurve, mDecayCurveDenominator);

    mReleaseIncrement = mDecayIncrement;
    mReleaseCurve = mDecayCurve;
    mReleaseCurveDenominator = mDecayCurveDenominator;
    if (mParams[kReleaseLink].GetPlain() <= 0.5f)
    {
        mReleaseIncrement = CachedIncrement(mReleaseCache, mParams[kRelease].GetModulatedValue(context, kRelease),
                                            [this](float seconds) { return ReleaseIncrement(seconds); });
        ReadCurve(context, kReleaseCurve, mReleaseCurveCache, mReleaseCurve, mReleaseCurveDenominator);
    }

    if (IsParamChanged(kADRMode))
    {
        mAdrMode = mParams[kADRMode].GetNormalized() > 0.5f;
        if (mAdrMode && mStage == kSustainStage)
            mStage = kReleaseStage;
        if (mParams[kGateIn].GetPlain() <= 0.5f && mStage != kIdle)
            mStage = kReleaseStage;
    }
    if (IsParamChanged(kHardRetrig))
        mHardRetrig = mParams[kHardRetrig].GetNormalized() > 0.5f;
    if (IsParamChanged(kGateIn))
    {
        if (mParams[kGateIn].GetPlain() > 0.5f)
        {
            // Without hard retrigger the attack resumes from the present level: no jump.
            mStagePosition = mHardRetrig ? 0.0f : AttackPositionForLevel();
            mStage = kAttackStage;
        }
        else if (!mAdrMode)
        {
            if (mStage != kIdle)
                mStage = kReleaseStage;
            mStagePosition = 0.0f;
        }
    }
    if (IsParamChanged(kControlRate))
        mControlRate = mParams[kControlRate].GetNormalized() > 0.5f;

    if (mControlRate)
    {
        const auto blockSize = static_cast<float>(context.mNumSamples);
        mAttackIncrement *= blockSize;
        mDecayIncrement *= blockSize;
        mReleaseIncrement *= blockSize;
        mStepsPerBlock = 1;
    }
    else
    {
        mStepsPerBlock = context.mNumSamples;
    }
    return true;
}

bool ADSR::Process(ProcessContext& context)
{
    const auto steps = static_cast<float>(mStepsPerBlock);
    bool stageEnds = false;
    int32_t timeInput = -1;
    switch (mStage)
    {
    case kAttackStage:
        stageEnds = steps * mAttackIncrement + mStagePosition >= 1.0f;
        timeInput = kAttack;
        break;
    case kDecayStage:
        stageEnds = steps * mDecayIncrement + mStagePosition >= 1.0f;
        timeInput = kDecay;
        break;
    case kReleaseStage:
        stageEnds = steps * mReleaseIncrement + mStagePosition >= 1.0f;
        timeInput = kRelease;
        break;
    default:
        break;
    }

    UpdateSustain(mParams[kSustain].GetModulatedValue(context, kSustain), context.mNumSamples);

    const bool timeModulated =
        timeInput >= 0 && ModuleParam::IsInputModulated(context, static_cast<uint32_t>(timeInput));
    float* out = context.mOutputs[0];
    if (stageEnds || mControlRate || timeModulated)
        RenderStepByStep(out);
    else
        RenderOneStage(out);

    mParams[kOutState].WritePlain(static_cast<float>(mStage), false);
    mParams[kOutStatePhase].WritePlain(mStagePosition, false);
    return true;
}

void ADSR::RenderOneStage(float* out) noexcept
{
    const uint32_t steps = mStepsPerBlock;
    const float* sustain = SustainBuffer();
    switch (mStage)
    {
    case kAttackStage:
        for (uint32_t i = 0; i < steps; ++i)
        {
            out[i] = Clamp01(AttackValue());
            mStagePosition += mAttackIncrement;
        }
        mLastLevel = out[steps - 1];
        break;
    case kDecayStage:
        RenderDecaySteps(out, sustain, steps);
        mLastLevel = out[steps - 1];
        break;
    case kSustainStage:
        if (mTracksSustain)
        {
            for (uint32_t i = 0; i < steps; ++i)
            {
                out[i] = SustainValue(sustain[i]);
                ++mSustainSamples;
            }
        }
        else
        {
            std::copy_n(sustain, steps, out);
        }
        mLastLevel = out[steps - 1];
        break;
    case kReleaseStage:
        RenderReleaseSteps(out, steps);
        break;
    default:
        std::fill_n(out, steps, 0.0f);
        break;
    }
    mStagePosition = Clamp01(mStagePosition);
    mValue = out[steps - 1];
}

void ADSR::RenderDecaySteps(float* out, const float* sustain, uint32_t steps) noexcept
{
    for (uint32_t i = 0; i < steps; ++i)
    {
        out[i] = Clamp01(DecayValue(sustain[i]));
        mStagePosition += mDecayIncrement;
    }
}

void ADSR::RenderReleaseSteps(float* out, uint32_t steps) noexcept
{
    for (uint32_t i = 0; i < steps; ++i)
    {
        out[i] = ReleaseValue(mLastLevel);
        mStagePosition += mReleaseIncrement;
    }
}

void ADSR::RenderStepByStep(float* out) noexcept
{
    const float* sustain = SustainBuffer();
    for (uint32_t i = 0; i < mStepsPerBlock; ++i)
    {
        float value = 0.0f;
        switch (mStage)
        {
        case kAttackStage:
            if (mAttackIncrement >= 1.0f)
            {
                // Shorter than one step: full level at once.
                value = 1.0f;
                mLastLevel = 1.0f;
                mStage = kDecayStage;
                mStagePosition = 0.0f;
                break;
            }
            value = AttackValue();
            mLastLevel = value;
            mStagePosition += mAttackIncrement;
            if (mStagePosition >= 1.0f)
            {
                mStage = kDecayStage;
                mStagePosition = 0.0f;
            }
            break;
        case kDecayStage:
            value = DecayValue(sustain[i]);
            mLastLevel = value;
            mStagePosition += mDecayIncrement;
            if (mStagePosition >= 1.0f)
            {
                mStagePosition = 0.0f;
                mSustainSamples = 0;
                mStage = mAdrMode ? kReleaseStage : kSustainStage;
            }
            break;
        case kSustainStage:
            value = mTracksSustain ? SustainValue(sustain[i]) : sustain[i];
            if (mTracksSustain)
                ++mSustainSamples;
            mLastLevel = value;
            break;
        case kReleaseStage:
            value = ReleaseValue(mLastLevel);
            mStagePosition += mReleaseIncrement;
            if (mStagePosition >= 1.0f)
            {
                mStage = kIdle;
                mStagePosition = 0.0f;
            }
            break;
        default:
            break;
        }
        value = Clamp01(value);
        out[i] = value;
        mValue = value;
    }
}

} // namespace Norvane::dsp
