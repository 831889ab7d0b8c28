#include "engine/tables/BasicWaveformTable.h"

#include <cmath>
#include <numbers>

namespace Norvane::dsp {

engine::ModuleTable<std::vector<float>> BasicWaveformTable;

namespace detail {

std::vector<float> MakeBasicWaveformTable()
{
    constexpr std::size_t n = BasicWaveformCycleLength;
    constexpr std::size_t half = n / 2;
    std::vector<float> table;
    table.reserve(3 * n);
    // Sinusoid, evaluated in double and rounded once (a float sine would differ in the last place).
    for (std::size_t i = 0; i < n; ++i)
        table.push_back(static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / n -
                                                    std::numbers::pi / 2.0)));
    // Triangle in exact steps of 1/512.
    for (std::size_t i = 0; i < n; ++i)
        table.push_back(i <= half ? -1.0f + static_cast<float>(i) / 512.0f : 3.0f - static_cast<float>(i) / 512.0f);
    // Square, high for the first half.
    for (std::size_t i = 0; i < n; ++i)
        table.push_back(i < half ? 1.0f : -1.0f);
    return table;
}

} // namespace detail

} // namespace Norvane::dsp
