// The two tabulated time curves, piecewise linear through fixed tables of single-precision points:
//
//   `EnveloppeTimeMapping`  21 points, one every 0.05 of the input (envelope attack/decay/release)
//   `MixerTimeMapping`      10 points, one every 1/9 of the input (mixer fades)
//
// Both run from 0 at x = 0 to 1 at x = 1; inputs outside (0, 1) clamp to the end points, and a NaN
// gives 0. Stateless; real-time safe.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

#include <array>

namespace Norvane::MappingTools {

class EnveloppeTimeMapping : public IPotardMapping
{
public:
    static const std::array<float, 21> kTable;

    float Map(float x) const override;
    float Unmap(float v) const override;
};

class MixerTimeMapping : public IPotardMapping
{
public:
    static const std::array<float, 10> kTable;

    float Map(float x) const override;
    float Unmap(float v) const override;
};

} // namespace Norvane::MappingTools
