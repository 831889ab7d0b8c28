// MakeInterpolatedTable: a lookup table of n floats built by linear interpolation between
// breakpoints {key, value}.
//
// For each pair of neighbouring breakpoints (kA, vA), (kB, vB) in list order (a pair with
// kA > kB is skipped), every entry j from kA to kB is (1 - t)·vA + t·vB with
// t = float(j - kA) · (1 / float(kB - kA)), all in single precision; a later segment overwrites the
// end point it shares with the one before, so each key holds exactly its own value. The table is
// value-initialised, so entries that no segment covers read 0. Keys outside [0, n - 1] are
// rejected (std::out_of_range) before anything is allocated; a failed allocation throws
// std::bad_alloc. In both cases the holder is left unchanged. Pure function; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Norvane::dsp {

using InterpolationBreakpoints = std::vector<std::pair<int32_t, float>>;

std::unique_ptr<float[]>& MakeInterpolatedTable(std::unique_ptr<float[]>& holder,
                                                const InterpolationBreakpoints& breakpoints, std::size_t n);

} // namespace Norvane::dsp
