#include "engine/effects/reverb/DattorroCore.h"

#include "engine/effects/common/EffectParams.h"

#include <algorithm>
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

void DattorroCore::Init(float sampleRate, int blockSize)
{
    mPlate.Init(sampleRate, blockSize);
}

void DattorroCore::Reset(bool)
{
    mPlate.Clear(GetPlainValue(kPredelay), GetPlainValue(kDecay), GetPlainValue(kE_Size),
                 GetPlainValue(kE_Excursion));
}

bool DattorroCore::UpdateParameters(ProcessContext&)
{
    if (IsParamChanged(kFreeze))
        mPlate.SetFreeze(mParams[kFreeze].GetNormalized() > 0.5f);
    mPlate.UpdateExcursion(GetPlainValue(kE_Excursion), IsParamChanged(kE_Excursion));
    if (IsParamChanged(kE_MKFosc) || IsParamChanged(kE_MDFosc))
        mPlate.SetModulationRate(GetPlainValue(kE_MKFosc), GetPlainValue(kE_MDFosc));
    if (IsParamChanged(kE_Id1))
        mPlate.SetInputDiffusion1(GetPlainValue(kE_Id1));
    if (IsParamChanged(kE_Id2))
        mPlate.SetInputDiffusion2(GetPlainValue(kE_Id2));
    if (IsParamChanged(kE_Dd1))
        mPlate.SetDecayDiffusion1(GetPlainValue(kE_Dd1));
    if (IsParamChanged(kE_Dd2))
        mPlate.SetDecayDiffusion2(GetPlainValue(kE_Dd2));
    if (IsParamChanged(kSmoothTimeDelay))
        mPlate.SetSmoothTime(GetPlainValue(kSmoothTimeDelay));
    return true;
}

bool DattorroCore::Process(ProcessContext& context)
{
    PlateReverbTargets targets;
    targets.mDecay = mParams[kDecay].GetModulatedValue(context, kModDecay);
    targets.mDamping = mParams[kDamping].GetModulatedValue(context, kModDamping);
    targets.mPredelaySeconds = mParams[kPredelay].GetModulatedValue(context, kModPredelay);
    float size = mParams[kE_Size].GetModulatedValue(context, kModSize);
    if (ModuleParam::IsInputModulated(context, kInSizeOffset))
        size = std::min(std::max(size + 0.1f * context.mInputs[kInSizeOffset][0], PlateReverbCore::kMinSize),
                        PlateReverbCore::kMaxSize);
    targets.mSize = size;
    mPlate.Process(context.mInputs[kInAudio], context.mOutputs[0], context.mOutputs[1], context.mNumSamples,
                   targets);
    return true;
}

} // namespace Norvane::dsp
