// The arithmetic of one mapping, shared by the mapping manager's message-thread and engine-side
// computations: the active segments of an envelope and the shaped, scaled source value.
// Header-only; real-time safe (no allocation, no locks).
#pragma once

#include "basictools/math/mapping/InterpolateCurve.h"
#include "wrapperlib/src/Macros/MappingModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Norvane::WrapperLib::MappingContribution {

// clamp(x, 0, 1) with a NaN read as 0.
inline float Clamp01(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

// Active segments of an envelope with N x points and point-count value g: clamp(trunc(N g), 0, N-1).
// The count is stored as k / N; the product is taken in double with a little slack so that a
// float k / N that rounded below k still selects k segments.
inline size_t ActiveSegments(size_t pointCount, float g)
{
    if (pointCount == 0)
        return 0;
    const double scaled = std::floor(static_cast<double>(pointCount) * static_cast<double>(g) + 1e-5);
    if (!(scaled > 0.0))
        return 0;
    return std::min(static_cast<size_t>(scaled), pointCount - 1);
}

// The active segments of an envelope whose values `read(id)` gives, limited to its stored points.
template <typename Read>
size_t ActiveSegmentsOf(const MappingEnvelope& envelope, Read&& read)
{
    const size_t points = std::min(envelope.mXPointCount, envelope.mYPointCount);
    if (points < 2 || envelope.mPointCountParamId == -1)
        return 0;
    return std::min(ActiveSegments(envelope.mXPointCount, read(envelope.mPointCountParamId)), points - 1);
}

// What a target contributes to its destination with source value c: c shaped by the active
// segments (y0 of the segment for a two-step destination), times the bipolar amount.
template <typename Read>
float ContributionAt(const MappingTarget& target, bool twoStep, float c, Read&& read)
{
    if (target.mSourceId == -1 || target.mAmountParamId == -1)
        return 0.0f;
    const float bipolar = 2.0f * read(target.mAmountParamId) - 1.0f;
    const MappingEnvelope& envelope = target.mEnvelope;
    const size_t segments = ActiveSegmentsOf(envelope, read);
    float f = c;
    for (size_t i = 0; i < segments; ++i)
    {
        const float x0 = read(envelope.mXPointIds[i]);
        const float x1 = read(envelope.mXPointIds[i + 1]);
        if (x0 == x1)
            continue;
        const float y0 = read(envelope.mYPointIds[i]);
        const float y1 = read(envelope.mYPointIds[i + 1]);
        if (x0 <= c && c < x1)
            f = twoStep ? y0 : MappingTools::InterpolateCurve(x0, y0, x1, y1, c, 0.0f);
        else if (c == 1.0f && x1 == 1.0f)
            f = y1;
    }
    return f * bipolar;
}

// The same with the source value from the target's override, else read.
template <typename Read>
float Contribution(const MappingTarget& target, bool twoStep, Read&& read)
{
    if (target.mSourceId == -1 || target.mAmountParamId == -1)
        return 0.0f;
    const float c = target.mSourceValueOverride != -1.0f ? target.mSourceValueOverride : read(target.mSourceId);
    return ContributionAt(target, twoStep, c, read);
}

} // namespace Norvane::WrapperLib::MappingContribution
