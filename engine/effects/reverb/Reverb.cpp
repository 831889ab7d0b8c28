#include "engine/effects/reverb/Reverb.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    using namespace Norvane::effects;
    return {WithNormalized(ExpParam("LPBandWith", 100.0f, 20000.0f, 6.0f, 100.0f), 0.9995f),
            WithNormalized(ExpParam("HPBandWith", 30.0f, 10000.0f, 6.0f, 30.0f), 0.0005f),
            WithNormalized(LinearParam("Wet", 0.0f, 1.0f, 0.0f), 0.5f),
            LinearParam("OutputGain", -20.0f, 20.0f, 0.0f),
            LinearParam("MSMix", 0.0f, 0.5f, 0.5f)};
}

} // namespace

Reverb::Reverb(std::string name) : ModuleContainer(std::move(name), 11, 2, {""}, MakeOwnParams())
{
}

void Reverb::Init(float, int)
{
}

void Reverb::Reset(bool)
{
}

bool Reverb::UpdateParameters(ProcessContext&)
{
    return true;
}

bool Reverb::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
