#include "engine/effects/dynamics/CompressorUpDown.h"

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
    return {LinearParam("InputGain", -24.0f, 24.0f, 0.0f),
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

CompressorUpDown::CompressorUpDown(std::string name)
    : DynamicsModuleInterface(std::move(name), 5, 2, MakeParams()),
      mCore({GetSmoother<0>(), GetSmoother<1>(), GetSmoother<2>(), GetSmoother<3>(), GetSmoother<4>()})
{
    MarkAllChanged();
}

float CompressorUpDown::ScaledCoefficient(uint32_t baseParam, uint32_t factorParam) noexcept
{
    return UpDownCompressorCore::ScaledTimeCoefficient(GetPlainValue(kTime), GetPlainValue(baseParam),
                                                       GetPlainValue(factorParam), mSampleRate);
}

void CompressorUpDown::InitDynamics(float sampleRate, uint32_t blockSize)
{
    mCore.Init(sampleRate, blockSize);
}

void CompressorUpDown::ClearDynamicsState()
{
    const float amount = GetPlainValue(kAmount);
    mCore.Clear(GetPlainValue(kInputGain) * amount * 0.01f, GetPlainValue(kRatioBelow), GetPlainValue(kRatioAbove),
                GetPlainValue(kThresholdBelow), GetPlainValue(kThresholdAbove), amount);
    for (uint32_t meter = kOutInputLevelL; meter <= kOutOutputLevelR; ++meter)
        SetNormalizedValue(meter, 0.0f);
}

bool CompressorUpDown::UpdateDynamicsParameters(ProcessContext& context)
{
    const float amount = GetPlainValue(kAmount);
    const float outputGainDb = mParams[kOutputGain].GetModulatedValue(context, 4) * amount * 0.01f;
    if (IsFirstBlock())
        mCore.JumpOutputGain(std::pow(10.0f, outputGainDb / 20.0f));
    if (IsParamChanged(kBelowEnabled))
        mCore.SetBelowEnable(GetPlainValue(kBelowEnabled));
    if (IsParamChanged(kLinkedInputGains))
        mLinkedInputGains = GetPlainValue(kLinkedInputGains) > 0.5f;
    const bool timeChanged = IsParamChanged(kTime);
    if (IsParamChanged(kAttackGR) || timeChanged || IsParamChanged(kAttack))
        mCore.SetGainAttack(ScaledCoefficient(kAttackGR, kAttack));
    if (IsParamChanged(kReleaseGR) || timeChanged || IsParamChanged(kRelease))
        mCore.SetGainRelease(ScaledCoefficient(kReleaseGR, kRelease));
    if (IsParamChanged(kEnvFollowerAttack) || timeChanged || IsParamChanged(kAttack))
        mCore.SetEnvelopeAttack(ScaledCoefficient(kEnvFollowerAttack, kAttack));
    if (IsParamChanged(kEnvFollowerRelease) || timeChanged || IsParamChanged(kRelease))
        mCore.SetEnvelopeRelease(ScaledCoefficient(kEnvFollowerRelease, kRelease));
    if (IsParamChanged(kThresholdBelow))
        mCore.SetThresholdBelowTarget(GetPlainValue(kThresholdBelow));
    if (IsParamChanged(kThresholdAbove))
        mCore.SetThresholdAboveTarget(GetPlainValue(kThresholdAbove));
    if (IsParamChanged(kRatioBelow))
        mCore.SetRatioBelowTarget(GetPlainValue(kRatioBelow));
    if (IsParamChanged(kRatioAbove))
        mCore.SetRatioAboveTarget(GetPlainValue(kRatioAbove));
    if (IsParamChanged(kAmount))
    {
        if (IsFirstBlock())
            mCore.JumpAmount(amount);
        else
            mCore.SetAmountTarget(amount);
    }
    if (IsParamChanged(kStereoMode))
        mCore.SetLinked(mParams[kStereoMode].GetNormalized() >= 0.5f);
    if (IsParamChanged(kRMS))
        mCore.SetRms(mParams[kRMS].GetNormalized() >= 0.5f);
    if (IsParamChanged(kKneeWidth))
        mCore.SetKneeWidth(GetPlainValue(kKneeWidth));
    if (IsParamChanged(kInputGain) || (IsParamChanged(kAmount) && !mLinkedInputGains))
        mCore.SetInputGainTargetDb(GetPlainValue(kInputGain) * amount * 0.01f);
    mCore.SetOutputGainTargetDb(outputGainDb);
    return true;
}

void CompressorUpDown::ProcessDynamics(ProcessContext& context)
{
    UpDownCompressorCore::Meters meters;
    mChannelCount = mCore.Process(context, meters);
    SetPlainValue(kOutInputLevelL, meters.mInputL);
    SetPlainValue(kOutInputLevelR, meters.mInputR);
    SetPlainValue(kOutOutputLevelL, meters.mOutputL);
    SetPlainValue(kOutOutputLevelR, meters.mOutputR);
}

} // namespace Norvane::dsp
