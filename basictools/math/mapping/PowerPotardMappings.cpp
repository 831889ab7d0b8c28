#include "basictools/math/mapping/PowerPotardMappings.h"

#include "basictools/math/mapping/CephesVectorMath.h"

#include <cmath>

namespace Norvane::MappingTools {

namespace {

// The shape around the centre c; `pow` is std::pow for the scalar path, the Cephes power for blocks.
template <typename PowFn>
inline float VariableCenterShape(float x, float power, float center, PowFn pow)
{
    if (x > center)
        return center + (1.0f - center) * (1.0f - pow(1.0f - (x - center) / (1.0f - center), power));
    return center * pow(x / center, power);
}

inline float ScalarPow(float x, float p) { return std::pow(x, p); }

} // namespace

float PolynomialPotardMapping::Map(float x) const { return std::pow(x, mPower); }

float PolynomialPotardMapping::Unmap(float v) const { return std::pow(v, 1.0f / mPower); }

void PolynomialPotardMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
        for (unsigned lane = 0; lane < 4; ++lane)
            values[i + lane] = cephes::Pow(values[i + lane], mPower);
}

float InvPolynomialPotardMapping::Map(float x) const { return 1.0f - std::pow(1.0f - x, mPower); }

float InvPolynomialPotardMapping::Unmap(float v) const { return 1.0f - std::pow(1.0f - v, 1.0f / mPower); }

void InvPolynomialPotardMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
        for (unsigned lane = 0; lane < 4; ++lane)
            values[i + lane] = 1.0f - cephes::Pow(1.0f - values[i + lane], mPower);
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
    return VariableCenterShape(x, mPower, mCenter, ScalarPow);
}

float BipolarVariableCenterInvPowPotardMapping::Unmap(float v) const
{
    return VariableCenterShape(v, 1.0f / mPower, mCenter, ScalarPow);
}

void BipolarVariableCenterInvPowPotardMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
        for (unsigned lane = 0; lane < 4; ++lane)
            values[i + lane] = VariableCenterShape(values[i + lane], mPower, mCenter, cephes::Pow);
}

} // namespace Norvane::MappingTools
