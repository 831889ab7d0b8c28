#include "basictools/math/mapping/PowerPotardMappings.h"

#include "basictools/math/mapping/CephesVectorMath.h"

#include <cmath>

namespace Norvane::MappingTools {

namespace {

inline float VariableCenterShape(float x, float power, float center)
{
    if (x > center)
        return center + (1.0f - center) * (1.0f - std::pow(1.0f - (x - center) / (1.0f - center), power));
    return center * std::pow(x / center, power);
}

} // namespace

float PolynomialPotardMapping::Map(float x) const { return std::pow(x, mPower); }

float PolynomialPotardMapping::Unmap(float v) const { return std::pow(v, 1.0f / mPower); }

void PolynomialPotardMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
        cephes::Pow4(values + i, mPower);
}

float InvPolynomialPotardMapping::Map(float x) const { return 1.0f - std::pow(1.0f - x, mPower); }

float InvPolynomialPotardMapping::Unmap(float v) const { return 1.0f - std::pow(1.0f - v, 1.0f / mPower); }

void InvPolynomialPotardMapping::MapBlock(float* values, unsigned count) const
{
    const float power = mPower;
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
    {
        float quad[4];
        for (unsigned lane = 0; lane < 4; ++lane)
            quad[lane] = 1.0f - values[i + lane];
        cephes::Pow4(quad, power);
        for (unsigned lane = 0; lane < 4; ++lane)
            values[i + lane] = 1.0f - quad[lane];
    }
}

float BipolarPolynomialPotardMapping::Map(float x) const
{
    const float centred = 2.0f * x - 1.0f;
    float shaped = std::pow(std::fabs(centred), mPower);
    if (centred < 0.0f)
        shaped = -shaped;
    return (shaped + 1.0f) / 2.0f;
}

float BipolarPolynomialPotardMapping::Unmap(float v) const
{
    const float centred = 2.0f * v - 1.0f;
    float shaped = std::pow(std::fabs(centred), 1.0f / mPower);
    if (centred < 0.0f)
        shaped = -shaped;
    return (shaped + 1.0f) / 2.0f;
}

float BipolarVariableCenterInvPowPotardMapping::Map(float x) const
{
    return VariableCenterShape(x, mPower, mCenter);
}

float BipolarVariableCenterInvPowPotardMapping::Unmap(float v) const
{
    return VariableCenterShape(v, 1.0f / mPower, mCenter);
}

void BipolarVariableCenterInvPowPotardMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
#if NORVANE_MAPPING_SSE2
    // Written with intrinsics: the compiler will not turn the two-sided shape into selects.
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 center = _mm_set1_ps(mCenter);
    const __m128 upperWidth = _mm_sub_ps(one, center);
    const __m128 power = _mm_set1_ps(mPower);
    for (unsigned i = 0; i < wholeQuads; i += 4)
    {
        const __m128 x = _mm_loadu_ps(values + i);
        const __m128 upper = _mm_cmpgt_ps(x, center);
        const __m128 base = cephes::Select4(
            upper, _mm_sub_ps(one, _mm_div_ps(_mm_sub_ps(x, center), upperWidth)), _mm_div_ps(x, center));
        const __m128 shaped = cephes::Pow4(base, power);
        const __m128 result = cephes::Select4(upper, _mm_add_ps(center, _mm_mul_ps(upperWidth, _mm_sub_ps(one, shaped))),
                                              _mm_mul_ps(center, shaped));
        _mm_storeu_ps(values + i, result);
    }
#else
    for (unsigned i = 0; i < wholeQuads; ++i)
    {
        const float x = values[i];
        const float c = mCenter;
        if (x > c)
            values[i] = c + (1.0f - c) * (1.0f - cephes::Pow(1.0f - (x - c) / (1.0f - c), mPower));
        else
            values[i] = c * cephes::Pow(x / c, mPower);
    }
#endif
}

} // namespace Norvane::MappingTools
