// `HarmonicMapping`: a frequency ratio from 1/N to N, with 1 in the middle. Below 0.5 the ratio is
// 1 / (linear from N down to 1), above 0.5 it is linear from 1 up to N, so both halves step evenly
// through the subharmonic and harmonic series.
//
// The curve value is the plain ratio (`IsAbsolute`), the holder's range is not used. N = 1 is not
// rejected (it gives NaNs). Immutable; real-time safe.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Norvane::MappingTools {

class HarmonicMapping : public IPotardMapping
{
public:
    explicit HarmonicMapping(float largestRatio) : mLargestRatio(largestRatio) {}

    float Map(float x) const override;
    float Unmap(float v) const override;
    float GetCurve() const override { return mLargestRatio; }
    // Four-wide: maps floor(count / 4) * 4 values.
    void MapBlock(float* values, unsigned count) const override;
    bool IsAbsolute() const override { return true; }

private:
    float mLargestRatio;
};

} // namespace Norvane::MappingTools
