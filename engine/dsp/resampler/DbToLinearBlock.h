// DbToLinearBlock: decibels to linear gains for a block, four values at a time.
//
// out[k] = e^(clamp(in[k] x ln(10)/20, -88.37626, 88.37626)) for 4 x groups values, with the
// single-precision Cephes exponential (range reduction by powers of two, degree-6 polynomial).
// Gains therefore saturate at e^+-88.37626 for inputs beyond about +-767 dB. out may equal in.
// Real-time safe.
#pragma once

#include <cstdint>

namespace Norvane::dsp {

void DbToLinearBlock(uint32_t groups, float* out, const float* in) noexcept;

} // namespace Norvane::dsp
