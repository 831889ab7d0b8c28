#include "engine/effects/tape/SpaceEchoSmoother.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

double SpaceEchoSmootherLPFDouble::Next()
{
    if (std::abs(mValue - mTarget) >= mThreshold)
        mValue += (mTarget - mValue) * mCoefficient;
    else
        mValue = mTarget;
    return mValue;
}

void SpaceEchoSmootherLPFDouble::SetTarget(double target)
{
    if (target == mTarget)
        return;
    mTarget = target;
    // The first step, computed but not taken, becomes the snap distance of this glide.
    const double firstStep = std::abs(mValue - target) >= mThreshold ? mValue + (target - mValue) * mCoefficient : target;
    mThreshold = std::max(std::abs(firstStep - mValue), kMinThreshold);
}

void SpaceEchoSmootherLPFDouble::Init()
{
    const double r = std::exp(-5.0 * mStepsPerCall / (mSampleRate * mTime));
    mCoefficient = 1.0 - r;
}

} // namespace Norvane::dsp
