#include "engine/voices/modulation/ModulationsManager.h"

#include <utility>

template class Norvane::dsp::ModulationsBase<13, 157, Norvane::Processor::ModulationPolicy>;
template class Norvane::dsp::PolyModulations<13, 157, 8, 0, Norvane::Processor::ModulationPolicy>;

namespace Norvane::Processor {

ModulationsManager::DestinationSet ModulationsManager::MakeGlobalDestinations() noexcept
{
    DestinationSet set;
    for (uint32_t d : {26u, 27u, 29u, 33u, 34u, 35u, 118u, 137u, 156u})
        set.Add(d);
    for (uint32_t d = 36; d <= 99; ++d)
        set.Add(d);
    return set;
}

ModulationsManager::ModulationsManager(std::string name)
    : ModulationsMatrix(kContinuousSources, Norvane::MappingTools::PotardMappingHolder(-1.0f, 1.0f, 1, 1.0f), std::move(name), kGlobalSources, MakeGlobalDestinations())
{
    Init(0.0f, 0);
}

} // namespace Norvane::Processor
