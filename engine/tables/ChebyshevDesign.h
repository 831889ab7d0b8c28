// Chebyshev low-pass designs for the resampler's IIR kind, computed in double precision and
// rounded to the float record at the end.
//
// DesignChebyshev2LowPass is the rule behind the live oversampling designs: a 16th-order
// Chebyshev type II low-pass (100 dB stopband from 24500 Hz at the oversampled rate 44100·L Hz),
// eight sections. DesignChebyshev1LowPass gives the 1 dB-ripple type I designs kept beside them.
// Both are pure functions; call them from any thread.
#pragma once

#include "engine/tables/IIRDesign.h"

#include <cstdint>

namespace Norvane::dsp {

// Live oversampling design for the factor (≥ 1).
IIRDesign DesignChebyshev2LowPass(uint32_t factor);

// Chebyshev type I, 1 dB passband ripple, passband edge 20000 Hz at 44100·factor Hz; order is even.
IIRDesign DesignChebyshev1LowPass(uint32_t order, uint32_t factor);

// Latency of an up/down pair through the cascade, in base-rate samples: twice the DC group delay
// of the cascade (in oversampled samples), divided by the factor and rounded up.
int32_t CascadeLatency(const IIRDesign& design, uint32_t factor);

} // namespace Norvane::dsp
