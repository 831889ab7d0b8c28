// MappedRange: the value mapping of one plug-in parameter (curve, plain range, flipped flag and the
// two display precisions), as the parameter model names it. It is the mapping tools' own
// `PotardMappingHolder`: `MapForward` turns a normalised value into its plain value, `MapInverse`
// a plain value back into a normalised one. See PotardMappingHolder.h for storage and threading.
#pragma once

#include "basictools/math/mapping/PotardMappingHolder.h"

namespace Norvane::MappingTools {

using MappedRange = PotardMappingHolder;

} // namespace Norvane::MappingTools
