// Construction helpers of the four-lane units (the voice filter processes four voices, one per
// lane of a four-wide vector): per-lane parameter copies, banks of four smoothers, four-lane
// integer constants and a two-dimensional interpolation table built in code.
//
// Construction time only: these allocate and may throw.
#pragma once

#include "engine/dsp/ModuleParam.h"
#include "engine/tolvan/filter/InterpND.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Norvane::Processor {

inline constexpr int kLaneCount = 4;

/// The shared parameters in order, then for each per-lane parameter its four copies for lanes 0 to
/// 3, named base name + lane number ("Disp_ConfK" gives "Disp_ConfK0" .. "Disp_ConfK3"). Every copy
/// keeps the source's kind, mapping, range and values.
std::vector<Norvane::dsp::ModuleParam> ExpandPerLaneParams(const std::vector<Norvane::dsp::ModuleParam>& shared,
                                                           const std::vector<Norvane::dsp::ModuleParam>& perLane);

/// Four smoothers of one kind (SmootherLPF or SmootherInterpLPF) with the same smoothing time.
template <typename SmootherType>
std::array<SmootherType, kLaneCount> MakeSmootherBank(double timeSeconds)
{
    std::array<SmootherType, kLaneCount> bank{};
    for (SmootherType& smoother : bank)
        smoother.mTime = timeSeconds;
    return bank;
}

using LaneInt4 = std::array<uint32_t, kLaneCount>;

/// v in every lane.
inline LaneInt4 MakeLaneConstant(uint32_t value) noexcept
{
    return {value, value, value, value};
}

/// A two-dimensional table with both axes built from their grid points and segment bounds and its
/// validity checked; the owner gives the values afterwards (SetValues).
Norvane::dsp::LinInterp2D<float> MakeInterp2D(const float* points0, uint32_t count0, const float* bounds0,
                                              uint32_t boundCount0, const float* points1, uint32_t count1,
                                              const float* bounds1, uint32_t boundCount1);

} // namespace Norvane::Processor
