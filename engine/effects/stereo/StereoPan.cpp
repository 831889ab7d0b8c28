#include "engine/effects/stereo/StereoPan.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    return {LinearParam("Amount", 0.0f, 1.0f, 0.0f),
            LinearParam("LoMono", 0.0f, 1.0f, 0.0f),
            LinearParam("LoMonoCutoff", 50.0f, 200.0f, 150.0f),
            LinearParam("Pan", -1.0f, 1.0f, 0.0f),
            SwitchParam("PanMode"),
            LinearParam("Invert", 0.0f, 1.0f, 0.0f)};
}

} // namespace

StereoPan::StereoPan(std::string name) : ModuleContainer(std::move(name), 5, 2, {"LFO", "MultibandSplitter"}, MakeOwnParams())
{
    LFO& lfo = GetChild<0>();
    lfo.SetNormalizedValue(LFO::kControlRate, 1.0f);
    lfo.SetPlainValue(LFO::kPhaseInit, 0.0f);
    lfo.SetPlainValue(LFO::kWaveform, static_cast<float>(LFO::kSine));
    lfo.SetNormalizedValue(LFO::kStereo, 1.0f);
    lfo.SetNormalizedValue(LFO::kStereoSpread, 0.5f);
    MultibandSplitter& splitter = GetChild<1>();
    const float splitterValues[MultibandSplitter::kNumParams] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    for (uint32_t k = 0; k < MultibandSplitter::kNumParams; ++k)
        splitter.SetNormalizedValue(k, splitterValues[k]);
}

void StereoPan::Init(float, int)
{
}

void StereoPan::Reset(bool)
{
}

bool StereoPan::UpdateParameters(ProcessContext&)
{
    return true;
}

bool StereoPan::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
