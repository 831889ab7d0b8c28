#include "engine/effects/filter/MultiModeFilterPresetVelmoraFX.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    return {PlainParam("Wet"),
            SteppedParam("Mode", 5),
            ExpParam("Freq", 20.0f, 20000.0f, 6.0f, 20.0f),
            ExpParam("Q", 0.5f, 15.0f, 5.0f, 0.5f),
            SteppedParam("Slope", 3, 12.0f, 12.0f),
            ExpParam("CombFreq", 20.0f, 2000.0f, 6.0f, 20.0f)};
}

} // namespace

MultiModeFilterPresetVelmoraFX::MultiModeFilterPresetVelmoraFX(std::string name) : ModuleContainer(std::move(name), 5, 2, {"MultiModeFilter"}, MakeOwnParams())
{
    LinkParam(kFreq, MultiModeFilter::kFreq);
    LinkParam(kQ, MultiModeFilter::kQ);
    LinkParam(kCombFreq, MultiModeFilter::kCombFreq);
    MultiModeFilter& filter = GetChild<0>();
    filter.SetModes({1, 2, 3, 5, 6, 7, 9, 10, 11, 19, 20});
    filter.SetNormalizedValue(MultiModeFilter::kStereo, 1.0f);
    filter.SetNormalizedValue(MultiModeFilter::kFMAmount, 0.0f);
}

void MultiModeFilterPresetVelmoraFX::Init(float, int)
{
}

void MultiModeFilterPresetVelmoraFX::Reset(bool)
{
}

bool MultiModeFilterPresetVelmoraFX::UpdateParameters(ProcessContext&)
{
    return true;
}

bool MultiModeFilterPresetVelmoraFX::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
