// `PiecewiseLinearPotardMapping`: two straight pieces joined at (0.75, a). The first three quarters
// of the travel cover [0, a], the last quarter covers [a, 1] (a fine-control knob with a fast top).
//
// `Unmap` clamps its result to [0, 1]. a = 0 or 1 is not rejected (it gives infinities or NaNs).
// Immutable; real-time safe.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Norvane::MappingTools {

class PiecewiseLinearPotardMapping : public IPotardMapping
{
public:
    explicit PiecewiseLinearPotardMapping(float kneeValue) : mKneeValue(kneeValue) {}

    float Map(float x) const override;
    float Unmap(float v) const override;
    float GetCurve() const override { return mKneeValue; }

private:
    float mKneeValue;
};

} // namespace Norvane::MappingTools
