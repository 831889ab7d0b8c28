#include "basictools/math/mapping/BasicPotardMappings.h"

namespace Norvane::MappingTools {

void ReversePotardMapping::MapBlock(float* values, unsigned count) const
{
    const unsigned wholeQuads = count / 4 * 4;
    for (unsigned i = 0; i < wholeQuads; i += 4)
        for (unsigned lane = 0; lane < 4; ++lane)
            values[i + lane] = 1.0f - values[i + lane];
}

} // namespace Norvane::MappingTools
