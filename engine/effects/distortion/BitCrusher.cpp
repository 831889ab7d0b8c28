#include "engine/effects/distortion/BitCrusher.h"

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
    const std::vector<std::string>& names = BitCrusherParamNames;
    return {PlainParam(names[0]),
            MappedParam(names[1], kReverseMapping, 1.5f, 16.0f, 0.0f, 1.5f),
            ExpParam(names[2], 1.0f, 80.0f, 3.0f, 1.0f),
            ExpParam(names[3], 200.0f, 44100.0f, 5.4f, 200.0f),
            PlainParam(names[4], 1.0f),
            ExpParam(names[5], 0.0f, 1.0f, 3.0f, 0.0f),
            LinearParam(names[6], 0.0f, 100.0f, 0.0f),
            LinearParam(names[7], 20.0f, 3000.0f, 100.0f),
            SwitchParam(names[8]),
            SwitchParam(names[9]),
            LinearParam(names[10], 0.1f, 255.0f, 0.1f),
            SwitchParam(names[11]),
            PlainParam(names[12]),
            PlainParam(names[13]),
            PlainParam(names[14]),
            LinearParam(names[15], -40.0f, 40.0f, 0.0f)};
}

} // namespace

BitCrusher::BitCrusher(std::string name) : UnitModule(std::move(name), 10, 4, MakeParams())
{}

void BitCrusher::Init(float, int)
{
}

void BitCrusher::Reset(bool)
{
}

bool BitCrusher::UpdateParameters(ProcessContext&)
{
    return true;
}

bool BitCrusher::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
