#include "engine/effects/modulation/Flanger.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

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

void Flanger::Init(float, int)
{
}

void Flanger::Reset(bool)
{
}

bool Flanger::UpdateParameters(ProcessContext&)
{
    return true;
}

bool Flanger::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
