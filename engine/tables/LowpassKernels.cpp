#include "engine/tables/LowpassKernels.h"

namespace Norvane::dsp {

engine::ModuleTable<std::array<std::vector<float>, LowpassKernelCount>> LowpassKernels;

EquirippleLowPassParams LowpassKernelDesign(std::size_t k)
{
    EquirippleLowPassParams params;
    params.numTaps = static_cast<uint32_t>(2 * (LowpassKernelSizes[k] - 1) + 1);
    params.passbandEdge = 0.225 / static_cast<double>(1u << k);
    params.stopbandEdge = 0.275 / static_cast<double>(1u << k);
    params.passbandWeight = 1.0;
    params.stopbandWeight = 100.0;
    params.gridDensity = 128;
    params.maxIterations = 200;
    return params;
}

namespace detail {

std::array<std::vector<float>, LowpassKernelCount> MakeLowpassKernels()
{
    std::array<std::vector<float>, LowpassKernelCount> kernels;
    for (std::size_t k = 0; k < LowpassKernelCount; ++k)
        kernels[k].assign(LowpassKernelData[k].begin(), LowpassKernelData[k].end());
    return kernels;
}

} // namespace detail

} // namespace Norvane::dsp
