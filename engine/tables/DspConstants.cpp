#include "engine/tables/DspConstants.h"

namespace Norvane::dsp {

engine::ModuleTable<std::array<std::vector<float>, 12>> ChordIntervals;
engine::ModuleTable<std::vector<std::vector<float>>> SpreadPositions;
engine::ModuleTable<std::vector<float>> NoteValues16;
engine::ModuleTable<std::vector<ReverbSizeRecord>> ReverbSizeTable;
engine::ModuleTable<InterpolationBreakpoints> Curve128Breakpoints;
engine::ModuleTable<std::unique_ptr<float[]>> Curve128;
engine::ModuleTable<InterpolationBreakpoints> Curve64Breakpoints;
engine::ModuleTable<std::unique_ptr<float[]>> Curve64;

engine::ModuleTable<std::array<AngleSet, 3>> AngleSets;

namespace detail {

AngleSet MakeAngleSet(float x, float y, float a, float b, float n)
{
    AngleSet set;
    set.distanceX = x;
    set.offsetY = y;
    set.directAngle = std::atan2(y, x);
    set.sinDirectAngle = std::sin(set.directAngle);
    set.upperArgument = a;
    set.lowerArgument = b;
    set.numerator = n;
    set.meanAngle = std::atan(n / (std::asinh(a) - std::asinh(b)));
    set.meanAngleDegrees = set.meanAngle * 57.295776f;
    set.beyondTwentyDegrees = set.meanAngleDegrees > 20.0f;
    set.gridPosition = set.meanAngleDegrees * 0.1f - 2.0f;
    set.lowerGridIndex = static_cast<int32_t>(set.gridPosition);
    set.upperGridIndex = set.lowerGridIndex + 1;
    set.gridFraction = set.gridPosition - static_cast<float>(set.lowerGridIndex);
    return set;
}

std::array<AngleSet, 3> MakeAngleSets()
{
    // The stored values; set 2's upper argument is one float step below the 3 that (y + x) / x gives.
    return {MakeAngleSet(0.12500332f, 0.075002f, 1.6f, -0.39999995f, 0.8097633f),
            MakeAngleSet(0.12500332f, 0.25000665f, 2.9999998f, 1.0f, 1.7480639f),
            MakeAngleSet(0.12500332f, 0.17500465f, 2.3999999f, 0.39999995f, 1.522967f)};
}


std::array<std::vector<float>, 12> MakeChordIntervals()
{
    return {{{0},
             {0, 7},
             {0, 3, 7},
             {0, 10, 3, 7},
             {0, 14, 3, 7},
             {0, 4, 7},
             {0, 10, 4, 7},
             {0, 11, 4, 7},
             {0, 14, 4, 7},
             {0, 14, 9, 4},
             {0, 2, 7},
             {0, 5, 7}}};
}

std::vector<std::vector<float>> MakeSpreadPositions()
{
    return {{0, 0, 0, 0, 0},
            {-1, 1, 0, 0, 0},
            {-1, 0, 1, 0, 0},
            {-1, -0.3333f, 0.3333f, 1, 0},
            {-1, -0.5f, 0, 0.5f, 1}};
}

std::vector<float> MakeNoteValues16()
{
    // Each the float nearest the fraction (IEEE division rounds correctly).
    return {1.0f / 32, 1.0f / 24, 3.0f / 64, 1.0f / 16, 1.0f / 12, 3.0f / 32, 1.0f / 8, 1.0f / 6,
            3.0f / 16, 1.0f / 4,  1.0f / 3,  3.0f / 8,  1.0f / 2,  2.0f / 3,  3.0f / 4, 1.0f};
}

std::vector<ReverbSizeRecord> MakeReverbSizeTable()
{
    return {{1024, 4, false}, {4096, 8, false}, {32768, 8, true}, {65536, 8, true}};
}

InterpolationBreakpoints MakeCurve128Breakpoints()
{
    return {{0, 0.0f},           {10, 9.5e-06f},      {20, 0.0002322284f}, {25, 0.0002614687f}, {30, 0.0012674928f},
            {35, 0.0025233906f}, {40, 0.004278765f},  {45, 0.0067218216f}, {50, 0.00979111f},   {55, 0.014060779f},
            {60, 0.019560669f},  {65, 0.027204148f},  {70, 0.037124366f},  {75, 0.05014566f},   {80, 0.067577764f},
            {85, 0.091348074f},  {90, 0.1238766f},    {95, 0.16367598f},   {100, 0.22037372f},  {105, 0.2884681f},
            {110, 0.3838103f},   {115, 0.50871754f},  {120, 0.67216605f},  {125, 0.88056797f},  {127, 1.0f}};
}

InterpolationBreakpoints MakeCurve64Breakpoints()
{
    return {{0, 0.01f},      {10, 0.01f},     {20, 0.58772874f}, {30, 1.1012639f}, {40, 1.9999735f},
            {50, 3.02715f},  {60, 3.6690855f}, {62, 3.86156f},   {63, 5.7985077f}};
}

std::unique_ptr<float[]> MakeCurve(const InterpolationBreakpoints& breakpoints, std::size_t n)
{
    std::unique_ptr<float[]> curve;
    MakeInterpolatedTable(curve, breakpoints, n);
    return curve;
}

} // namespace detail

} // namespace Norvane::dsp
