// Smoother<T>: the interface of the engine's parameter smoothers.
//
// Parameter values arrive once per block; a smoother holds a target and a current value and moves
// the current value towards the target, once per call of Next (control rate) or for every sample of
// a block in one call of the kind's RenderBlock (audio rate). T is the precision of the state
// (float for SmootherSRL, double for SmootherLPF and SmootherInterpLPF); values enter and leave as
// float.
//
// Units own their smoothers by value, set their time in the constructor and their sample rate and
// step length in Init, then call UpdateCoefficients. In UpdateParameters a unit calls Reset(value)
// in its first block (jump, no ramp) and SetTarget(value) afterwards.
//
// Real time: every operation is allocation-free and never throws.
#pragma once

namespace Norvane::dsp {

template <typename T>
class Smoother
{
public:
    virtual ~Smoother() = default;

    /// Advances one step and returns the new current value.
    virtual float Next() = 0;
    virtual void SetTarget(float target) { mTarget = target; }
    virtual void SetCurrentAndTarget(float current, float target)
    {
        mCurrent = current;
        mTarget = target;
    }
    /// Jumps: target and current both become value.
    virtual void Reset(float value) { mTarget = mCurrent = value; }
    /// Recomputes the per-step constants from time, sample rate and step length.
    virtual void UpdateCoefficients() = 0;

    float GetTarget() const noexcept { return static_cast<float>(mTarget); }
    float GetCurrent() const noexcept { return static_cast<float>(mCurrent); }
    bool IsSettled() const noexcept { return mCurrent == mTarget; }

    T mTarget = 0;
    T mCurrent = 0;
};

} // namespace Norvane::dsp
