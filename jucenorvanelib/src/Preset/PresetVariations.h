// Variation indices: an instrument with variations (a row of InstrumentVariations) selects one of
// its variation names through a float parameter in 0..1; the preset identity stores the index of
// the selected name. The members of PresetData that compute and check the stored indices are in
// PresetDataVariations.cpp.
//
// Stateless apart from the constant tables; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Norvane::JuceNorvaneLib {

// The index of `value` among `count` equal steps: trunc(count x value), limited to 0..count-1
// (0 for a count of 0, a negative value or NaN).
int NormalisedStepIndex(float value, std::size_t count);

// True when the instrument is 0 or has no variations, otherwise when `index` names one of its
// variations (so -1 is invalid for an instrument with variations).
bool IsVariationIndexValid(int32_t instrument, int32_t index);

} // namespace Norvane::JuceNorvaneLib
