// SpaceEchoSmootherDouble / SpaceEchoSmootherLPFDouble: the tape echo's tape-speed smoothers.
//
// The one-pole law of the engine's SmootherLPF (a step settles to e^-5 of the distance in `time`
// seconds), in double precision, with one difference: the snap-to-target threshold is not fixed.
// Each new target sets it to the size of the first step towards that target, so a glide ends with
// a jump once the remaining distance is smaller than that first step. The tape echo keeps two per
// channel (a slow one for lengthening the delay, a faster one for shortening it).
//
// Set mTime, mSampleRate and mStepsPerCall, then Init. Plain copyable records; the tape echo builds
// its pairs by copying a prototype.
// Real time: every operation is allocation-free and never throws.
#pragma once

#include <cstdint>

namespace Norvane::dsp {

class SpaceEchoSmootherDouble
{
public:
    virtual ~SpaceEchoSmootherDouble() = default;

    /// One step; returns the new value.
    virtual double Next() = 0;
    virtual void SetTarget(double target) { mTarget = target; }
    /// Recomputes the per-call constants from time, sample rate and steps per call.
    virtual void Init() = 0;

    double mTarget = 0.0;
    double mValue = 0.0;
    double mTime = 0.0;           ///< seconds for a step to settle to e^-5 of the distance
    int32_t mStepsPerCall = 1;    ///< samples one call of Next stands for
    double mSampleRate = 0.0;
};

class SpaceEchoSmootherLPFDouble : public SpaceEchoSmootherDouble
{
public:
    static constexpr double kMinThreshold = 1e-6;

    double Next() override;
    /// A new target also sets the threshold to the size of the first step towards it; the current
    /// target again changes nothing.
    void SetTarget(double target) override;
    void Init() override;

    double mCoefficient = 0.0;  ///< fraction of the remaining distance covered per call
    double mThreshold = kMinThreshold;
};

} // namespace Norvane::dsp
