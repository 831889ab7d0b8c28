// Coefficient sets of the audio-EQ-cookbook biquads (bilinear transform, normalised by a0) that the
// tape echo and the pitch-shift delay design at run time: low-pass, high-pass and high shelf.
//
// w is the normalised angular frequency 2 pi f / sr; alpha is sin(w) / (2 Q) (the delays use
// 0.70710355 x sin w, a Q a hair above 1/sqrt 2). The high shelf takes its gain factor A and
// K = 2 sqrt(A) / (2 Q), so that K sin w = 2 sqrt(A) alpha.
// Real time: pure functions (a sine and a cosine each), no allocation.
#pragma once

#include "engine/dsp/units/BiquadDF1.h"

#include <cmath>

namespace Norvane::dsp::cookbook {

/// The delays' damping: alpha = kDelayAlphaScale x sin w.
inline constexpr float kDelayAlphaScale = 0.70710355f;

inline BiquadCoefficients LowPass(float w, float alpha) noexcept
{
    const float cosine = std::cos(w);
    const float norm = 1.0f / (1.0f + alpha);
    BiquadCoefficients c;
    c.mB1 = (1.0f - cosine) * norm;
    c.mB0 = (1.0f - cosine) * 0.5f * norm;
    c.mB2 = c.mB0;
    c.mA1 = -2.0f * cosine * norm;
    c.mA2 = (1.0f - alpha) * norm;
    return c;
}

inline BiquadCoefficients HighPass(float w, float alpha) noexcept
{
    const float cosine = std::cos(w);
    const float norm = 1.0f / (1.0f + alpha);
    BiquadCoefficients c;
    c.mB1 = -(1.0f + cosine) * norm;
    c.mB0 = (1.0f + cosine) * 0.5f * norm;
    c.mB2 = c.mB0;
    c.mA1 = -2.0f * cosine * norm;
    c.mA2 = (1.0f - alpha) * norm;
    return c;
}

inline BiquadCoefficients HighShelf(float w, float gainFactor, float k) noexcept
{
    const float a = gainFactor;
    const float cosine = std::cos(w);
    const float ks = k * std::sin(w);
    const float a0 = (a + 1.0f) - (a - 1.0f) * cosine + ks;
    BiquadCoefficients c;
    c.mB0 = a * ((a + 1.0f) + (a - 1.0f) * cosine + ks) / a0;
    c.mB1 = -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cosine) / a0;
    c.mB2 = a * ((a + 1.0f) + (a - 1.0f) * cosine - ks) / a0;
    c.mA1 = 2.0f * ((a - 1.0f) - (a + 1.0f) * cosine) / a0;
    c.mA2 = ((a + 1.0f) - (a - 1.0f) * cosine - ks) / a0;
    return c;
}

/// Low-pass or high-pass at frequencyHz with the delays' damping.
inline BiquadCoefficients DelayLowPass(float frequencyHz, float sampleRate) noexcept
{
    const float w = 6.2831855f * frequencyHz / sampleRate;
    return LowPass(w, kDelayAlphaScale * std::sin(w));
}
inline BiquadCoefficients DelayHighPass(float frequencyHz, float sampleRate) noexcept
{
    const float w = 6.2831855f * frequencyHz / sampleRate;
    return HighPass(w, kDelayAlphaScale * std::sin(w));
}

} // namespace Norvane::dsp::cookbook
