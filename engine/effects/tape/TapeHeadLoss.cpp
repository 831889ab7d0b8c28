#include "engine/effects/tape/TapeHeadLoss.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

HeadLossSettings LookUpHeadLoss(float delayMs) noexcept
{
    using namespace tapehead;
    const float ms = std::clamp(delayMs, 60.0f, 162.0f);
    const auto i = static_cast<std::size_t>(std::trunc(ms - kFirstMs));
    const float u = (ms - kFirstMs) - static_cast<float>(i);
    const auto at = [i, u](const std::array<float, kTableSize>& table) noexcept {
        return table[i] + (table[i + 1] - table[i]) * u;
    };
    return HeadLossSettings{at(kFrequency1), at(kQuality1), at(kFrequency2), at(kQuality2)};
}

} // namespace Norvane::dsp
