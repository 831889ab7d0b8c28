// JfetBufferModel: the physical model behind the voice filter's buffer tables
// "tables/jfetbuffer_J0.bin" and "tables/jfetbuffer_J1.bin".
//
// Both integrator outputs of the filter drive an n-channel JFET source follower: drain at +15 V,
// source resistor Rs to -15 V, and the follower's load, a resistor RL to the virtual ground of the
// next stage (RL = 31.5 kOhm after the second integrator, 200 kOhm after the first). The table
// value is the current into that load, Vs / RL; the filter multiplies it back by the same 31500 or
// 200000 to get volts.
//
// The JFET is the square-law (Shichman-Hodges) model with beta = Idss / Vp^2:
//   cut off      Vgs <= Vp:               Id = 0
//   saturation   Vds >= Vgs - Vp:         Id = beta (Vgs - Vp)^2
//   triode       0 < Vds < Vgs - Vp:      Id = beta (2 (Vgs - Vp) Vds - Vds^2)
// plus the gate-source junction, which conducts once Vgs goes positive and the driving op-amp then
// supplies the load directly: Ig = Is (e^(Vgs / Vt) - 1), Is = 1 pA, Vt = 25.85 mV. The source node
// obeys Id + Ig = (Vs + 15) / Rs + Vs / RL, solved by bisection (the left side falls and the right
// side rises with Vs, so the root is unique).
//
// Idss, Vp and Rs are one design shared by both buffers, fitted (Newton's method) so that the
// follower passes through the filter's rest operating points:
//   J0: input -0.68211 V (the second integrator at rest) gives -0.65 V, which is exactly the
//       offset that holds the first integrator still;
//   J1: the start values of the first integrator for a half-open cutoff, 2.71796 V (no resonance)
//       and 0.68643 V (full resonance), give the low-pass node levels that the circuit settles to
//       at those resonances, 2.62868 V and 0.66527 V.
// The fit lands on Idss = 1.86 mA, Vp = -1.059 V, Rs = 8.10 kOhm, a common small-signal JFET.
//
// The table grid covers -16..16 V (the supply range) in three evenly spaced segments: 40 mV steps
// outside -4..4 V and 10 mV steps inside, where the voice normally plays.
//
// Not real-time: used by the table generator tool and by tests.
#pragma once

#include <string>
#include <vector>

namespace Norvane::Processor {

struct JfetFollowerDesign
{
    double mIdss = 1.0e-3;            ///< A, drain current at Vgs = 0
    double mPinchOff = -1.0;          ///< V, Vp (negative)
    double mSourceResistor = 15000.0; ///< Ohm, Rs to the negative supply
};

struct JfetFollower
{
    static constexpr double kSupply = 15.0;            ///< V, drain at +15, Rs returns to -15
    static constexpr double kGateSaturation = 1.0e-12; ///< A, Is of the gate-source junction
    static constexpr double kThermalVoltage = 0.02585; ///< V

    JfetFollowerDesign mDesign;
    double mLoadResistor = 31500.0;  ///< Ohm, to virtual ground

    /// Source (output) voltage for the gate (input) voltage.
    double Output(double input) const;
};

/// The shared design fitted to the rest operating points (see above).
JfetFollowerDesign FitJfetFollowerDesign();

/// The float stream of one table file: N, M, the N grid points, the M segment bounds, then the N
/// values Output(point) / loadResistor.
std::vector<float> MakeJfetBufferTable(const JfetFollowerDesign& design, double loadResistor);

/// The two tables as written to "tables/jfetbuffer_J0.bin" (load 31.5 kOhm) and
/// "tables/jfetbuffer_J1.bin" (load 200 kOhm).
std::vector<float> MakeJfetBufferJ0Table();
std::vector<float> MakeJfetBufferJ1Table();

/// Writes floats as little-endian 32-bit values; false when the file cannot be written.
bool WriteFloatFile(const std::string& path, const std::vector<float>& values);

} // namespace Norvane::Processor
