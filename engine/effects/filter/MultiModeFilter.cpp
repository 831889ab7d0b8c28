#include "engine/effects/filter/MultiModeFilter.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    return {PlainParam("Stereo"),
            SteppedParam("Mode", MultiModeFilter::kNumModes, 0.0f, 1.0f, 1.0f),
            ExpParam("Freq", 20.0f, 20000.0f, 6.0f, 20000.0f),
            ExpParam("CombFreq", 20.0f, 2000.0f, 6.0f, 2000.0f),
            ExpParam("Q", 0.5f, 15.0f, 5.0f, 0.70710677f),
            LinearParam("Gain", -15.0f, 15.0f, 0.0f),
            PlainParam("FMAmount"),
            PlainParam("ConfBypassOnOpen"),
            PlainParam("ConfFadeOnModeChange"),
            PlainParam("ConfGainCompensationOn", 1.0f),
            PlainParam("BassComp"),
            SwitchParam("ConfFMAudioRate")};
}

} // namespace

MultiModeFilter::MultiModeFilter(std::string name) : UnitModule(std::move(name), 7, 2, MakeParams())
{}

void MultiModeFilter::Init(float, int)
{
    mInitialised = true;
}

void MultiModeFilter::Reset(bool)
{
}

bool MultiModeFilter::UpdateParameters(ProcessContext&)
{
    return true;
}

bool MultiModeFilter::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

void MultiModeFilter::SetModes(const std::vector<int32_t>& modes)
{
    if (mInitialised)
        return;
    mAllowedModes.clear();
    mModePosition.fill(-1.0f);
    for (const int32_t mode : modes)
    {
        if (mode < 0 || mode >= static_cast<int32_t>(kNumModes) || mModePosition[mode] >= 0.0f)
            continue;
        mModePosition[mode] = static_cast<float>(mAllowedModes.size());
        mAllowedModes.push_back(mode);
    }
    const uint32_t count = mAllowedModes.empty() ? 1u : static_cast<uint32_t>(mAllowedModes.size());
    Norvane::effects::Restep(mParams[kMode], count, 0.0f, 1.0f);
    MarkParamChanged(kMode);
}

int32_t MultiModeFilter::GetCurrentMode() noexcept
{
    if (mAllowedModes.empty())
        return 0;
    const float position = mParams[kMode].GetPlain();
    const std::size_t index = position > 0.0f ? static_cast<std::size_t>(position) : 0u;
    return mAllowedModes[index < mAllowedModes.size() ? index : mAllowedModes.size() - 1];
}

} // namespace Norvane::dsp
