// MultiDistCurves: the sixteen static transfer curves of the multi-distortion and their
// antiderivatives.
//
// Curve(t, x) is curve t (0 .. 15) at x; Antiderivative(t, x) is a continuous antiderivative of it
// (its constant is arbitrary; only differences are used), in double precision so that the
// anti-aliasing quotient (F(x) - F(p)) / (x - p) keeps its accuracy for close inputs. Many curves
// are made of curved segments drawn with InterpolateCurve; their antiderivatives integrate each
// segment in closed form and add up the segments before it (offsets computed once at load).
//
// Curve 7 is periodic without bound; owners clamp its input to +-124.75 before the antiderivative.
// A curve number outside 0 .. 15 reads as curve 0.
// Real time: pure functions, no allocation, never throw.
#pragma once

namespace Norvane::dsp::MultiDistCurves {

inline constexpr int kNumCurves = 16;

float Curve(int curve, float x) noexcept;
double Antiderivative(int curve, double x) noexcept;

/// Integral from x0 of the curved segment through (x0, y0) and (x1, y1) with curvature c, up to x.
double SegmentIntegral(double x0, double y0, double x1, double y1, double c, double x) noexcept;

} // namespace Norvane::dsp::MultiDistCurves
