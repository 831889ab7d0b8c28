#include "engine/tables/TolvanLFOCurves.h"

#include <algorithm>

namespace Norvane::Processor {

engine::ModuleTable<MappingTools::PotardMappingHolder> TolvanLFOHardwareRate;
engine::ModuleTable<MappingTools::PotardMappingHolder> TolvanLFOAdvancedRate;
engine::ModuleTable<MappingTools::PotardMappingHolder> TolvanLFOSkew;

namespace {
constexpr unsigned ExponentialMappingType = 4;
}

float SkewForRate(float rateHz) noexcept
{
    const MappingTools::PotardMappingHolder& rate = TolvanLFOHardwareRate;
    const float clamped = std::clamp(rateHz, rate.GetMin(), rate.GetMax());
    return TolvanLFOSkew->MapForward(rate.MapInverse(clamped));
}

namespace detail {

MappingTools::PotardMappingHolder MakeTolvanLFOHardwareRate()
{
    return MappingTools::PotardMappingHolder(0.061f, 15.2f, ExponentialMappingType, 5.0f);
}

MappingTools::PotardMappingHolder MakeTolvanLFOAdvancedRate()
{
    return MappingTools::PotardMappingHolder(0.01f, 3000.0f, ExponentialMappingType, 8.0f);
}

MappingTools::PotardMappingHolder MakeTolvanLFOSkew()
{
    return MappingTools::PotardMappingHolder(0.4f, 0.511f, ExponentialMappingType, -3.5f);
}

} // namespace detail

} // namespace Norvane::Processor
