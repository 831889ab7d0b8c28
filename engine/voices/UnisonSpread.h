// UnisonSpread: the detune offsets of the voices of stacked unison groups.
//
// The voices of a group of n spread symmetrically around the note: with an even n, member j gets
// amount x kUnisonSpreadTable[j]; with an odd n member 0 stays on the note and member j >= 1 gets
// amount x kUnisonSpreadTable[j - 1]. The table pairs voices from the middle outwards, so a small
// group is spread narrowly and the outermost pair (+-amount) comes last. Values are semitones.
// Real-time safe.
#pragma once

#include <cstdint>

namespace Norvane::engine {

inline constexpr float kUnisonSpreadTable[8] = {-3.0f / 7.0f, 3.0f / 7.0f, -5.0f / 7.0f, 5.0f / 7.0f,
                                                -1.0f / 7.0f, 1.0f / 7.0f, -1.0f,        1.0f};

/// Clears offsets[0..7], then fills every group of groupSize voices among the first voiceCount.
void UnisonSpread(float amount, uint32_t voiceCount, uint32_t groupSize, float (&offsets)[8]) noexcept;

} // namespace Norvane::engine
