// SmootherLPF: one-pole low-pass smoother, an exponential approach to the target.
//
// After mTime seconds the remaining distance has fallen to e^-5 (about 0.7 %), whatever the step
// length. The state is kept in double so that slow approaches do not stall; once a step would move
// the value by less than mSnap (max(1e-12 x |target|, 1e-20)) the value jumps onto the target.
//
// Configure mTime, mSampleRate and mStepLength (1 when rendered per sample, the block size when Next
// is called once per block), then UpdateCoefficients (in Init).
// Real time: allocation-free, never throws.
#pragma once

#include "engine/dsp/Smoother.h"

#include <cstdint>

namespace Norvane::dsp {

class SmootherLPF : public Smoother<double>
{
public:
    float Next() override;
    void SetTarget(float target) override;
    void UpdateCoefficients() override;

    /// Writes n values (n a multiple of 4, at least 4), one step per sample: the closed form of n
    /// calls of Next, the decay advanced four samples at a time.
    void RenderBlock(float* out, uint32_t n);

    double mTime = 0.0;        ///< seconds to fall to e^-5 of the distance
    uint32_t mStepLength = 1;  ///< samples one step covers
    double mSampleRate = 0.0;  ///< Hz
    double mCoeff = 0.0;       ///< 1 - d: fraction of the remaining distance covered per step
    double mInvCoeff = 0.0;    ///< 1 / (1 - d)
    double mDecay4 = 0.0;      ///< d^4
    double mSnap = 1e-12;      ///< snap threshold

protected:
    static double SnapThreshold(double target) noexcept;
    /// Exponential approach from mCurrent to mTarget over n samples; leaves mCurrent on the last value.
    void RenderDecay(float* out, uint32_t n);
};

} // namespace Norvane::dsp
