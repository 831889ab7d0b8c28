// Band-limited step helpers shared by the PolyBLEP oscillator cores.
//
// A waveform step of height J (new value minus old value) at a distance of t samples (0 <= t < 2)
// is smoothed by adding -(J/2) P(t) to a sample that lies before the step and +(J/2) P(t) to a
// sample after it, where P is PolyBlepResidual: -1 at t = 0, 0 at t = 2. PolyBlampResidual (R, the
// integral of P, 0 at t = 2) does the same for a step of the slope. Both are single-precision
// polynomial fits evaluated in Horner form. Callers test t < 2 before using them.
//
// PolyBlepResidual4 is the four-lane SSE2 form of P (same bits per lane). WrapPhase folds a phase
// into [0, 1). All functions are real-time safe.
#pragma once

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Norvane::dsp {

/// Value the phase bundle's discontinuity-time channels carry when no discontinuity is known.
inline constexpr float kNoDiscontinuity = std::numeric_limits<float>::max();

/// P(t), the band-limited step residual over two samples.
inline float PolyBlepResidual(float t) noexcept
{
    return -1.0f +
           t * (1.2420912f +
                t * (0.082739435f + t * (-0.7522737f + t * (0.37992996f + t * (-0.0577479f + t * -0.00043589083f)))));
}

#if defined(__SSE2__)
/// P(t) of four values, the same operations in the same order as PolyBlepResidual.
inline __m128 PolyBlepResidual4(__m128 t) noexcept
{
    __m128 p = _mm_mul_ps(t, _mm_set1_ps(-0.00043589083f));
    p = _mm_mul_ps(t, _mm_add_ps(_mm_set1_ps(-0.0577479f), p));
    p = _mm_mul_ps(t, _mm_add_ps(_mm_set1_ps(0.37992996f), p));
    p = _mm_mul_ps(t, _mm_add_ps(_mm_set1_ps(-0.7522737f), p));
    p = _mm_mul_ps(t, _mm_add_ps(_mm_set1_ps(0.082739435f), p));
    p = _mm_mul_ps(t, _mm_add_ps(_mm_set1_ps(1.2420912f), p));
    return _mm_add_ps(_mm_set1_ps(-1.0f), p);
}
#endif

/// R(t), the band-limited ramp residual: the integral of P.
inline float PolyBlampResidual(float t) noexcept
{
    return 0.49667034f +
           t * (-1.0f +
                t * (0.6210456f +
                     t * (0.02757981f +
                          t * (-0.18806842f + t * (0.07598599f + t * (-0.00962465f + t * -0.00006227012f))))));
}

/// P(t) when the step lies within two samples (0 <= t < 2), else 0.
inline float BlepIfNear(float t) noexcept
{
    return (t >= 0.0f && t < 2.0f) ? PolyBlepResidual(t) : 0.0f;
}

/// x - floor(x) in [0, 1); 0 for |x| >= 2^23 (no fractional part left) and for NaN. A tiny negative x
/// whose fold rounds up to 1.0f also gives 0, so the result never reaches 1.
inline float WrapPhase(float x) noexcept
{
    if (!(std::fabs(x) < 8388608.0f))
        return 0.0f;
    const float wrapped = x - std::floor(x);
    return wrapped < 1.0f ? wrapped : 0.0f;
}

inline float ClampSigned(float x) noexcept
{
    return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
}

inline float ClampUnitRange(float x) noexcept
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

} // namespace Norvane::dsp
