// A small radix-2 FFT and power spectrum for the DSP units' tests (pitch and spectrum checks).
// Test code only; not part of the engine.
//
//     std::vector<double> power = PowerSpectrum(samples, 8192, WindowKind::BlackmanHarris);
//     double peakHz = PeakFrequency(power, sampleRate);   // bins 0 .. n/2
#pragma once

#include <cassert>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace Norvane::dsp::testing {

/// In-place iterative radix-2 FFT (forward, no scaling); the size must be a power of two.
inline void Fft(std::vector<std::complex<double>>& data)
{
    const std::size_t n = data.size();
    assert(n != 0 && (n & (n - 1)) == 0);
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length)
        {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> even = data[start + k];
                const std::complex<double> odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

enum class WindowKind
{
    Rectangular,
    Hann,
    BlackmanHarris,  ///< 4-term, sidelobes below -92 dB: for measuring weak components
};

inline double WindowValue(WindowKind kind, std::size_t k, std::size_t n)
{
    const double x = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
    switch (kind)
    {
    case WindowKind::Hann:
        return 0.5 - 0.5 * std::cos(x);
    case WindowKind::BlackmanHarris:
        return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
    case WindowKind::Rectangular:
    default:
        return 1.0;
    }
}

/// |X[k]|^2 for k = 0 .. n/2 of the first n samples (n a power of two), windowed.
inline std::vector<double> PowerSpectrum(const float* samples, std::size_t n, WindowKind window)
{
    std::vector<std::complex<double>> data(n);
    for (std::size_t k = 0; k < n; ++k)
        data[k] = std::complex<double>(samples[k] * WindowValue(window, k, n), 0.0);
    Fft(data);
    std::vector<double> power(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
        power[k] = std::norm(data[k]);
    return power;
}

/// The frequency of the strongest bin above DC, refined by parabolic interpolation of the log power.
inline double PeakFrequency(const std::vector<double>& power, double sampleRate)
{
    const std::size_t bins = power.size();
    std::size_t best = 1;
    for (std::size_t k = 2; k + 1 < bins; ++k)
        if (power[k] > power[best])
            best = k;
    double offset = 0.0;
    if (best + 1 < bins)
    {
        const double a = std::log(power[best - 1] + 1e-300);
        const double b = std::log(power[best] + 1e-300);
        const double c = std::log(power[best + 1] + 1e-300);
        const double denominator = a - 2.0 * b + c;
        if (denominator != 0.0)
            offset = 0.5 * (a - c) / denominator;
    }
    const double n = 2.0 * static_cast<double>(bins - 1);
    return (static_cast<double>(best) + offset) * sampleRate / n;
}

} // namespace Norvane::dsp::testing
