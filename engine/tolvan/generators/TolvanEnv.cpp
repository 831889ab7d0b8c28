#include "engine/tolvan/generators/TolvanEnv.h"

#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Norvane::Processor {

namespace {

constexpr int32_t kExponentialKind = 4;
constexpr float kShortestDecay = 0.00696f; // seconds: the modelled logistic drop lasts this long

inline float Clamp01(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

std::vector<dsp::ModuleParam> MakeTolvanParams()
{
    return {dsp::ModuleParam::InitNamed("TolvanGateIn"), dsp::ModuleParam::InitNamed("Drift"),
            dsp::ModuleParam::InitNamed("DriftDispAmount")};
}

} // namespace

TolvanEnv::TolvanEnv(std::string name) : ADSR(std::move(name), MakeTolvanParams())
{
    MarkParamChanged(kTolvanGateIn);
    MarkParamChanged(kDrift);
    MarkParamChanged(kDriftDispAmount);
    ConfigureParam(kAttack, kExponentialKind, 0.0038f, 5.0f, 3.0f, 0.5f, false);
    ConfigureParam(kDecay, kExponentialKind, kShortestDecay, 30.0f, 5.0f, 0.5f, false);
    ConfigureParam(kRelease, kExponentialKind, kShortestDecay, 30.0f, 5.0f, 0.5f, false);
    SetPlainValue(kAttackCurve, -1.5f);
    SetPlainValue(kDecayCurve, -8.2f);
    SetPlainValue(kHardRetrig, 0.0f);
    SetNormalizedValue(kReleaseLink, 1.0f);
}

bool TolvanEnv::UpdateParameters(dsp::ProcessContext& context)
{
    const bool innerGateOn = mParams[kGateIn].GetNormalized() > 0.5f;
    if (IsParamChanged(kTolvanGateIn))
    {
        if (mParams[kTolvanGateIn].GetNormalized() > 0.5f)
        {
            // Note on: the inner gate is pulsed so that a retrigger is seen while it is still on.
            SetNormalizedValue(kGateIn, 0.0f);
            SetNormalizedValue(kGateIn, 1.0f);
        }
        else if (innerGateOn)
        {
            mGateOffBlocks = 0; // note off: the release waits
        }
        else
        {
            SetNormalizedValue(kGateIn, 1.0f);
            SetNormalizedValue(kGateIn, 0.0f);
        }
    }
    else if (mParams[kTolvanGateIn].GetNormalized() < 0.5f && innerGateOn)
    {
        if (++mGateOffBlocks >= kReleaseDelayBlocks)
            SetNormalizedValue(kGateIn, 0.0f);
    }

    if (IsParamChanged(kDrift) || IsParamChanged(kDriftDispAmount))
    {
        mDrift = mParams[kDriftDispAmount].GetNormalized() * mParams[kDrift].GetNormalized();
        mAttackPeak = 1.0f - 0.15f * mDrift;
        mSustainScale = 1.0f - 0.18f * mDrift;
    }
    return ADSR::UpdateParameters(context);
}

float TolvanEnv::AttackValue() noexcept
{
    return mAttackPeak * ADSR::AttackValue();
}

float TolvanEnv::AttackPositionForLevel() noexcept
{
    const float value = mValue;
    mValue = value / mAttackPeak;
    const float position = ADSR::AttackPositionForLevel();
    mValue = value;
    return position;
}

float TolvanEnv::DecayValue(float sustain) noexcept
{
    const float level = sustain * mSustainScale;
    const float curved = Shape(mDecayCurve, mDecayCurveDenominator, mStagePosition);
    const float decaySeconds = mParams[kDecay].GetPlain();
    // Time into the decay in units of the shortest decay: a fast logistic drop within that window.
    const float e = decaySeconds * mStagePosition / std::min(decaySeconds, kShortestDecay);
    const float drop = e < 1.0f ? 1.3159858f / (std::exp(-1.1520581f + 14.616343f * e) + 1.0f) : 0.0f;
    UpdateDecayBlend(decaySeconds);
    const float blend = mDecayBlend;
    return ((drop - (1.0f - curved)) * blend + (1.0f - curved)) * (mAttackPeak - level) + level;
}

void TolvanEnv::UpdateDecayBlend(float decaySeconds) noexcept
{
    if (decaySeconds != mBlendDecaySeconds)
    {
        mBlendDecaySeconds = decaySeconds;
        mDecayBlend = decaySeconds > 0.0095f ? std::pow(1000.0f * decaySeconds - 8.5f, -1.1f) : 1.0f;
    }
}

void TolvanEnv::RenderDecaySteps(float* out, const float* sustain, uint32_t steps) noexcept
{
    // DecayValue's arithmetic with the block's constants in locals. Once the logistic drop is over
    // (it is, for the whole block, when it is over at the first step: the time into the decay only
    // grows) the loop leaves it out.
    const float decaySeconds = mParams[kDecay].GetPlain();
    UpdateDecayBlend(decaySeconds);
    const float blend = mDecayBlend;
    const float shortest = std::min(decaySeconds, kShortestDecay);
    const float curve = mDecayCurve;
    const float denominator = mDecayCurveDenominator;
    const float increment = mDecayIncrement;
    const float sustainScale = mSustainScale;
    const float peak = mAttackPeak;
    float position = mStagePosition;
    const bool dropOver = !(decaySeconds * position / shortest < 1.0f) && increment >= 0.0f;
    for (uint32_t i = 0; i < steps; ++i)
    {
        const float level = sustain[i] * sustainScale;
        const float curved = Shape(curve, denominator, position);
        float drop = 0.0f;
        if (!dropOver)
        {
            const float e = decaySeconds * position / shortest;
            drop = e < 1.0f ? 1.3159858f / (std::exp(-1.1520581f + 14.616343f * e) + 1.0f) : 0.0f;
        }
        out[i] = Clamp01(((drop - (1.0f - curved)) * blend + (1.0f - curved)) * (peak - level) + level);
        position += increment;
    }
    mStagePosition = position;
}

float TolvanEnv::SustainValue(float sustain) noexcept
{
    const float base = sustain * mSustainScale;
    float result;
    if (sustain > 0.85f)
    {
        // High levels creep up by (x - 0.85) × drift / 1.8 per second.
        result = base + (sustain - 0.85f) * mDrift * (0.5555556f / mSampleRate) * static_cast<float>(mSustainSamples);
    }
    else
    {
        // Low levels sag by drift / 30 per second, fading out between 0.6 and 0.85.
        const float seconds = static_cast<float>(mSustainSamples) / mSampleRate;
        result = base - (1.0f - Clamp01(4.0f * (sustain - 0.6f))) * mDrift * 0.033333335f * seconds;
    }
    return Clamp01(result);
}

float TolvanEnv::ReleaseValue(float startLevel) noexcept
{
    if (startLevel <= 0.0f)
        return 0.0f;
    const float decaySeconds = mParams[kDecay].GetPlain();
    const float ms = mStagePosition * std::max(decaySeconds, 0.0047f) * 1000.0f;
    const float longFade = Clamp01(1.0f - (decaySeconds - 5.0f) * 0.023809524f);
    // About 1 for the first milliseconds, 0 from 4.7 ms: a short hold at the start of the release.
    const float hold = ms < 4.7f ? 1.0883968f * std::pow(std::exp(-10.77648f + 1.0757527f * ms) + 1.0f, -4060.4038f) : 0.0f;
    const float curved = Shape(mReleaseCurve, mReleaseCurveDenominator, mStagePosition);
    return (((1.0f - hold) * (1.0f - curved) + hold) * longFade + (1.0f - longFade) * (1.0f - curved)) * startLevel;
}

} // namespace Norvane::Processor
