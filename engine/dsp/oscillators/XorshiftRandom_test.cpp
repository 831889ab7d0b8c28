#include "engine/dsp/oscillators/XorshiftRandom.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Norvane::dsp {
namespace {

uint32_t StepByStep(uint32_t state, uint32_t steps)
{
    for (uint32_t k = 0; k < steps; ++k)
        XorshiftNext(state);
    return state;
}

TEST(XorshiftRandom, SkipEqualsThatManySingleSteps)
{
    for (const uint32_t seed : {1u, 0x6D2B79F5u, 0x80000000u, 0xFFFFFFFFu, 123456789u})
    {
        for (uint32_t steps = 0; steps <= 300; ++steps)
            ASSERT_EQ(XorshiftSkip(seed, steps), StepByStep(seed, steps)) << seed << " " << steps;
        for (const uint32_t steps : {1023u, 1024u, 65535u, 65536u, 1000003u})
            ASSERT_EQ(XorshiftSkip(seed, steps), StepByStep(seed, steps)) << seed << " " << steps;
    }
}

TEST(XorshiftRandom, JumpOfAStepCountEqualsThatManySingleSteps)
{
    for (const uint32_t steps : {0u, 1u, 47u, 48u, 64u, 4095u, 123457u})
    {
        const XorshiftJump jump = XorshiftJump::Steps(steps);
        for (const uint32_t seed : {1u, 0x80000000u, 0xFFFFFFFFu, 0xDEADBEEFu})
        {
            ASSERT_EQ(jump.Apply(seed), StepByStep(seed, steps)) << seed << " " << steps;
            ASSERT_EQ(jump.ApplyPortable(seed), jump.Apply(seed)) << seed << " " << steps;
        }
    }
}

TEST(XorshiftRandom, SkipOfTheFullPeriodReturnsToTheStart)
{
    // The generator's period is 2^32 - 1; steps beyond 2^31 use the highest table entries.
    EXPECT_EQ(XorshiftSkip(0x12345678u, 0xFFFFFFFFu), 0x12345678u);
    EXPECT_NE(XorshiftSkip(0x12345678u, 0xFFFFFFFEu), 0x12345678u);
    EXPECT_EQ(XorshiftSkip(XorshiftSkip(99u, 0x80000000u), 0x7FFFFFFFu), 99u);
}

} // namespace
} // namespace Norvane::dsp
