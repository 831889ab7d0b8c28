#include "engine/tolvan/generators/TolvanEnv.h"

#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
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

#if defined(__SSE2__) || defined(_M_X64)
// dsp::FastExp on four lanes, operation for operation (the same clamps, truncations and rational
// correction), so that a block computed four at a time equals the scalar one bit for bit. The bit
// pattern always lies below 2^31, so the signed conversion suffices; a NaN lane gives the pattern
// 0, as the scalar conversion's low 32 bits do.
inline __m128 FastExp4(__m128 x) noexcept
{
    const __m128 p = _mm_mul_ps(_mm_set1_ps(1.44269502f), x);
    __m128 clipped = _mm_max_ps(_mm_set1_ps(-126.0f), p); // -126 > p ? -126 : p
    clipped = _mm_min_ps(_mm_set1_ps(127.0f), clipped);   // 127 < c ? 127 : c
    const __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(clipped));
    const __m128 negativeOne = _mm_and_ps(_mm_cmplt_ps(p, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128 z = _mm_add_ps(_mm_sub_ps(clipped, whole), negativeOne);
    const __m128 correction = _mm_div_ps(_mm_set1_ps(27.7280235f), _mm_sub_ps(_mm_set1_ps(4.84252548f), z));
    const __m128 sum = _mm_sub_ps(_mm_add_ps(_mm_add_ps(clipped, _mm_set1_ps(121.274055f)), correction),
                                  _mm_mul_ps(_mm_set1_ps(1.49012911f), z));
    const __m128 pattern = _mm_mul_ps(_mm_set1_ps(8388608.0f), sum);
    const __m128 bits = _mm_castsi128_ps(_mm_cvttps_epi32(pattern));
    return _mm_andnot_ps(_mm_cmpunord_ps(pattern, pattern), bits);
}

// Clamp01 on four lanes: x > 0 ? min(x, 1) : 0 (NaN gives 0).
inline __m128 Clamp01x4(__m128 x) noexcept
{
    return _mm_and_ps(_mm_cmpgt_ps(x, _mm_setzero_ps()), _mm_min_ps(x, _mm_set1_ps(1.0f)));
}
#define NORVANE_TOLVANENV_SSE2 1
#endif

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
    uint32_t first = 0;
#if NORVANE_TOLVANENV_SSE2
    if (dropOver && denominator != 0.0f)
    {
        // Four steps at a time; the positions still advance one addition at a time.
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 curves = _mm_set1_ps(curve);
        const __m128 denominators = _mm_set1_ps(denominator);
        const __m128 blends = _mm_set1_ps(blend);
        const __m128 peaks = _mm_set1_ps(peak);
        const __m128 scales = _mm_set1_ps(sustainScale);
        for (; first + 4 <= steps; first += 4)
        {
            alignas(16) float positions[4];
            for (uint32_t k = 0; k < 4; ++k)
            {
                positions[k] = position;
                position += increment;
            }
            const __m128 p = _mm_load_ps(positions);
            const __m128 curved = _mm_div_ps(_mm_sub_ps(FastExp4(_mm_mul_ps(curves, p)), one), denominators);
            const __m128 level = _mm_mul_ps(_mm_loadu_ps(sustain + first), scales);
            const __m128 rest = _mm_sub_ps(one, curved);
            const __m128 shaped = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_setzero_ps(), rest), blends), rest);
            _mm_storeu_ps(out + first, Clamp01x4(_mm_add_ps(_mm_mul_ps(shaped, _mm_sub_ps(peaks, level)), level)));
        }
    }
#endif
    for (uint32_t i = first; i < steps; ++i)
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
