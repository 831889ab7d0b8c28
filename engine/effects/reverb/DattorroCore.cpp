#include "engine/effects/reverb/DattorroCore.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    return {WithNormalized(ExpParam("Predelay", 0.0f, 0.2f, 3.0f, 0.0f), 0.0001f),
            LinearParam("E_Id1", 0.0f, 1.0f, 0.75f),
            LinearParam("E_Id2", 0.0f, 1.0f, 0.625f),
            WithNormalized(LinearParam("Decay", 0.0f, 0.925f, 0.0f), 0.5f),
            LinearParam("E_Dd1", 0.0f, 1.0f, 0.7f),
            LinearParam("E_Dd2", 0.0f, 1.0f, 0.5f),
            WithNormalized(LinearParam("Damping", 0.0f, 1.0f, 0.0f), 0.0005f),
            LinearParam("E_Excursion", 0.0f, 1.0f, 0.8f),
            LinearParam("E_MKFosc", 0.0f, 1.0f, 1.0f),
            LinearParam("E_MDFosc", 0.0f, 1.0f, 0.02f),
            LinearParam("E_Size", 0.1f, 1.9f, 1.0f),
            LinearParam("SmoothTimeDelay", 0.0f, 1.0f, 0.5f),
            SwitchParam("Freeze")};
}

} // namespace

DattorroCore::DattorroCore(std::string name) : UnitModule(std::move(name), 6, 2, MakeParams())
{}

void DattorroCore::Init(float, int)
{
}

void DattorroCore::Reset(bool)
{
}

bool DattorroCore::UpdateParameters(ProcessContext&)
{
    return true;
}

bool DattorroCore::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
