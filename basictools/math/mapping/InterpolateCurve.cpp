#include "basictools/math/mapping/InterpolateCurve.h"

#include <cmath>

namespace Norvane::MappingTools {

float InterpolateCurve(float x1, float y1, float x2, float y2, float x, float curvature)
{
    if (x1 == x2)
        return (y1 + y2) / 2.0f;
    if (curvature == 0.0f)
        return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    if (curvature >= 1000.0f)
        return y1;
    if (curvature <= -1000.0f)
        return y2;

    // The positive shape is the negative one seen from the other end of the segment.
    float start = y1;
    float end = y2;
    float u = x;
    float c = curvature;
    if (curvature > 0.0f)
    {
        start = y2;
        end = y1;
        u = x1 + x2 - x;
        c = -curvature;
    }
    const float t = (u - x1) / (x2 - x1);
    // expm1 keeps its precision for small c t, where e^z - 1 would cancel.
    float result = start + (end - start) * std::expm1(c * t) / std::expm1(c);
    if (std::isnan(result))
        result = end;

    const float lower = y1 < y2 ? y1 : y2;
    const float upper = y1 < y2 ? y2 : y1;
    return result < lower ? lower : (result > upper ? upper : result);
}

} // namespace Norvane::MappingTools
