#include "engine/voices/UnisonSpread.h"

#include <algorithm>
#include <iterator>

namespace Norvane::engine {

void UnisonSpread(float amount, uint32_t voiceCount, uint32_t groupSize, float (&offsets)[8]) noexcept
{
    std::fill(std::begin(offsets), std::end(offsets), 0.0f);
    if (groupSize == 0)
        return;
    voiceCount = std::min<uint32_t>(voiceCount, 8);
    const bool odd = (groupSize % 2) != 0;
    for (uint32_t group = 0; group + groupSize <= voiceCount; group += groupSize)
    {
        for (uint32_t member = 0; member < groupSize; ++member)
        {
            if (odd)
                offsets[group + member] = member == 0 ? 0.0f : amount * kUnisonSpreadTable[member - 1];
            else
                offsets[group + member] = amount * kUnisonSpreadTable[member];
        }
    }
}

} // namespace Norvane::engine
