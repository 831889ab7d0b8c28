#include "engine/effects/distortion/BitCrusher.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/ParamNameLists.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    const std::vector<std::string>& names = BitCrusherParamNames;
    return {PlainParam(names[0]),
            MappedParam(names[1], kReverseMapping, 1.5f, 16.0f, 0.0f, 1.5f),
            ExpParam(names[2], 1.0f, 80.0f, 3.0f, 1.0f),
            ExpParam(names[3], 200.0f, 44100.0f, 5.4f, 200.0f),
            PlainParam(names[4], 1.0f),
            ExpParam(names[5], 0.0f, 1.0f, 3.0f, 0.0f),
            LinearParam(names[6], 0.0f, 100.0f, 0.0f),
            LinearParam(names[7], 20.0f, 3000.0f, 100.0f),
            SwitchParam(names[8]),
            SwitchParam(names[9]),
            LinearParam(names[10], 0.1f, 255.0f, 0.1f),
            SwitchParam(names[11]),
            PlainParam(names[12]),
            PlainParam(names[13]),
            PlainParam(names[14]),
            LinearParam(names[15], -40.0f, 40.0f, 0.0f)};
}

} // namespace

BitCrusher::BitCrusher(std::string name) : UnitModule(std::move(name), 10, 4, MakeParams())
{}

void BitCrusher::Init(float sampleRate, int blockSize)
{
    mCore.Init(sampleRate, static_cast<uint32_t>(blockSize));
    mCore.SetMuMinimum(mParams[kScale].mMin);
}

void BitCrusher::Reset(bool)
{
    mCore.Clear();
}

bool BitCrusher::UpdateParameters(ProcessContext& context)
{
    const float wet = mParams[kWet].GetModulatedValue(context, 2);
    if (IsFirstBlock())
        mCore.JumpWet(wet);
    const bool frequencyMode = static_cast<int32_t>(GetPlainValue(kConfDownSample)) != 0;
    if (IsParamChanged(kConfAliasing))
        mCore.SetAntiAlias(GetPlainValue(kConfAliasing) > 0.5f);
    if (IsParamChanged(kConfScale))
        mCore.SetCompanding(GetPlainValue(kConfScale) > 0.5f);
    if (IsParamChanged(kStereoBC))
        mCore.SetChannelCount(static_cast<uint32_t>(GetPlainValue(kStereoBC)) + 1);
    if (IsParamChanged(kMode))
        mCore.SetHoldMode(static_cast<int32_t>(GetPlainValue(kMode)) != 0);
    if (IsParamChanged(kJitterRate))
        mCore.SetJitterRate(GetPlainValue(kJitterRate));
    if (IsParamChanged(kJitterMode))
        mCore.SetJitterMode(static_cast<int32_t>(GetPlainValue(kJitterMode)));
    mCore.SetWetTarget(wet);
    mCore.SetBitDepth(mParams[kBitdepth].GetModulatedValue(context, 3));
    mCore.SetTargetRate(frequencyMode ? mParams[kFrequency].GetModulatedValue(context, 4)
                                      : 44100.0f / mParams[kDownsample].GetModulatedValue(context, 4));
    mCore.SetAliasing(mParams[kAliasing].GetModulatedValue(context, 6));
    mCore.SetJitter(mParams[kJitter].GetModulatedValue(context, 5));
    mCore.SetMu(mParams[kScale].GetModulatedValue(context, 7));
    if (mCore.IsAntiAliasOn())
        mCore.UpdateAntiAliasCoefficients();
    if (IsParamChanged(kConfFeedbackOn))
        mCore.SetFeedback(mParams[kConfFeedbackOn].GetNormalized() > 0.5f);
    if (IsParamChanged(kInGainCompensated))
        mCore.SetInGainCompensatedDb(GetPlainValue(kInGainCompensated));
    return true;
}

bool BitCrusher::Process(ProcessContext& context)
{
    mCore.Process(context);
    return true;
}

} // namespace Norvane::dsp
