// DynamicsTools: the small building blocks shared by the compressors.
//
//   SmootherFixed   one-pole smoother with a fixed time constant, two channels;
//   SmootherAR      attack/release smoother, two channels, stepped by value or by magnitude;
//   TimeToCoefficient  milliseconds to the one-pole coefficient 1 - exp(-1 / (t · 0.001 · fs));
//   AbsBlock, MaxAbsBlock  level detection four samples at a time;
//   FastLinearToDb, FastPow2Rounded  level to dB and the per-sample power of two, on top of the
//   engine's FastMath.h (float bit patterns through std::bit_cast; FastPow2 there truncates the
//   pattern, FastPow2Rounded rounds it to nearest as the per-sample gain path wants).
//
// The smoothers are plain records owned by value by the dynamics modules; the owner writes their
// coefficients. Everything here is real-time safe: no allocation, no locks, never throws.
#pragma once

#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Norvane::dsp::DynamicsTools {

/// 1 - exp(-1 / (timeMs · 0.001 · sampleRate)); 1 (follow at once) for a time of 0 or below.
inline float TimeToCoefficient(float timeMs, float sampleRate) noexcept
{
    if (!(timeMs > 0.0f))
        return 1.0f;
    return 1.0f - std::exp(-1.0f / (timeMs * 0.001f * sampleRate));
}

/// One-pole smoother whose time constant the owner sets once; the coefficient follows the rate.
struct SmootherFixed
{
    float mTimeSeconds = 0.0f;
    float mCoefficient = 1.0f;
    float mSampleRate = 48000.0f;
    float mState[2] = {0.0f, 0.0f};

    /// New rate: coefficient from the time constant, states zeroed.
    void Prepare(float sampleRate) noexcept
    {
        mSampleRate = sampleRate;
        mCoefficient = mTimeSeconds > 0.0f ? 1.0f - std::exp(-1.0f / (mTimeSeconds * sampleRate)) : 1.0f;
        ClearStates();
    }
    void ClearStates() noexcept { mState[0] = mState[1] = 0.0f; }
    float Step(uint32_t channel, float x) noexcept
    {
        mState[channel] += (x - mState[channel]) * mCoefficient;
        return mState[channel];
    }
};

/// Attack/release smoother: rises with the attack coefficient and falls with the release one.
struct SmootherAR
{
    float mAttack = 1.0f;
    float mRelease = 1.0f;
    float mState[2] = {0.0f, 0.0f};

    void Prepare(float) noexcept { ClearStates(); }
    void ClearStates() noexcept { mState[0] = mState[1] = 0.0f; }

    /// Attack while x is above the state, release while below; an equal x leaves it unchanged.
    float StepByValue(uint32_t channel, float x) noexcept
    {
        float& state = mState[channel];
        if (x > state)
            state += (x - state) * mAttack;
        else if (x < state)
            state += (x - state) * mRelease;
        return state;
    }
    /// Attack while |x| is above |state| (a gain moving away from 0 dB), release otherwise.
    float StepByMagnitude(uint32_t channel, float x) noexcept
    {
        float& state = mState[channel];
        const float coefficient = std::fabs(x) > std::fabs(state) ? mAttack : mRelease;
        state += (x - state) * coefficient;
        return state;
    }
};

/// dst[i] = |src[i]| for n rounded down to a multiple of 4 (nothing when n < 4).
inline void AbsBlock(uint32_t n, const float* src, float* dst) noexcept
{
    const uint32_t whole = n & ~3u;
    for (uint32_t i = 0; i < whole; i += 4)
        for (uint32_t lane = 0; lane < 4; ++lane)
            dst[i + lane] = std::fabs(src[i + lane]);
}

/// dst[i] = max(|a[i]|, |b[i]|) over groups of four samples.
inline void MaxAbsBlock(uint32_t groups, const float* a, const float* b, float* dst) noexcept
{
    for (uint32_t i = 0; i < groups * 4; i += 4)
        for (uint32_t lane = 0; lane < 4; ++lane)
            dst[i + lane] = std::max(std::fabs(a[i + lane]), std::fabs(b[i + lane]));
}

/// 20 · log10(x) through the engine's fast logarithm.
inline float FastLinearToDb(float x) noexcept
{
    return FastLog2(x) * 6.0206f;
}

/// FastPow2 with the bit pattern rounded to nearest instead of truncated (the per-sample gain path).
inline float FastPow2Rounded(float p) noexcept
{
    const float b = std::min(std::max(p, -126.0f), 127.0f);
    float z = b - std::trunc(b);
    if (p < 0.0f)
        z += 1.0f;
    const float bits = (b + 121.274055f + 27.728024f / (4.8425255f - z) - 1.4901291f * z) * 8388608.0f;
    return std::bit_cast<float>(static_cast<uint32_t>(std::lrint(bits)));
}

} // namespace Norvane::dsp::DynamicsTools
