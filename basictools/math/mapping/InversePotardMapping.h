// `InversePotardMapping`: a range [lo, hi] travelled evenly in 1/value, as for a period or a time
// constant whose reciprocal should move linearly. The curve value runs from 1 at x = 0 down to 0 at
// x = 1, so with the holder's range [lo, hi] the plain value moves from hi down to lo as x rises.
//
// The constructor throws `Norvane::CException` when the range crosses or touches 0 or when lo is
// not below hi. After that the object is immutable; `Map`/`Unmap` are real-time safe.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Norvane::MappingTools {

class InversePotardMapping : public IPotardMapping
{
public:
    InversePotardMapping(float lo, float hi);

    float Map(float x) const override;
    float Unmap(float v) const override;
    float GetCurve() const override { return mLo; }
    float GetSecondParam() const override { return mHi; }

private:
    float mLo;
    float mInvHi;
    float mHi;
    float mInvLo;
};

} // namespace Norvane::MappingTools
