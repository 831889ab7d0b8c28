#include "engine/effects/distortion/Waveshaper.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/dsp/resampler/DbToLinearBlock.h"
#include "engine/tables/ParamNameLists.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    const std::vector<std::string>& names = WaveshaperParamNames;
    return {PlainParam(names[0]),
            PlainParam(names[1]),
            PlainParam(names[2]),
            PlainParam(names[3]),
            SwitchParam(names[4]),
            PlainParam(names[5])};
}

} // namespace

Waveshaper::Waveshaper(std::string name) : UnitModule(std::move(name), 4, 2, MakeParams())
{}

void Waveshaper::Init(float sampleRate, int blockSize)
{
    AllocateBlockBuffers(blockSize, mBuffers, mOutGain, mDrive, mWet, mSpare, mComp);
    for (SmootherInterpLPF* smoother : {&mDriveSmoother, &mWetSmoother, &mOutGainSmoother})
    {
        smoother->mTime = 0.002;
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->SetRampLength(static_cast<uint32_t>(std::max(blockSize, 1)));
        smoother->UpdateCoefficients();
    }
    mCore.Init(sampleRate);
}

void Waveshaper::Reset(bool)
{
    mCore.Clear();
    mOutGainSmoother.Reset(std::pow(10.0f, 0.05f * mParams[kOutGain].GetPlain()));
    mDriveSmoother.Reset(std::pow(10.0f, 0.05f * mParams[kDrive].GetPlain()));
    mWetSmoother.Reset(mParams[kWet].GetPlain());
    mParams[kOverload].WriteNormalized(0.0f, false);
}

bool Waveshaper::UpdateParameters(ProcessContext&)
{
    if (IsParamChanged(kStereo))
    {
        mChannels = std::min(static_cast<uint32_t>(std::max(mParams[kStereo].GetPlain(), 0.0f)), 1u) + 1;
        mCore.Clear();
    }
    if (IsParamChanged(kAutoComp))
        mAutoComp = mParams[kAutoComp].GetNormalized() > 0.5f;
    return true;
}

bool Waveshaper::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    if (n == 0 || context.mNumInputs == 0 || context.mNumOutputs == 0)
        return true;

    mDriveSmoother.SetTarget(std::pow(10.0f, 0.05f * mParams[kDrive].GetModulatedValue(context, 3)));
    mDriveSmoother.RenderBlock(mDrive, n);
    if (mAutoComp)
    {
        for (uint32_t i = 0; i < n; ++i)
            mComp[i] = WaveshaperCore::CompensationDb(20.0f * std::log10(mDrive[i]));
        DbToLinearBlock((n + 3) / 4, mComp, mComp);
    }
    else
        std::fill(mComp, mComp + n, 1.0f);
    mWetSmoother.SetTarget(mParams[kWet].GetModulatedValue(context, 2));
    mWetSmoother.RenderBlock(mWet, n);
    mOutGainSmoother.SetTarget(std::pow(10.0f, 0.05f * mParams[kOutGain].GetPlain()));
    mOutGainSmoother.RenderBlock(mOutGain, n);

    for (uint32_t c = 0; c < mChannels && c < context.mNumInputs && c < context.mNumOutputs; ++c)
    {
        const float* in = context.mInputs[c];
        float* out = context.mOutputs[c];
        if (in == nullptr || out == nullptr)
            continue;
        mCore.ProcessChannel(static_cast<int>(c), in, out, n, mDrive, mWet, mOutGain, mComp);
        mParams[kOverload].WriteNormalized(mCore.GetEnvelope() > 0.25f ? 1.0f : 0.0f, false);
    }
    return true;
}

} // namespace Norvane::dsp
