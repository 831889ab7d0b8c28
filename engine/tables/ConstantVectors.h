// Thirteen small constant vectors of the DSP library that no engine code reads (twelve of floats,
// one of 32-bit integers). Built at module load with the other tables, read-only afterwards.
#pragma once

#include "engine/tables/ModuleTable.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Norvane::dsp {

inline constexpr std::size_t FloatVectorsWithoutReaderCount = 12;
extern engine::ModuleTable<std::vector<float>> FloatVectorsWithoutReader[FloatVectorsWithoutReaderCount];
extern engine::ModuleTable<std::vector<int32_t>> IntegerVectorWithoutReader;

namespace detail {
extern const std::span<const float> FloatVectorWithoutReaderData[FloatVectorsWithoutReaderCount];
extern const std::span<const int32_t> IntegerVectorWithoutReaderData;
} // namespace detail

} // namespace Norvane::dsp
