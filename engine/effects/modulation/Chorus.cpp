#include "engine/effects/modulation/Chorus.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"
#include "engine/tables/TempoSyncTables.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    return {LinearParam("DryWet", 0.0f, 1.0f, 0.5f),
            LinearParam("Delay", 0.6f, 20.0f, 5.0f),
            LinearParam("Depth", 0.0f, 10.0f, 2.2f),
            ExpParam("Freq", 0.1f, 5.0f, 1.0f, 0.99f),
            LinearParam("Feedback", 0.0f, 0.9f, 0.0f),
            SwitchParam("FBPolarity"),
            SwitchParam("StereoMode"),
            SteppedParam("Voices", 3, 1.0f, 1.0f),
            SwitchParam("LFOShape"),
            SwitchParam("MidiSync"),
            SteppedParam("RateSyncedType", 3),
            SteppedParam("RateSynced", static_cast<uint32_t>(GeneratorSyncRates->size())),
            LinearParam("LPFfc", 20.0f, 20000.0f, 20.0f),
            LinearParam("HPFfc", 20.0f, 10000.0f, 20.0f),
            SwitchParam("LPFOn"),
            SwitchParam("HPFOn")};
}

} // namespace

Chorus::Chorus(std::string name) : UnitModule(std::move(name), 5, 2, MakeParams())
{}

void Chorus::Init(float, int)
{
}

void Chorus::Reset(bool)
{
}

bool Chorus::UpdateParameters(ProcessContext&)
{
    return true;
}

bool Chorus::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
