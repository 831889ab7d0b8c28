// Single-precision exp and natural log for the four-wide block paths of the mapping curves.
//
// These are the Cephes polynomial approximations (as in the well-known sse_mathfun routines).
// `Exp4`, `Log4` and `Pow4` work in place on four consecutive floats with SSE2 (the x86-64
// baseline, so no special compiler flags); other targets use the scalar `Exp`, `Log` and `Pow`,
// which compute the same thing one lane at a time. Accuracy is a few ulp, which is what the block
// paths promise; the scalar `Map` operations use the C library.
// Real-time safe: no allocation, no locks, no exceptions.
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NORVANE_MAPPING_SSE2 1
#endif

namespace Norvane::MappingTools::cephes {

namespace constants {
inline constexpr float kExpHi = 88.3762626647949f;
inline constexpr float kExpLo = -88.3762626647949f;
inline constexpr float kLog2e = 1.44269504088896341f;
// ln 2 split into a short exact part and a correction (Cody-Waite reduction).
inline constexpr float kLn2Hi = 0.693359375f;
inline constexpr float kLn2Lo = -2.12194440e-4f;
inline constexpr float kExpP[6] = {1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f,
                                   4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f};
inline constexpr float kMinNormPos = 1.17549435e-38f;
inline constexpr float kSqrtHalf = 0.707106781186547524f;
inline constexpr float kLogP[9] = {7.0376836292e-2f,  -1.1514610310e-1f, 1.1676998740e-1f,
                                   -1.2420140846e-1f, 1.4249322787e-1f,  -1.6668057665e-1f,
                                   2.0000714765e-1f,  -2.4999993993e-1f, 3.3333331174e-1f};
} // namespace constants

// e^x; the exponent is clamped to +-88.37626 so the result stays finite; NaN stays NaN.
inline float Exp(float x)
{
    using namespace constants;
    if (x != x)
        return x;
    x = x < kExpHi ? x : kExpHi;
    x = x > kExpLo ? x : kExpLo;

    // n = floor(x * log2(e) + 0.5)
    float fx = x * kLog2e + 0.5f;
    const float truncated = static_cast<float>(static_cast<int32_t>(fx));
    fx = truncated > fx ? truncated - 1.0f : truncated;

    x = x - fx * kLn2Hi;
    x = x - fx * kLn2Lo;
    const float z = x * x;

    float y = kExpP[0];
    for (int i = 1; i < 6; ++i)
        y = y * x + kExpP[i];
    y = y * z + x;
    y = y + 1.0f;

    const int32_t n = static_cast<int32_t>(fx);
    return y * std::bit_cast<float>(static_cast<uint32_t>(n + 0x7f) << 23);
}

// ln x for x > 0; x <= 0 (and NaN) gives a NaN. Denormal inputs are treated as the smallest normal.
inline float Log(float x)
{
    using namespace constants;
    if (!(x > 0.0f))
        return std::bit_cast<float>(0x7fc00000u);
    x = x > kMinNormPos ? x : kMinNormPos;

    uint32_t bits = std::bit_cast<uint32_t>(x);
    const int32_t exponent = static_cast<int32_t>(bits >> 23) - 0x7f;
    // Keep the mantissa and force the exponent of 0.5: the mantissa now lies in [0.5, 1).
    bits = (bits & 0x807fffffu) | 0x3f000000u;
    x = std::bit_cast<float>(bits);

    float e = static_cast<float>(exponent) + 1.0f;
    if (x < kSqrtHalf)
    {
        e = e - 1.0f;
        x = x + x - 1.0f;
    }
    else
    {
        x = x - 1.0f;
    }

    const float z = x * x;
    float y = kLogP[0];
    for (int i = 1; i < 9; ++i)
        y = y * x + kLogP[i];
    y = y * x;
    y = y * z;
    y = y + e * kLn2Lo;
    y = y - z * 0.5f;
    x = x + y;
    return x + e * kLn2Hi;
}

// x^p through exp(p ln x): 0 gives 0, a negative base gives a NaN.
inline float Pow(float x, float p)
{
    return x == 0.0f ? 0.0f : Exp(p * Log(x));
}

#if NORVANE_MAPPING_SSE2

inline __m128 Exp4(__m128 x)
{
    using namespace constants;
    const __m128 isNan = _mm_cmpunord_ps(x, x);
    const __m128 input = x;
    x = _mm_min_ps(x, _mm_set1_ps(kExpHi));
    x = _mm_max_ps(x, _mm_set1_ps(kExpLo));

    __m128 fx = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(kLog2e)), _mm_set1_ps(0.5f));
    const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(fx));
    const __m128 roundedUp = _mm_and_ps(_mm_cmpgt_ps(truncated, fx), _mm_set1_ps(1.0f));
    fx = _mm_sub_ps(truncated, roundedUp);

    x = _mm_sub_ps(x, _mm_mul_ps(fx, _mm_set1_ps(kLn2Hi)));
    x = _mm_sub_ps(x, _mm_mul_ps(fx, _mm_set1_ps(kLn2Lo)));
    const __m128 z = _mm_mul_ps(x, x);

    __m128 y = _mm_set1_ps(kExpP[0]);
    for (int i = 1; i < 6; ++i)
        y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(kExpP[i]));
    y = _mm_add_ps(_mm_mul_ps(y, z), x);
    y = _mm_add_ps(y, _mm_set1_ps(1.0f));

    __m128i n = _mm_cvttps_epi32(fx);
    n = _mm_slli_epi32(_mm_add_epi32(n, _mm_set1_epi32(0x7f)), 23);
    y = _mm_mul_ps(y, _mm_castsi128_ps(n));
    return _mm_or_ps(_mm_and_ps(isNan, input), _mm_andnot_ps(isNan, y)); // NaN lanes: the input
}

inline __m128 Log4(__m128 x)
{
    using namespace constants;
    // Lanes that are not > 0 (including NaN) become NaN at the end.
    const __m128 invalid = _mm_cmpngt_ps(x, _mm_setzero_ps());
    x = _mm_max_ps(x, _mm_set1_ps(kMinNormPos));

    __m128i exponent = _mm_srli_epi32(_mm_castps_si128(x), 23);
    x = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(0x807fffffu))));
    x = _mm_or_ps(x, _mm_set1_ps(0.5f));
    exponent = _mm_sub_epi32(exponent, _mm_set1_epi32(0x7f));
    __m128 e = _mm_add_ps(_mm_cvtepi32_ps(exponent), _mm_set1_ps(1.0f));

    const __m128 belowSqrtHalf = _mm_cmplt_ps(x, _mm_set1_ps(kSqrtHalf));
    const __m128 extra = _mm_and_ps(x, belowSqrtHalf);
    x = _mm_sub_ps(x, _mm_set1_ps(1.0f));
    e = _mm_sub_ps(e, _mm_and_ps(_mm_set1_ps(1.0f), belowSqrtHalf));
    x = _mm_add_ps(x, extra);

    const __m128 z = _mm_mul_ps(x, x);
    __m128 y = _mm_set1_ps(kLogP[0]);
    for (int i = 1; i < 9; ++i)
        y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(kLogP[i]));
    y = _mm_mul_ps(y, x);
    y = _mm_mul_ps(y, z);
    y = _mm_add_ps(y, _mm_mul_ps(e, _mm_set1_ps(kLn2Lo)));
    y = _mm_sub_ps(y, _mm_mul_ps(z, _mm_set1_ps(0.5f)));
    x = _mm_add_ps(x, y);
    x = _mm_add_ps(x, _mm_mul_ps(e, _mm_set1_ps(kLn2Hi)));
    return _mm_or_ps(x, invalid); // all-ones bits are a NaN
}

// mask ? a : b per lane (mask lanes are all ones or all zeros).
inline __m128 Select4(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline __m128 Pow4(__m128 x, __m128 p)
{
    const __m128 isZero = _mm_cmpeq_ps(x, _mm_setzero_ps());
    return _mm_andnot_ps(isZero, Exp4(_mm_mul_ps(p, Log4(x))));
}

#endif

// In place on values[0..3].
inline void Exp4(float* values)
{
#if NORVANE_MAPPING_SSE2
    _mm_storeu_ps(values, Exp4(_mm_loadu_ps(values)));
#else
    for (int lane = 0; lane < 4; ++lane)
        values[lane] = Exp(values[lane]);
#endif
}

// In place on values[0..3]: values[lane]^power.
inline void Pow4(float* values, float power)
{
#if NORVANE_MAPPING_SSE2
    _mm_storeu_ps(values, Pow4(_mm_loadu_ps(values), _mm_set1_ps(power)));
#else
    for (int lane = 0; lane < 4; ++lane)
        values[lane] = Pow(values[lane], power);
#endif
}

} // namespace Norvane::MappingTools::cephes
