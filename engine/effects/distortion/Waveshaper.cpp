#include "engine/effects/distortion/Waveshaper.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"
#include "engine/tables/ParamNameLists.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    const std::vector<std::string>& names = WaveshaperParamNames;
    return {PlainParam(names[0]),
            PlainParam(names[1]),
            PlainParam(names[2]),
            PlainParam(names[3]),
            SwitchParam(names[4]),
            PlainParam(names[5])};
}

} // namespace

Waveshaper::Waveshaper(std::string name) : UnitModule(std::move(name), 4, 2, MakeParams())
{}

void Waveshaper::Init(float, int)
{
}

void Waveshaper::Reset(bool)
{
}

bool Waveshaper::UpdateParameters(ProcessContext&)
{
    return true;
}

bool Waveshaper::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
