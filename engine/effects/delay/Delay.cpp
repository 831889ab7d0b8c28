#include "engine/effects/delay/Delay.h"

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
    return {ExpParam("DelayTimeMs", 2.0f, 2000.0f, 3.0f, 2.0f),
            LinearParam("Feedback", 0.0f, 1.0f, 0.0f),
            LinearParam("Wet", 0.0f, 1.0f, 0.0f),
            ExpParam("HPFreq", 20.0f, 10000.0f, 6.0f, 20.0f),
            ExpParam("LPFreq", 250.0f, 20000.0f, 6.0f, 250.0f),
            LinearParam("StereoWidth", 0.0f, 0.2f, 0.0f),
            LinearParam("StereoWidthPP", 0.0f, 1.0f, 0.0f),
            SwitchParam("StereoMode"),
            SwitchParam("MidiSync"),
            SteppedParam("RateSyncedType", 3),
            SteppedParam("DelayTimeSynced", static_cast<uint32_t>(DelaySyncTimes->size())),
            MappedParam("DelayFineMs", kBipolarPolynomialMapping, -50.0f, 50.0f, 3.0f, 0.0f),
            LinearParam("VibratoMaxAmount", 0.0f, 100.0f, 100.0f)};
}

} // namespace

Delay::Delay(std::string name) : UnitModule(std::move(name), 10, 2, MakeParams())
{}

void Delay::Init(float, int)
{
}

void Delay::Reset(bool)
{
}

bool Delay::UpdateParameters(ProcessContext&)
{
    return true;
}

bool Delay::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
