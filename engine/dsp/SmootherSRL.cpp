#include "engine/dsp/SmootherSRL.h"

namespace Norvane::dsp {

float SmootherSRL::Next()
{
    if (mCurrent == mTarget)
        return mCurrent;
    const float diff = mTarget - mCurrent;
    if (diff > mMaxStep)
        mCurrent += mMaxStep;
    else if (diff > -mMaxStep)
        mCurrent = mTarget;
    else
        mCurrent -= mMaxStep;
    return mCurrent;
}

void SmootherSRL::UpdateCoefficients()
{
    mMaxStep = static_cast<float>(static_cast<double>(mSpan) * mStepLength /
                                  (static_cast<double>(mSampleRate) * mTime));
}

void SmootherSRL::RenderBlock(float* out, uint32_t n)
{
    const float c = mCurrent;
    const float t = mTarget;
    const float s = mMaxStep;
    const float diff = t - c;
    const float span = static_cast<float>(n) * s;

    if (c == t)
    {
        for (uint32_t k = 0; k < n; ++k)
            out[k] = t;
    }
    else if (diff > 0.0f && diff >= span)
    {
        for (uint32_t k = 0; k < n; ++k)
            out[k] = c + static_cast<float>(k + 1) * s;
    }
    else if (diff > 0.0f)
    {
        for (uint32_t k = 0; k < n; ++k)
        {
            const float moved = static_cast<float>(k + 1) * s;
            out[k] = moved < diff ? c + moved : t;
        }
    }
    else if (diff > -span)
    {
        for (uint32_t k = 0; k < n; ++k)
        {
            const float moved = static_cast<float>(k + 1) * s;
            out[k] = diff < -moved ? c - moved : t;
        }
    }
    else
    {
        for (uint32_t k = 0; k < n; ++k)
            out[k] = c - static_cast<float>(k + 1) * s;
    }
    mCurrent = out[n - 1];
}

} // namespace Norvane::dsp
