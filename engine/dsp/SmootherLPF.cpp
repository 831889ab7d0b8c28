#include "engine/dsp/SmootherLPF.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

double SmootherLPF::SnapThreshold(double target) noexcept
{
    return std::max(std::abs(target) * 1e-12, 1e-20);
}

float SmootherLPF::Next()
{
    const double step = (mTarget - mCurrent) * mCoeff;
    if (std::abs(step) >= mSnap)
        mCurrent += step;
    else
        mCurrent = mTarget;
    return static_cast<float>(mCurrent);
}

void SmootherLPF::SetTarget(float target)
{
    if (static_cast<double>(target) == mTarget)
        return;
    mTarget = target;
    mSnap = SnapThreshold(mTarget);
}

void SmootherLPF::UpdateCoefficients()
{
    const double d = std::exp(-5.0 * mStepLength / (mTime * mSampleRate));
    mCoeff = 1.0 - d;
    mInvCoeff = 1.0 / (1.0 - d);
    const double d2 = d * d;
    mDecay4 = d2 * d2;
}

void SmootherLPF::RenderBlock(float* out, uint32_t n)
{
    if (mCurrent == mTarget)
    {
        const float target = static_cast<float>(mTarget);
        for (uint32_t k = 0; k < n; ++k)
            out[k] = target;
        return;
    }
    RenderDecay(out, n);
}

void SmootherLPF::RenderDecay(float* out, uint32_t n)
{
    // Next() snaps when |e_(k-1)| x (1 - d) < mSnap; since e_k = e_(k-1) x d the same test on e_k
    // reads |e_k| < mSnap x d / (1 - d). The distance only shrinks, so once snapped it stays snapped.
    const double d = 1.0 - mCoeff;
    const double threshold = mSnap * d * mInvCoeff;
    const double target = mTarget;
    const double e0 = mCurrent - mTarget;
    double e[4] = {e0 * d, e0 * d * d, e0 * d * d * d, e0 * mDecay4};
    double last = mCurrent;
    for (uint32_t k = 0; k < n; k += 4)
    {
        for (uint32_t j = 0; j < 4; ++j)
        {
            const double value = std::abs(e[j]) < threshold ? target : target + e[j];
            out[k + j] = static_cast<float>(value);
            last = value;
            e[j] *= mDecay4;
        }
    }
    mCurrent = last;
}

} // namespace Norvane::dsp
