#include "engine/effects/distortion/MultiDistCompensation.h"

#include <algorithm>

namespace Norvane::dsp::MultiDistCompensation {

float CompensationDb(int curve, float driveDb) noexcept
{
    if (curve < 0 || curve >= kNumCurves)
        curve = 0;
    const float* table = kTables[curve];
    // NaN fails both comparisons of clamp's bounds: map it onto the first entry explicitly.
    float a = (driveDb - kFirstDriveDb) / kDriveStepDb;
    if (!(a > 0.0f))
        a = 0.0f;
    a = std::min(a, static_cast<float>(kTableSize - 1));
    const int i = std::min(static_cast<int>(a), kTableSize - 2);
    return table[i] + (table[i + 1] - table[i]) * (a - static_cast<float>(i));
}

} // namespace Norvane::dsp::MultiDistCompensation
