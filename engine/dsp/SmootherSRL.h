// SmootherSRL: slew-rate limiter, a straight line towards the target at a fixed largest speed.
//
// It crosses mSpan (1.0 for normalised values) in mTime seconds, so a smaller change takes
// proportionally less. mStepLength is the number of samples one step covers: 1 when rendered per
// sample (RenderBlock), the block size when Next is called once per block.
//
// Configure mTime, mSpan, mSampleRate and mStepLength, then UpdateCoefficients (in Init).
// Real time: allocation-free, never throws.
#pragma once

#include "engine/dsp/Smoother.h"

#include <cstdint>

namespace Norvane::dsp {

class SmootherSRL : public Smoother<float>
{
public:
    float Next() override;
    void UpdateCoefficients() override;

    /// Writes n values (n a multiple of 4, at least 4), one step per sample, in closed form; the
    /// values after the target is reached equal it exactly.
    void RenderBlock(float* out, uint32_t n);

    float mTime = 0.0f;        ///< seconds needed to cross mSpan
    uint32_t mStepLength = 1;  ///< samples one step covers
    float mSampleRate = 0.0f;  ///< Hz
    float mSpan = 1.0f;        ///< the span that takes mTime to cross
    float mMaxStep = 0.0f;     ///< largest change per step
};

} // namespace Norvane::dsp
