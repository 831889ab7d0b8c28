#include "engine/effects/stereo/StereoPan.h"

#include "engine/effects/common/EffectParams.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    return {LinearParam("Amount", 0.0f, 1.0f, 0.0f),
            LinearParam("LoMono", 0.0f, 1.0f, 0.0f),
            LinearParam("LoMonoCutoff", 50.0f, 200.0f, 150.0f),
            LinearParam("Pan", -1.0f, 1.0f, 0.0f),
            SwitchParam("PanMode"),
            LinearParam("Invert", 0.0f, 1.0f, 0.0f)};
}

} // namespace

StereoPan::StereoPan(std::string name) : ModuleContainer(std::move(name), 5, 2, {"LFO", "MultibandSplitter"}, MakeOwnParams())
{
    LFO& lfo = GetChild<0>();
    lfo.SetNormalizedValue(LFO::kControlRate, 1.0f);
    lfo.SetPlainValue(LFO::kPhaseInit, 0.0f);
    lfo.SetPlainValue(LFO::kWaveform, static_cast<float>(LFO::kSine));
    lfo.SetNormalizedValue(LFO::kStereo, 1.0f);
    lfo.SetNormalizedValue(LFO::kStereoSpread, 0.5f);
    MultibandSplitter& splitter = GetChild<1>();
    const float splitterValues[MultibandSplitter::kNumParams] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    for (uint32_t k = 0; k < MultibandSplitter::kNumParams; ++k)
        splitter.SetNormalizedValue(k, splitterValues[k]);
}

void StereoPan::Init(float sampleRate, int blockSize)
{
    mCore.Init(sampleRate, blockSize);
    AllocateBlockBuffers(blockSize, mBufferArray, mLfoOutputs, mSplitterOutputs, mSpareRight);
}

void StereoPan::Reset(bool)
{
    mCore.ClearState(mParams[kLoMonoCutoff].GetPlain());
}

bool StereoPan::UpdateParameters(ProcessContext& context)
{
    if (IsFirstBlock())
        mCore.JumpAmountAndPan(mParams[kAmount].GetModulatedValue(context, kModAmount),
                               mParams[kPan].GetModulatedValue(context, kModPan));
    if (IsOwnParamChanged(kLoMono))
        mLoMono = mParams[kLoMono].GetNormalized() > 0.5f;
    if (IsOwnParamChanged(kLoMonoCutoff))
        mCrossoverTargetHz = mParams[kLoMonoCutoff].GetPlain();
    if (IsOwnParamChanged(kPanMode))
        mPanLaw = static_cast<int32_t>(std::trunc(mParams[kPanMode].GetPlain()));
    if (IsOwnParamChanged(kInvert))
        mInverted = mParams[kInvert].GetNormalized() > 0.5f;
    return true;
}

bool StereoPan::Process(ProcessContext& context)
{
    if (context.mNumInputs == 0 || context.mInputs == nullptr || context.mInputs[kInLeft] == nullptr ||
        context.mNumOutputs == 0 || context.mOutputs == nullptr || context.mOutputs[0] == nullptr)
        return true;
    float* left = context.mInputs[kInLeft];
    float* right = context.mNumInputs > kInRight && context.mInputs[kInRight] != nullptr ? context.mInputs[kInRight]
                                                                                         : left;

    // The LFO runs at control rate: one value per output per block, in the first sample.
    float* lfoInputs[2] = {context.mNumInputs > kInLfoGate ? context.mInputs[kInLfoGate] : nullptr, nullptr};
    ProcessContext lfoContext = context;
    lfoContext.mInputs = lfoInputs;
    lfoContext.mNumInputs = 2;
    lfoContext.mOutputs = mLfoOutputs;
    lfoContext.mNumOutputs = 2;
    RunModule(GetChild<0>(), lfoContext);

    StereoPanBlock block;
    block.mLeft = left;
    block.mRight = right;
    const float crossoverHz = mCore.StepCrossover(mCrossoverTargetHz);
    if (mLoMono)
    {
        // Only the band above the crossover is panned; the band below returns in mono.
        MultibandSplitter& splitter = GetChild<1>();
        splitter.SetPlainValue(MultibandSplitter::kLowMidCrossover, crossoverHz);
        float* splitterInputs[2] = {left, right};
        ProcessContext splitterContext = context;
        splitterContext.mInputs = splitterInputs;
        splitterContext.mNumInputs = 2;
        splitterContext.mOutputs = mSplitterOutputs;
        splitterContext.mNumOutputs = 6;
        RunModule(splitter, splitterContext);
        block.mLeft = mSplitterOutputs[2];
        block.mRight = mSplitterOutputs[3];
        block.mLowLeft = mSplitterOutputs[0];
        block.mLowRight = mSplitterOutputs[1];
    }
    block.mOutLeft = context.mOutputs[0];
    block.mOutRight = context.mNumOutputs > 1 && context.mOutputs[1] != nullptr ? context.mOutputs[1] : mSpareRight;
    block.mOscillator0 = mLfoOutputs[0][0];
    block.mOscillator1 = mLfoOutputs[1][0];
    block.mAmount = mParams[kAmount].GetModulatedValue(context, kModAmount);
    block.mPan = mParams[kPan].GetModulatedValue(context, kModPan);
    block.mPanLaw = mPanLaw;
    block.mInverted = mInverted;
    block.mNumSamples = context.mNumSamples;
    mCore.Render(block);
    return true;
}

} // namespace Norvane::dsp
