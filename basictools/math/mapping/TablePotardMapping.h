// `TablePotardMapping`: a curve through a strictly increasing table of n values spaced evenly over
// the normalised range (T[0] at x = 0, T[n-1] at x = 1), linear between the entries. The values are
// plain values (`IsAbsolute`), so the holder's range is not used.
//
// It is a custom mapping: it owns memory, and holders refer to it by reference
// (`PotardMappingHolder::SetCustomMapping`). Its creator keeps it alive while holders use it.
//
// Construction throws `std::invalid_argument` for an empty or not strictly increasing table; it is
// the only allocating step. `Map`, `Unmap` and `MapBlock` are real-time safe. `Map` clamps its input
// to [0, 1] (NaN -> 0) so a stray input never reads outside the table. `Unmap` of a value above the
// last entry returns a value above 1 (infinity), which the holder clamps to 1.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

#include <vector>

namespace Norvane::MappingTools {

class TablePotardMapping : public IPotardMappingCustom
{
public:
    explicit TablePotardMapping(std::vector<float> table);

    float Map(float x) const override;
    float Unmap(float v) const override;
    // Four-wide: maps floor(count / 4) * 4 values, each exactly as `Map` does.
    void MapBlock(float* values, unsigned count) const override;
    bool IsAbsolute() const override { return true; }
    float GetMinValue() const override { return mTable.front(); }
    float GetMaxValue() const override { return mTable[mTable.size() - 2]; }

    // Number of table entries n (without the guard copy of the last one).
    unsigned GetSize() const { return static_cast<unsigned>(mTable.size() - 1); }

private:
    // The given entries followed by a copy of the last one, so that x = 1 interpolates T[n-1] with
    // itself and `Unmap` above the table lands on a zero-width segment.
    std::vector<float> mTable;
};

} // namespace Norvane::MappingTools
