// BasicWaveformTable: one sinusoid, one triangle and one square cycle of 2048 samples each, laid
// end to end (6144 floats). All three swing between -1 and +1; sample 0 is the minimum of the
// sinusoid and the triangle and the rising edge of the square. No engine code reads it; it is built
// at module load with the other tables and read-only afterwards.
#pragma once

#include "engine/tables/ModuleTable.h"

#include <cstddef>
#include <vector>

namespace Norvane::dsp {

inline constexpr std::size_t BasicWaveformCycleLength = 2048;

extern engine::ModuleTable<std::vector<float>> BasicWaveformTable;

namespace detail {
std::vector<float> MakeBasicWaveformTable();
} // namespace detail

} // namespace Norvane::dsp
