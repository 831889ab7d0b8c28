// `VuMeterMapping`: the level-meter scale. `Unmap` turns a level v (in units of -60 dB, so
// b = 10^(-3 v) is the linear amplitude) into a meter position: a chain of log-linear pieces
// that gives 0 at 0 dB, 0.5 at -20 dB, 0.95 at -60 dB and 1 from -70 dB down.
//
// `Map` only knows the end points: 1 for x = 1, 0 otherwise (meters only use `Unmap`).
// Stateless; real-time safe.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Norvane::MappingTools {

class VuMeterMapping : public IPotardMapping
{
public:
    float Map(float x) const override { return x == 1.0f ? 1.0f : 0.0f; }
    float Unmap(float v) const override;
};

} // namespace Norvane::MappingTools
