// FreePhaseRun: the per-step phase of a generator at a free rate (IGenerator's common case: no
// tempo sync, no swing, retriggered or free-running), as a plain function over its state so that
// the generator and its tests run the very same code.
//
// Step i takes the increment of the previous step's rate (the rate buffer value before it, the
// carried previousRate for the first), (rate / sampleRate) × samplesPerStep × keyFactor, marks a
// cycle start where complement + phase and that plus the increment truncate differently, and
// advances the phase by phase + 1 + increment folded into [0, 1). Each step writes the phase
// (ClampPhase), the cycle count and, on a cycle start, a 1 into the trigger buffer (which the
// caller has zeroed).
//
// Stretches without a cycle start or a fold are done four steps at a time: while the phase lies on
// the 2^-52 grid of [0, 1) and the increment is not a rounding tie there, every step adds the same
// rounded increment, so the phases of the stretch are exact multiples of it; a stretch has no cycle
// start when its first and last truncations agree (both grow with the phase). The beat position
// likewise adds one rounded step per sample inside each binade. The results are the step-by-step
// recurrence's, bit for bit.
//
// Real time: no allocation, no lock, no throw.
#pragma once

#include <cstdint>

namespace Norvane::dsp {

struct FreePhaseRun
{
    // Settings of the block.
    float sampleRate = 1.0f;
    double samplesPerStep = 1.0;
    double keyFactor = 1.0;
    double complement = 1.0;     ///< 1 - initial phase
    double beatsPerSample = 0.0;

    // State carried from step to step.
    double phase = 0.0;
    float cycleCounter = -1.0f;
    float previousRate = 1.0f;
    bool oneShotDone = false;
    double blockPosition = 0.0;  ///< beat position of the last step
    double beatPosition = 0.0;   ///< beat position of the next step

    /// Runs `steps` steps over rates[0 .. steps-1].
    void Run(const float* rates, float* phases, float* triggers, float* cycles, uint32_t steps) noexcept;
};

} // namespace Norvane::dsp
