#include "engine/effects/distortion/MultiDist.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    return {SwitchParam("Stereo", 1.0f),
            SteppedParam("DistType", 16, 0.0f, 1.0f, 1.0f),
            LinearParam("Drive", 0.0f, 60.0f, 0.0f),
            LinearParam("OutputGain", -24.0f, 3.0f, 0.0f),
            SwitchParam("AutoComp", 1.0f),
            SwitchParam("ConfFeedbackOn"),
            LinearParam("ConfGainStagingIn", -60.0f, 60.0f, 0.0f),
            LinearParam("ConfGainStagingOut", -60.0f, 60.0f, 0.0f),
            SwitchParam("ConfAntiAl"),
            SwitchParam("ConfUpsamp", 1.0f)};
}

} // namespace

MultiDist::MultiDist(std::string name) : UnitModule(std::move(name), 5, 4, MakeParams())
{}

void MultiDist::Init(float, int)
{
}

void MultiDist::Reset(bool)
{
}

bool MultiDist::UpdateParameters(ProcessContext&)
{
    return true;
}

bool MultiDist::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

void MultiDist::SetTypes(const std::vector<int32_t>& curves)
{
    mAllowedCurves.clear();
    mCurvePosition.fill(-1);
    for (const int32_t curve : curves)
    {
        if (curve < 0 || curve >= static_cast<int32_t>(kNumCurves))
            continue;
        mCurvePosition[curve] = static_cast<int32_t>(mAllowedCurves.size());
        mAllowedCurves.push_back(curve);
    }
    const uint32_t count = mAllowedCurves.empty() ? 1u : static_cast<uint32_t>(mAllowedCurves.size());
    Norvane::effects::Restep(mParams[kDistType], count, 0.0f, 1.0f);
    MarkParamChanged(kDistType);
}

int32_t MultiDist::GetCurrentCurve() noexcept
{
    if (mAllowedCurves.empty())
        return 0;
    const float position = mParams[kDistType].GetPlain();
    const std::size_t index = position > 0.0f ? static_cast<std::size_t>(position) : 0u;
    return mAllowedCurves[index < mAllowedCurves.size() ? index : mAllowedCurves.size() - 1];
}

} // namespace Norvane::dsp
