#include "engine/effects/distortion/DistoContainer.h"

#include "engine/effects/common/EffectParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace Norvane::Processor {

using namespace Norvane::effects;
using Norvane::dsp::MultiModeFilter;

namespace {

std::vector<ModuleParam> MakeOwnParams(const std::string& filterName)
{
    return {PlainParam("DryWet"),
            SteppedParam("Type", 16),
            SwitchParam(filterName + "_Routing"),
            SwitchParam(filterName + "_OnOff"),
            SteppedParam(filterName + "_Type", 3),
            SteppedParam(filterName + "_Slope", 3),
            SwitchParam(filterName + "_DarkOn"),
            LinearParam("__InGainCompensated", -40.0f, 40.0f, 0.0f)};
}

/// Index 0 .. count - 1 of a stepped plain value; values outside clamp, NaN reads 0.
uint32_t ClampedIndex(float plain, uint32_t count) noexcept
{
    if (!(plain > 0.0f))
        return 0;
    return std::min(static_cast<uint32_t>(std::min(plain, 1.0e6f)), count - 1);
}

} // namespace

template <typename FilterModes>
DistoContainer<FilterModes>::DistoContainer(std::string name)
    : Base(std::move(name), 8, 2, {"", "Filter"}, MakeOwnParams("Filter"))
{
    LinkParam(kType, DistoVariant::kNumChildParams + DistoVariant::kInternalDistoType);
    SetNormalizedValue(kNumChildParams + kFilterDarkOn, 0.0f);
    SetPlainValue(kNumChildParams + kInGainCompensated, 0.0f);
    MultiModeFilter& filter = GetFilter();
    filter.SetNormalizedValue(MultiModeFilter::kStereo, 1.0f);
    filter.SetNormalizedValue(MultiModeFilter::kFMAmount, 0.0f);
    filter.SetModes(std::vector<int32_t>(FilterModes::kAllowedModes.begin(), FilterModes::kAllowedModes.end()));
}

template <typename FilterModes>
int32_t DistoContainer<FilterModes>::FilterModeOf(float typePlain, float slopePlain) noexcept
{
    const uint32_t index = ClampedIndex(slopePlain, 3) * 3 + ClampedIndex(typePlain, 3);
    return FilterModes::kModeByTypeAndSlope[std::min<std::size_t>(index, FilterModes::kModeByTypeAndSlope.size() - 1)];
}

template <typename FilterModes>
double DistoContainer<FilterModes>::DryWetTimeOfType(uint32_t type) noexcept
{
    if (type == 0 || type == 9)
        return 0.05;
    if (type == 3)
        return 0.002;
    return 0.005;
}

template <typename FilterModes>
void DistoContainer<FilterModes>::Init(float sampleRate, int blockSize)
{
    AllocateBlockBuffers(blockSize, mBuffers, mIntermediate, mDryWet, mDry);

    // RBJ low-pass at 6 kHz, Q = 1.
    const float w = 37699.113f / sampleRate;
    const float s = std::sin(w);
    const float c = std::cos(w);
    const float alpha = s / 2.0f;
    const float a0 = 1.0f + alpha;
    mDarkB1 = (1.0f - c) / a0;
    mDarkB0 = mDarkB2 = mDarkB1 / 2.0f;
    mDarkA1 = -2.0f * c / a0;
    mDarkA2 = (1.0f - alpha) / a0;

    mDryWetSmoother.mSampleRate = sampleRate;
    mDryWetSmoother.mStepLength = 1;
    mDryWetSmoother.SetRampLength(static_cast<uint32_t>(std::max(blockSize, 1)));
    mDryWetSmoother.UpdateCoefficients();
}

template <typename FilterModes>
void DistoContainer<FilterModes>::Reset(bool)
{
    std::memset(mDarkState, 0, sizeof mDarkState);
    mDryWetSmoother.Reset(mParams[kDryWet].GetPlain());
}

template <typename FilterModes>
bool DistoContainer<FilterModes>::UpdateParameters(Norvane::dsp::ProcessContext&)
{
    if (IsOwnParamChanged(kFilterOnOff))
        mFilterOn = mParams[kFilterOnOff].GetNormalized() >= 0.5f;
    if (IsOwnParamChanged(kFilterRouting))
        mPreFilter = static_cast<int32_t>(mParams[kFilterRouting].GetPlain()) == 0;
    if (IsOwnParamChanged(kFilterType) || IsOwnParamChanged(kFilterSlope))
    {
        const int32_t mode = FilterModeOf(mParams[kFilterType].GetPlain(), mParams[kFilterSlope].GetPlain());
        GetFilter().SetPlainValue(MultiModeFilter::kMode, std::max(0.0f, GetFilter().GetModePosition(mode)));
    }
    if (IsOwnParamChanged(kType))
    {
        mDryWetSmoother.mTime = DryWetTimeOfType(ClampedIndex(mParams[kType].GetPlain(), 16));
        mDryWetSmoother.UpdateCoefficients();
    }
    if (IsOwnParamChanged(kFilterDarkOn))
    {
        mDark = mParams[kFilterDarkOn].GetNormalized() > 0.5f;
        if (mDark)
            std::memset(mDarkState, 0, sizeof mDarkState);
    }
    if (IsOwnParamChanged(kInGainCompensated))
    {
        mInputGain = std::pow(10.0f, 0.05f * mParams[kInGainCompensated].GetPlain());
        mInverseInputGain = 1.0f / mInputGain;
    }
    return true;
}

template <typename FilterModes>
void DistoContainer<FilterModes>::RunFilter(Norvane::dsp::ProcessContext& context, float* left, float* right,
                                            float* outLeft, float* outRight) noexcept
{
    float* inputs[7] = {left,
                        right,
                        nullptr,
                        context.mNumInputs > 6 ? context.mInputs[6] : nullptr,
                        context.mNumInputs > 7 ? context.mInputs[7] : nullptr,
                        nullptr,
                        nullptr};
    float* outputs[2] = {outLeft, outRight};
    Norvane::dsp::ProcessContext filterContext = context;
    filterContext.mInputs = inputs;
    filterContext.mNumInputs = 7;
    filterContext.mOutputs = outputs;
    filterContext.mNumOutputs = 2;
    Norvane::dsp::RunModule(GetFilter(), filterContext);
}

template <typename FilterModes>
bool DistoContainer<FilterModes>::Process(Norvane::dsp::ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    if (context.mNumInputs < 2 || context.mNumOutputs < 2 || context.mInputs[0] == nullptr ||
        context.mInputs[1] == nullptr || context.mOutputs[0] == nullptr || context.mOutputs[1] == nullptr)
        return true;

    mDryWetSmoother.SetTarget(mParams[kDryWet].GetModulatedValue(context, 2));
    if (n > 0)
        mDryWetSmoother.RenderBlock(mDryWet, n);

    for (int c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < n; ++i)
            mDry[c][i] = context.mInputs[c][i] * mInputGain;

    float* outputs[2] = {context.mOutputs[0], context.mOutputs[1]};
    float* variantInputs[8] = {mDry[0], mDry[1], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    for (uint32_t k = 3; k < 8; ++k)
        variantInputs[k] = k < context.mNumInputs ? context.mInputs[k] : nullptr;
    Norvane::dsp::ProcessContext variantContext = context;
    variantContext.mInputs = variantInputs;
    variantContext.mNumInputs = 8;
    variantContext.mNumOutputs = 2;

    if (mPreFilter && mFilterOn)
    {
        RunFilter(context, mDry[0], mDry[1], mIntermediate[0], mIntermediate[1]);
        variantInputs[0] = mIntermediate[0];
        variantInputs[1] = mIntermediate[1];
        variantContext.mOutputs = outputs;
        Norvane::dsp::RunModule(GetVariant(), variantContext);
    }
    else
    {
        variantContext.mOutputs = mFilterOn ? mIntermediate : outputs;
        Norvane::dsp::RunModule(GetVariant(), variantContext);
        if (mFilterOn)
            RunFilter(context, mIntermediate[0], mIntermediate[1], outputs[0], outputs[1]);
    }

    if (mDark)
        for (int c = 0; c < 2; ++c)
        {
            float* out = outputs[c];
            float s1 = mDarkState[c][0];
            float s2 = mDarkState[c][1];
            for (uint32_t i = 0; i < n; ++i)
            {
                const float x = out[i];
                const float y = mDarkB0 * x + s1;
                s1 = mDarkB1 * x - mDarkA1 * y + s2;
                s2 = mDarkB2 * x - mDarkA2 * y;
                out[i] = y;
            }
            mDarkState[c][0] = s1;
            mDarkState[c][1] = s2;
        }

    const float inverse = mInverseInputGain;
    for (int c = 0; c < 2; ++c)
    {
        float* out = outputs[c];
        const float* dry = mDry[c];
        for (uint32_t i = 0; i < n; ++i)
            out[i] = (mDryWet[i] * out[i] + (1.0f - mDryWet[i]) * dry[i]) * inverse;
    }
    return true;
}

template class DistoContainer<DistoDefaultFilterModes>;

} // namespace Norvane::Processor
