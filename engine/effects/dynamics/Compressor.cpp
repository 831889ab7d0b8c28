#include "engine/effects/dynamics/Compressor.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    return {PlainParam("ConfOnlyComputeGain", 1.0f),
            PlainParam("Wet"),
            LinearParam("InGainCompensated", -36.0f, 36.0f, 0.0f),
            LinearParam("InputGain", -18.0f, 18.0f, 0.0f),
            LinearParam("OutputGain", -36.0f, 36.0f, -36.0f),
            ExpParam("Attack", 0.01f, 1000.0f, 10.0f, 0.01f),
            ExpParam("Release", 1.0f, 2000.0f, 3.0f, 1.0f),
            LinearParam("Threshold", -80.0f, 0.0f, -80.0f),
            ExpParam("Ratio", 1.0f, 100.0f, 9.0f, 1.0f),
            SwitchParam("RatioInfinite"),
            LinearParam("KneeWidth", 0.0f, 20.0f, 0.0f),
            SwitchParam("Makeup"),
            SwitchParam("StereoMode"),
            PlainParam("OutGainReduction"),
            SwitchParam("LevelMeasureSmoothAR"),
            LinearParam("LevelMeasureAtMs", 0.01f, 1000.0f, 0.1f),
            LinearParam("LevelMeasureReMs", 0.01f, 1000.0f, 1.0f),
            SwitchParam("LookaheadEnable"),
            ExpParam("LookaheadTimeMs", 0.01f, 10.0f, 3.0f, 0.01f),
            SwitchParam("ConfStereo", 1.0f),
            SwitchParam("SideChain"),
            SwitchParam("GRLimitEnable"),
            LinearParam("GRLimit", -140.0f, 0.0f, -140.0f)};
}

} // namespace

Compressor::Compressor(std::string name) : UnitModule(std::move(name), 8, 2, MakeParams())
{}

void Compressor::Init(float, int)
{
}

void Compressor::Reset(bool)
{
}

bool Compressor::UpdateParameters(ProcessContext&)
{
    return true;
}

bool Compressor::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
