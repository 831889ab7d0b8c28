// Value ranges of the product's voice LFO (TolvanLFO).
//
// TolvanLFOHardwareRate (0.061 to 15.2 Hz, exponential curve 5) and TolvanLFOAdvancedRate (0.01 to
// 3000 Hz, curve 8) are the free-rate ranges of the two free rate types; TolvanLFOSkew (0.4 to
// 0.511, curve -3.5) gives the turning point of the wave from the rate normalised through the
// hardware range (SkewForRate). An LFO copies a rate range into its "RateUnSynced" parameter and
// reads the hardware range and the skew directly once per block. Built at module load, read-only
// afterwards: any thread (including the audio thread) may read them without locks.
#pragma once

#include "basictools/math/mapping/PotardMappingHolder.h"
#include "engine/tables/ModuleTable.h"

namespace Norvane::Processor {

extern engine::ModuleTable<MappingTools::PotardMappingHolder> TolvanLFOHardwareRate;
extern engine::ModuleTable<MappingTools::PotardMappingHolder> TolvanLFOAdvancedRate;
extern engine::ModuleTable<MappingTools::PotardMappingHolder> TolvanLFOSkew;

// The wave's turning point for an effective rate in Hz: the rate is clamped to the hardware range,
// normalised through it and mapped through the skew range. Real-time safe.
float SkewForRate(float rateHz) noexcept;

namespace detail {
// The three ranges as built at load (exponential mapping type 4 of the mapping factory).
MappingTools::PotardMappingHolder MakeTolvanLFOHardwareRate();
MappingTools::PotardMappingHolder MakeTolvanLFOAdvancedRate();
MappingTools::PotardMappingHolder MakeTolvanLFOSkew();
} // namespace detail

} // namespace Norvane::Processor
