// XorShiftRandom: the per-object 32-bit xorshift generator of the modulation units
// (x ^= x << 13; x ^= x >> 17; x ^= x << 5), scaled by 2^-32, and the clock seed they start from.
// Real time: Next and Uniform are allocation-free and never throw.
#pragma once

#include <chrono>
#include <cstdint>

namespace Norvane::dsp {

struct XorShiftRandom
{
    /// The system clock in microseconds (its 100-ns ticks divided by 10), truncated to 32 bits.
    static uint32_t ClockSeed() noexcept
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    }

    /// A zero state would stay zero for ever; it is replaced by a fixed odd constant.
    void Seed(uint32_t seed) noexcept { mState = seed != 0 ? seed : 0x9E3779B9u; }

    uint32_t Next() noexcept
    {
        uint32_t x = mState;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        mState = x;
        return x;
    }

    /// Uniform in [0, 1).
    float Uniform() noexcept { return static_cast<float>(Next()) * 2.3283064e-10f; }

    uint32_t mState = 1;
};

} // namespace Norvane::dsp
