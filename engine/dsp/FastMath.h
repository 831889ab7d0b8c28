// The engine's fast single-precision exponential and logarithm.
//
// Both work on the float's bit pattern with a small rational correction of the mantissa, so hot
// loops (the voice filter's solver, envelopes, fades, level conversions) need no library call:
//   FastLog2(x) = bits(x) * 2^-23 - 124.225517 - 1.4980303 m - 1.72588003 / (0.35208872 + m),
//                 m = the mantissa of x with the exponent of 0.5 (m in [0.5, 1));
//   FastPow2(p) = the float whose bit pattern is trunc(2^23 (p' + 121.274055
//                 + 27.7280235 / (4.84252548 - z) - 1.49012911 z)), p' = p clamped to [-126, 127],
//                 z = fract(p') (+1 for negative p).
// FastPow2(0) is exactly 1. The other functions pick the base by scaling: e^x is FastPow2(log2(e) x),
// decibels use log2(10) / 20. Relative error is about 1e-4.
//
// Real time: pure functions, no allocation, never throw. Any thread.
#pragma once

#include <bit>
#include <cstdint>

namespace Norvane::dsp {

/// Base-2 logarithm of a positive, finite x (about 1e-4 absolute error).
inline float FastLog2(float x) noexcept
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F000000u);
    return static_cast<float>(bits) * 1.1920929e-7f - 124.225517f - 1.4980303f * mantissa -
           1.72588003f / (0.35208872f + mantissa);
}

/// Natural logarithm of a positive, finite x.
inline float FastLn(float x) noexcept
{
    return FastLog2(x) * 0.693147182f;
}

/// 2^p. The argument is held in [-126, 127] so that the bit pattern never reaches the sign bit.
inline float FastPow2(float p) noexcept
{
    float clipped = p < -126.0f ? -126.0f : p;
    clipped = clipped > 127.0f ? 127.0f : clipped;
    const float whole = static_cast<float>(static_cast<int32_t>(clipped));
    const float z = clipped - whole + (p < 0.0f ? 1.0f : 0.0f);
    const float pattern = 8388608.0f * (clipped + 121.274055f + 27.7280235f / (4.84252548f - z) - 1.49012911f * z);
    return std::bit_cast<float>(static_cast<uint32_t>(pattern));
}

/// e^x.
inline float FastExp(float x) noexcept
{
    return FastPow2(1.44269502f * x);
}

/// 10^(dB / 20): decibels to a linear gain.
inline float FastDbToGain(float db) noexcept
{
    return FastPow2(0.1660964f * db);
}

} // namespace Norvane::dsp
