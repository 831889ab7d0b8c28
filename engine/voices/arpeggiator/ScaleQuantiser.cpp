#include "engine/voices/arpeggiator/ScaleQuantiser.h"

#include <cmath>

namespace Norvane::engine {

namespace {
// Marks a semitone that is not in the scale while the map is being built.
constexpr uint32_t kNotInScale = 13;
} // namespace

void ScaleQuantiser::Build(int32_t mask) noexcept
{
    if (mask <= 0 || mask > 4095)
        mask = 1;

    std::array<bool, 12> inScale{};
    inScale[0] = true;
    for (int d = 1; d < 12; ++d)
        inScale[d] = ((mask >> d) & 1) != 0;

    for (uint32_t d = 0; d < 12; ++d)
        mMap[d] = inScale[d] ? d : kNotInScale;

    // Only pitch classes of the scale are targets, so the order of this pass does not matter.
    for (int d = 0; d < 12; ++d)
    {
        if (inScale[d])
            continue;
        int up = 1;
        while (!inScale[(d + up) % 12])
            ++up;
        int down = 1;
        while (!inScale[(d - down + 12) % 12])
            ++down;
        mMap[d] = up < down ? static_cast<uint32_t>((d + up) % 12) : static_cast<uint32_t>((d - down + 12) % 12);
    }

    // A semitone that went up to the root of the next octave maps to 12.
    for (int d = 1; d < 12; ++d)
        if (mMap[d] < mMap[d - 1])
            mMap[d] += 12;
}

float ScaleQuantiser::Lookup(float x) const noexcept
{
    const uint32_t n = static_cast<uint32_t>(std::fabs(x));
    if (x >= 0.0f || n == 0)
        return static_cast<float>(mMap[n % 12] + 12 * (n / 12));
    const int32_t below = static_cast<int32_t>(mMap[(12 - n % 12) % 12]);
    return static_cast<float>(below - 12 * static_cast<int32_t>((n - 1) / 12 + 1));
}

} // namespace Norvane::engine
