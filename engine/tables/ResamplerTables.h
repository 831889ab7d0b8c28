// Coefficient sets of the engine's up/down sampler (Norvane::dsp::Resampler).
//
// ResamplerIIRDesigns maps an oversampling factor to its 8-section Chebyshev type II design,
// ResamplerFIRKernels to its 48·L + 1-tap equiripple kernel; a factor that a map does not hold
// takes the default of its kind (the silent IIR design, the single-tap FIR kernel). The tables
// are built at module load by BuildEngineTables and read-only afterwards; a resampler copies what
// it needs when it is constructed.
//
// Chebyshev1IIRDesigns is kept beside them for completeness; no engine code reads it.
//
// Threading: any thread may read the tables and call the Find functions once the module is
// loaded. Not for the audio thread (the Find functions may log).
#pragma once

#include "engine/tables/IIRDesign.h"
#include "engine/tables/ModuleTable.h"

#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace Norvane::dsp {

using IIRDesignMap = std::unordered_map<int, const IIRDesign*>;
using FIRKernelMap = std::unordered_map<int, const std::vector<float>*>;

extern engine::ModuleTable<IIRDesignMap> ResamplerIIRDesigns;
extern engine::ModuleTable<FIRKernelMap> ResamplerFIRKernels;
extern engine::ModuleTable<IIRDesign> ResamplerDefaultIIRDesign;
extern engine::ModuleTable<std::vector<float>> ResamplerDefaultFIRKernel;
extern engine::ModuleTable<IIRDesignMap> Chebyshev1IIRDesigns;

// The factors the live maps hold.
inline constexpr uint32_t ResamplerTableFactors[] = {2, 4, 6, 8, 16, 32};
inline constexpr uint32_t MaxResamplerFactor = 32;

// The factor a resampler runs at: a factor above 32 is treated as 32, and a factor of 0 (which
// would divide by zero in every later step) as 1.
uint32_t ClampResamplerFactor(uint32_t factor) noexcept;

// Lookups by factor (clamped as above). A factor without its own set takes the default of its
// kind; for the IIR kind, whose default is silent, that is logged once per module load in
// "audio_engine".
const IIRDesign& FindResamplerIIRDesign(uint32_t factor);
const std::vector<float>& FindResamplerFIRKernel(uint32_t factor);

// The rules the tables are computed by (also used by the tests).
// Equiripple low-pass of 48·factor + 1 taps: passband to 19000 Hz (weight 1), stopband from
// 23000 Hz (weight 4) at 44100·factor Hz, rounded to float.
std::vector<float> DesignResamplerFIRKernel(uint32_t factor);

namespace detail {
// The records and kernels the maps point to, in the order of ResamplerTableFactors; built by the
// start-up routine before the maps.
extern engine::ModuleTable<IIRDesign> ResamplerIIRDesignRecords[std::size(ResamplerTableFactors)];
extern engine::ModuleTable<std::vector<float>> ResamplerFIRKernelData[std::size(ResamplerTableFactors)];
inline constexpr uint32_t Chebyshev1Factors[] = {2, 4, 6, 8};
extern engine::ModuleTable<IIRDesign> Chebyshev1IIRDesignRecords[std::size(Chebyshev1Factors)];
// Clears the "default design already reported" flag at each load.
void ResetResamplerLookupLog() noexcept;
} // namespace detail

} // namespace Norvane::dsp
