// FastExp, FastDbToGain and FastLn: cheap single-precision exponential and logarithm for the
// envelopes, the LFO fade and the level conversions of the effects.
//
// All three build on one power-of-two kernel that writes the float's bit pattern directly: for
// y = scale × x it evaluates 2^y as (y + 121.274055 + 27.728024 / (4.8425255 − z) − 1.4901291 z) × 2^23
// read as the bits of a float, z being the fractional part of y. The scale picks the base:
// log2(e) for e^x, log2(10) / 20 for decibels, 10 × log2(e) for the LFO's fade curve.
// FastExp(0) is exactly 1. Relative error is about 1e-4; y is limited to [-126, 127].
//
// Real time: pure functions, no allocation, never throw. Any thread.
#pragma once

#include <bit>
#include <cstdint>

namespace Norvane::dsp {

namespace detail {

/// 2^(scale × x) through the fast kernel.
inline float FastPow2Scaled(float x, float scale) noexcept
{
    float p = scale * x;
    if (p < -126.0f)
        p = -126.0f;
    if (p > 127.0f)
        p = 127.0f; // keeps the bit pattern out of the sign bit

    float z = p - static_cast<float>(static_cast<int32_t>(p));
    if (x < 0.0f)
        z += 1.0f;
    const float bits = (p + 121.274055f + 27.728024f / (4.8425255f - z) - 1.4901291f * z) * 8388608.0f;
    return std::bit_cast<float>(static_cast<uint32_t>(static_cast<int32_t>(bits)));
}

} // namespace detail

/// e^x.
inline float FastExp(float x) noexcept
{
    return detail::FastPow2Scaled(x, 1.442695f);
}

/// 10^(dB / 20): decibels to a linear gain.
inline float FastDbToGain(float db) noexcept
{
    return detail::FastPow2Scaled(db, 0.1660964f);
}

/// Natural logarithm of a positive normal float: the exponent and mantissa bits give log2, a
/// rational fit of the mantissa in [0.5, 1) corrects it.
inline float FastLn(float y) noexcept
{
    const uint32_t bits = std::bit_cast<uint32_t>(y);
    const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F000000u);
    const float log2y = static_cast<float>(bits) * 1.1920929e-7f - 124.22552f - 1.4980303f * mantissa -
                        1.72588f / (mantissa + 0.35208872f);
    return log2y * 0.6931472f;
}

} // namespace Norvane::dsp
