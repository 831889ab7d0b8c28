#include "engine/effects/modulation/Juno6Chorus.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/tables/ParamNameLists.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    const std::vector<std::string>& names = Juno6ChorusParamNames;
    return {SteppedParam(names[0], 4),
            LinearParam(names[1], 0.0f, 1.0f, 0.0f),
            ExpParam(names[2], 0.05f, 15.0f, 4.0f, 0.4038f),
            SwitchParam(names[3]),
            SteppedParam(names[4], static_cast<uint32_t>(ModulationEffectSyncRates->size())),
            ExpParam(names[5], 0.0f, 10.0f, 3.0f, 4.435f),
            ExpParam(names[6], 0.0f, 180.0f, 2.2f, 0.0f),
            LinearParam(names[7], -60.0f, 60.0f, -60.0f),
            SwitchParam(names[8]),
            LinearParam(names[9], 0.0f, 1.0f, 0.0f),
            LinearParam(names[10], 0.0f, 1.0f, 0.0f),
            LinearParam(names[11], 1.0f, 10.0f, 1.0f)};
}

} // namespace

Juno6Chorus::Juno6Chorus(std::string name) : ModuleContainer(std::move(name), 4, 2, {"LFO"}, MakeOwnParams())
{
    LFO& lfo = GetChild<0>();
    lfo.ConfigureParam(LFO::kRateUnSynced, kLinearMapping, 0.0f, 100.0f, 0.0f, 0.0f, false);
    lfo.SetPlainValue(LFO::kRateUnSynced, 0.5f);
    lfo.SetPlainValue(LFO::kStereoSpread, 180.0f);
    lfo.SetPlainValue(LFO::kWaveform, static_cast<float>(LFO::kTriangle));
    lfo.SetPlainValue(LFO::kStereo, 1.0f);
    lfo.SetPlainValue(LFO::kPhaseInit, 0.0f);
    lfo.SetSyncTable(ModulationEffectSyncRates);
}

void Juno6Chorus::Init(float, int)
{
}

void Juno6Chorus::Reset(bool)
{
}

bool Juno6Chorus::UpdateParameters(ProcessContext&)
{
    return true;
}

bool Juno6Chorus::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
