#include "basictools/math/mapping/TablePotardMapping.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Norvane::MappingTools {

TablePotardMapping::TablePotardMapping(std::vector<float> table) : mTable(std::move(table))
{
    if (mTable.empty())
        throw std::invalid_argument("TablePotardMapping: empty table.");
    for (size_t i = 1; i < mTable.size(); ++i)
        if (!(mTable[i] > mTable[i - 1]))
            throw std::invalid_argument("TablePotardMapping: table is not striclty increasing.");
    mTable.push_back(mTable.back());
}

float TablePotardMapping::Map(float x) const
{
    x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    const float u = static_cast<float>(mTable.size() - 2) * x;
    const unsigned i = static_cast<unsigned>(u);
    return mTable[i] + (u - static_cast<float>(i)) * (mTable[i + 1] - mTable[i]);
}

float TablePotardMapping::Unmap(float v) const
{
    const auto last = mTable.end() - 1; // the guard copy is not searched
    const auto found = std::lower_bound(mTable.begin(), last, v);
    const size_t k = static_cast<size_t>(found - mTable.begin());
    if (k == 0)
        return 0.0f;
    const float steps = static_cast<float>(mTable.size() - 2);
    return (static_cast<float>(k - 1) + (v - mTable[k - 1]) / (mTable[k] - mTable[k - 1])) / steps;
}

void TablePotardMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
        for (unsigned lane = 0; lane < 4; ++lane)
            values[i + lane] = TablePotardMapping::Map(values[i + lane]);
}

} // namespace Norvane::MappingTools
