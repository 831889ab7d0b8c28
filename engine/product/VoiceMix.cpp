#include "engine/product/VoiceMix.h"

#include <cmath>

namespace Norvane::Processor {

OnePoleHighPass OnePoleHighPass::FromAngle(float omegaOverFs) noexcept
{
    const float u = std::tan(omegaOverFs);
    OnePoleHighPass hp;
    hp.mB0 = 1.0f / (u + 1.0f);
    hp.mB1 = -hp.mB0;
    hp.mA1 = (u - 1.0f) * hp.mB0;
    return hp;
}

OnePoleHighPass OnePoleHighPass::FromAngleDouble(double omegaOverFs) noexcept
{
    const double u = std::tan(omegaOverFs);
    const double b0 = 1.0 / (u + 1.0);
    OnePoleHighPass hp;
    hp.mB0 = static_cast<float>(b0);
    hp.mB1 = static_cast<float>(-b0);
    hp.mA1 = static_cast<float>((u - 1.0) * b0);
    return hp;
}

void OnePoleHighPass::Run(float* samples, uint32_t n, float& state) const noexcept
{
    float s = state;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = samples[i];
        const float y = mB0 * x + s;
        s = mB1 * x - mA1 * y;
        samples[i] = y;
    }
    state = s;
}

void ApplyVoiceVca(const float* envelope, float* gains, float* audio, uint32_t n) noexcept
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const float g = VcaGain(envelope[i]);
        gains[i] = g;
        audio[i] *= g;
    }
}

void ComputeUnisonSpreadGains(uint32_t n, float spread, float* left, float* right) noexcept
{
    if (n == 0)
        return;
    left[0] = 1.0f;
    right[0] = 1.0f;
    if (n == 1)
        return;
    const float step = 2.0f * spread / static_cast<float>(n - 1);
    const bool odd = (n % 2) != 0;
    float a = odd ? step : step * 0.5f;
    for (uint32_t v = odd ? 1 : 0; v < n; v += 2)
    {
        left[v] = 1.0f + a;
        right[v] = 1.0f - a;
        if (v + 1 < n)
        {
            left[v + 1] = 1.0f - a;
            right[v + 1] = 1.0f + a;
        }
        a += step;
    }
}

namespace {

// Cephes single-precision minimax polynomials on [-pi/4, pi/4].
inline float SinPoly(float x) noexcept
{
    const float z = x * x;
    return ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * x + x;
}

inline float CosPoly(float x) noexcept
{
    const float z = x * x;
    return ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z +
           1.0f;
}

constexpr float kQuarterPi = 0.78539816f;
constexpr float kHalfPi = 1.5707964f;

} // namespace

float PanSin(float theta) noexcept
{
    return theta <= kQuarterPi ? SinPoly(theta) : CosPoly(kHalfPi - theta);
}

float PanCos(float theta) noexcept
{
    return theta <= kQuarterPi ? CosPoly(theta) : SinPoly(kHalfPi - theta);
}

void MixVoiceIntoBus(float unisonLeft, float unisonRight, const float* voice, float* busLeft, float* busRight,
                     const float* level, const float* pan, uint32_t n) noexcept
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = voice[i] * level[i];
        busLeft[i] += PanCos(pan[i]) * unisonLeft * x;
        busRight[i] += PanSin(pan[i]) * unisonRight * x;
    }
}

void MixVoiceIntoBusConstant(float unisonLeft, float unisonRight, const float* voice, float* busLeft,
                             float* busRight, float level, float pan, uint32_t n) noexcept
{
    const float gl = PanCos(pan) * unisonLeft * level;
    const float gr = PanSin(pan) * unisonRight * level;
    for (uint32_t i = 0; i < n; ++i)
    {
        busLeft[i] += gl * voice[i];
        busRight[i] += gr * voice[i];
    }
}

} // namespace Norvane::Processor
