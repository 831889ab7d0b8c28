// Single-precision exp and natural log for the four-wide block paths of the mapping curves.
//
// These are the Cephes polynomial approximations (as in the well-known sse_mathfun routines),
// written as plain branch-free per-lane code so that loops of four vectorise. Accuracy is a few
// ulp, which is what the block paths promise; the scalar `Map` operations use the C library.
// Real-time safe: no allocation, no locks, no exceptions.
#pragma once

#include <bit>
#include <cstdint>

namespace Norvane::MappingTools::cephes {

// e^x; the exponent is clamped to +-88.37626 so the result stays finite; NaN stays NaN.
inline float Exp(float x)
{
    constexpr float kExpHi = 88.3762626647949f;
    constexpr float kExpLo = -88.3762626647949f;
    constexpr float kLog2e = 1.44269504088896341f;
    // ln 2 split into a short exact part and a correction (Cody-Waite reduction).
    constexpr float kC1 = 0.693359375f;
    constexpr float kC2 = -2.12194440e-4f;

    // A NaN takes a harmless path through the reduction and is given back at the end.
    const float input = x;
    const bool isNan = x != x;
    x = isNan ? 0.0f : x;
    x = x < kExpHi ? x : kExpHi;
    x = x > kExpLo ? x : kExpLo;

    // n = floor(x * log2(e) + 0.5)
    float fx = x * kLog2e + 0.5f;
    float truncated = static_cast<float>(static_cast<int32_t>(fx));
    fx = truncated > fx ? truncated - 1.0f : truncated;

    x = x - fx * kC1;
    x = x - fx * kC2;
    const float z = x * x;

    float y = 1.9875691500e-4f;
    y = y * x + 1.3981999507e-3f;
    y = y * x + 8.3334519073e-3f;
    y = y * x + 4.1665795894e-2f;
    y = y * x + 1.6666665459e-1f;
    y = y * x + 5.0000001201e-1f;
    y = y * z + x;
    y = y + 1.0f;

    const int32_t n = static_cast<int32_t>(fx);
    const float pow2n = std::bit_cast<float>(static_cast<uint32_t>(n + 0x7f) << 23);
    return isNan ? input : y * pow2n;
}

// ln x for x > 0; x <= 0 (and NaN) gives a NaN. Denormal inputs are treated as the smallest normal.
inline float Log(float x)
{
    constexpr float kMinNormPos = 1.17549435e-38f;
    constexpr float kSqrtHalf = 0.707106781186547524f;
    constexpr float kQ1 = -2.12194440e-4f;
    constexpr float kQ2 = 0.693359375f;

    const bool invalid = !(x > 0.0f);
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
    float y = 7.0376836292e-2f;
    y = y * x - 1.1514610310e-1f;
    y = y * x + 1.1676998740e-1f;
    y = y * x - 1.2420140846e-1f;
    y = y * x + 1.4249322787e-1f;
    y = y * x - 1.6668057665e-1f;
    y = y * x + 2.0000714765e-1f;
    y = y * x - 2.4999993993e-1f;
    y = y * x + 3.3333331174e-1f;
    y = y * x;
    y = y * z;
    y = y + e * kQ1;
    y = y - z * 0.5f;
    x = x + y;
    x = x + e * kQ2;
    return invalid ? std::bit_cast<float>(0x7fc00000u) : x;
}

// x^p through exp(p ln x): 0 gives 0, a negative base gives a NaN.
inline float Pow(float x, float p)
{
    const float r = Exp(p * Log(x));
    return x == 0.0f ? 0.0f : r;
}

} // namespace Norvane::MappingTools::cephes
