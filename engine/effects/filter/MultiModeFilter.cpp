#include "engine/effects/filter/MultiModeFilter.h"

#include "engine/effects/common/EffectParams.h"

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

void MultiModeFilter::Init(float sampleRate, int blockSize)
{
    const bool withComb = mModePosition[19] >= 0.0f || mModePosition[20] >= 0.0f;
    mCore.Init(sampleRate, blockSize, withComb, mParams[kFreq].mMin, mParams[kFreq].mMax);
    mInitialised = true;
    mCore.SetAudioRateFm(Switch(kConfFMAudioRate));
}

void MultiModeFilter::Reset(bool)
{
    // The memories are cleared by the full update of the next block (the reset flag is set).
    mCore.SetGainCompensation(Switch(kConfGainCompensationOn));
    mCore.ResetFade();
}

MultiModeFilterCore::Controls MultiModeFilter::ReadControls(const ProcessContext& context) noexcept
{
    MultiModeFilterCore::Controls controls;
    controls.mCutoffHz = mParams[kFreq].GetModulatedValue(context, 3);
    controls.mCombFreqHz = mParams[kCombFreq].GetModulatedValue(context, 3);
    controls.mQ = mParams[kQ].GetModulatedValue(context, 4);
    controls.mGainDb = mParams[kGain].GetModulatedValue(context, 5);
    controls.mFmAmount = mParams[kFMAmount].GetModulatedValue(context, 6);
    // The comb feedback is the normalised "Q" plus its modulation.
    float feedback = mParams[kQ].GetNormalized();
    if (ModuleParam::IsInputModulated(context, 4))
        feedback += context.mInputs[4][0];
    controls.mCombFeedback = feedback < 0.0f ? 0.0f : (feedback > 1.0f ? 1.0f : feedback);
    controls.mFm = context.mNumInputs > 2 && context.mInputs != nullptr ? context.mInputs[2] : nullptr;
    controls.mCutoffModulated = ModuleParam::IsInputModulated(context, 3);
    return controls;
}

bool MultiModeFilter::UpdateParameters(ProcessContext& context)
{
    if (IsParamChanged(kConfBypassOnOpen))
        mCore.SetBypassOnOpen(Switch(kConfBypassOnOpen));
    if (IsParamChanged(kConfGainCompensationOn))
        mCore.SetGainCompensation(Switch(kConfGainCompensationOn));
    if (IsParamChanged(kConfFadeOnModeChange))
        mFadeOnModeChange = Switch(kConfFadeOnModeChange);
    if (IsParamChanged(kStereo))
        mCore.SetStereo(Switch(kStereo));

    const MultiModeFilterCore::Controls controls = ReadControls(context);
    const bool bassComp = Switch(kBassComp);
    if (IsFirstBlock())
        mCore.FullUpdate(GetCurrentMode(), bassComp, controls);
    else
    {
        const bool modeSwitch = mCore.DecideModeSwitch(IsParamChanged(kMode), GetCurrentMode(), mFadeOnModeChange);
        const bool bassSwitch = mCore.DecideBassCompSwitch(IsParamChanged(kBassComp), bassComp);
        if (modeSwitch || bassSwitch)
            mCore.SwitchUpdate(GetCurrentMode(), bassComp, controls);
    }
    if (IsParamChanged(kConfFMAudioRate))
        mCore.SetAudioRateFm(Switch(kConfFMAudioRate));
    mCore.UpdateBlock(controls, context.mNumSamples);
    return true;
}

bool MultiModeFilter::Process(ProcessContext& context)
{
    if (context.mNumInputs == 0 || context.mNumOutputs == 0 || context.mInputs[0] == nullptr ||
        context.mOutputs[0] == nullptr)
        return true;
    const float* left = context.mInputs[0];
    const float* right = context.mNumInputs > 1 && context.mInputs[1] != nullptr ? context.mInputs[1] : left;
    float* outRight = context.mNumOutputs > 1 ? context.mOutputs[1] : nullptr;
    if (outRight == nullptr)
    {
        // Only one output to fill: run as mono, whatever "Stereo" says.
        const bool stereo = Switch(kStereo);
        mCore.SetStereo(false);
        mCore.Process(left, right, context.mOutputs[0], nullptr, context.mNumSamples);
        mCore.SetStereo(stereo);
        return true;
    }
    mCore.Process(left, right, context.mOutputs[0], outRight, context.mNumSamples);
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
