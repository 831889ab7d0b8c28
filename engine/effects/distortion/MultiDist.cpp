#include "engine/effects/distortion/MultiDist.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/distortion/MultiDistCompensation.h"

#include <algorithm>
#include <cmath>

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

void MultiDist::Init(float sampleRate, int blockSize)
{
    const int block = std::max(blockSize, 1);
    AllocateBlockBuffers(blockSize, mBuffers, mDriveDb, mOutGain, mComp);
    for (SmootherInterpLPF* smoother : {&mDriveSmoother, &mOutGainSmoother})
    {
        smoother->mTime = 0.002;
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->SetRampLength(static_cast<uint32_t>(block));
        smoother->UpdateCoefficients();
    }
    mInvBlockSize = 1.0f / static_cast<float>(block);
    mCore.Init(blockSize);
}

void MultiDist::Reset(bool)
{
    mCore.Clear();
    mOutGainSmoother.Reset(
        std::pow(10.0f, 0.05f * (mParams[kConfGainStagingOut].GetPlain() + mParams[kOutputGain].GetPlain())));
}

float MultiDist::CompensationGain(float driveDb) const noexcept
{
    return std::pow(10.0f, MultiDistCompensation::CompensationDb(mCore.GetCurve(), driveDb) / 20.0f);
}

bool MultiDist::UpdateParameters(ProcessContext& context)
{
    if (IsFirstBlock())
    {
        mOutGainSmoother.Reset(
            std::pow(10.0f, 0.05f * (mParams[kConfGainStagingOut].GetPlain() + mParams[kOutputGain].GetPlain())));
        const float drive = mParams[kDrive].GetModulatedValue(context, 2) + mParams[kConfGainStagingIn].GetPlain();
        mDriveSmoother.Reset(drive);
        mCore.SetCurve(GetCurrentCurve());  // refreshes F(p) when anti-aliasing is on
        mLastComp = CompensationGain(drive);
    }
    if (IsParamChanged(kConfFeedbackOn))
        mFeedback = mParams[kConfFeedbackOn].GetNormalized() > 0.5f;
    if (IsParamChanged(kConfGainStagingIn))
        mGainStagingInDb = mParams[kConfGainStagingIn].GetPlain();
    if (IsParamChanged(kConfGainStagingOut))
        mGainStagingOutDb = mParams[kConfGainStagingOut].GetPlain();
    if (IsParamChanged(kStereo))
        mChannels = mParams[kStereo].GetNormalized() >= 0.5f ? 2 : 1;
    if (IsParamChanged(kConfAntiAl))
        mCore.SetAntiAliasing(mParams[kConfAntiAl].GetPlain() > 0.5f);
    if (IsParamChanged(kConfUpsamp))
        mCore.mOversampling = mParams[kConfUpsamp].GetPlain() > 0.5f;
    if (IsParamChanged(kDistType))
        mCore.SetCurve(GetCurrentCurve());

    const uint32_t n = context.mNumSamples;
    if (n > 0)
    {
        mDriveSmoother.SetTarget(mParams[kDrive].GetModulatedValue(context, 2) + mGainStagingInDb);
        mDriveSmoother.RenderBlock(mDriveDb, n);
        mOutGainSmoother.SetTarget(
            std::pow(10.0f, 0.05f * (mParams[kOutputGain].GetPlain() + mGainStagingOutDb)));
        mOutGainSmoother.RenderBlock(mOutGain, n);
    }
    if (IsParamChanged(kAutoComp))
        mAutoComp = mParams[kAutoComp].GetNormalized() > 0.5f;
    return true;
}

bool MultiDist::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    if (n == 0)
        return true;
    if (mAutoComp)
    {
        const float target = CompensationGain(mDriveDb[n - 1]);
        const float step = (target - mLastComp) * mInvBlockSize;
        for (uint32_t i = 0; i < n; ++i)
            mComp[i] = mLastComp + static_cast<float>(i + 1) * step;
        mLastComp = mComp[n - 1];
    }

    for (uint32_t c = 0; c < mChannels && c < context.mNumInputs && c < context.mNumOutputs; ++c)
    {
        const float* in = context.mInputs[c];
        float* out = context.mOutputs[c];
        if (in == nullptr || out == nullptr)
            continue;
        // The feedback path runs only where its buffers exist.
        const float* feedbackIn = mFeedback && context.mNumInputs > c + 3 ? context.mInputs[c + 3] : nullptr;
        float* feedbackOut = mFeedback && context.mNumOutputs > c + 2 ? context.mOutputs[c + 2] : nullptr;
        mCore.ProcessChannel(static_cast<int>(c), in, feedbackIn, out, feedbackOut, n, mDriveDb, mOutGain,
                             mAutoComp ? mComp : nullptr);
    }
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
