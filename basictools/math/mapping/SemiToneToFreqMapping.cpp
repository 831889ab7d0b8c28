#include "basictools/math/mapping/SemiToneToFreqMapping.h"

#include <cmath>

namespace Norvane::MappingTools {

SemiToneToFreqMapping::SemiToneToFreqMapping(float baseFrequency, float stepCount)
    : mBaseFrequency(baseFrequency)
    , mSpan(stepCount - 1.0f)
    , mOneTwelfth(1.0f / 12.0f)
    , mInvBaseFrequency(1.0f / baseFrequency)
    , mInvSpan(1.0f / (stepCount - 1.0f))
{
}

float SemiToneToFreqMapping::Map(float x) const
{
    return mBaseFrequency * std::exp2(x * mSpan * mOneTwelfth);
}

float SemiToneToFreqMapping::Unmap(float v) const
{
    return mInvSpan * 12.0f * std::log2(v * mInvBaseFrequency);
}

} // namespace Norvane::MappingTools
