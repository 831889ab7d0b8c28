#include "basictools/math/mapping/VuMeterMapping.h"

#include <cmath>

namespace Norvane::MappingTools {

float VuMeterMapping::Unmap(float v) const
{
    const float amplitude = std::pow(10.0f, -3.0f * v);
    const float decades = std::log10(amplitude);

    // Bounds are -20, -30, -40, -50, -60 and -70 dB; each piece is linear in dB.
    float g;
    if (amplitude > 0.1f)
        g = 0.5f * decades + 1.0f;
    else if (amplitude > 0.031622775f)
        g = 0.4f * decades + 0.9f;
    else if (amplitude > 0.01f)
        g = 0.3f * decades + 0.75f;
    else if (amplitude > 0.0031622776f)
        g = 0.15f * decades + 0.45f;
    else if (amplitude > 0.001f)
        g = 0.05f * decades + 0.2f;
    else if (amplitude > 0.00031622776f)
        g = 0.1f * decades + 0.35f;
    else
        g = 0.0f;
    return 1.0f - g;
}

} // namespace Norvane::MappingTools
