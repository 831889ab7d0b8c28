// MakeMarkedUnitChannel: a constant one-sample channel that counts as a connected modulation input.
//
// The storage becomes the five floats {0, 0, 0, 1.23456, 0} on 16-byte-aligned memory; the
// returned channel pointer is element 4 (one sample of value 0), element 3 in front of it is the
// modulation marker. Used where a module input must read as connected while carrying no
// modulation (the voice block's input connections, the DADSR envelope). Allocates: call it at
// construction or in Init.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"

namespace Norvane::dsp {

float* MakeMarkedUnitChannel(BlockBufferArray& storage);

} // namespace Norvane::dsp
