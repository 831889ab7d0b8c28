#include "engine/tolvan/oscillators/TolvanSubOsc.h"

#include "engine/tolvan/oscillators/TolvanPolyBLEP.h"

#include <algorithm>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Norvane::Processor {

namespace {

using dsp::ModuleParam;
using dsp::ProcessContext;

std::vector<ModuleParam> MakeSubOscParams()
{
    std::vector<ModuleParam> params;
    params.reserve(TolvanSubOsc::kNumParams);
    params.push_back(ModuleParam::InitStepped("Waveform", 3, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Range", 3, 0.0f, 1.0f));
    params.emplace_back("PW", 1, 0.1f, 0.9f, 0.0f);
    params.push_back(ModuleParam::InitStepped("ComputeOutput", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("HW Square Polarity", 2, 0.0f, 1.0f));
    return params;
}

} // namespace

TolvanSubOsc::TolvanSubOsc(std::string name)
    : UnitModule(std::move(name), kNumInputs, kNumOutputs, MakeSubOscParams()),
      mSine("PolyBlepSine"),
      mSaw("PolyBlepSaw"),
      mSquare("PolyBlepSquare"),
      mPostFilter("PolyBlepPostFilter")
{
    mPulseWidthSmoother.mTime = 0.025;
    mSine.SetNormalizedValue(dsp::PolyBlepSineBase<1>::kOn, 1.0f);
    mSine.SetNormalizedValue(dsp::PolyBlepSineBase<1>::kAAOn, 1.0f);
    mSaw.SetNormalizedValue(dsp::PolyBlepSawBase<1>::kOn, 1.0f);
    mSaw.SetNormalizedValue(dsp::PolyBlepSawBase<1>::kAAOn, 1.0f);
    // The cores take the block's first increment (FMOn off); a discarded block relies on it.
    mSine.SetNormalizedValue(dsp::PolyBlepSineBase<1>::kFMOn, 0.0f);
    mSaw.SetNormalizedValue(dsp::PolyBlepSawBase<1>::kFMOn, 0.0f);
    mSquare.SetNormalizedValue(dsp::PolyBlepSquareBase<1>::kFMOn, 0.0f);
    mSquare.SetNormalizedValue(dsp::PolyBlepSquareBase<1>::kOn, 1.0f);
    mSquare.SetNormalizedValue(dsp::PolyBlepSquareBase<1>::kAAOn, 1.0f);
    mSquare.SetNormalizedValue(dsp::PolyBlepSquareBase<1>::kPulseWidth, 0.5f);
    mSquare.SetNormalizedValue(dsp::PolyBlepSquareBase<1>::kPWMOn, 1.0f);
    mPostFilter.SetNormalizedValue(dsp::PolyBlepPostFilter::kOn, 1.0f);
}

void TolvanSubOsc::Init(float sampleRate, int blockSize)
{
    dsp::AllocateBlockBuffers(blockSize, mBuffers, mPhaseBuffer, mIncrementBuffer, mPulseWidthBuffer);
    mSine.Prepare(sampleRate, blockSize);
    mSaw.Prepare(sampleRate, blockSize);
    mSquare.Prepare(sampleRate, blockSize);
    mPostFilter.Prepare(sampleRate, blockSize);
    mPulseWidthSmoother.mStepLength = 1;
    mPulseWidthSmoother.mSampleRate = sampleRate;
    mPulseWidthSmoother.UpdateCoefficients();
}

void TolvanSubOsc::ApplyRange() noexcept
{
    const float range = mParams[kRange].GetPlain();
    if (range == 1.0f)
    {
        mOctaveFactor = 0.5f;
        mDivider = 2;
    }
    else if (range == 2.0f)
    {
        mOctaveFactor = 0.25f;
        mDivider = 4;
    }
    else
    {
        mOctaveFactor = 1.0f;
        mDivider = 1;
    }
}

void TolvanSubOsc::Reset(bool full)
{
    mSine.ResetModule(full);
    mSaw.ResetModule(full);
    mSquare.ResetModule(full);
    mPostFilter.ResetModule(full);
    // Zeroing the factor here would leave the divided phase at 0 (silence) after a reset that marks
    // no parameter, until "Range" happened to change; derive it from "Range" instead.
    ApplyRange();
    mWrapCount %= mDivider;
}

bool TolvanSubOsc::UpdateParameters(ProcessContext& context)
{
    const float pulseWidth = mParams[kPW].GetModulatedValue(context, 0);
    if (mFirstBlock)
        mPulseWidthSmoother.Reset(1.0f - pulseWidth);
    else
        mPulseWidthSmoother.SetTarget(1.0f - pulseWidth);
    mPulseWidthSmoother.RenderBlock(mPulseWidthBuffer, context.mNumSamples);

    if (IsParamChanged(kWaveform))
        mWaveform = static_cast<int32_t>(mParams[kWaveform].GetPlain());
    if (IsParamChanged(kRange))
    {
        mWrapCount = 0;
        ApplyRange();
    }
    if (IsParamChanged(kSquarePolarity))
        mSquarePolarity = mParams[kSquarePolarity].GetNormalized() > 0.5f;
    if (IsParamChanged(kComputeOutput))
    {
        const bool on = mParams[kComputeOutput].GetNormalized() > 0.5f;
        if (!mComputeOutput && on && !mFirstBlock)
        {
            mSine.ResetModule(false);
            mSaw.ResetModule(false);
            mSquare.ResetModule(false);
            mPostFilter.ResetModule(false);
        }
        mComputeOutput = on;
    }
    return true;
}

bool TolvanSubOsc::Process(ProcessContext& context)
{
    const bool discard = mDiscardNextBlock;
    mDiscardNextBlock = false;
    if (!mComputeOutput || context.mNumOutputs == 0 || context.mOutputs == nullptr)
        return true;
    const uint32_t n = context.mNumSamples;
    const float* const masterPhase = InputOrNull(context, 1);
    const float* const masterIncrement = InputOrNull(context, 2);

    if (masterPhase != nullptr && masterIncrement != nullptr)
    {
        const float factor = mOctaveFactor;
        if (mDivider == 1)
        {
            // The count is 0 and stays 0 ((0 + 1) mod 1): no serial dependency left.
            const float count = static_cast<float>(mWrapCount);
            for (uint32_t i = 0; i < n; ++i)
            {
                mPhaseBuffer[i] = (count + masterPhase[i]) * factor;
                mIncrementBuffer[i] = masterIncrement[i] * factor;
            }
        }
        else
        {
            const uint32_t countMask = mDivider - 1;
            for (uint32_t i = 0; i < n; ++i)
            {
                // The master wrapped during this sample when its phase is below its increment; a
                // backwards-running master never counts.
                if (masterPhase[i] < masterIncrement[i])
                    mWrapCount = (mWrapCount + 1) & countMask;
                mPhaseBuffer[i] = (static_cast<float>(mWrapCount) + masterPhase[i]) * factor;
                mIncrementBuffer[i] = masterIncrement[i] * factor;
            }
        }
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            mPhaseBuffer[i] = 0.0f;
            mIncrementBuffer[i] = 0.0f;
        }
    }

    // A discarded block renders its tail only. The cores run with "FMOn" off and read the block's
    // first increment alone, so the tail gets that increment in every slot.
    uint32_t first = 0;
    float tailIncrement[kDiscardTail];
    float* coreInputs[6] = {mPhaseBuffer, mIncrementBuffer, nullptr, nullptr, nullptr, mPulseWidthBuffer};
    if (discard && n >= kDiscardTail)
    {
        first = n - kDiscardTail;
        std::fill_n(tailIncrement, kDiscardTail, mIncrementBuffer[0]);
        coreInputs[0] = mPhaseBuffer + first;
        coreInputs[1] = tailIncrement;
        coreInputs[5] = mPulseWidthBuffer + first;
    }
    const uint32_t count = n - first;
    float* const out = context.mOutputs[0] + first;
    float* coreOutputs[1] = {out};

    ProcessContext coreContext = context;
    coreContext.mInputs = coreInputs;
    coreContext.mNumInputs = mWaveform == 2 ? 6 : 5;
    coreContext.mOutputs = coreOutputs;
    coreContext.mNumOutputs = 1;
    coreContext.mNumSamples = count;
    float scale;
    switch (mWaveform)
    {
    case 1:
        dsp::RunModule(mSaw, coreContext);
        scale = TolvanPolyBLEP::kSawLevel;
        break;
    case 2:
        dsp::RunModule(mSquare, coreContext);
        scale = mSquarePolarity ? TolvanPolyBLEP::kSquareLevel : -TolvanPolyBLEP::kSquareLevel;
        break;
    default:
        dsp::RunModule(mSine, coreContext);
        scale = -TolvanPolyBLEP::kSquareLevel;
        break;
    }
    // count is a multiple of 4.
#if defined(__SSE2__)
    const __m128 scale4 = _mm_set1_ps(scale);
    for (uint32_t i = 0; i < count; i += 4)
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(out + i), scale4));
#else
    for (uint32_t i = 0; i < count; ++i)
        out[i] *= scale;
#endif

    ProcessContext filterContext = coreContext;
    filterContext.mInputs = coreOutputs;
    filterContext.mNumInputs = 1;
    dsp::RunModule(mPostFilter, filterContext);
    return true;
}

} // namespace Norvane::Processor
