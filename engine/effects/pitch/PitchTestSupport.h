// Pitch measurements for the tests of the pitch-shifting effects (test code only).
#pragma once

#include "engine/dsp/testsupport/Fft.h"

#include <cstddef>
#include <vector>

namespace Norvane::dsp::testing {

/// The pitch of the last 16384 samples: the power-weighted mean frequency of the spectrum between
/// a fifth below and a fifth above `nearHz`. The grains' crossfades spread a shifted tone into
/// lines at multiples of the grain rate around the shifted pitch, so the strongest bin alone may sit
/// a few hertz off it.
inline double PitchOfTail(const std::vector<float>& x, double nearHz, double sampleRate = 48000.0)
{
    constexpr std::size_t kWindow = 16384;
    const auto power = testing::PowerSpectrum(x.data() + x.size() - kWindow, kWindow, testing::WindowKind::Hann);
    const double binHz = sampleRate / static_cast<double>(kWindow);
    double sum = 0.0;
    double weighted = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k)
    {
        const double hz = static_cast<double>(k) * binHz;
        if (hz < nearHz / 1.5 || hz > nearHz * 1.5)
            continue;
        sum += power[k];
        weighted += power[k] * hz;
    }
    return sum > 0.0 ? weighted / sum : 0.0;
}

/// Share of the tail's power that lies within a fifth of `nearHz`.
inline double PowerShareNear(const std::vector<float>& x, double nearHz, double sampleRate = 48000.0)
{
    constexpr std::size_t kWindow = 16384;
    const auto power = testing::PowerSpectrum(x.data() + x.size() - kWindow, kWindow, testing::WindowKind::Hann);
    const double binHz = sampleRate / static_cast<double>(kWindow);
    double total = 0.0;
    double near = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k)
    {
        const double hz = static_cast<double>(k) * binHz;
        total += power[k];
        if (hz >= nearHz / 1.5 && hz <= nearHz * 1.5)
            near += power[k];
    }
    return total > 0.0 ? near / total : 0.0;
}

} // namespace Norvane::dsp::testing
