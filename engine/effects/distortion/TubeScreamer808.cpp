#include "engine/effects/distortion/TubeScreamer808.h"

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
    const std::vector<std::string>& names = TubeScreamer808ParamNames;
    return {PlainParam(names[0]),
            PlainParam(names[1]),
            PlainParam(names[2]),
            PlainParam(names[3]),
            PlainParam(names[4], 1.0f),
            LinearParam(names[5], -40.0f, 40.0f, 0.0f),
            PlainParam(names[6])};
}

} // namespace

TubeScreamer808::TubeScreamer808(std::string name) : UnitModule(std::move(name), 6, 2, MakeParams())
{}

void TubeScreamer808::Init(float, int)
{
}

void TubeScreamer808::Reset(bool)
{
}

bool TubeScreamer808::UpdateParameters(ProcessContext&)
{
    return true;
}

bool TubeScreamer808::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
