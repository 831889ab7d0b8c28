#include "engine/effects/pitch/PitchShiftDelay.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/tables/ParamNameLists.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    const std::vector<std::string>& names = PitchShiftDelayParamNames;
    return {SwitchParam(names[0], 1.0f),
            LinearParam(names[1], 1.0f, 2000.0f, 1.0f),
            SteppedParam(names[2], static_cast<uint32_t>(DelaySyncTimes->size())),
            PlainParam(names[3]),
            LinearParam(names[4], -24.0f, 24.0f, -24.0f),
            SteppedParam(names[5], 3),
            ExpParam(names[6], 0.0f, 500.0f, 3.0f, 0.0f),
            ExpParam(names[7], 20.0f, 10000.0f, 6.0f, 20.0f),
            ExpParam(names[8], 250.0f, 20000.0f, 6.0f, 250.0f),
            PlainParam(names[9]),
            SteppedParam(names[10], 3),
            LinearParam(names[11], -20.0f, 20.0f, -20.0f),
            LinearParam(names[12], -100.0f, 100.0f, -100.0f),
            PlainParam(names[13]),
            PlainParam(names[14]),
            PlainParam(names[15])};
}

} // namespace

PitchShiftDelay::PitchShiftDelay(std::string name) : UnitModule(std::move(name), 2, 2, MakeParams())
{}

void PitchShiftDelay::Init(float, int)
{
}

void PitchShiftDelay::Reset(bool)
{
}

bool PitchShiftDelay::UpdateParameters(ProcessContext&)
{
    return true;
}

bool PitchShiftDelay::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
