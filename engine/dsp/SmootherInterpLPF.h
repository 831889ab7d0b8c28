// SmootherInterpLPF: a straight line spread over N steps, followed by the one-pole low-pass of
// SmootherLPF.
//
// A new target starts a line from the line's current value that reaches the target after N steps;
// the low-pass follows the line. With N = 1 it behaves exactly like SmootherLPF. Owners that render
// per block set N to the block size (SetRampLength), so that the whole line is drawn in one block.
//
// Real time: allocation-free, never throws.
#pragma once

#include "engine/dsp/SmootherLPF.h"

#include <cstdint>

namespace Norvane::dsp {

class SmootherInterpLPF : public SmootherLPF
{
public:
    SmootherInterpLPF() { mTime = 0.01; }

    float Next() override;
    void SetTarget(float target) override;
    void SetCurrentAndTarget(float current, float target) override;
    void Reset(float value) override;

    /// Sets N and 1/N (N at least 1).
    void SetRampLength(uint32_t rampLength) noexcept;

    /// Writes n values (n a multiple of 4, at least 4), one step per sample, in closed form.
    void RenderBlock(float* out, uint32_t n);

    uint32_t mRampLength = 1;     ///< N: steps over which a new target is approached linearly
    double mInvRampLength = 1.0;  ///< 1 / N
    int32_t mRampIndex = 0;       ///< steps taken on the current line; finished at N - 1
    double mRampIncrement = 0.0;  ///< change of the line per step
    double mRampValue = 0.0;      ///< the line's current value, which feeds the low-pass
};

} // namespace Norvane::dsp
