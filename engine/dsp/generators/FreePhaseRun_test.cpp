#include "engine/dsp/generators/FreePhaseRun.h"

#include "engine/tables/DspConstants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace Norvane::dsp {
namespace {

// The free path one step at a time, as the generator computed it before the four-step stretches.
void RunStepByStep(FreePhaseRun& run, const float* rates, float* phases, float* triggers, float* cycles,
                   uint32_t steps)
{
    float incrementRate = run.previousRate;
    double rateIncrement = (static_cast<double>(incrementRate) / run.sampleRate) * run.samplesPerStep * run.keyFactor;
    double x = run.beatPosition;
    for (uint32_t i = 0; i < steps; ++i)
    {
        if (run.previousRate != incrementRate)
        {
            incrementRate = run.previousRate;
            rateIncrement = (static_cast<double>(incrementRate) / run.sampleRate) * run.samplesPerStep * run.keyFactor;
        }
        const double before = run.complement + run.phase;
        if (std::trunc(before) != std::trunc(before + rateIncrement))
        {
            triggers[i] = 1.0f;
            run.cycleCounter += 1.0f;
            if (run.cycleCounter > 0.0f)
                run.oneShotDone = true;
        }
        const double advanced = run.phase + 1.0 + rateIncrement;
        run.phase = advanced - std::trunc(advanced);
        phases[i] = ClampPhase(run.phase);
        cycles[i] = run.cycleCounter;
        run.previousRate = rates[i];
        run.blockPosition = x;
        x += run.beatsPerSample;
    }
    run.beatPosition = x;
}

struct Case
{
    const char* name;
    float sampleRate;
    double samplesPerStep;
    double keyFactor;
    double complement;
    double startPhase;
    std::vector<float> rates; // one entry per block; a second value switches within the block
};

template <typename T>
auto Bits(T value)
{
    if constexpr (sizeof(T) == 8)
        return std::bit_cast<uint64_t>(value);
    else
        return std::bit_cast<uint32_t>(value);
}

// Runs blocks of odd and even lengths through both forms, with the rate switching inside some
// blocks, and compares every output and the carried state bit for bit.
void ExpectSameAsStepByStep(const Case& c, double beatStart, double beatsPerSample)
{
    std::mt19937 random(1234);
    FreePhaseRun fast;
    fast.sampleRate = c.sampleRate;
    fast.samplesPerStep = c.samplesPerStep;
    fast.keyFactor = c.keyFactor;
    fast.complement = c.complement;
    fast.beatsPerSample = beatsPerSample > 0.0 ? beatsPerSample : 120.0 / 60.0 / c.sampleRate;
    fast.phase = c.startPhase;
    fast.previousRate = c.rates.front();
    fast.beatPosition = beatStart;
    FreePhaseRun reference = fast;

    const uint32_t lengths[] = {5, 3, 4, 1, 7, 8, 13, 64, 96, 97, 191, 2, 6};
    std::size_t rateIndex = 0;
    for (int block = 0; block < 120; ++block)
    {
        const uint32_t steps = lengths[block % std::size(lengths)];
        std::vector<float> rates(steps, c.rates[rateIndex % c.rates.size()]);
        if (block % 3 == 1)
        {
            // The rate moves at a random step of the block.
            ++rateIndex;
            const auto at = std::uniform_int_distribution<uint32_t>(0, steps - 1)(random);
            for (uint32_t i = at; i < steps; ++i)
                rates[i] = c.rates[rateIndex % c.rates.size()];
        }
        std::vector<float> phasesA(steps), triggersA(steps, 0.0f), cyclesA(steps);
        std::vector<float> phasesB(steps), triggersB(steps, 0.0f), cyclesB(steps);
        fast.Run(rates.data(), phasesA.data(), triggersA.data(), cyclesA.data(), steps);
        RunStepByStep(reference, rates.data(), phasesB.data(), triggersB.data(), cyclesB.data(), steps);
        for (uint32_t i = 0; i < steps; ++i)
        {
            ASSERT_EQ(Bits(phasesA[i]), Bits(phasesB[i])) << c.name << " block " << block << " step " << i;
            ASSERT_EQ(Bits(triggersA[i]), Bits(triggersB[i])) << c.name << " block " << block << " step " << i;
            ASSERT_EQ(Bits(cyclesA[i]), Bits(cyclesB[i])) << c.name << " block " << block << " step " << i;
        }
        ASSERT_EQ(Bits(fast.phase), Bits(reference.phase)) << c.name << " block " << block;
        ASSERT_EQ(Bits(fast.cycleCounter), Bits(reference.cycleCounter)) << c.name;
        ASSERT_EQ(Bits(fast.previousRate), Bits(reference.previousRate)) << c.name;
        ASSERT_EQ(fast.oneShotDone, reference.oneShotDone) << c.name;
        ASSERT_EQ(Bits(fast.blockPosition), Bits(reference.blockPosition)) << c.name << " beat " << beatStart << " per sample " << beatsPerSample;
        ASSERT_EQ(Bits(fast.beatPosition), Bits(reference.beatPosition)) << c.name << " beat " << beatStart << " per sample " << beatsPerSample;
    }
}

TEST(FreePhaseRun, EqualsTheStepByStepRecurrence)
{
    // A rate whose increment is an exact rounding tie on the phase grid, (2^21 + 3) × 2^-53, from a
    // phase at an odd grid point: the first step rounds differently from the later ones.
    const float tie = std::ldexp(static_cast<float>((1 << 21) + 3), -53);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"slow LFO after a restart", 96000.0f, 1.0, 1.0, 1.0, -0.5 / 96000.0, {0.3f}},
        {"moderate rate, phase off the grid", 96000.0f, 1.0, 1.0, 1.0, 0.3, {5.7f, 6.1f, 5.7f}},
        {"initial phase inside the cycle", 48000.0f, 1.0, 1.0, 1.0 - 0.375, 0.1, {11.0f, 0.06f}},
        {"initial phase at 360 degrees", 48000.0f, 1.0, 1.0, 0.0, 0.0, {440.0f}},
        {"fast rates fold every few steps", 96000.0f, 1.0, 1.0, 0.75, 0.9, {3000.0f, 20000.0f, 47000.0f}},
        {"keyboard tracking and control rate", 48000.0f, 64.0, 1.4142135623730951, 1.0, 0.0, {2.5f, 0.7f}},
        {"rate zero and negative", 48000.0f, 1.0, 1.0, 1.0, 0.5, {0.0f, -3.0f, 4.0f}},
        {"rate tie on the grid", 1.0f, 1.0, 1.0, 1.0, 0x1p-52, {tie}},
        {"rate NaN for a while", 48000.0f, 1.0, 1.0, 1.0, 0.25, {2.0f, nan, 2.0f}},
        {"rate above the sample rate", 48000.0f, 1.0, 1.0, 1.0, 0.25, {100000.0f, 1.0f}},
    };
    // Beat positions (at 120 BPM) inside one binade, crossing 4 and 1024, rising through many
    // binades from just above 0, starting at or below 0; and a beat step that is a rounding tie
    // from an odd grid point, (2^20 + 1.5) × 2^-52 from 1 + 2^-52.
    struct Beats
    {
        double start;
        double perSample; // 0: 120 BPM
    };
    const Beats beats[] = {{3.25, 0.0},   {3.9, 0.0}, {1e-6, 0.0},  {1023.9, 0.0},
                           {0.0, 0.0},    {-0.01, 0.0}, {1.0 + 0x1p-52, (0x1p20 + 1.5) * 0x1p-52}};
    for (const Case& c : cases)
        for (const Beats& b : beats)
            ExpectSameAsStepByStep(c, b.start, b.perSample);
}

} // namespace
} // namespace Norvane::dsp
