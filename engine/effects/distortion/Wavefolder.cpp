#include "engine/effects/distortion/Wavefolder.h"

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
    const std::vector<std::string>& names = WavefolderParamNames;
    return {PlainParam(names[0]),
            PlainParam(names[1]),
            PlainParam(names[2]),
            PlainParam(names[3]),
            PlainParam(names[4]),
            SwitchParam(names[5]),
            PlainParam(names[6], 1.0f),
            PlainParam(names[7], 1.0f),
            PlainParam(names[8]),
            PlainParam(names[9]),
            LinearParam(names[10], -60.0f, 60.0f, 0.0f),
            LinearParam(names[11], -60.0f, 60.0f, 0.0f)};
}

} // namespace

Wavefolder::Wavefolder(std::string name) : UnitModule(std::move(name), 6, 4, MakeParams())
{}

void Wavefolder::Init(float, int)
{
}

void Wavefolder::Reset(bool)
{
}

bool Wavefolder::UpdateParameters(ProcessContext&)
{
    return true;
}

bool Wavefolder::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
