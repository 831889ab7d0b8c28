#include "engine/tolvan/filter/LaneConstruction.h"

#include <string>

namespace Norvane::Processor {

std::vector<Norvane::dsp::ModuleParam> ExpandPerLaneParams(const std::vector<Norvane::dsp::ModuleParam>& shared,
                                                           const std::vector<Norvane::dsp::ModuleParam>& perLane)
{
    std::vector<Norvane::dsp::ModuleParam> params;
    params.reserve(shared.size() + perLane.size() * kLaneCount);
    params.insert(params.end(), shared.begin(), shared.end());
    for (const Norvane::dsp::ModuleParam& base : perLane)
        for (int lane = 0; lane < kLaneCount; ++lane)
        {
            Norvane::dsp::ModuleParam copy = base;
            copy.mName = base.mName + std::to_string(lane);
            params.push_back(std::move(copy));
        }
    return params;
}

Norvane::dsp::LinInterp2D<float> MakeInterp2D(const float* points0, uint32_t count0, const float* bounds0,
                                              uint32_t boundCount0, const float* points1, uint32_t count1,
                                              const float* bounds1, uint32_t boundCount1)
{
    Norvane::dsp::LinInterp2D<float> table;
    table.BuildAxes(std::vector<float>(points0, points0 + count0), std::vector<float>(bounds0, bounds0 + boundCount0),
                    std::vector<float>(points1, points1 + count1), std::vector<float>(bounds1, bounds1 + boundCount1));
    return table;
}

} // namespace Norvane::Processor
