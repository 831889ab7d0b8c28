#include "engine/effects/delay/SpaceEchoLite.h"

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
    const std::vector<std::string>& names = SpaceEchoLiteParamNames;
    return {LinearParam(names[0], -12.0f, 12.0f, -12.0f),
            MappedParam(names[1], kPolynomialMapping, 10.0f, 1000.0f, 3.0f, 10.0f),
            MappedParam(names[2], kBipolarPolynomialMapping, -50.0f, 50.0f, 3.0f, -50.0f),
            LinearParam(names[3], 0.0f, 1.2f, 0.0f),
            MappedParam(names[4], kBipolarExpMapping, 0.0f, 1.0f, -2.0f, 0.0f),
            SteppedParam(names[5], 4),
            SteppedParam(names[6], static_cast<uint32_t>(DelaySyncTimes->size())),
            SwitchParam(names[7]),
            PlainParam(names[8]),
            PlainParam(names[9]),
            ExpParam(names[10], 250.0f, 20000.0f, 6.0f, 20000.0f),
            ExpParam(names[11], 20.0f, 10000.0f, 6.0f, 20.0f),
            PlainParam(names[12]),
            LinearParam(names[13], -36.0f, 36.0f, 0.0f)};
}

} // namespace

SpaceEchoLite::SpaceEchoLite(std::string name) : UnitModule(std::move(name), 10, 2, MakeParams())
{}

void SpaceEchoLite::Init(float, int)
{
}

void SpaceEchoLite::Reset(bool)
{
}

bool SpaceEchoLite::UpdateParameters(ProcessContext&)
{
    return true;
}

bool SpaceEchoLite::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
