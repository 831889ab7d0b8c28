// Single-precision sine and cosine after the Cephes library's sinf/cosf (public algorithm by
// S. L. Moshier): reduction to an octant by multiples of pi/4, subtracted in three parts so that
// the reduced argument keeps full precision, then a degree-7 odd (sine) or degree-8 even (cosine)
// polynomial on [-pi/4, pi/4]. Accurate to about 1 ulp for |x| up to several thousand; sin(0) is
// exactly 0 and cos(0) exactly 1.
//
// CephesSinCos4 handles four lanes in one plain loop that the compiler can vectorise.
// Real time: pure functions, no allocation, never throw.
#pragma once

#include <cstdint>

namespace Norvane::dsp {

namespace detail {

// pi/4 = kPiQuarter1 + kPiQuarter2 + kPiQuarter3; the first two have few mantissa bits, so
// j x kPiQuarter1 and j x kPiQuarter2 are exact for the octant numbers used.
inline constexpr float kPiQuarter1 = 0.78515625f;
inline constexpr float kPiQuarter2 = 2.4187564849853515625e-4f;
inline constexpr float kPiQuarter3 = 3.77489497744594108e-8f;
inline constexpr float kFourOverPi = 1.27323954473516f;

inline float SinPolynomial(float x, float z) noexcept
{
    return ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * x + x;
}

inline float CosPolynomial(float z) noexcept
{
    return ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z +
           1.0f;
}

} // namespace detail

/// Sine and cosine of x together.
inline void CephesSinCos(float x, float& sine, float& cosine) noexcept
{
    using namespace detail;
    const bool negative = x < 0.0f;
    float a = negative ? -x : x;
    // Octant j, rounded up to even so that the reduced argument lies in [-pi/4, pi/4].
    int32_t j = static_cast<int32_t>(kFourOverPi * a);
    float y = static_cast<float>(j);
    if (j & 1)
    {
        j += 1;
        y += 1.0f;
    }
    j &= 7;
    bool sineNegative = negative;
    bool cosineNegative = false;
    if (j > 3)
    {
        j -= 4;
        sineNegative = !sineNegative;
        cosineNegative = !cosineNegative;
    }
    if (j > 1)
        cosineNegative = !cosineNegative;
    a = ((a - y * kPiQuarter1) - y * kPiQuarter2) - y * kPiQuarter3;
    const float z = a * a;
    const float s = SinPolynomial(a, z);
    const float c = CosPolynomial(z);
    const bool swapped = j == 1 || j == 2;
    const float sineMagnitude = swapped ? c : s;
    const float cosineMagnitude = swapped ? s : c;
    sine = sineNegative ? -sineMagnitude : sineMagnitude;
    cosine = cosineNegative ? -cosineMagnitude : cosineMagnitude;
}

/// Four sines and cosines at once.
inline void CephesSinCos4(const float* x, float* sine, float* cosine) noexcept
{
    for (int k = 0; k < 4; ++k)
        CephesSinCos(x[k], sine[k], cosine[k]);
}

} // namespace Norvane::dsp
