#include "engine/effects/dynamics/CompressorUpDown.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    return {PlainParam("ConfOnlyComputeGain"),
            LinearParam("InputGain", -24.0f, 24.0f, 0.0f),
            LinearParam("OutputGain", -24.0f, 24.0f, 0.0f),
            ExpParam("AttackGR", 0.1f, 5000.0f, 10.0f, 0.1f),
            ExpParam("ReleaseGR", 0.1f, 5000.0f, 10.0f, 0.1f),
            ExpParam("EnvFollowerAttack", 0.1f, 5000.0f, 10.0f, 0.1f),
            ExpParam("EnvFollowerRelease", 0.1f, 5000.0f, 10.0f, 0.1f),
            LinearParam("ThresholdBelow", -80.0f, 0.0f, -60.0f),
            LinearParam("ThresholdAbove", -80.0f, 0.0f, -20.0f),
            ExpParam("RatioBelow", 0.25f, 101.0f, 9.75f, 1.0f),
            ExpParam("RatioAbove", 0.75f, 101.0f, 9.75f, 1.0f),
            LinearParam("KneeWidth", 0.0f, 30.0f, 20.0f),
            SwitchParam("StereoMode"),
            SwitchParam("RMS", 1.0f),
            LinearParam("Amount", 0.0f, 100.0f, 100.0f),
            ExpParam("Time", 10.0f, 1000.0f, 4.6f, 100.0f),
            LinearParam("OutInputLevelL", -80.0f, 0.0f, -80.0f),
            LinearParam("OutInputLevelR", -80.0f, 0.0f, -80.0f),
            LinearParam("OutOutputLevelL", -80.0f, 0.0f, -80.0f),
            LinearParam("OutOutputLevelR", -80.0f, 0.0f, -80.0f),
            PlainParam("LinkedInputGains"),
            ExpParam("Attack", 0.2f, 50.0f, 8.23f, 0.2f),
            ExpParam("Release", 0.1f, 20.0f, 6.1f, 0.1f),
            PlainParam("BelowEnabled")};
}

} // namespace

CompressorUpDown::CompressorUpDown(std::string name) : UnitModule(std::move(name), 5, 2, MakeParams())
{}

void CompressorUpDown::Init(float, int)
{
}

void CompressorUpDown::Reset(bool)
{
}

bool CompressorUpDown::UpdateParameters(ProcessContext&)
{
    return true;
}

bool CompressorUpDown::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
