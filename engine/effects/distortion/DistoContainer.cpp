#include "engine/effects/distortion/DistoContainer.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Norvane::Processor {

using namespace Norvane::effects;
using Norvane::dsp::MultiModeFilter;

namespace {

std::vector<ModuleParam> MakeOwnParams(const std::string& filterName)
{
    return {PlainParam("DryWet"),
            SteppedParam("Type", 16),
            SwitchParam(filterName + "_Routing"),
            SwitchParam(filterName + "_OnOff"),
            SteppedParam(filterName + "_Type", 3),
            SteppedParam(filterName + "_Slope", 3),
            SwitchParam(filterName + "_DarkOn"),
            LinearParam("__InGainCompensated", -40.0f, 40.0f, 0.0f)};
}

/// Index 0 .. count - 1 of a stepped plain value; values outside clamp, NaN reads 0.
uint32_t ClampedIndex(float plain, uint32_t count) noexcept
{
    if (!(plain > 0.0f))
        return 0;
    return std::min(static_cast<uint32_t>(std::min(plain, 1.0e6f)), count - 1);
}

} // namespace

template <typename FilterModes>
DistoContainer<FilterModes>::DistoContainer(std::string name)
    : Base(std::move(name), 8, 2, {"", "Filter"}, MakeOwnParams("Filter"))
{
    LinkParam(kType, DistoVariant::kNumChildParams + DistoVariant::kInternalDistoType);
    SetNormalizedValue(kNumChildParams + kFilterDarkOn, 0.0f);
    SetPlainValue(kNumChildParams + kInGainCompensated, 0.0f);
    MultiModeFilter& filter = GetFilter();
    filter.SetNormalizedValue(MultiModeFilter::kStereo, 1.0f);
    filter.SetNormalizedValue(MultiModeFilter::kFMAmount, 0.0f);
    filter.SetModes(std::vector<int32_t>(FilterModes::kAllowedModes.begin(), FilterModes::kAllowedModes.end()));
}

template <typename FilterModes>
int32_t DistoContainer<FilterModes>::FilterModeOf(float typePlain, float slopePlain) noexcept
{
    const uint32_t index = ClampedIndex(slopePlain, 3) * 3 + ClampedIndex(typePlain, 3);
    return FilterModes::kModeByTypeAndSlope[std::min<std::size_t>(index, FilterModes::kModeByTypeAndSlope.size() - 1)];
}

template <typename FilterModes>
void DistoContainer<FilterModes>::Init(float, int)
{
}

template <typename FilterModes>
void DistoContainer<FilterModes>::Reset(bool)
{
}

template <typename FilterModes>
bool DistoContainer<FilterModes>::UpdateParameters(Norvane::dsp::ProcessContext&)
{
    if (IsOwnParamChanged(kFilterType) || IsOwnParamChanged(kFilterSlope))
    {
        const int32_t mode = FilterModeOf(mParams[kFilterType].GetPlain(), mParams[kFilterSlope].GetPlain());
        GetFilter().SetPlainValue(MultiModeFilter::kMode, std::max(0.0f, GetFilter().GetModePosition(mode)));
    }
    return true;
}

template <typename FilterModes>
bool DistoContainer<FilterModes>::Process(Norvane::dsp::ProcessContext& context)
{
    PassThroughStereo(context);
    return true;
}

template class DistoContainer<DistoDefaultFilterModes>;

} // namespace Norvane::Processor
