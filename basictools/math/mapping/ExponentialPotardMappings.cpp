#include "basictools/math/mapping/ExponentialPotardMappings.h"

#include "basictools/math/mapping/CephesVectorMath.h"

#include <cmath>

namespace Norvane::MappingTools {

namespace {

} // namespace

ExponentialPotardMapping::ExponentialPotardMapping(float steepness)
    : mSteepness(steepness), mScale(1.0f / (std::exp(steepness) - 1.0f))
{
}

float ExponentialPotardMapping::Map(float x) const { return (std::exp(mSteepness * x) - 1.0f) * mScale; }

float ExponentialPotardMapping::Unmap(float v) const { return std::log(v / mScale + 1.0f) / mSteepness; }

void ExponentialPotardMapping::MapBlock(float* values, unsigned count) const
{
    // Locals, so the compiler knows the block does not alias the curve's fields.
    const float steepness = mSteepness;
    const float scale = mScale;
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
    {
        float quad[4];
        for (unsigned lane = 0; lane < 4; ++lane)
            quad[lane] = steepness * values[i + lane];
        cephes::Exp4(quad);
        for (unsigned lane = 0; lane < 4; ++lane)
            values[i + lane] = (quad[lane] - 1.0f) * scale;
    }
}

float BipolarExpPotardMapping::Map(float x) const
{
    if (x > 0.5f)
        return ((std::exp((2.0f * x - 1.0f) * mSteepness) - 1.0f) * mScale + 1.0f) / 2.0f;
    return (1.0f - (std::exp((1.0f - 2.0f * x) * mSteepness) - 1.0f) * mScale) / 2.0f;
}

float BipolarExpPotardMapping::Unmap(float v) const
{
    if (v > 0.5f)
        return (std::log((2.0f * v - 1.0f) / mScale + 1.0f) / mSteepness + 1.0f) / 2.0f;
    return (1.0f - std::log((1.0f - 2.0f * v) / mScale + 1.0f) / mSteepness) / 2.0f;
}

void BipolarExpPotardMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
#if NORVANE_MAPPING_SSE2
    // Written with intrinsics: the compiler will not turn the two-sided shape into selects.
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 steepness = _mm_set1_ps(mSteepness);
    const __m128 scale = _mm_set1_ps(mScale);
    for (unsigned i = 0; i < wholeQuads; i += 4)
    {
        const __m128 x = _mm_loadu_ps(values + i);
        const __m128 upper = _mm_cmpgt_ps(x, half);
        const __m128 twoX = _mm_add_ps(x, x);
        const __m128 distance = cephes::Select4(upper, _mm_sub_ps(twoX, one), _mm_sub_ps(one, twoX));
        const __m128 offset = _mm_mul_ps(_mm_sub_ps(cephes::Exp4(_mm_mul_ps(distance, steepness)), one), scale);
        const __m128 result = cephes::Select4(upper, _mm_add_ps(offset, one), _mm_sub_ps(one, offset));
        _mm_storeu_ps(values + i, _mm_mul_ps(result, half));
    }
#else
    for (unsigned i = 0; i < wholeQuads; ++i)
    {
        const float x = values[i];
        if (x > 0.5f)
            values[i] = ((cephes::Exp((2.0f * x - 1.0f) * mSteepness) - 1.0f) * mScale + 1.0f) / 2.0f;
        else
            values[i] = (1.0f - (cephes::Exp((1.0f - 2.0f * x) * mSteepness) - 1.0f) * mScale) / 2.0f;
    }
#endif
}

} // namespace Norvane::MappingTools
