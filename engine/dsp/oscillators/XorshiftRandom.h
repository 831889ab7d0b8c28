// The engine's 32-bit xorshift pseudo-random source and its seeding.
//
// Units keep the state as a plain uint32_t member (never 0: xorshift stays at 0 forever) and draw
// with XorshiftNext. MakeXorshiftSeed takes the wall clock in microseconds and mixes in a
// process-wide instance counter, so that units constructed within the same microsecond (the eight
// per-voice copies built in one loop) still get different seeds; the result is never 0. Units that
// use it let tests inject a seed instead (ForceNonZeroSeed).
//
// XorshiftSkip moves a state on by any number of steps at the cost of a few: a step is linear over
// the bits (GF(2)), so n steps are the step's matrix raised to n, applied as the product of the
// compile-time powers M^(2^p) for the set bits of n.
//
// XorshiftNext, XorshiftUnit, XorshiftSkip and ForceNonZeroSeed are real-time safe; MakeXorshiftSeed
// reads the clock and is meant for construction.
#pragma once

#include <cstdint>

namespace Norvane::dsp {

/// One step: x ^= x << 13; x ^= x >> 17; x ^= x << 5. Returns the new state.
inline uint32_t XorshiftNext(uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

/// One draw scaled into [0, 1): the state times 2^-32, truncated to the 24 bits a float holds so
/// that the result never rounds up to 1.
inline float XorshiftUnit(uint32_t& state) noexcept
{
    return static_cast<float>(XorshiftNext(state) >> 8) * 0x1p-24f;
}

namespace detail {

/// The 32 columns of a 32 x 32 bit matrix: column k is the image of bit k.
struct XorshiftMatrix
{
    uint32_t columns[32] = {};
};

constexpr uint32_t ApplyXorshiftMatrix(const XorshiftMatrix& m, uint32_t x) noexcept
{
    uint32_t result = 0;
    for (int k = 0; k < 32; ++k)
        result ^= m.columns[k] & (0u - ((x >> k) & 1u));
    return result;
}

/// M^(2^p) for p = 0 .. 31, M being one XorshiftNext step.
struct XorshiftJumpTable
{
    XorshiftMatrix powers[32];

    constexpr XorshiftJumpTable() noexcept
    {
        for (int k = 0; k < 32; ++k)
        {
            uint32_t x = 1u << k;
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            powers[0].columns[k] = x;
        }
        for (int p = 1; p < 32; ++p)
            for (int k = 0; k < 32; ++k)
                powers[p].columns[k] = ApplyXorshiftMatrix(powers[p - 1], powers[p - 1].columns[k]);
    }
};

inline constexpr XorshiftJumpTable kXorshiftJumps{};

} // namespace detail

/// The state after `steps` calls of XorshiftNext, without making them.
inline uint32_t XorshiftSkip(uint32_t state, uint32_t steps) noexcept
{
    for (int p = 0; steps != 0; ++p, steps >>= 1)
        if ((steps & 1u) != 0)
            state = detail::ApplyXorshiftMatrix(detail::kXorshiftJumps.powers[p], state);
    return state;
}

/// A seed that is never 0 (0 is replaced by a fixed odd constant).
inline uint32_t ForceNonZeroSeed(uint32_t seed) noexcept
{
    return seed != 0 ? seed : 0x6D2B79F5u;
}

/// Clock seed (system time in microseconds, truncated to 32 bits) mixed with a per-call counter.
uint32_t MakeXorshiftSeed() noexcept;

/// The same generator as an object, for units that keep it as a member.
struct XorShiftRandom
{
    void Seed(uint32_t seed) noexcept { mState = ForceNonZeroSeed(seed); }
    uint32_t Next() noexcept { return XorshiftNext(mState); }
    /// Uniform in [0, 1).
    float Uniform() noexcept { return XorshiftUnit(mState); }

    uint32_t mState = 1;
};

} // namespace Norvane::dsp
