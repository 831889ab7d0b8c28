#include "engine/dsp/SmootherInterpLPF.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {
int32_t LastRampIndex(uint32_t rampLength) noexcept
{
    return static_cast<int32_t>(rampLength) - 1;
}
} // namespace

void SmootherInterpLPF::SetRampLength(uint32_t rampLength) noexcept
{
    mRampLength = std::max<uint32_t>(rampLength, 1);
    mInvRampLength = 1.0 / mRampLength;
}

float SmootherInterpLPF::Next()
{
    if (mRampIndex < LastRampIndex(mRampLength))
    {
        mRampIndex += 1;
        mRampValue += mRampIncrement;
    }
    else
    {
        mRampValue = mTarget;
    }
    const double step = (mRampValue - mCurrent) * mCoeff;
    if (std::abs(step) >= mSnap)
        mCurrent += step;
    else
        mCurrent = mRampValue;
    return static_cast<float>(mCurrent);
}

void SmootherInterpLPF::SetTarget(float target)
{
    if (static_cast<double>(target) == mRampValue)
        return;
    mTarget = target;
    mRampIndex = 0;
    mRampIncrement = (mTarget - mRampValue) * mInvRampLength;
    mSnap = SnapThreshold(mTarget);
}

void SmootherInterpLPF::SetCurrentAndTarget(float current, float target)
{
    mCurrent = current;
    mRampValue = current;
    if (current == target)
    {
        mTarget = current;
        mRampIndex = LastRampIndex(mRampLength);
        mRampIncrement = 0.0;
        return;
    }
    mTarget = target;
    mRampIndex = 0;
    mRampIncrement = (mTarget - mRampValue) * mInvRampLength;
    mSnap = SnapThreshold(mTarget);
}

void SmootherInterpLPF::Reset(float value)
{
    mRampIndex = LastRampIndex(mRampLength);
    mRampIncrement = 0.0;
    mRampValue = value;
    mTarget = value;
    mCurrent = value;
}

void SmootherInterpLPF::RenderBlock(float* out, uint32_t n)
{
    if (mCurrent == mTarget)
    {
        const float target = static_cast<float>(mTarget);
        for (uint32_t k = 0; k < n; ++k)
            out[k] = target;
        return;
    }
    if (mRampIndex < LastRampIndex(mRampLength))
    {
        // The low-pass trails a line of slope r by the steady lag L = -r d / (1 - d); the deviation
        // from that lag decays by d per sample: dev_k = L + (current - line - L) d^k.
        const double d = 1.0 - mCoeff;
        const double threshold = mSnap * d * mInvCoeff;
        const double lag = -(mRampIncrement * d * mInvCoeff);
        const double start = mCurrent - mRampValue - lag;
        double decay[4] = {start * d, start * d * d, start * d * d * d, start * mDecay4};
        double last = mCurrent;
        for (uint32_t k = 0; k < n; k += 4)
        {
            for (uint32_t j = 0; j < 4; ++j)
            {
                const double line = mRampValue + static_cast<double>(k + j + 1) * mRampIncrement;
                const double deviation = lag + decay[j];
                const double value = std::abs(deviation) < threshold ? line : line + deviation;
                out[k + j] = static_cast<float>(value);
                last = value;
                decay[j] *= mDecay4;
            }
        }
        mRampIndex += static_cast<int32_t>(n);
        mRampValue = mTarget;
        mCurrent = last;
        return;
    }
    RenderDecay(out, n);
    mRampValue = mTarget;
}

} // namespace Norvane::dsp
