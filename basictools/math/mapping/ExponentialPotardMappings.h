// The exponential curves, shaped by a steepness k with the scale s = 1 / (e^k - 1):
//
//   `ExponentialPotardMapping`  v = (e^(k x) - 1) s, rising slowly then fast, 0 -> 0 and 1 -> 1
//                               (type "PotA" is this curve with a fixed k, the audio-taper pot)
//   `BipolarExpPotardMapping`   the same shape mirrored about the centre (0.5, 0.5): flat in the
//                               middle, steep towards both ends
//
// k = 0 is not rejected (it gives infinities or NaNs). The four-wide block forms use the Cephes exp.
// Immutable; real-time safe.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Norvane::MappingTools {

class ExponentialPotardMapping : public IPotardMapping
{
public:
    // Computes the scale s = 1 / (e^k - 1) in single precision.
    explicit ExponentialPotardMapping(float steepness);
    // Takes a precomputed scale (the fixed "PotA" curve).
    ExponentialPotardMapping(float steepness, float scale) : mSteepness(steepness), mScale(scale) {}

    float Map(float x) const override;
    float Unmap(float v) const override;
    float GetCurve() const override { return mSteepness; }
    // Four-wide: maps floor(count / 4) * 4 values.
    void MapBlock(float* values, unsigned count) const override;

    float GetScale() const { return mScale; }

protected:
    float mSteepness;
    float mScale;
};

class BipolarExpPotardMapping : public ExponentialPotardMapping
{
public:
    explicit BipolarExpPotardMapping(float steepness) : ExponentialPotardMapping(steepness) {}

    float Map(float x) const override;
    float Unmap(float v) const override;
    // Four-wide: maps floor(count / 4) * 4 values.
    void MapBlock(float* values, unsigned count) const override;
};

} // namespace Norvane::MappingTools
