// Building a holder's curve from a mapping type number or from a description string.
//
// Mapping type numbers (engine modules pass these; descriptions use the quoted names; `order` and
// `center` give the curve's parameters):
//
//   type  description name               curve                         parameters
//    0    -                              linear (holder range forced to [0, 1] by the constructor)
//    1    "linear"                       linear
//    2    "X"                            x^p                           p = order
//    3    "InvX"                         1 - (1 - x)^p                 p = order
//    4    "Exp"                          (e^(k x) - 1) / (e^k - 1)     k = order
//    5    "BipolarExp"                   exponential mirrored about the centre, k = order
//    6    "BipolarX"                     power mirrored about the centre, p = order
//    7    "BipolarVariableCenterInvPow"  power about a centre c        p = order, c = center
//    8    "PotA"                         audio-taper exponential       fixed k = 4.429489
//    9    "EnveloppeTime"                envelope time table
//   10    "MixerTime"                    mixer time table
//   11    "VuMeter"                      level-meter scale
//   12    "Harmonic"                     ratio 1/N .. 1 .. N (absolute) N = order
//   13    "reverse"                      1 - x
//   14    "PiecewiseLinear"              knee at (0.75, a)             a = order
//   15    "Inverse"                      even in 1/value over [lo, hi] lo = order, hi = center
//   16    "StToFreq"                     semitone steps in hertz (absolute), f0 = order, n steps = center
//
// Descriptions have the forms Name, Name(Order) or Name(Order,Center); names are case-sensitive and
// not trimmed. Order defaults to 1 and center to 0.5; "PotA", "EnveloppeTime", "MixerTime" and
// "VuMeter" ignore anything in brackets. Numbers are read in the C locale (leading blanks allowed,
// trailing text ignored).
//
// Errors are `Norvane::CException`s:
//   type above 16                  "Potard Mapping not found."
//   unknown name                   "Potard Mapping not found <description>"
//   unreadable or out-of-range number
//                                  "Not well formed mapping tag <description> - Expected: ..."
//   "Inverse" range crossing 0     "Inverse Mapping range should not cross 0 value"
//   "Inverse" with lo >= hi        "Max value must be bigger than min value"
// A failed call leaves the holder unchanged.
//
// Both functions replace the holder's curve only (range, precisions and flags stay). They do not
// allocate; call them while no other thread reads the holder.
#pragma once

#include "basictools/math/mapping/PotardMappingHolder.h"

#include <string_view>

namespace Norvane::MappingTools {

// Puts the curve of mapping type `type` (table above) into `holder`.
void CreatePotardMappingOfType(PotardMappingHolder& holder, unsigned type, float order, float center);

// Parses `description` and puts its curve into `holder`.
void CreatePotardMapping(PotardMappingHolder& holder, std::string_view description);

} // namespace Norvane::MappingTools
