#include "basictools/math/mapping/HarmonicMapping.h"

namespace Norvane::MappingTools {

namespace {

inline float HarmonicShape(float x, float n)
{
    if (x < 0.5f)
        return 1.0f / (2.0f * x * (1.0f - n) + n);
    if (x == 0.5f)
        return 1.0f;
    return (2.0f * x - 1.0f) * (n - 1.0f) + 1.0f;
}

} // namespace

float HarmonicMapping::Map(float x) const { return HarmonicShape(x, mLargestRatio); }

float HarmonicMapping::Unmap(float v) const
{
    const float n = mLargestRatio;
    if (v < 1.0f)
        return 0.5f * (1.0f / v - n) / (1.0f - n);
    if (v == 1.0f)
        return 0.5f;
    return 0.5f * (v - 1.0f) / (n - 1.0f) + 0.5f;
}

void HarmonicMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
        for (unsigned lane = 0; lane < 4; ++lane)
            values[i + lane] = HarmonicShape(values[i + lane], mLargestRatio);
}

} // namespace Norvane::MappingTools
