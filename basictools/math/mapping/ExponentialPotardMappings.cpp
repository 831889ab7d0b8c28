#include "basictools/math/mapping/ExponentialPotardMappings.h"

#include "basictools/math/mapping/CephesVectorMath.h"

#include <cmath>

namespace Norvane::MappingTools {

namespace {

template <typename ExpFn>
inline float BipolarExpShape(float x, float steepness, float scale, ExpFn exp)
{
    if (x > 0.5f)
        return ((exp((2.0f * x - 1.0f) * steepness) - 1.0f) * scale + 1.0f) / 2.0f;
    return (1.0f - (exp((1.0f - 2.0f * x) * steepness) - 1.0f) * scale) / 2.0f;
}

inline float ScalarExp(float x) { return std::exp(x); }

} // namespace

ExponentialPotardMapping::ExponentialPotardMapping(float steepness)
    : mSteepness(steepness), mScale(1.0f / (std::exp(steepness) - 1.0f))
{
}

float ExponentialPotardMapping::Map(float x) const { return (std::exp(mSteepness * x) - 1.0f) * mScale; }

float ExponentialPotardMapping::Unmap(float v) const { return std::log(v / mScale + 1.0f) / mSteepness; }

void ExponentialPotardMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
        for (unsigned lane = 0; lane < 4; ++lane)
            values[i + lane] = (cephes::Exp(mSteepness * values[i + lane]) - 1.0f) * mScale;
}

float BipolarExpPotardMapping::Map(float x) const { return BipolarExpShape(x, mSteepness, mScale, ScalarExp); }

float BipolarExpPotardMapping::Unmap(float v) const
{
    if (v > 0.5f)
        return (std::log((2.0f * v - 1.0f) / mScale + 1.0f) / mSteepness + 1.0f) / 2.0f;
    return (1.0f - std::log((1.0f - 2.0f * v) / mScale + 1.0f) / mSteepness) / 2.0f;
}

void BipolarExpPotardMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
        for (unsigned lane = 0; lane < 4; ++lane)
            values[i + lane] = BipolarExpShape(values[i + lane], mSteepness, mScale, cephes::Exp);
}

} // namespace Norvane::MappingTools
