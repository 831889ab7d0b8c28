#include "engine/effects/dynamics/Compressor.h"

#include "engine/effects/common/EffectParams.h"

#include <cmath>

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    // "ConfOnlyComputeGain" (id 0) comes from the dynamics base.
    return {PlainParam("Wet"),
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

Compressor::Compressor(std::string name)
    : DynamicsModuleInterface(std::move(name), 8, 2, MakeParams()), mCore(GetSmoother<0>(), GetSmoother<1>())
{
    // The module writes finished audio; the base must not multiply the input in again.
    SetNormalizedValue(kConfOnlyComputeGain, 1.0f);
    RegisterTimeCallback(kLevelMeasureAtMs, &GetSmoother<0>().mAttack);
    RegisterTimeCallback(kLevelMeasureReMs, &GetSmoother<0>().mRelease);
    RegisterTimeCallback(kAttack, &GetSmoother<1>().mAttack);
    MarkAllChanged();
}

float Compressor::InputGainTarget() noexcept
{
    return std::pow(10.0f, (GetPlainValue(kInGainCompensated) + GetPlainValue(kInputGain)) / 20.0f);
}

float Compressor::OutputGainTarget() noexcept
{
    return std::pow(10.0f, (GetPlainValue(kOutputGain) - GetPlainValue(kInGainCompensated)) / 20.0f);
}

void Compressor::InitDynamics(float sampleRate, uint32_t blockSize)
{
    mCore.Init(sampleRate, blockSize);
}

void Compressor::ClearDynamicsState()
{
    mCore.Clear(InputGainTarget(), OutputGainTarget(), GetPlainValue(kRatio), GetPlainValue(kThreshold),
                GetPlainValue(kWet));
    SetNormalizedValue(kOutGainReduction, 0.0f);
}

bool Compressor::UpdateDynamicsParameters(ProcessContext&)
{
    if (IsParamChanged(kConfStereo))
        mCore.SetStereo(GetPlainValue(kConfStereo) > 0.5f);
    if (IsParamChanged(kStereoMode))
        mCore.SetLinked(mParams[kStereoMode].GetNormalized() >= 0.5f);
    if (IsParamChanged(kKneeWidth))
        mCore.SetKneeWidth(GetPlainValue(kKneeWidth));
    if (IsParamChanged(kRatioInfinite))
        mCore.SetInfiniteRatio(mParams[kRatioInfinite].GetNormalized() >= 0.5f);
    if (IsParamChanged(kMakeup))
        mCore.SetMakeup(mParams[kMakeup].GetNormalized() >= 0.5f);
    if (IsParamChanged(kLookaheadEnable) || IsParamChanged(kLookaheadTimeMs))
    {
        const bool enabled = mParams[kLookaheadEnable].GetNormalized() > 0.5f;
        // Switching the look-ahead on while running starts from empty lines.
        if (enabled && IsParamChanged(kLookaheadEnable) && !IsFirstBlock())
            mCore.ClearDelayLines();
        mCore.SetLookahead(enabled, GetPlainValue(kLookaheadTimeMs));
    }
    if (IsParamChanged(kInGainCompensated) || IsParamChanged(kInputGain))
        mCore.SetInputGainTarget(InputGainTarget());
    if (IsParamChanged(kInGainCompensated) || IsParamChanged(kOutputGain))
        mCore.SetOutputGainTarget(OutputGainTarget());
    mCore.StepGains();
    if (IsParamChanged(kLevelMeasureSmoothAR))
        mCore.SetLevelSmoothing(mParams[kLevelMeasureSmoothAR].GetNormalized() > 0.5f);
    if (IsParamChanged(kSideChain))
        mCore.SetSideChain(mParams[kSideChain].GetNormalized() > 0.5f);
    if (IsParamChanged(kGRLimitEnable) || IsParamChanged(kGRLimit))
        mCore.SetGainReductionFloor(GetPlainValue(kGRLimitEnable) > 0.5f, GetPlainValue(kGRLimit));
    return true;
}

void Compressor::ProcessDynamics(ProcessContext& context)
{
    CompressorCore::BlockControls controls;
    controls.mWet = mParams[kWet].GetModulatedValue(context, 2);
    controls.mReleaseMs = mParams[kRelease].GetModulatedValue(context, 3);
    controls.mThresholdDb = mParams[kThreshold].GetModulatedValue(context, 4);
    controls.mRatio = mParams[kRatio].GetModulatedValue(context, 5);
    const float reduction = mCore.Process(context, controls);
    SetPlainValue(kOutGainReduction, CompressorCore::GainReductionMeter(reduction));
}

} // namespace Norvane::dsp
