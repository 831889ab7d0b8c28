#include "engine/effects/distortion/WaveshaperCore.h"

#include <cmath>

namespace Norvane::dsp {

float WaveshaperCore::Curve(float y) noexcept
{
    if (y > 1.0f)
        return 1.0f;
    if (y < -1.0f)
        return -1.0f;
    return 1.5f * y * (1.0f - y * y / 3.0f);
}

double WaveshaperCore::Antiderivative(double y) noexcept
{
    if (y >= -1.0 && y <= 1.0)
    {
        const double y2 = y * y;
        return 0.75 * y2 - 0.125 * y2 * y2;
    }
    // Beyond +-1 the curve is constant; 0.375 joins the pieces at +-1.
    return (y > 0.0 ? y : -y) - 0.375;
}

float WaveshaperCore::CompensationDb(float driveDb) noexcept
{
    const float d = driveDb;
    return ((0.013674242f - 8.712121e-5f * d) * d - 0.67045456f) * d - 2.939394f;
}

float WaveshaperCore::Clip(int channel, float y) noexcept
{
    float& p = mPrevious[channel];
    float result;
    if (!mAntiAliasing)
        result = Curve(y);
    else if (std::fabs(y - p) > kAntiAliasThreshold)
        result = static_cast<float>((Antiderivative(y) - Antiderivative(p)) / (static_cast<double>(y) - p));
    else if (std::fabs(y) <= 1.0f && std::fabs(p) <= 1.0f)
    {
        const float s = p + y;
        result = (0.75f - 0.0625f * s * s) * s;  // f((p + y) / 2)
    }
    else
        result = y > 0.0f ? 1.0f : (y < 0.0f ? -1.0f : 0.0f);
    p = y;
    return result;
}

void WaveshaperCore::Init(float sampleRate) noexcept
{
    const float f = std::tan(50.0f / sampleRate);
    mEnvG = 1.0f / (1.0f / f + 1.0f);
    mEnvK = (1.0f - 1.0f / f) * mEnvG;
}

void WaveshaperCore::Clear() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        mOversampler[c].Clear();
        mPrevious[c] = 0.0f;
    }
    mEnvelope = 0.0f;
    mEnvState = 0.0f;
}

void WaveshaperCore::ProcessChannel(int channel, const float* in, float* out, uint32_t n, const float* drive,
                                    const float* wet, const float* outGain, const float* comp) noexcept
{
    ShaperOversampler& oversampler = mOversampler[channel];
    auto clip = [this, channel](float y) { return Clip(channel, y); };
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float u = drive[i] * x;
        mEnvelope = std::fabs(u) * mEnvG + mEnvState;
        mEnvState = mEnvelope * mEnvG - mEnvelope * mEnvK;
        const float shaped = oversampler.Process(u, clip);
        out[i] = wet[i] * shaped * outGain[i] * comp[i] + (1.0f - wet[i]) * x;
    }
}

} // namespace Norvane::dsp
