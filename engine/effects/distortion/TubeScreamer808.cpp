#include "engine/effects/distortion/TubeScreamer808.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/ParamNameLists.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    const std::vector<std::string>& names = TubeScreamer808ParamNames;
    return {PlainParam(names[0]),
            PlainParam(names[1]),
            PlainParam(names[2]),
            PlainParam(names[3]),
            PlainParam(names[4], 1.0f),
            LinearParam(names[5], -40.0f, 40.0f, 0.0f),
            PlainParam(names[6])};
}

} // namespace

TubeScreamer808::TubeScreamer808(std::string name) : UnitModule(std::move(name), 6, 2, MakeParams())
{}

void TubeScreamer808::Init(float sampleRate, int blockSize)
{
    mCircuit.Init(sampleRate);
    for (SmootherLPF& smoother : mSmoothers)
    {
        smoother.mTime = 0.25;
        smoother.mSampleRate = sampleRate;
        smoother.mStepLength = static_cast<uint32_t>(std::max(blockSize, 1));
        smoother.UpdateCoefficients();
    }
}

void TubeScreamer808::Reset(bool)
{
    mCircuit.Clear();
    const uint32_t controls[4] = {kDryWet, kDrive, kTone, kLevel};
    for (int k = 0; k < 4; ++k)
        mSmoothers[k].Reset(mParams[controls[k]].GetNormalized());
    mParams[kClippingLED].WriteNormalized(0.0f, false);
}

bool TubeScreamer808::UpdateParameters(ProcessContext&)
{
    if (IsParamChanged(kStereo))
        mChannels = mParams[kStereo].GetNormalized() >= 0.5f ? 2 : 1;
    if (IsParamChanged(kInGainCompensated))
        mCircuit.SetInputGainDb(mParams[kInGainCompensated].GetPlain());
    return true;
}

bool TubeScreamer808::Process(ProcessContext& context)
{
    // Inputs 2 .. 5 modulate "DryWet", "Drive", "Tone" and "Level"; the knobs move once per block.
    const uint32_t controls[4] = {kDryWet, kDrive, kTone, kLevel};
    float values[4];
    for (uint32_t k = 0; k < 4; ++k)
    {
        mSmoothers[k].SetTarget(mParams[controls[k]].GetModulatedValue(context, 2 + k));
        values[k] = mSmoothers[k].Next();
    }
    mCircuit.SetDrive(values[1]);
    mCircuit.SetTone(values[2]);
    mCircuit.SetLevel(values[3]);

    const uint32_t n = context.mNumSamples;
    for (uint32_t c = 0; c < mChannels && c < context.mNumInputs && c < context.mNumOutputs; ++c)
        if (context.mInputs[c] != nullptr && context.mOutputs[c] != nullptr)
            mCircuit.ProcessChannel(static_cast<int>(c), context.mInputs[c], context.mOutputs[c], n, values[0]);
    mParams[kClippingLED].WriteNormalized(mCircuit.ClippingLed(mParams[kDrive].GetNormalized()), false);
    return true;
}

} // namespace Norvane::dsp
