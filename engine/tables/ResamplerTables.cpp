#include "engine/tables/ResamplerTables.h"

#include "basictools/log/CLog.h"
#include "engine/tables/ChebyshevDesign.h"
#include "engine/tables/EquirippleDesign.h"

#include <atomic>
#include <string>

namespace Norvane::dsp {

engine::ModuleTable<IIRDesignMap> ResamplerIIRDesigns;
engine::ModuleTable<FIRKernelMap> ResamplerFIRKernels;
engine::ModuleTable<IIRDesign> ResamplerDefaultIIRDesign;
engine::ModuleTable<std::vector<float>> ResamplerDefaultFIRKernel;
engine::ModuleTable<IIRDesignMap> Chebyshev1IIRDesigns;

namespace detail {
engine::ModuleTable<IIRDesign> ResamplerIIRDesignRecords[std::size(ResamplerTableFactors)];
engine::ModuleTable<std::vector<float>> ResamplerFIRKernelData[std::size(ResamplerTableFactors)];
engine::ModuleTable<IIRDesign> Chebyshev1IIRDesignRecords[std::size(Chebyshev1Factors)];
} // namespace detail

namespace {

// Set once the silent default design has been reported during this load.
std::atomic<bool> gDefaultDesignLogged{false};

} // namespace

uint32_t ClampResamplerFactor(uint32_t factor) noexcept
{
    if (factor == 0)
        return 1;
    return factor > MaxResamplerFactor ? MaxResamplerFactor : factor;
}

const IIRDesign& FindResamplerIIRDesign(uint32_t factor)
{
    const uint32_t clamped = ClampResamplerFactor(factor);
    const auto found = ResamplerIIRDesigns->find(static_cast<int>(clamped));
    if (found != ResamplerIIRDesigns->end())
        return *found->second;
    if (!gDefaultDesignLogged.exchange(true))
        CLog::Log("audio_engine", CLog::Warning, "Resampler: no IIR design for factor ", clamped,
                  ", using the default design (gain 0, the output is silent)");
    return ResamplerDefaultIIRDesign;
}

const std::vector<float>& FindResamplerFIRKernel(uint32_t factor)
{
    const uint32_t clamped = ClampResamplerFactor(factor);
    const auto found = ResamplerFIRKernels->find(static_cast<int>(clamped));
    return found != ResamplerFIRKernels->end() ? *found->second : ResamplerDefaultFIRKernel.Get();
}

std::vector<float> DesignResamplerFIRKernel(uint32_t factor)
{
    const double sampleRate = 44100.0 * factor;
    EquirippleLowPassParams params;
    params.numTaps = 48 * factor + 1;
    params.passbandEdge = 19000.0 / sampleRate;
    params.stopbandEdge = 23000.0 / sampleRate;
    params.passbandWeight = 1.0;
    params.stopbandWeight = 4.0;
    params.gridDensity = 16;
    const EquirippleResult design = DesignEquirippleLowPass(params);
    return std::vector<float>(design.taps.begin(), design.taps.end());
}

namespace detail {

void ResetResamplerLookupLog() noexcept
{
    gDefaultDesignLogged.store(false);
}

} // namespace detail

} // namespace Norvane::dsp
