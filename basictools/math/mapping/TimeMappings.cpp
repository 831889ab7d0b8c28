#include "basictools/math/mapping/TimeMappings.h"

#include <cmath>

namespace Norvane::MappingTools {

const std::array<float, 21> EnveloppeTimeMapping::kTable = {
    0.0f,         0.00027507564f, 0.0010502888f, 0.0021755984f, 0.0035509765f, 0.005501513f,
    0.008077221f, 0.01192828f,    0.017554827f,  0.025682062f,  0.037835404f,  0.049538624f,
    0.07797144f,  0.09225037f,    0.1501913f,    0.19727924f,   0.29808196f,   0.37982947f,
    0.5333717f,   0.6857886f,     1.0f,
};

const std::array<float, 10> MixerTimeMapping::kTable = {
    0.0f,        0.0014065391f, 0.0041949414f, 0.008587291f, 0.019222703f,
    0.03842073f, 0.09179519f,   0.28584823f,   0.55262184f,  1.0f,
};

float EnveloppeTimeMapping::Map(float x) const
{
    if (x >= 1.0f)
        return 1.0f;
    if (!(x > 0.0f))
        return 0.0f;
    const float u = 20.0f * x;
    const float segment = std::floor(u);
    // The product may round up to 20 only for x just below 1; stay on the last segment.
    const int i = segment < 19.0f ? static_cast<int>(segment) : 19;
    const float f = u - static_cast<float>(i);
    return (1.0f - f) * kTable[i] + f * kTable[i + 1];
}

float EnveloppeTimeMapping::Unmap(float v) const
{
    if (v >= 1.0f)
        return 1.0f;
    if (!(v > 0.0f))
        return 0.0f;
    // 0 < v < 1 = kTable[20], so the search stops at i = 19 at the latest.
    int i = 0;
    while (v > kTable[i + 1])
        ++i;
    return (static_cast<float>(i) + (v - kTable[i]) / (kTable[i + 1] - kTable[i])) * 0.05f;
}

float MixerTimeMapping::Map(float x) const
{
    if (x >= 1.0f)
        return 1.0f;
    if (!(x >= 0.0f))
        return 0.0f;
    const float u = 9.0f * x;
    const int truncated = static_cast<int>(u);
    const int i = truncated < 8 ? truncated : 8;
    const float f = u - static_cast<float>(i);
    return (1.0f - f) * kTable[i] + f * kTable[i + 1];
}

float MixerTimeMapping::Unmap(float v) const
{
    if (v >= 1.0f)
        return 1.0f;
    if (!(v > 0.0f))
        return 0.0f;
    int i = 0;
    while (i < static_cast<int>(kTable.size()) - 2 && v > kTable[i + 1])
        ++i;
    return (static_cast<float>(i) + (v - kTable[i]) / (kTable[i + 1] - kTable[i])) * 0.11111111f;
}

} // namespace Norvane::MappingTools
