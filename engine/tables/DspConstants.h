// Numeric constants and small numeric tables of the DSP library.
//
// LargestFloatBelowOne is the upper clamp of every generator's phase output (ClampPhase); the
// interpolated curves Curve128 and Curve64 and the other tables here are kept for completeness and
// have no reader in the engine. Plain constants are constexpr; the vectors and curve arrays are
// module tables built at load by BuildEngineTables and read-only afterwards.
#pragma once

#include "engine/tables/MakeInterpolatedTable.h"
#include "engine/tables/ModuleTable.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Norvane::dsp {

// The largest float below 1.0 (nextafter(1.0f, 0.0f)).
inline constexpr float LargestFloatBelowOne = 0.99999994f;

// A generator's phase as written to its phase output: the double phase converted to float (which
// may round up to 1.0), kept in [0, LargestFloatBelowOne]; NaN becomes 0. Real-time safe.
inline float ClampPhase(double phase) noexcept
{
    const float value = static_cast<float>(phase);
    if (!(value >= 0.0f))
        return 0.0f;
    return value > LargestFloatBelowOne ? LargestFloatBelowOne : value;
}

// Packed constants: four equal floats or two equal doubles, 16-byte aligned.
struct alignas(16) Float4
{
    float lane[4];
};
struct alignas(16) Double2
{
    double lane[2];
};

namespace detail {
// The library's fast base-2 logarithm and exponential (cubic and quadratic mantissa fits), each
// operation in single precision.
constexpr float FastLog2(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const float exponent = static_cast<float>(static_cast<int32_t>((bits >> 23) & 0xFF) - 127);
    const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u);
    return ((0.16404256f * mantissa - 1.0988653f) * mantissa + 3.148298f) * mantissa + exponent - 2.2134752f;
}
constexpr float FastExp2(float y)
{
    if (y < -126.0f)
        return 0.0f;
    const float whole = static_cast<float>(static_cast<int32_t>(y) - (y < static_cast<float>(static_cast<int32_t>(y)) ? 1 : 0));
    const float fraction = y - whole;
    const float power = std::bit_cast<float>(static_cast<uint32_t>(static_cast<int32_t>(whole) + 127) << 23);
    return power + (power * fraction) * (0.6931472f + fraction * (0.22741129f + fraction * 0.07944154f));
}
// v such that 10^(8.122424 / (log10 v + 5.361742)) = 4·10^8, through the fast functions above.
constexpr float VactrolLevel()
{
    const float log10Limit = FastLog2(4.0e8f) * 0.30103f;
    const float y = (8.122424f / log10Limit - 5.361742f) * 3.321928f;
    return FastExp2(y);
}
} // namespace detail

// Constants without a reader in the engine.
inline constexpr Float4 Epsilon4f = {{1e-12f, 1e-12f, 1e-12f, 1e-12f}};
inline constexpr Double2 Epsilon2d = {{1e-12, 1e-12}};
inline constexpr Double2 Epsilon2dSecond = {{1e-12, 1e-12}};
inline constexpr Float4 OneTwelfth4f = {{0.083333336f, 0.083333336f, 0.083333336f, 0.083333336f}};
inline constexpr Float4 TwoPi4f = {{6.2831855f, 6.2831855f, 6.2831855f, 6.2831855f}};
inline constexpr float SemitoneRatio = 1.0594631f;
inline constexpr Float4 VactrolLevel4f = {
    {detail::VactrolLevel(), detail::VactrolLevel(), detail::VactrolLevel(), detail::VactrolLevel()}};

// Interval sets in semitones above a root (a seventh or ninth, when present, comes second).
extern engine::ModuleTable<std::array<std::vector<float>, 12>> ChordIntervals;
// Row n - 1: n positions spread evenly over [-1, 1], padded with zeros to five.
extern engine::ModuleTable<std::vector<std::vector<float>>> SpreadPositions;
// Straight, triplet and dotted note lengths from 1/32 to 1 whole note, ascending.
extern engine::ModuleTable<std::vector<float>> NoteValues16;

struct ReverbSizeRecord
{
    int64_t size;
    int64_t count;
    bool flag;
};
extern engine::ModuleTable<std::vector<ReverbSizeRecord>> ReverbSizeTable;

extern engine::ModuleTable<InterpolationBreakpoints> Curve128Breakpoints;
extern engine::ModuleTable<std::unique_ptr<float[]>> Curve128;
extern engine::ModuleTable<InterpolationBreakpoints> Curve64Breakpoints;
extern engine::ModuleTable<std::unique_ptr<float[]>> Curve64;

// Geometry constants of the amplifier model: a straight segment from (x, y - x) to (x, y + x) seen
// from the origin. theta is the direction of its centre, phi the direction of the sum of the unit
// vectors to all of its points; phi is then placed on a grid of 10-degree steps starting at 20
// degrees. No engine code reads them.
struct AngleSet
{
    float distanceX = 0.0f;
    float offsetY = 0.0f;
    float directAngle = 0.0f; // theta = atan2(y, x), radians
    float sinDirectAngle = 0.0f;
    float upperArgument = 0.0f; // a = (y + x) / x
    float lowerArgument = 0.0f; // b = (y - x) / x
    float numerator = 0.0f;     // sqrt(1 + a^2) - sqrt(1 + b^2)
    float meanAngle = 0.0f;     // phi = atan(n / (asinh a - asinh b)), radians
    float meanAngleDegrees = 0.0f;
    bool beyondTwentyDegrees = false;
    float gridPosition = 0.0f; // degrees * 0.1 - 2
    int32_t lowerGridIndex = 0;
    int32_t upperGridIndex = 0;
    float gridFraction = 0.0f;
};
extern engine::ModuleTable<std::array<AngleSet, 3>> AngleSets;

namespace detail {
// Computes the derived rows of one set, in order, from its stored values.
AngleSet MakeAngleSet(float x, float y, float a, float b, float n);
std::array<AngleSet, 3> MakeAngleSets();
std::array<std::vector<float>, 12> MakeChordIntervals();
std::vector<std::vector<float>> MakeSpreadPositions();
std::vector<float> MakeNoteValues16();
std::vector<ReverbSizeRecord> MakeReverbSizeTable();
InterpolationBreakpoints MakeCurve128Breakpoints();
InterpolationBreakpoints MakeCurve64Breakpoints();
// The curve of a breakpoint list.
std::unique_ptr<float[]> MakeCurve(const InterpolationBreakpoints& breakpoints, std::size_t n);
} // namespace detail

} // namespace Norvane::dsp
