#include "engine/product/VoiceMix.h"

#include <cmath>

#include <emmintrin.h>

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

void OnePoleHighPass::RunBuffers(float* const* buffers, float* const* states1, float* const* states2,
                                 uint32_t count, uint32_t n) const noexcept
{
    const bool twice = states2 != nullptr;
    uint32_t k = 0;
    const uint32_t whole = n & ~3u;
    for (; k + 4 <= count; k += 4)
    {
        float* const* b = buffers + k;
        __m128 s1 = _mm_setr_ps(*states1[k], *states1[k + 1], *states1[k + 2], *states1[k + 3]);
        __m128 s2 = twice ? _mm_setr_ps(*states2[k], *states2[k + 1], *states2[k + 2], *states2[k + 3])
                          : _mm_setzero_ps();
        const __m128 b0 = _mm_set1_ps(mB0);
        const __m128 b1 = _mm_set1_ps(mB1);
        const __m128 a1 = _mm_set1_ps(mA1);
        // Four samples of the four buffers per pass, transposed so that each vector is one sample
        // of every buffer; the per-lane operations are Run's.
        for (uint32_t i = 0; i < whole; i += 4)
        {
            __m128 x0 = _mm_loadu_ps(b[0] + i);
            __m128 x1 = _mm_loadu_ps(b[1] + i);
            __m128 x2 = _mm_loadu_ps(b[2] + i);
            __m128 x3 = _mm_loadu_ps(b[3] + i);
            _MM_TRANSPOSE4_PS(x0, x1, x2, x3);
            __m128* xs[4] = {&x0, &x1, &x2, &x3};
            for (__m128* x : xs)
            {
                __m128 y = _mm_add_ps(_mm_mul_ps(b0, *x), s1);
                s1 = _mm_sub_ps(_mm_mul_ps(b1, *x), _mm_mul_ps(a1, y));
                if (twice)
                {
                    const __m128 z = _mm_add_ps(_mm_mul_ps(b0, y), s2);
                    s2 = _mm_sub_ps(_mm_mul_ps(b1, y), _mm_mul_ps(a1, z));
                    y = z;
                }
                *x = y;
            }
            _MM_TRANSPOSE4_PS(x0, x1, x2, x3);
            _mm_storeu_ps(b[0] + i, x0);
            _mm_storeu_ps(b[1] + i, x1);
            _mm_storeu_ps(b[2] + i, x2);
            _mm_storeu_ps(b[3] + i, x3);
        }
        alignas(16) float lanes1[4];
        alignas(16) float lanes2[4];
        _mm_store_ps(lanes1, s1);
        _mm_store_ps(lanes2, s2);
        for (uint32_t l = 0; l < 4; ++l)
        {
            *states1[k + l] = lanes1[l];
            if (twice)
                *states2[k + l] = lanes2[l];
            if (whole < n)
            {
                Run(b[l] + whole, n - whole, *states1[k + l]);
                if (twice)
                    Run(b[l] + whole, n - whole, *states2[k + l]);
            }
        }
    }
    for (; k < count; ++k)
    {
        Run(buffers[k], n, *states1[k]);
        if (twice)
            Run(buffers[k], n, *states2[k]);
    }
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
