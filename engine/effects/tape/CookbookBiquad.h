// Coefficient sets of the audio-EQ-cookbook biquads (bilinear transform, normalised by a0) that the
// tape echo designs at run time: low-pass and high-pass of any Q, and the high shelf. The delays'
// own fixed-damping filters are StereoDelayCore::LowPassCoefficients / HighPassCoefficients.
//
// w is the normalised angular frequency 2 pi f / sr; alpha is sin(w) / (2 Q). The high shelf takes its gain factor A and
// K = 2 sqrt(A) / (2 Q), so that K sin w = 2 sqrt(A) alpha.
// Real time: pure functions (a sine and a cosine each), no allocation.
#pragma once

#include "engine/dsp/units/BiquadDF1.h"

#include <cmath>

namespace Norvane::dsp::cookbook {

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

} // namespace Norvane::dsp::cookbook
