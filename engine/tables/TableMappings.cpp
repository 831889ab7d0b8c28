#include "engine/tables/TableMappings.h"

namespace Norvane::dsp {

engine::ModuleTable<MappingTools::TablePotardMapping> RandomAndHoldDistanceTable;
engine::ModuleTable<MappingTools::TablePotardMapping> TableMappingWithoutReader;

namespace detail {

std::vector<float> RandomAndHoldDistanceBreakpoints()
{
    return {0.0f, 0.02f, 0.08f, 0.16f, 0.4f, 1.0f, 1.08f, 1.12f, 1.16f, 1.28f, 2.0f};
}

std::vector<float> TableMappingWithoutReaderBreakpoints()
{
    return {0.001f, 0.01f, 0.02f, 0.044f, 0.085f, 0.12f, 0.182f, 0.279f, 0.45f, 0.7f, 5.0f};
}

} // namespace detail

} // namespace Norvane::dsp
