#include "engine/effects/modulation/Phaser.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    return {LinearParam("Gain", 0.0f, 1.0f, 0.0f),
            ExpParam("Freq", 30.0f, 15000.0f, 6.0f, 30.0f),
            SteppedParam("NPoles", 6, 2.0f, 2.0f),
            LinearParam("Feedback", 0.0f, 0.99f, 0.0f),
            ExpParam("LFOAmount", 0.0f, 1.0f, 2.6f, 0.0f),
            LinearParam("Stereo", 0.0f, 180.0f, 0.0f),
            SteppedParam("LFOWaveform", 6)};
}

} // namespace

Phaser::Phaser(std::string name) : ModuleContainer(std::move(name), 6, 2, {"LFO"}, MakeOwnParams())
{
    LFO& lfo = GetChild<0>();
    lfo.SetNormalizedValue(LFO::kStereo, 1.0f);
    lfo.SetNormalizedValue(LFO::kControlRate, 1.0f);
    lfo.SetPlainValue(LFO::kPhaseInit, 0.0f);
    lfo.ConfigureParam(LFO::kRateUnSynced, kExponentialMapping, 0.1f, 10.0f, 6.0f, 0.0f, false);
}

void Phaser::Init(float, int)
{
}

void Phaser::Reset(bool)
{
}

bool Phaser::UpdateParameters(ProcessContext&)
{
    return true;
}

bool Phaser::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
