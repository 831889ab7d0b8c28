#include "engine/voices/modulation/FunctionHelper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Norvane::dsp {

namespace {

constexpr float kPiSquared = 9.869605f;
constexpr float kTensionScale = 0.28721693f; // 1 / (e^1.5 - 1): |tension| 1000 gives an exponent of 1000

// (1 - cos(sqrt(z))) / 2, with the cosine as a Padé-type rational function of z.
inline float RaisedCosine(float z) noexcept
{
    const float numerator = 39251520.0f - 18471600.0f * z + 1075032.0f * z * z - 14615.0f * z * z * z;
    const float denominator = 39251520.0f + 1154160.0f * z + 16632.0f * z * z + 127.0f * z * z * z;
    return (1.0f - numerator / denominator) * 0.5f;
}

} // namespace

float TensionCurve(float x0, float y0, float x1, float y1, float x, float tension) noexcept
{
    const float t = (x - x0) / (x1 - x0);
    const float k = (std::exp(0.0015f * std::fabs(tension)) - 1.0f) * 1000.0f * kTensionScale;
    const float power = 2.0f * k + 2.0f;
    float s;
    if (tension >= 0.0f)
        s = RaisedCosine(kPiSquared * std::pow(t, power));
    else
        s = 1.0f - RaisedCosine(kPiSquared * std::pow(1.0f - t, power));
    s = std::clamp(s, 0.0f, 1.0f);
    return (1.0f - s) * y0 + s * y1;
}

int64_t CheckPointData(const void* data, uint64_t size, uint32_t capacity) noexcept
{
    if (data == nullptr || size < 4)
        return -1;
    uint32_t count = 0;
    std::memcpy(&count, data, sizeof(count)); // little-endian on every target platform
    if (count > capacity)
        return -1;
    if (size < 4 + 12 * static_cast<uint64_t>(count))
        return -1;
    return count;
}

} // namespace Norvane::dsp
