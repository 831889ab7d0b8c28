#include "engine/effects/distortion/WavefolderCore.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {

constexpr float kTriangleCompensation[WavefolderCore::kTableSize] = {
    54.09378f,  54.09378f,  52.44221f,  50.021572f, 47.687492f, 44.96165f,  41.972496f, 38.977962f, 35.977962f,
    32.977962f, 29.983469f, 26.988976f, 23.994478f, 20.994478f, 17.994478f, 14.994478f, 11.994478f, 9.0f,
    6.0f,       3.0f,       0.0f,       -2.907606f, -4.768297f, -6.044392f, -6.917093f, -7.156478f, -7.167767f,
    -6.937239f, -6.561754f, -6.057872f, -5.479785f, -4.869221f, -4.224886f, -3.524777f, -2.841913f, -2.182495f,
    -1.511259f, -0.829122f, -0.119285f, 0.611195f,  1.351924f,  1.351924f};

constexpr float kSineCompensation[WavefolderCore::kTableSize] = {
    53.75399f,  51.71443f,  49.24967f,  46.880257f, 44.0501f,   41.055565f, 38.05557f,  35.055573f, 32.055584f,
    29.061117f, 26.07219f,  23.072338f, 20.072693f, 17.073534f, 14.075528f, 11.080253f, 8.096968f,  5.123456f,
    2.191466f,  -0.651196f, -3.298322f, -5.524099f, -7.005865f, -8.069799f, -8.726571f, -8.899051f, -8.893007f,
    -8.682241f, -8.287504f, -7.784388f, -7.237547f, -6.624962f, -5.970093f, -5.274723f, -4.608511f, -3.942327f,
    -3.273043f, -2.589215f, -1.880698f, -1.149163f, -0.408865f, -0.408865f};

} // namespace

float WavefolderCore::SineFold(float x) noexcept
{
    return std::sin(1.5707964f * x);
}

float WavefolderCore::TriangleFold(float x) noexcept
{
    const float k = std::floor((x + 1.0f) * 0.5f);
    const bool odd = std::fmod(k, 2.0f) != 0.0f;
    return odd ? 2.0f * k - x : x - 2.0f * k;
}

double WavefolderCore::TriangleAntiderivative(double x) noexcept
{
    const double k = std::floor(x * 0.5 + 0.5);
    if (std::fmod(k, 2.0) == 0.0)
        return x * x * 0.5 - 2.0 * k * x + 2.0 * k * k;
    return 2.0 * k * x - x * x * 0.5 + 1.0 - 2.0 * k * k;
}

float WavefolderCore::TriangleFoldAntiAliased(float x, float p) noexcept
{
    x = std::clamp(x, -998.0f, 998.0f);
    p = std::clamp(p, -998.0f, 998.0f);
    if (std::fabs(x - p) > kAntiAliasThreshold)
    {
        const double xd = x;
        const double pd = p;
        return static_cast<float>((TriangleAntiderivative(xd) - TriangleAntiderivative(pd)) / (xd - pd));
    }
    return TriangleFold((x + p) * 0.5f);
}

float WavefolderCore::CompensationDb(bool sineLaw, float driveDb) noexcept
{
    const float* table = sineLaw ? kSineCompensation : kTriangleCompensation;
    // Held at the ends: below -60 dB the first entry, from +63 dB on the last one.
    const float a = std::clamp((driveDb + 60.0f) / 3.0f, 0.0f, static_cast<float>(kTableSize - 1));
    const int i = std::min(static_cast<int>(a), kTableSize - 2);
    return table[i] + (table[i + 1] - table[i]) * (a - static_cast<float>(i));
}

void WavefolderCore::Clear() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        mOversampler[c].Clear();
        mPrevious[c] = 0.0f;
    }
    mOverload = false;
}

float WavefolderCore::Fold(int channel, float x) noexcept
{
    if (std::fabs(x) > 1.0f)
        mOverload = true;
    float& p = mPrevious[channel];
    float y;
    if (mSineLaw)
        y = SineFold(x);
    else if (mAntiAliasing)
        y = TriangleFoldAntiAliased(x, p);
    else
        y = TriangleFold(x);
    p = x;
    return y;
}

void WavefolderCore::ProcessChannel(int channel, const float* in, const float* feedbackIn, float* out,
                                    float* feedbackOut, uint32_t n, const float* drive, const float* quarter,
                                    const float* inverseQuarter, const float* wet, const float* outGain,
                                    const float* comp) noexcept
{
    ShaperOversampler& oversampler = mOversampler[channel];
    auto fold = [this, channel](float v) { return Fold(channel, v); };
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        float s = drive[i] * x * quarter[i];
        if (feedbackIn != nullptr)
            s += feedbackIn[i];
        const float folded = mOversampling ? oversampler.Process(s, fold) : Fold(channel, s);
        if (feedbackOut != nullptr)
            feedbackOut[i] = folded;
        out[i] = wet[i] * inverseQuarter[i] * outGain[i] * comp[i] * folded + (1.0f - wet[i]) * x;
    }
}

} // namespace Norvane::dsp
