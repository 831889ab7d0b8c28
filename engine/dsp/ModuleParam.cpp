#include "engine/dsp/ModuleParam.h"

#include <cmath>
#include <utility>

namespace Norvane::dsp {

namespace {

using Norvane::MappingTools::PotardMappingHolder;

// Clamps to [0, 1]; NaN becomes 0, as the holder does.
inline float ClampUnit(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// Exact comparison in which a NaN on either side never counts as a difference.
inline bool Differs(float a, float b) noexcept
{
    return a < b || a > b;
}

} // namespace

// The holder's default is the linear mapping over [0, 1] that plain and stepped parameters carry.
ModuleParam::ModuleParam() = default;

ModuleParam::ModuleParam(std::string name, int32_t kind, float min, float max, float curve)
    : mRange(min, max, static_cast<unsigned>(kind), curve, 0.5f),
      mName(std::move(name)),
      mKind(kind),
      mMin(min),
      mMax(max),
      mPlain(min)
{
}

ModuleParam ModuleParam::InitNamed(std::string name)
{
    ModuleParam param;
    param.mName = std::move(name);
    return param;
}

ModuleParam ModuleParam::InitStepped(std::string name, uint32_t n, float first, float step)
{
    ModuleParam param;
    param.mName = std::move(name);
    param.mKind = kKindStepped;
    param.mNumSteps = static_cast<float>(n);
    param.mStep = step;
    param.mMin = first;
    param.mMax = static_cast<float>(n - 1) * step + first;
    param.mPlain = first;
    return param;
}

void ModuleParam::Configure(int32_t kind, float min, float max, float a, float b, bool inverted)
{
    // Build the mapping first so that a refused kind leaves the parameter as it was.
    PotardMappingHolder range(min, max, static_cast<unsigned>(kind), a, b);
    range.SetFlipped(inverted);
    mRange = std::move(range);
    mKind = kind;
    mMin = min;
    mMax = max;
    mPlain = min;
    mNormalized = 0.0f;
    mDirty = kBothValid;
}

float ModuleParam::GetNormalized() noexcept
{
    if (mDirty == kNormalizedStale)
    {
        if (mKind == kKindPlain)
        {
            mNormalized = mPlain;
        }
        else if (mKind == kKindStepped)
        {
            // A single-valued stepped parameter has no span; it sits at 0 rather than 0/0.
            const float span = mMax - mMin;
            if (span == 0.0f)
                mNormalized = 0.0f;
            else
                mNormalized = mStep < 0.0f ? (mMax - mPlain) / span : (mPlain - mMin) / span;
        }
        else
        {
            mNormalized = mRange.MapInverse(mPlain);
        }
        mDirty = kBothValid;
    }
    return mNormalized;
}

float ModuleParam::GetPlain() noexcept
{
    if (mDirty == kPlainStale)
    {
        mPlain = NormalizedToPlain(mNormalized);
        mDirty = kBothValid;
    }
    return mPlain;
}

float ModuleParam::NormalizedToPlain(float normalized) const noexcept
{
    if (mKind == kKindPlain)
        return normalized;
    if (mKind == kKindStepped)
    {
        const float index = std::floor(normalized * mNumSteps);
        const float offset = std::fmin(index * std::fabs(mStep), mMax - mMin);
        return mStep >= 0.0f ? mMin + offset : mMax - offset;
    }
    return mRange.MapForward(normalized);
}

void ModuleParam::NormalizedToPlainBlock(float* dst, const float* src, uint32_t n) const noexcept
{
    if (mKind == kKindPlain)
    {
        if (dst != src)
            for (uint32_t k = 0; k < n; ++k)
                dst[k] = src[k];
        return;
    }
    if (mKind == kKindStepped)
    {
        for (uint32_t k = 0; k < n; ++k)
            dst[k] = NormalizedToPlain(src[k]);
        return;
    }
    const bool flipped = mRange.IsFlipped();
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = ClampUnit(flipped ? 1.0f - src[k] : src[k]);
    mRange.GetMapping().MapBlock(dst, n);
    if (!mRange.IsAbsolute())
    {
        const float min = mRange.GetMin();
        const float scale = mRange.GetMax() - min;
        for (uint32_t k = 0; k < n; ++k)
            dst[k] = dst[k] * scale + min;
    }
}

bool ModuleParam::IsInputModulated(const ProcessContext& context, uint32_t input) noexcept
{
    if (input >= context.mNumInputs || context.mInputs == nullptr)
        return false;
    const float* channel = context.mInputs[input];
    return channel != nullptr && channel[-1] != 0.0f;
}

float ModuleParam::GetModulatedValue(const ProcessContext& context, uint32_t input) noexcept
{
    if (!IsInputModulated(context, input))
        return GetPlain();
    return NormalizedToPlain(ClampUnit(GetNormalized() + context.mInputs[input][0]));
}

void ModuleParam::GetModulatedBlock(const ProcessContext& context, uint32_t input, float* out) noexcept
{
    const uint32_t n = context.mNumSamples;
    if (!IsInputModulated(context, input))
    {
        const float plain = GetPlain();
        for (uint32_t k = 0; k < n; ++k)
            out[k] = plain;
        return;
    }
    const float base = GetNormalized();
    const float* modulation = context.mInputs[input];
    for (uint32_t k = 0; k < n; ++k)
        out[k] = ClampUnit(base + modulation[k]);
    NormalizedToPlainBlock(out, out, n);
}

bool ModuleParam::WriteNormalized(float value, bool alreadyChanged) noexcept
{
    const bool changed = alreadyChanged || Differs(value, GetNormalized());
    mNormalized = value;
    mDirty = kPlainStale;
    return changed;
}

bool ModuleParam::WritePlain(float value, bool alreadyChanged) noexcept
{
    const bool changed = alreadyChanged || Differs(value, GetPlain());
    mPlain = value;
    mDirty = kNormalizedStale;
    return changed;
}

} // namespace Norvane::dsp
