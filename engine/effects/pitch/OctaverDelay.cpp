#include "engine/effects/pitch/OctaverDelay.h"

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
    const std::vector<std::string>& names = OctaverDelayParamNames;
    return {SteppedParam(names[0], 3),
            PlainParam(names[1], 1.0f),
            PlainParam(names[2]),
            LinearParam(names[3], 1.0f, 2000.0f, 1.0f),
            SteppedParam(names[4], static_cast<uint32_t>(DelaySyncTimes->size())),
            PlainParam(names[5]),
            LinearParam(names[6], -24.0f, 24.0f, -24.0f),
            SteppedParam(names[7], 3),
            ExpParam(names[8], 0.0f, 500.0f, 3.0f, 0.0f),
            ExpParam(names[9], 20.0f, 10000.0f, 6.0f, 20.0f),
            ExpParam(names[10], 250.0f, 20000.0f, 6.0f, 250.0f),
            PlainParam(names[11]),
            SteppedParam(names[12], 3),
            LinearParam(names[13], -20.0f, 20.0f, -20.0f),
            LinearParam(names[14], -100.0f, 100.0f, -100.0f)};
}

} // namespace

OctaverDelay::OctaverDelay(std::string name) : ModuleContainer(std::move(name), 11, 2, {"PitchShiftDelay1", "PitchShiftDelay2"}, MakeOwnParams())
{
    constexpr uint32_t kVoice2 = PitchShiftDelay::kNumParams;
    for (const uint32_t voice : {0u, kVoice2})
    {
        LinkParam(kStereo, voice + PitchShiftDelay::kStereo);
        LinkParam(kMidiSync, voice + PitchShiftDelay::kMidiSync);
        LinkParam(kRateSyncedType, voice + PitchShiftDelay::kRateSyncedType);
        SetPlainValue(voice + PitchShiftDelay::kWindow, 1.0f);
    }
    PitchShiftDelay& voice2 = GetChild<1>();
    voice2.SetPlainValue(PitchShiftDelay::kFeedback, 0.0f);
    voice2.ConfigureParam(PitchShiftDelay::kPitchShift, kLinearMapping, -36.0f, 36.0f, 0.0f, 0.0f, false);
}

void OctaverDelay::Init(float, int)
{
}

void OctaverDelay::Reset(bool)
{
}

bool OctaverDelay::UpdateParameters(ProcessContext&)
{
    return true;
}

bool OctaverDelay::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
