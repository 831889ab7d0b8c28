#include "basictools/math/mapping/InversePotardMapping.h"

#include "basictools/stlutils/CException.h"

namespace Norvane::MappingTools {

InversePotardMapping::InversePotardMapping(float lo, float hi)
    : mLo(lo), mInvHi(1.0f / hi), mHi(hi), mInvLo(1.0f / lo)
{
    const bool bothPositive = lo > 0.0f && hi > 0.0f;
    const bool bothNegative = lo < 0.0f && hi < 0.0f;
    if (!bothPositive && !bothNegative)
        NORVANE_THROW("Inverse Mapping range should not cross 0 value");
    if (!(lo < hi))
        NORVANE_THROW("Max value must be bigger than min value");
}

float InversePotardMapping::Map(float x) const
{
    return (1.0f / (x * (mInvLo - mInvHi) + mInvHi) - mLo) / (mHi - mLo);
}

float InversePotardMapping::Unmap(float v) const
{
    return (1.0f / (v * (mHi - mLo) + mLo) - mInvHi) / (mInvLo - mInvHi);
}

} // namespace Norvane::MappingTools
