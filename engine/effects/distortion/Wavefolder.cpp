#include "engine/effects/distortion/Wavefolder.h"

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
    const std::vector<std::string>& names = WavefolderParamNames;
    return {PlainParam(names[0]),
            PlainParam(names[1]),
            PlainParam(names[2]),
            PlainParam(names[3]),
            PlainParam(names[4]),
            SwitchParam(names[5]),
            PlainParam(names[6], 1.0f),
            PlainParam(names[7], 1.0f),
            PlainParam(names[8]),
            PlainParam(names[9]),
            LinearParam(names[10], -60.0f, 60.0f, 0.0f),
            LinearParam(names[11], -60.0f, 60.0f, 0.0f)};
}

} // namespace

Wavefolder::Wavefolder(std::string name) : UnitModule(std::move(name), 6, 4, MakeParams())
{}

void Wavefolder::Init(float sampleRate, int blockSize)
{
    const int block = std::max(blockSize, 1);
    AllocateBlockBuffers(blockSize, mBuffers, mDrive, mWet, mQuarter, mInverseQuarter, mOutGain, mComp, mDriven,
                         mSpare);
    for (SmootherInterpLPF* smoother : {&mDriveSmoother, &mWetSmoother})
    {
        smoother->mTime = 0.005;
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->SetRampLength(static_cast<uint32_t>(block));
        smoother->UpdateCoefficients();
    }
    mOutGainSmoother.mTime = 0.005;
    mOutGainSmoother.mSampleRate = sampleRate;
    mOutGainSmoother.mStepLength = 1;
    mOutGainSmoother.UpdateCoefficients();
    mHoldLength = static_cast<int32_t>(sampleRate * 0.05f) / block;
    mInvBlockSize = 1.0f / static_cast<float>(block);
}

void Wavefolder::Reset(bool)
{
    mCore.Clear();
    mHoldCounter = 0;
    mParams[kOverload].WriteNormalized(0.0f, false);
}

float Wavefolder::CompensationGain(float driveDb) const noexcept
{
    return std::pow(10.0f, WavefolderCore::CompensationDb(mCore.mSineLaw, driveDb) / 20.0f);
}

bool Wavefolder::UpdateParameters(ProcessContext& context)
{
    if (IsFirstBlock())
    {
        const float gainStagingIn = mParams[kConfGainStagingIn].GetPlain();
        mDriveSmoother.Reset(mParams[kDrive].GetModulatedValue(context, 3) + gainStagingIn);
        mWetSmoother.Reset(mParams[kWet].GetModulatedValue(context, 2));
        mOutGainSmoother.Reset(
            std::pow(10.0f, 0.05f * (mParams[kConfGainStagingOut].GetPlain() + mParams[kOutputGain].GetPlain())));
        mCore.mSineLaw = mParams[kType].GetPlain() < 0.5f;
        mLastComp = CompensationGain(mParams[kDrive].GetPlain() + gainStagingIn);
    }
    if (IsParamChanged(kType))
        mCore.mSineLaw = mParams[kType].GetPlain() < 0.5f;
    if (IsParamChanged(kStereo))
    {
        mChannels = std::min(static_cast<uint32_t>(std::max(mParams[kStereo].GetPlain(), 0.0f)), 1u) + 1;
        mCore.Clear();
    }
    if (IsParamChanged(kUpsmp))
        mCore.mOversampling = mParams[kUpsmp].GetPlain() >= 0.5f;
    if (IsParamChanged(kAntiAl))
        mCore.mAntiAliasing = mParams[kAntiAl].GetPlain() >= 0.5f;
    if (IsParamChanged(kAutoComp))
        mAutoComp = mParams[kAutoComp].GetNormalized() > 0.5f;
    if (IsParamChanged(kConfFeedbackOn))
        mFeedback = mParams[kConfFeedbackOn].GetNormalized() > 0.5f;
    if (IsParamChanged(kConfGainStagingIn))
        mGainStagingInDb = mParams[kConfGainStagingIn].GetPlain();
    if (IsParamChanged(kConfGainStagingOut))
        mGainStagingOutDb = mParams[kConfGainStagingOut].GetPlain();

    const uint32_t n = context.mNumSamples;
    if (n == 0)
        return true;
    mDriveSmoother.SetTarget(mParams[kDrive].GetModulatedValue(context, 3) + mGainStagingInDb);
    mDriveSmoother.RenderBlock(mDrive, n);
    mOutGainSmoother.SetTarget(std::pow(10.0f, 0.05f * (mParams[kOutputGain].GetPlain() + mGainStagingOutDb)));
    mOutGainSmoother.RenderBlock(mOutGain, n);
    mWetSmoother.SetTarget(mParams[kWet].GetModulatedValue(context, 2));
    mWetSmoother.RenderBlock(mWet, n);
    return true;
}

bool Wavefolder::Process(ProcessContext& context)
{
    if (mHoldCounter == mHoldLength)
    {
        mCore.mOverload = false;
        mHoldCounter = 0;
    }
    else
        ++mHoldCounter;

    const uint32_t n = context.mNumSamples;
    if (n > 0)
    {
        if (mAutoComp)
        {
            const float target = CompensationGain(mDrive[n - 1]);
            const float step = (target - mLastComp) * mInvBlockSize;
            for (uint32_t i = 0; i < n; ++i)
                mComp[i] = mLastComp + static_cast<float>(i + 1) * step;
            mLastComp = mComp[n - 1];
        }
        else
            std::fill(mComp, mComp + n, 1.0f);

        DbToLinearBlock((n + 3) / 4, mDrive, mDrive);
        for (uint32_t i = 0; i < n; ++i)
        {
            mQuarter[i] = std::exp(0.25f * std::log(mDrive[i]));
            mInverseQuarter[i] = 1.0f / mQuarter[i];
        }

        for (uint32_t c = 0; c < mChannels && c < context.mNumInputs && c < context.mNumOutputs; ++c)
        {
            const float* in = context.mInputs[c];
            float* out = context.mOutputs[c];
            if (in == nullptr || out == nullptr)
                continue;
            // The feedback path runs only where its buffers exist.
            const float* feedbackIn =
                mFeedback && context.mNumInputs > c + 4 ? context.mInputs[c + 4] : nullptr;
            float* feedbackOut = mFeedback && context.mNumOutputs > c + 2 ? context.mOutputs[c + 2] : nullptr;
            mCore.ProcessChannel(static_cast<int>(c), in, feedbackIn, out, feedbackOut, n, mDrive, mQuarter,
                                 mInverseQuarter, mWet, mOutGain, mComp);
        }
    }
    mParams[kOverload].WriteNormalized(mCore.mOverload ? 1.0f : 0.0f, false);
    return true;
}

} // namespace Norvane::dsp
