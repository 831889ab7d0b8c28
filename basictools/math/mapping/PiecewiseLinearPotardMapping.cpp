#include "basictools/math/mapping/PiecewiseLinearPotardMapping.h"

#include <algorithm>

namespace Norvane::MappingTools {

float PiecewiseLinearPotardMapping::Map(float x) const
{
    const float a = mKneeValue;
    if (x >= 0.75f)
        return a + (x - 0.75f) * 4.0f * (1.0f - a);
    return x * 1.3333334f * a;
}

float PiecewiseLinearPotardMapping::Unmap(float v) const
{
    const float a = mKneeValue;
    const float x = v >= a ? 0.75f + 0.25f * (v - a) / (1.0f - a) : 0.75f * v / a;
    return std::clamp(x, 0.0f, 1.0f);
}

} // namespace Norvane::MappingTools
