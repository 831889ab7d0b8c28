#include "engine/tables/MakeInterpolatedTable.h"

#include <stdexcept>
#include <string>

namespace Norvane::dsp {

std::unique_ptr<float[]>& MakeInterpolatedTable(std::unique_ptr<float[]>& holder,
                                                const InterpolationBreakpoints& breakpoints, std::size_t n)
{
    for (const auto& [key, value] : breakpoints)
        if (key < 0 || static_cast<std::size_t>(key) >= n)
            throw std::out_of_range("MakeInterpolatedTable: breakpoint key " + std::to_string(key) +
                                    " outside a table of " + std::to_string(n) + " entries");

    std::unique_ptr<float[]> table(new float[n]());
    for (std::size_t b = 1; b < breakpoints.size(); ++b)
    {
        const auto [keyA, valueA] = breakpoints[b - 1];
        const auto [keyB, valueB] = breakpoints[b];
        if (keyA > keyB)
            continue;
        if (keyA == keyB)
        {
            table[keyA] = valueB;
            continue;
        }
        const float step = 1.0f / static_cast<float>(keyB - keyA);
        for (int32_t j = keyA; j <= keyB; ++j)
        {
            const float t = static_cast<float>(j - keyA) * step;
            table[j] = (1.0f - t) * valueA + t * valueB;
        }
    }
    holder = std::move(table);
    return holder;
}

} // namespace Norvane::dsp
