// MultiDistCompensation: the multi-distortion's automatic level compensation.
//
// One table per curve, 42 values in dB for drive levels from -60 dB in steps of 3 dB (entry i
// stands for -60 + 3i dB, up to +63 dB), read with linear interpolation. The tables are generated
// (MultiDistCompensationTables.cpp; see MultiDistCompensation_test.cpp for the generator): the
// generator measures the RMS gain of each curve for a sine at every drive level and bends the
// measured rows through the hand-tuned entries at -60, 0, +18, +48 and +63 dB, which it keeps
// exactly.
// Real time: pure functions on constant data.
#pragma once

namespace Norvane::dsp::MultiDistCompensation {

inline constexpr int kNumCurves = 16;
inline constexpr int kTableSize = 42;
inline constexpr float kFirstDriveDb = -60.0f;
inline constexpr float kDriveStepDb = 3.0f;

/// The generated tables, [curve][entry].
extern const float kTables[kNumCurves][kTableSize];

/// Compensation in dB for curve (0 .. 15; others read as 0) at driveDb; held at the first entry
/// below -60 dB and at the last from +63 dB on, so the lookup never leaves the table.
float CompensationDb(int curve, float driveDb) noexcept;

} // namespace Norvane::dsp::MultiDistCompensation
