// The straight curves: `LinearPotardMapping` (v = x) and `ReversePotardMapping` (v = 1 - x).
//
// Linear is the default curve of every parameter. Both are stateless; see IPotardMapping.h for the
// threading and real-time rules shared by all curves.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Norvane::MappingTools {

class LinearPotardMapping : public IPotardMapping
{
public:
    float Map(float x) const override { return x; }
    float Unmap(float v) const override { return v; }
    // The identity: the block is already mapped.
    void MapBlock(float*, unsigned) const override {}
};

class ReversePotardMapping : public IPotardMapping
{
public:
    float Map(float x) const override { return 1.0f - x; }
    float Unmap(float v) const override { return 1.0f - v; }
    // Four-wide: maps floor(count / 4) * 4 values.
    void MapBlock(float* values, unsigned count) const override;
};

} // namespace Norvane::MappingTools
