#include "engine/effects/filter/MultiModeFilterPresetVelmoraFX.h"

#include "engine/effects/common/EffectParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    return {PlainParam("Wet"),
            SteppedParam("Mode", 5),
            ExpParam("Freq", 20.0f, 20000.0f, 6.0f, 20.0f),
            ExpParam("Q", 0.5f, 15.0f, 5.0f, 0.5f),
            SteppedParam("Slope", 3, 12.0f, 12.0f),
            ExpParam("CombFreq", 20.0f, 2000.0f, 6.0f, 20.0f)};
}

} // namespace

MultiModeFilterPresetVelmoraFX::MultiModeFilterPresetVelmoraFX(std::string name) : ModuleContainer(std::move(name), 5, 2, {"MultiModeFilter"}, MakeOwnParams())
{
    LinkParam(kFreq, MultiModeFilter::kFreq);
    LinkParam(kQ, MultiModeFilter::kQ);
    LinkParam(kCombFreq, MultiModeFilter::kCombFreq);
    MultiModeFilter& filter = GetChild<0>();
    filter.SetModes({1, 2, 3, 5, 6, 7, 9, 10, 11, 19, 20});
    filter.SetNormalizedValue(MultiModeFilter::kStereo, 1.0f);
    filter.SetNormalizedValue(MultiModeFilter::kFMAmount, 0.0f);
    mWetSmoother.mTime = 0.01;
}

int32_t MultiModeFilterPresetVelmoraFX::ModeNumber(int32_t mode, float slopeDb) noexcept
{
    const int32_t stages = std::clamp(static_cast<int32_t>(std::floor(slopeDb / 12.0f)), 1, 3);
    switch (mode)
    {
    case 0:
        return stages;      // low-pass 1 .. 3
    case 1:
        return 4 + stages;  // high-pass 5 .. 7
    case 2:
        return 8 + stages;  // band-pass 9 .. 11
    case 3:
        return 19;          // feedback comb
    default:
        return 20;          // feed-forward comb
    }
}

void MultiModeFilterPresetVelmoraFX::Init(float sampleRate, int blockSize)
{
    AllocateBlockBuffers(blockSize, mBuffers, mWet, mDry);
    mWetSmoother.mSampleRate = sampleRate;
    mWetSmoother.mStepLength = 1;
    mWetSmoother.SetRampLength(static_cast<uint32_t>(std::max(blockSize, 1)));
    mWetSmoother.UpdateCoefficients();
}

void MultiModeFilterPresetVelmoraFX::Reset(bool)
{
    mWetSmoother.Reset(GetOwnParam(kWet).GetPlain());
}

bool MultiModeFilterPresetVelmoraFX::UpdateParameters(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    mWetSmoother.SetTarget(GetOwnParam(kWet).GetModulatedValue(context, 2));
    if (n > 0)
        mWetSmoother.RenderBlock(mWet, n);

    if (IsOwnParamChanged(kMode) || IsOwnParamChanged(kSlope))
    {
        MultiModeFilter& filter = GetChild<0>();
        const int32_t mode = static_cast<int32_t>(GetOwnParam(kMode).GetPlain());
        const int32_t number = ModeNumber(mode, GetOwnParam(kSlope).GetPlain());
        filter.SetPlainValue(MultiModeFilter::kMode, std::max(0.0f, filter.GetModePosition(number)));
    }
    return true;
}

bool MultiModeFilterPresetVelmoraFX::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    if (context.mNumInputs < 2 || context.mNumOutputs < 2 || context.mInputs[0] == nullptr ||
        context.mInputs[1] == nullptr || context.mOutputs[0] == nullptr || context.mOutputs[1] == nullptr)
        return true;

    // The mix needs the dry input after the filter wrote its output; keep a copy when they share memory.
    const float* dry[2];
    for (int c = 0; c < 2; ++c)
    {
        dry[c] = context.mInputs[c];
        if (context.mOutputs[c] == context.mInputs[c])
        {
            std::memcpy(mDry[c], context.mInputs[c], n * sizeof(float));
            dry[c] = mDry[c];
        }
    }

    float* filterInputs[5];
    for (uint32_t k = 0; k < 5; ++k)
        filterInputs[k] = (k != 2 && k < context.mNumInputs) ? context.mInputs[k] : nullptr;
    ProcessContext filterContext = context;
    filterContext.mInputs = filterInputs;
    filterContext.mNumInputs = 5;
    RunModule(GetChild<0>(), filterContext);

    for (int c = 0; c < 2; ++c)
    {
        float* out = context.mOutputs[c];
        const float* in = dry[c];
        for (uint32_t i = 0; i < n; ++i)
            out[i] = (1.0f - mWet[i]) * in[i] + mWet[i] * out[i];
    }
    return true;
}

} // namespace Norvane::dsp
