#include "engine/tolvan/generators/TolvanEnv.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

#include <cstdint>
#include <cstring>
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
#define NORVANE_TOLVANENV_SSE2 1

// Four lanes (SSE2) or eight (AVX2, chosen at run time): the same operations on either width, so
// both give the same bits.
using V4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
using V8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));

#define NORVANE_ENV_INLINE [[gnu::always_inline]] inline

// The lane helpers are always inlined, so passing eight-lane vectors by value changes no ABI (g++
// reports it at the end of the file, hence no pop).
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename V>
NORVANE_ENV_INLINE V Splat(float x) noexcept
{
    V v;
    for (std::size_t k = 0; k < sizeof(V) / sizeof(float); ++k)
        v[k] = x;
    return v;
}

template <typename V>
NORVANE_ENV_INLINE V Load(const float* p) noexcept
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
NORVANE_ENV_INLINE void Store(float* p, V v) noexcept
{
    std::memcpy(p, &v, sizeof v);
}

// dsp::FastExp on every lane, operation for operation (the same clamps, truncations and rational
// correction), so that a block computed in lanes equals the scalar one bit for bit. The bit pattern
// always lies below 2^31, so the signed conversion suffices; a NaN lane gives the pattern 0, as the
// scalar conversion's low 32 bits do. With kInRange the caller knows that every lane's 1.44269502 x
// lies within [-126, 127] (no NaN either), where the clamps and the NaN choice change nothing.
template <typename V, typename I, bool kInRange = false>
NORVANE_ENV_INLINE V FastExpLanes(V x) noexcept
{
    const V p = Splat<V>(1.44269502f) * x;
    V clipped = p;
    if constexpr (!kInRange)
    {
        const V low = Splat<V>(-126.0f);
        const V high = Splat<V>(127.0f);
        clipped = low > p ? low : p;
        clipped = high < clipped ? high : clipped;
    }
    const V whole = __builtin_convertvector(__builtin_convertvector(clipped, I), V);
    const V negativeOne = p < Splat<V>(0.0f) ? Splat<V>(1.0f) : Splat<V>(0.0f);
    const V z = (clipped - whole) + negativeOne;
    const V correction = Splat<V>(27.7280235f) / (Splat<V>(4.84252548f) - z);
    const V sum = ((clipped + Splat<V>(121.274055f)) + correction) - Splat<V>(1.49012911f) * z;
    const V pattern = Splat<V>(8388608.0f) * sum;
    const V bits = reinterpret_cast<V>(__builtin_convertvector(pattern, I));
    if constexpr (kInRange)
        return bits;
    return pattern == pattern ? bits : Splat<V>(0.0f);
}

// Clamp01 on every lane: x > 0 ? min(x, 1) : 0 (NaN gives 0).
template <typename V>
NORVANE_ENV_INLINE V Clamp01Lanes(V x) noexcept
{
    const V one = Splat<V>(1.0f);
    return x > Splat<V>(0.0f) ? (x < one ? x : one) : Splat<V>(0.0f);
}

// The stage positions of one group of lanes, advanced one addition at a time as the steps do.
template <typename V>
NORVANE_ENV_INLINE V NextPositionsStepwise(float& position, float increment) noexcept
{
    V p;
    for (std::size_t k = 0; k < sizeof(V) / sizeof(float); ++k)
    {
        p[k] = position;
        position += increment;
    }
    return p;
}

// The stage positions of groups of lanes without the chain of additions. Inside one binade
// [2^e, 2^(e+1)) the position is a multiple of its spacing u = 2^(e-23), so each rounded addition of
// the increment d adds the same multiple r of u (d rounded to the spacing) as long as the exact sum
// stays below 2^(e+1), unless d lies exactly halfway between two multiples (then the rounding
// depends on the position's parity). So a run of positions inside the binade is p + k × r, every
// one exact, and only the position after each group is a real addition. Groups that leave the
// binade, ties, positions near zero or outside the normal range and non-positive or non-finite
// increments take the additions.
template <typename V>
class StagePositions
{
public:
    static constexpr uint32_t kWidth = sizeof(V) / sizeof(float);

    NORVANE_ENV_INLINE V Next(float& position, float increment) noexcept
    {
        if (mGroupsLeft == 0 && !Begin(position, increment))
            return NextPositionsStepwise<V>(position, increment);
        const V p = mStart + mIndices * mStep;
        mIndices += Splat<V>(static_cast<float>(kWidth));
        --mGroupsLeft;
        position = p[kWidth - 1] + increment;
        return p;
    }

private:
    static constexpr uint32_t kMaxGroups = (1u << 20) / kWidth; // keeps the indices exact

    // Starts a run at the position: the whole groups whose steps all stay inside its binade.
    NORVANE_ENV_INLINE bool Begin(float start, float increment) noexcept
    {
        if (!(start >= 0x1p-100f && start <= 0x1p100f && increment > 0.0f && increment <= 0x1p100f))
            return false;
        uint32_t bits;
        std::memcpy(&bits, &start, sizeof bits);
        bits &= 0x7F800000u;
        float binadeStart;
        std::memcpy(&binadeStart, &bits, sizeof binadeStart);
        const float binadeEnd = 2.0f * binadeStart;
        const float step = (start + increment) - start;
        if (std::fabs(increment - step) == binadeStart * 0x1p-24f)
            return false; // a tie
        const float room = step > 0.0f ? (binadeEnd - start) / step : 0x1p30f;
        uint32_t groups = room < static_cast<float>(kMaxGroups * kWidth) ? static_cast<uint32_t>(room) / kWidth : kMaxGroups;
        // The exact sums of the run's steps lie below binadeEnd when the rounded last of them does
        // (rounding is monotonic and binadeEnd is a float).
        while (groups > 0 &&
               !((start + static_cast<float>(groups * kWidth - 2) * step) + increment < binadeEnd))
            --groups;
        mStart = Splat<V>(start);
        mStep = Splat<V>(step);
        for (uint32_t k = 0; k < kWidth; ++k)
            mIndices[k] = static_cast<float>(k);
        mGroupsLeft = groups;
        return groups > 0;
    }

    V mStart{};
    V mStep{};
    V mIndices{}; // the step numbers of the next group's lanes in the run
    uint32_t mGroupsLeft = 0;
};

struct DecayLaneSettings
{
    float curve;
    float denominator;
    float blend;
    float peak;
    float sustainScale;
    float increment;
};

// The decay past the logistic drop (a non-straight curve) for steps [first, last), whole groups of
// lanes; returns the first step not done. kExpInRange: see FastExpLanes.
template <typename V, typename I, bool kExpInRange>
NORVANE_ENV_INLINE uint32_t DecayLanes(const DecayLaneSettings& s, float* out, const float* sustain, uint32_t first,
                                       uint32_t last, float& position) noexcept
{
    constexpr uint32_t kWidth = sizeof(V) / sizeof(float);
    const V one = Splat<V>(1.0f);
    const V curves = Splat<V>(s.curve);
    const V denominators = Splat<V>(s.denominator);
    const V blends = Splat<V>(s.blend);
    const V peaks = Splat<V>(s.peak);
    const V scales = Splat<V>(s.sustainScale);
    StagePositions<V> positions;
    for (; first + kWidth <= last; first += kWidth)
    {
        const V p = positions.Next(position, s.increment);
        const V curved = (FastExpLanes<V, I, kExpInRange>(curves * p) - one) / denominators;
        const V level = Load<V>(sustain + first) * scales;
        const V rest = one - curved;
        const V shaped = (Splat<V>(0.0f) - rest) * blends + rest;
        Store(out + first, Clamp01Lanes(shaped * (peaks - level) + level));
    }
    return first;
}

uint32_t DecayLanes4(const DecayLaneSettings& s, float* out, const float* sustain, uint32_t first, uint32_t last,
                     float& position, bool expInRange) noexcept
{
    return expInRange ? DecayLanes<V4, I4, true>(s, out, sustain, first, last, position)
                      : DecayLanes<V4, I4, false>(s, out, sustain, first, last, position);
}

__attribute__((target("avx2"))) uint32_t DecayLanes8(const DecayLaneSettings& s, float* out, const float* sustain,
                                                     uint32_t first, uint32_t last, float& position,
                                                     bool expInRange) noexcept
{
    return expInRange ? DecayLanes<V8, I8, true>(s, out, sustain, first, last, position)
                      : DecayLanes<V8, I8, false>(s, out, sustain, first, last, position);
}

struct ReleaseLaneSettings
{
    float curve;
    float denominator;
    float longFade;
    float startLevel;
    float increment;
};

// The release past its hold (hold 0 in the step's expression) for steps [first, last), whole
// groups of lanes; returns the first step not done.
template <typename V, typename I>
NORVANE_ENV_INLINE uint32_t ReleaseLanes(const ReleaseLaneSettings& s, float* out, uint32_t first, uint32_t last,
                                         float& position) noexcept
{
    constexpr uint32_t kWidth = sizeof(V) / sizeof(float);
    const V one = Splat<V>(1.0f);
    const V zero = Splat<V>(0.0f);
    const V curves = Splat<V>(s.curve);
    const V denominators = Splat<V>(s.denominator);
    const V fades = Splat<V>(s.longFade);
    const V fadeRest = Splat<V>(1.0f - s.longFade);
    const V start = Splat<V>(s.startLevel);
    const bool straight = s.denominator == 0.0f;
    StagePositions<V> positions;
    for (; first + kWidth <= last; first += kWidth)
    {
        const V p = positions.Next(position, s.increment);
        const V curved = straight ? p : (FastExpLanes<V, I>(curves * p) - one) / denominators;
        const V rest = one - curved;
        // ((1 - hold) × rest + hold) × longFade + (1 - longFade) × rest, with hold 0.
        Store(out + first, (((one - zero) * rest + zero) * fades + fadeRest * rest) * start);
    }
    return first;
}

uint32_t ReleaseLanes4(const ReleaseLaneSettings& s, float* out, uint32_t first, uint32_t last, float& position) noexcept
{
    return ReleaseLanes<V4, I4>(s, out, first, last, position);
}

__attribute__((target("avx2"))) uint32_t ReleaseLanes8(const ReleaseLaneSettings& s, float* out, uint32_t first,
                                                       uint32_t last, float& position) noexcept
{
    return ReleaseLanes<V8, I8>(s, out, first, last, position);
}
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
        // Whole groups of lanes; the positions still advance one addition at a time.
        const DecayLaneSettings lanes{curve, denominator, blend, peak, sustainScale, increment};
        // When the block stays inside the stage (the sum below is at most 1) every position of it
        // lies in [0, 1.1) whatever the roundings, so with |curve| <= 40 the exponential's scaled
        // argument stays far inside [-126, 127].
        const bool expInRange = position >= 0.0f && steps <= (1u << 20) &&
                                static_cast<float>(steps) * increment + position <= 1.0f && std::fabs(curve) <= 40.0f;
        if (dsp::UseAvx2())
            first = DecayLanes8(lanes, out, sustain, first, steps, position, expInRange);
        first = DecayLanes4(lanes, out, sustain, first, steps, position, expInRange);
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
    return ReleaseLevel(mStagePosition, startLevel, std::max(decaySeconds, 0.0047f), ReleaseLongFade(decaySeconds));
}

float TolvanEnv::ReleaseLongFade(float decaySeconds) noexcept
{
    return Clamp01(1.0f - (decaySeconds - 5.0f) * 0.023809524f);
}

float TolvanEnv::ReleaseLevel(float position, float startLevel, float holdSpan, float longFade) const noexcept
{
    const float ms = position * holdSpan * 1000.0f;
    // About 1 for the first milliseconds, 0 from 4.7 ms: a short hold at the start of the release.
    const float hold = ms < 4.7f ? 1.0883968f * std::pow(std::exp(-10.77648f + 1.0757527f * ms) + 1.0f, -4060.4038f) : 0.0f;
    const float curved = Shape(mReleaseCurve, mReleaseCurveDenominator, position);
    return (((1.0f - hold) * (1.0f - curved) + hold) * longFade + (1.0f - longFade) * (1.0f - curved)) * startLevel;
}

void TolvanEnv::RenderReleaseSteps(float* out, uint32_t steps) noexcept
{
    // ReleaseValue's arithmetic with the block's constants in locals. Once the hold is over (the
    // time into the release only grows) the rest of the block runs in lanes.
    const float startLevel = mLastLevel;
    const float increment = mReleaseIncrement;
    float position = mStagePosition;
    uint32_t i = 0;
    if (!(startLevel <= 0.0f))
    {
        const float decaySeconds = mParams[kDecay].GetPlain();
        const float holdSpan = std::max(decaySeconds, 0.0047f);
        const float longFade = ReleaseLongFade(decaySeconds);
        for (; i < steps; ++i)
        {
            if (!(position * holdSpan * 1000.0f < 4.7f) && increment >= 0.0f)
                break;
            out[i] = ReleaseLevel(position, startLevel, holdSpan, longFade);
            position += increment;
        }
#if NORVANE_TOLVANENV_SSE2
        const ReleaseLaneSettings lanes{mReleaseCurve, mReleaseCurveDenominator, longFade, startLevel, increment};
        if (dsp::UseAvx2())
            i = ReleaseLanes8(lanes, out, i, steps, position);
        i = ReleaseLanes4(lanes, out, i, steps, position);
#endif
        for (; i < steps; ++i)
        {
            out[i] = ReleaseLevel(position, startLevel, holdSpan, longFade);
            position += increment;
        }
    }
    for (; i < steps; ++i)
    {
        out[i] = 0.0f;
        position += increment;
    }
    mStagePosition = position;
}

} // namespace Norvane::Processor
