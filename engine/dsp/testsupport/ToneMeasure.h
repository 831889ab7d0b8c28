// Level measurements for the DSP units' tests: the amplitude and phase of one frequency in a
// signal (a single DFT bin, exact when the window holds a whole number of periods), RMS and peak.
// Test code only; not part of the engine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace Norvane::dsp::testing {

struct ToneComponent
{
    double mAmplitude = 0.0;  ///< peak amplitude of the sinusoid
    double mPhase = 0.0;      ///< radians, of a cosine starting at the window's first sample
};

/// The sinusoid at frequencyHz in x[0..n): correlation with cosine and sine over the window.
/// Choose n so that the window holds a whole number of periods.
inline ToneComponent MeasureTone(const float* x, std::size_t n, double frequencyHz, double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    double re = 0.0;
    double im = 0.0;
    for (std::size_t k = 0; k < n; ++k)
    {
        re += x[k] * std::cos(w * static_cast<double>(k));
        im -= x[k] * std::sin(w * static_cast<double>(k));
    }
    ToneComponent tone;
    tone.mAmplitude = 2.0 * std::hypot(re, im) / static_cast<double>(n);
    tone.mPhase = std::atan2(im, re);
    return tone;
}

inline double Rms(const float* x, std::size_t n)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        sum += static_cast<double>(x[k]) * x[k];
    return n == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(n));
}

inline double Peak(const float* x, std::size_t n)
{
    double peak = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        peak = std::max(peak, static_cast<double>(std::fabs(x[k])));
    return peak;
}

inline double ToDb(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace Norvane::dsp::testing
