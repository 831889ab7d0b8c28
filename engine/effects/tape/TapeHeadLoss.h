// TapeHeadLoss: the tape echo's head-loss filter settings as a function of the tape delay.
//
// Four tables of 104 entries, one per millisecond of delay from 60 to 163 ms: the cut-off f1 and
// quality Q1 of the five identical head-loss low-pass sections and f2, Q2 of the sixth. Each table
// is a straight-line interpolation between measured knots; the tables are built from the knots at
// compile time. Lookup clamps the delay to 60..162 ms and interpolates linearly between entries.
// Real time: pure functions over constant data.
#pragma once

#include <array>
#include <cstddef>

namespace Norvane::dsp {

struct HeadLossSettings
{
    float mFrequency1 = 0.0f;  ///< Hz, sections 1 to 5
    float mQuality1 = 0.0f;
    float mFrequency2 = 0.0f;  ///< Hz, section 6
    float mQuality2 = 0.0f;
};

namespace tapehead {

inline constexpr std::size_t kTableSize = 104;  ///< 60 .. 163 ms
inline constexpr float kFirstMs = 60.0f;

struct Knot
{
    int mMs;
    float mValue;
};

/// Straight lines between knots, evaluated at every whole millisecond from 60 to 163.
template <std::size_t N>
constexpr std::array<float, kTableSize> TableFromKnots(const Knot (&knots)[N])
{
    std::array<float, kTableSize> table{};
    std::size_t segment = 0;
    for (std::size_t i = 0; i < kTableSize; ++i)
    {
        const int ms = 60 + static_cast<int>(i);
        while (segment + 2 < N && knots[segment + 1].mMs <= ms)
            ++segment;
        const Knot& a = knots[segment];
        const Knot& b = knots[segment + 1];
        const double u = static_cast<double>(ms - a.mMs) / static_cast<double>(b.mMs - a.mMs);
        table[i] = static_cast<float>(a.mValue + (static_cast<double>(b.mValue) - a.mValue) * u);
    }
    return table;
}

inline constexpr Knot kFrequency1Knots[] = {{60, 16000.0f},    {110, 16000.0f},   {124, 15619.048f},
                                            {125, 15591.177f}, {138, 15208.823f}, {139, 15188.034f},
                                            {150, 15000.0f},   {162, 14500.0f},   {163, 14500.0f}};
inline constexpr Knot kQuality1Knots[] = {{60, 0.8f},      {110, 0.8f},     {124, 0.78095f}, {125, 0.77956f},
                                          {138, 0.76044f}, {139, 0.75940f}, {150, 0.75f},    {163, 0.75f}};
inline constexpr Knot kFrequency2Knots[] = {{60, 16100.0f},  {61, 15790.654f},  {71, 12800.0f},   {83, 10068.293f},
                                            {84, 9919.230f}, {96, 8534.615f},   {97, 8423.357f},  {110, 7000.0f},
                                            {124, 6238.095f}, {125, 6188.971f}, {138, 5711.029f}, {139, 5676.068f},
                                            {150, 5300.0f},  {162, 5000.0f},    {163, 5000.0f}};
inline constexpr Knot kQuality2Knots[] = {{60, 0.49f},     {61, 0.48935f},  {71, 0.48f},     {83, 0.48f},
                                          {84, 0.47838f},  {96, 0.45069f},  {97, 0.45f},     {124, 0.45f},
                                          {125, 0.44978f}, {138, 0.44022f}, {139, 0.43940f}, {150, 0.43f},
                                          {162, 0.4f},     {163, 0.4f}};

inline constexpr std::array<float, kTableSize> kFrequency1 = TableFromKnots(kFrequency1Knots);
inline constexpr std::array<float, kTableSize> kQuality1 = TableFromKnots(kQuality1Knots);
inline constexpr std::array<float, kTableSize> kFrequency2 = TableFromKnots(kFrequency2Knots);
inline constexpr std::array<float, kTableSize> kQuality2 = TableFromKnots(kQuality2Knots);

} // namespace tapehead

/// The head-loss settings for a tape delay in milliseconds (clamped to 60..162).
HeadLossSettings LookUpHeadLoss(float delayMs) noexcept;

} // namespace Norvane::dsp
