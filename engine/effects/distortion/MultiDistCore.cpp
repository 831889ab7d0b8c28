#include "engine/effects/distortion/MultiDistCore.h"

#include "engine/dsp/resampler/DbToLinearBlock.h"
#include "engine/effects/distortion/MultiDistCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Norvane::dsp {

namespace {
constexpr float kCurve7Limit = 124.75f;  // curve 7 is periodic without bound; its F needs a range
}

MultiDistCore::MultiDistCore()
    : mResampler{Resampler(2, Resampler::kKindIIR, 0), Resampler(2, Resampler::kKindIIR, 0)}
{
}

void MultiDistCore::Init(int blockSize)
{
    AllocateBlockBuffers(blockSize, mBlockBuffers, mDriveGain, mDriven);
    AllocateBlockBuffers(2 * blockSize, mShapeBuffers, mShape);
    // A fresh resampler picks up the engine tables' current design.
    mResampler[0] = Resampler(2, Resampler::kKindIIR, static_cast<uint32_t>(blockSize));
    mResampler[1] = Resampler(2, Resampler::kKindIIR, static_cast<uint32_t>(blockSize));
}

void MultiDistCore::Clear() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        mResampler[c].Reset();
        mPrevious[c] = 0.0f;
        mPreviousF[c] = 0.0;
    }
}

void MultiDistCore::RefreshMemories() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        float p = mPrevious[c];
        if (mCurve == 7)
            p = std::clamp(p, -kCurve7Limit, kCurve7Limit);
        mPreviousF[c] = MultiDistCurves::Antiderivative(mCurve, p);
    }
}

void MultiDistCore::SetCurve(int curve) noexcept
{
    mCurve = (curve >= 0 && curve < MultiDistCurves::kNumCurves) ? curve : 0;
    if (mAntiAliasing)
        RefreshMemories();
}

void MultiDistCore::SetAntiAliasing(bool on) noexcept
{
    const bool turnedOn = on && !mAntiAliasing;
    mAntiAliasing = on;
    if (turnedOn)
        RefreshMemories();
}

void MultiDistCore::ShapeInPlace(int channel, float* values, uint32_t count) noexcept
{
    if (count == 0)
        return;
    const int curve = mCurve;
    if (!mAntiAliasing)
    {
        mPrevious[channel] = values[count - 1];
        for (uint32_t i = 0; i < count; ++i)
            values[i] = MultiDistCurves::Curve(curve, values[i]);
        return;
    }
    float p = mPrevious[channel];
    double fp = mPreviousF[channel];
    for (uint32_t i = 0; i < count; ++i)
    {
        float x = values[i];
        if (curve == 7)
            x = std::clamp(x, -kCurve7Limit, kCurve7Limit);
        const double fx = MultiDistCurves::Antiderivative(curve, x);
        if (std::fabs(x - p) > kAntiAliasThreshold)
            values[i] = static_cast<float>((fx - fp) / (static_cast<double>(x) - p));
        else
            values[i] = MultiDistCurves::Curve(curve, (x + p) * 0.5f);
        p = x;
        fp = fx;
    }
    mPrevious[channel] = p;
    mPreviousF[channel] = fp;
}

void MultiDistCore::ProcessChannel(int channel, const float* in, const float* feedbackIn, float* out,
                                   float* feedbackOut, uint32_t n, const float* driveDb, const float* outGain,
                                   const float* comp) noexcept
{
    DbToLinearBlock((n + 3) / 4, mDriveGain, driveDb);
    for (uint32_t i = 0; i < n; ++i)
        mDriven[i] = mDriveGain[i] * in[i];
    if (feedbackIn != nullptr)
        for (uint32_t i = 0; i < n; ++i)
            mDriven[i] += feedbackIn[i];

    uint32_t count = n;
    if (mOversampling)
    {
        mResampler[channel].Upsample(mDriven, mShape, n);
        count = 2 * n;
    }
    else
        std::memcpy(mShape, mDriven, n * sizeof(float));

    ShapeInPlace(channel, mShape, count);

    if (mOversampling)
        mResampler[channel].Downsample(mShape, out, n);
    else
        std::memcpy(out, mShape, n * sizeof(float));

    if (feedbackOut != nullptr)
        std::memcpy(feedbackOut, out, n * sizeof(float));
    for (uint32_t i = 0; i < n; ++i)
    {
        float g = outGain != nullptr ? outGain[i] : 1.0f;
        if (comp != nullptr)
            g *= comp[i];
        out[i] *= g;
    }
}

} // namespace Norvane::dsp
