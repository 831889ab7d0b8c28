// Table mappings of the engine. RandomAndHoldDistanceTable is the value curve of the
// random-and-hold generator's "Distance" parameter: eleven breakpoints at equal knob steps from 0
// to 2 (distance 1 at the middle). The parameter's range refers to it by reference, so it lives as
// long as the module. A second table of the same kind has no reader in the engine.
// Built at module load, read-only afterwards; real-time safe to read from any thread.
#pragma once

#include "basictools/math/mapping/TablePotardMapping.h"
#include "engine/tables/ModuleTable.h"

#include <vector>

namespace Norvane::dsp {

extern engine::ModuleTable<MappingTools::TablePotardMapping> RandomAndHoldDistanceTable;
extern engine::ModuleTable<MappingTools::TablePotardMapping> TableMappingWithoutReader;

namespace detail {
std::vector<float> RandomAndHoldDistanceBreakpoints();
std::vector<float> TableMappingWithoutReaderBreakpoints();
} // namespace detail

} // namespace Norvane::dsp
