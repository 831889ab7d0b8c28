#include "engine/dsp/resampler/DbToLinearBlock.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Norvane::dsp {

namespace {

constexpr float kDbToNeper = 0.115129255f;  // ln(10) / 20
constexpr float kExpLimit = 88.37626f;

/// 2^n for an integer n in [-64, 64], built in the exponent bits.
inline float PowerOfTwo(int32_t n) noexcept
{
    return std::bit_cast<float>(static_cast<uint32_t>(n + 127) << 23);
}

inline float CephesExp(float x) noexcept
{
    x = std::clamp(x, -kExpLimit, kExpLimit);
    const float n = std::floor(x * 1.442695f + 0.5f);
    // ln 2 split in two parts so that the reduction stays exact.
    const float r = x - n * 0.6933594f - n * -2.1219444e-4f;
    const float r2 = r * r;
    float p = 0.00019875691f;
    p = p * r + 0.0013981999f;
    p = p * r + 0.008333452f;
    p = p * r + 0.041665796f;
    p = p * r + 0.16666666f;
    p = p * r + 0.5f;
    const float er = 1.0f + r + r2 * p;
    // The exponent can reach 128 at the upper limit, beyond a single float exponent: scale in two steps.
    const int32_t exponent = static_cast<int32_t>(n);
    const int32_t half = exponent / 2;
    return er * PowerOfTwo(half) * PowerOfTwo(exponent - half);
}

} // namespace

void DbToLinearBlock(uint32_t groups, float* out, const float* in) noexcept
{
    const uint32_t n = groups * 4;
    for (uint32_t k = 0; k < n; ++k)
        out[k] = CephesExp(in[k] * kDbToNeper);
}

} // namespace Norvane::dsp
