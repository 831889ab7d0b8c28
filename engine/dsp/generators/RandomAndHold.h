// RandomAndHold: the random modulation source of the modulator slots.
//
// A generator (IGenerator) that picks a new random value at every cycle start, constrained by a
// "Distance" law relative to the present value (0: never moves, up to 1: within that distance,
// above 1: at least distance - 1 away, 2: the far extreme), optionally after a random delay
// ("Jitter", in periods), and glides to it along a raised cosine lasting "Smooth" periods. The first
// value after a restart is taken at once. Output unipolar [0, 1] or bipolar [-1, 1], times "Scale".
// New values are taken once per block, at its start. Inputs: 0 rate, 1 "Scale", 2 "Smooth",
// 3 "Jitter", 4 "Distance" (each read once per block). Retriggered by gates (mode 1) by default.
//
// "GateOut" is written at each block start: 1 during the first half of a cycle, else 0.
// Threading and real time: as IGenerator; the random source is seeded from the clock at
// construction (SetRandomSeed for tests). Needs the engine tables (distance table).
#pragma once

#include "engine/dsp/generators/IGenerator.h"
#include "engine/dsp/oscillators/XorshiftRandom.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class RandomAndHold : public IGenerator
{
public:
    enum Param : uint32_t
    {
        kScale = kNumBaseParams,
        kSmooth,
        kUnipolar,
        kJitter,
        kDistance,
        kGateOut,
    };
    static constexpr uint32_t kNumParams = kGateOut + 1;

    explicit RandomAndHold(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    void ResetState(bool full) override;
    bool Render(ProcessContext& context) override;

    void SetRandomSeed(uint32_t seed) noexcept { mRandom.Seed(seed); }
    /// The present value in [0, 1].
    float GetCurrentValue() const noexcept { return mCurrent; }

private:
    void DrawTarget() noexcept;

    float mScale = 1.0f;
    float mSmooth = 0.0f;
    bool mUnipolar = false;
    float mJitter = 0.0f;
    float mInverseJitter = 0.0f;
    float mDistance = 1.0f;
    float mJitterPreviousRandom = 0.0f;
    float mInverseJitterPreviousRandom = 0.0f;
    float mJitterRandom = 0.0f;
    float mJitterDelta = 0.0f;
    bool mTriggerLatch = false;
    float mJitterProgress = 0.0f;
    bool mWaitingForJitter = false;
    bool mNewValuePending = false;
    float mHoldSampleRate = 0.0f;
    float mInverseSampleRate = 0.0f;
    float mStepRate = 1.0f;
    float mStepTime = 1.0f;
    float mDecimation = 1.0f;
    float mTarget = 0.0f;
    float mStartValue = 0.0f;
    float mCurrent = 0.0f;
    float mInverseSmooth = 0.0f;
    float mGlideProgress = 0.0f;
    bool mFirstAfterRestart = false;
    bool mSkipGlide = false;
    XorShiftRandom mRandom;
};

} // namespace Norvane::dsp
