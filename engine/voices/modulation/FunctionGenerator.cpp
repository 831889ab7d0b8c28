#include "engine/voices/modulation/FunctionGenerator.h"

#include <algorithm>
#include <utility>

namespace Norvane::dsp {

namespace {

constexpr int32_t kLinear = 1;
constexpr float kSmoothSecondsPerUnit = 0.3f;
constexpr float kShortestTime = 1e-12f;

std::vector<ModuleParam> MakeFunctionParams()
{
    std::vector<ModuleParam> params;
    FunctionGenerator<72, 1>::Helper::AppendPointParams(params);
    params.push_back(ModuleParam::InitNamed("CntrlSrc"));
    params.emplace_back("OutputValue", kLinear, -1.0f, 1.0f, 1.0f);
    params.emplace_back("Smooth", kLinear, 0.00001f, 1.0f, 1.0f);
    params.push_back(ModuleParam::InitNamed("Destination"));
    params.emplace_back("Amount", kLinear, -1.0f, 1.0f, 1.0f);
    params.push_back(ModuleParam::InitNamed("GateOut"));
    ModuleParam resetToLast = ModuleParam::InitNamed("ConfResetToLastAfterOneIsFinished");
    resetToLast.WriteNormalized(1.0f, false);
    params.push_back(std::move(resetToLast));
    return params;
}

} // namespace

FunctionGenerator<72, 1>::FunctionGenerator(std::string name)
    : IGenerator(std::move(name), 2, 1, MakeFunctionParams())
{
    mRateModMode = 2;
    mRateModInput = 0;
    mSlew.mTime = 0.00001f;
    mSlew.mStepLength = 1;
    mSlew.Reset(1.0f);
    mBlockSize = 44;
    Reset(true);
    MarkAllChanged();
}

void FunctionGenerator<72, 1>::Init(float sampleRate, int blockSize)
{
    IGenerator::Init(sampleRate, blockSize);
    mSlew.mSampleRate = sampleRate;
    ConfigureSlewStep();
}

void FunctionGenerator<72, 1>::ConfigureSlewStep() noexcept
{
    mSlew.mStepLength = mParams[kControlRate].GetPlain() > 0.5f ? mBlockSize : 1u;
    if (mSlew.mSampleRate > 0.0f)
        mSlew.UpdateCoefficients();
}

void FunctionGenerator<72, 1>::Reset(bool full)
{
    IGenerator::Reset(full);
    mSlew.Reset(EvaluateFunction(0.0f));
}

void FunctionGenerator<72, 1>::ResetState(bool full)
{
    IGenerator::ResetState(full);
    mLastOutput = mSlew.GetCurrent();
    WriteFeedbackParam(PointParam(Helper::kFeedbackNextPoint), 0.0f);
    WriteFeedbackParam(PointParam(Helper::kFeedbackPositionInSegment), 0.0f);
    PublishOutputValue();
    RandomizePoints();
}

bool FunctionGenerator<72, 1>::UpdateParameters(ProcessContext& context)
{
    const bool anyChanged = IsAnyParamChanged();
    if (anyChanged)
    {
        if (IsParamChanged(kSmooth))
        {
            mSlew.mTime = std::max(mParams[kSmooth].GetPlain() * kSmoothSecondsPerUnit, kShortestTime);
            ConfigureSlewStep();
        }
        if (IsParamChanged(kControlRate))
            ConfigureSlewStep();
        UpdatePoints();
    }
    IGenerator::UpdateParameters(context);
    if (anyChanged && IsParamChanged(kGateIn) && mParams[kGateIn].GetPlain() <= 0.5f)
    {
        WriteFeedbackParam(PointParam(Helper::kFeedbackNextPoint), 0.0f);
        WriteFeedbackParam(PointParam(Helper::kFeedbackPositionInSegment), 0.0f);
    }
    return true;
}

float FunctionGenerator<72, 1>::Slew(float v) noexcept
{
    const float step = mSlew.mMaxStep;
    if (step > 0.0f)
        v = std::clamp(v, mLastOutput - step, mLastOutput + step);
    mLastOutput = v;
    return v;
}

bool FunctionGenerator<72, 1>::Render(ProcessContext& context)
{
    const uint32_t steps = context.mNumSamples;
    float* out = context.mNumOutputs > 0 && context.mOutputs != nullptr ? context.mOutputs[0] : nullptr;
    if (out != nullptr)
        std::fill_n(out, steps, 0.0f);
    const float* triggers = TriggerBuffer();
    const bool newCycle = std::any_of(triggers, triggers + steps, [](float t) { return t > 0.5f; });

    mScale = mParams[PointParam(Helper::kScale)].GetModulatedValue(context, 1);
    const float* phases = PhaseBuffer();
    const bool oneShotFinished = mMode == kModeOneShot && mOneShotDone;
    const bool holdLastActive = mParams[kConfResetToLastAfterOneIsFinished].GetNormalized() > 0.5f;

    for (uint32_t i = 0; i < steps; ++i)
    {
        float v;
        if (oneShotFinished && holdLastActive)
        {
            auto j = static_cast<uint32_t>(mParams[PointParam(Helper::kLastActivePointIndex)].GetPlain());
            // Two points at one position: the earlier one is the one held.
            if (j > 0 && j < mPoints.size() && mPoints[j].x == mPoints[j - 1].x)
                --j;
            v = GetPointValue(j);
            if (v == mLastOutput)
            {
                if (out != nullptr)
                    out[i] = mLastOutput;
                continue;
            }
        }
        else
        {
            v = EvaluateFunction(phases[i]);
        }
        v = Slew(v);
        if (out != nullptr)
            out[i] = v;
    }

    mParams[kGateOut].WritePlain(newCycle || oneShotFinished ? 0.0f : 1.0f, false);
    PublishOutputValue();
    return true;
}

void FunctionGenerator<72, 1>::WriteFeedbackParam(uint32_t index, float plain) noexcept
{
    if (!mParams[index].WritePlain(plain, false))
        return;
    const float normalized = mParams[index].GetNormalized();
    for (ParameterListener* listener : mListeners)
        listener->OnParameterChanged(index, normalized);
}

void FunctionGenerator<72, 1>::PublishOutputValue() noexcept
{
    WriteFeedbackParam(kOutputValue, std::clamp(mLastOutput, -1.0f, 1.0f));
}

void FunctionGenerator<72, 1>::AddListener(ParameterListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void FunctionGenerator<72, 1>::RemoveListener(ParameterListener* listener)
{
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

} // namespace Norvane::dsp
