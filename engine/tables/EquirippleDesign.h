// Linear-phase equiripple FIR low-pass design by the Parks–McClellan (Remez exchange) algorithm,
// in the McClellan–Parks–Rabiner form, in double precision.
//
// Only the case the engine needs is covered: an odd number of taps, symmetric impulse response
// (type I), one passband starting at 0 and one stopband ending at half the sampling rate, with
// constant desired values and weights per band. Pure function; call it from any thread. Its cost
// grows with taps² (about 0.1 s for 1537 taps), so the engine runs it once at module load.
#pragma once

#include <cstdint>
#include <vector>

namespace Norvane::dsp {

struct EquirippleLowPassParams
{
    // Odd number of taps (at least 3).
    uint32_t numTaps = 0;
    // Band edges as fractions of the sampling rate, 0 < passbandEdge < stopbandEdge < 0.5.
    double passbandEdge = 0.0;
    double stopbandEdge = 0.0;
    double passbandWeight = 1.0;
    double stopbandWeight = 1.0;
    // Grid points per cosine term and half sampling rate (16 in the classic program).
    uint32_t gridDensity = 16;
    // Exchange iterations before the current approximation is taken as it is.
    uint32_t maxIterations = 25;
};

struct EquirippleResult
{
    std::vector<double> taps;
    // Weighted deviation of the last approximation and exchange iterations used.
    double deviation = 0.0;
    uint32_t iterations = 0;
};

// Throws std::invalid_argument for an even or too small tap count or misordered band edges.
EquirippleResult DesignEquirippleLowPass(const EquirippleLowPassParams& params);

} // namespace Norvane::dsp
