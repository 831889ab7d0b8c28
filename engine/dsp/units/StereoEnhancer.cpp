#include "engine/dsp/units/StereoEnhancer.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

StereoEnhancer::StereoEnhancer(std::string name)
    : UnitModule(std::move(name), 3, 2,
                 std::vector<ModuleParam>{ModuleParam("MidSideMix", 1, 0.0f, 1.0f, 0.0f),
                                          ModuleParam::InitStepped("ConfGainComp", 2, 0.0f, 1.0f)})
{
    mWidthSmoother.mTime = 0.01;
    SetNormalizedValue(kMidSideMix, 0.5f);
    SetNormalizedValue(kConfGainComp, 1.0f);
}

void StereoEnhancer::Init(float sampleRate, int blockSize)
{
    // One slice; it is read through mWidthBuffer.data() so that copies of the unit stay valid.
    float* widthSlice = nullptr;
    AllocateBlockBuffers(blockSize, mWidthBuffer, widthSlice);
    mWidthSmoother.mSampleRate = sampleRate;
    mWidthSmoother.mStepLength = 1;
    mWidthSmoother.UpdateCoefficients();
}

void StereoEnhancer::Reset(bool)
{
}

bool StereoEnhancer::UpdateParameters(ProcessContext& context)
{
    const float width = mParams[kMidSideMix].GetModulatedValue(context, 2);
    if (mFirstBlock)
        mWidthSmoother.Reset(width);
    mWidthSmoother.SetTarget(width);
    if (IsParamChanged(kConfGainComp))
        mGainCompensation = mParams[kConfGainComp].GetPlain() > 0.5f;
    mWidthSmoother.RenderBlock(mWidthBuffer.data(), context.mNumSamples);
    return true;
}

bool StereoEnhancer::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    const float* inLeft = context.mInputs[0];
    const float* inRight = context.mInputs[1];
    float* outLeft = context.mOutputs[0];
    float* outRight = context.mOutputs[1];
    const float* width = mWidthBuffer.data();
    for (uint32_t k = 0; k < n; k += 4)
    {
        for (uint32_t j = k; j < k + 4; ++j)
        {
            const float left = inLeft[j];
            const float right = inRight[j];
            const float mid = (left + right) * 0.5f;
            const float side = (left - right) * width[j];
            if (mGainCompensation)
            {
                // Keeps the summed power of mid and side roughly constant as the width moves.
                const float gain = std::sqrt(1.0f / (width[j] + 0.5f));
                outLeft[j] = (mid + side) * gain;
                outRight[j] = (mid - side) * gain;
            }
            else
            {
                outLeft[j] = mid + side;
                outRight[j] = mid - side;
            }
        }
    }
    return true;
}

} // namespace Norvane::dsp
