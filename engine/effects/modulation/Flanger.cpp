#include "engine/effects/modulation/Flanger.h"

#include "engine/effects/common/EffectParams.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

Flanger::Flanger(std::string name)
    : ModuleContainer(std::move(name), 5, 2, {"Chorus"}, {PlainParam("MinDelay"), PlainParam("DepthFlanger")})
{
    Chorus& chorus = GetChorus();
    chorus.ConfigureParam(Chorus::kDelay, kLinearMapping, 0.0f, 30.0f, 0.0f, 0.0f, false);
    chorus.ConfigureParam(Chorus::kDepth, kLinearMapping, 0.0f, 10.0f, 0.0f, 0.0f, false);
    Restep(chorus.GetParam(Chorus::kVoices), 8, 1.0f, 1.0f);
    chorus.MarkParamChanged(Chorus::kVoices);
    chorus.ConfigureParam(Chorus::kDryWet, kLinearMapping, 0.0f, 1.0f, 0.0f, 0.0f, false);
    chorus.ConfigureParam(Chorus::kFeedback, kLinearMapping, -1.0f, 1.0f, 0.0f, 0.0f, false);
    chorus.SetNormalizedValue(Chorus::kLPFOn, 1.0f);
    chorus.SetNormalizedValue(Chorus::kHPFOn, 1.0f);
    chorus.SetPlainValue(Chorus::kVoices, 1.0f);
}

void Flanger::ApplyDelayMapping() noexcept
{
    const FlangerDelays delays =
        MapFlangerDelays(mParams[kMinDelay].GetPlain(), mParams[kDepthFlanger].GetPlain());
    Chorus& chorus = GetChorus();
    chorus.SetPlainValue(Chorus::kDepth, delays.mChorusDepthMs);
    chorus.SetPlainValue(Chorus::kDelay, delays.mChorusDelayMs);
}

void Flanger::Init(float, int)
{
}

void Flanger::Reset(bool)
{
    ApplyDelayMapping();
}

bool Flanger::UpdateParameters(ProcessContext&)
{
    if (IsOwnParamChanged(kMinDelay) || IsOwnParamChanged(kDepthFlanger))
        ApplyDelayMapping();
    return true;
}

bool Flanger::Process(ProcessContext& context)
{
    RunModule(GetChorus(), context);
    return true;
}

} // namespace Norvane::dsp
