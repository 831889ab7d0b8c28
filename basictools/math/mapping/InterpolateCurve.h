// InterpolateCurve: the value at x on a curved segment from (x1, y1) to (x2, y2), as drawn by curve
// editors, effect screens, the multiband compressor and the function generators.
//
// curvature 0 is the straight line (not clamped, so it extrapolates). Otherwise the segment is an
// exponential, expm1(c t) / expm1(c) with t the position along the segment: negative curvature rises
// fast near x1 and flattens towards x2, positive curvature is the point-mirrored shape (slow start,
// fast finish). |curvature| >= 1000 degenerates into a step: y1 for c >= 1000, y2 for c <= -1000.
// Curved results are clamped between y1 and y2; x1 == x2 gives (y1 + y2) / 2.
//
// Pure function; real-time safe.
#pragma once

namespace Norvane::MappingTools {

float InterpolateCurve(float x1, float y1, float x2, float y2, float x, float curvature);

} // namespace Norvane::MappingTools
