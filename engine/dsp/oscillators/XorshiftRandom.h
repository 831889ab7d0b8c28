// The engine's 32-bit xorshift pseudo-random source and its seeding.
//
// Units keep the state as a plain uint32_t member (never 0: xorshift stays at 0 forever) and draw
// with XorshiftNext. MakeXorshiftSeed takes the wall clock in microseconds and mixes in a
// process-wide instance counter, so that units constructed within the same microsecond (the eight
// per-voice copies built in one loop) still get different seeds; the result is never 0. Units that
// use it let tests inject a seed instead (ForceNonZeroSeed).
//
// XorshiftSkip moves a state on by any number of steps at the cost of a few: a step is linear over
// the bits (GF(2)), so n steps are the step's matrix raised to n (XorshiftJump), composed from the
// compile-time powers M^(2^p) for the set bits of n.
//
// XorshiftNext, XorshiftUnit, XorshiftSkip, XorshiftJump and ForceNonZeroSeed are real-time safe; MakeXorshiftSeed
// reads the clock and is meant for construction.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/// A number of XorshiftNext steps as one linear map: a 32 x 32 bit matrix, column k the image of
/// bit k. Apply costs about as much as a few single steps, whatever the count.
struct XorshiftJump
{
    uint32_t columns[32] = {};

    /// The map of `steps` steps, composed from the compile-time powers (a few hundred operations:
    /// meant for when the count changes, not per block).
    static XorshiftJump Steps(uint32_t steps) noexcept;

    /// The state after the steps. Constant-evaluable; at run time use Apply.
    constexpr uint32_t ApplyPortable(uint32_t state) const noexcept
    {
        uint32_t result = 0;
        for (int k = 0; k < 32; ++k)
            result ^= columns[k] & (0u - ((state >> k) & 1u));
        return result;
    }

    /// The same as ApplyPortable, four columns at a time with SSE2.
    uint32_t Apply(uint32_t state) const noexcept
    {
#if defined(__SSE2__)
        const __m128i x = _mm_set1_epi32(static_cast<int>(state));
        __m128i bits = _mm_setr_epi32(1, 2, 4, 8);
        __m128i sum = _mm_setzero_si128();
        for (int k = 0; k < 32; k += 4)
        {
            const __m128i set = _mm_cmpeq_epi32(_mm_and_si128(x, bits), bits);
            const __m128i images = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + k));
            sum = _mm_xor_si128(sum, _mm_and_si128(set, images));
            bits = _mm_slli_epi32(bits, 4);
        }
        sum = _mm_xor_si128(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
        sum = _mm_xor_si128(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
#else
        return ApplyPortable(state);
#endif
    }
};

namespace detail {

/// M^(2^p) for p = 0 .. 31, M being one XorshiftNext step.
struct XorshiftJumpTable
{
    XorshiftJump powers[32];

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
                powers[p].columns[k] = powers[p - 1].ApplyPortable(powers[p - 1].columns[k]);
    }
};

inline constexpr XorshiftJumpTable kXorshiftJumps{};

} // namespace detail

inline XorshiftJump XorshiftJump::Steps(uint32_t steps) noexcept
{
    XorshiftJump jump;
    for (int k = 0; k < 32; ++k)
        jump.columns[k] = 1u << k;
    for (int p = 0; steps != 0; ++p, steps >>= 1)
        if ((steps & 1u) != 0)
            for (int k = 0; k < 32; ++k)
                jump.columns[k] = detail::kXorshiftJumps.powers[p].Apply(jump.columns[k]);
    return jump;
}

/// The state after `steps` calls of XorshiftNext, without making them (one matrix per set bit of
/// the count; a unit skipping the same count again and again keeps an XorshiftJump instead).
inline uint32_t XorshiftSkip(uint32_t state, uint32_t steps) noexcept
{
    for (int p = 0; steps != 0; ++p, steps >>= 1)
        if ((steps & 1u) != 0)
            state = detail::kXorshiftJumps.powers[p].Apply(state);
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
