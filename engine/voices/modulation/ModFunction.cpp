#include "engine/voices/modulation/ModFunction.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Norvane::engine {

namespace {

using Norvane::dsp::ModuleParam;

constexpr float kShortestTime = 1e-12f;
constexpr float kWholeNotesToHz = 0.004166667f; // 1/240
constexpr int32_t kLinear = 1;
constexpr int32_t kExponential = 4;

std::vector<ModuleParam> MakeEnvelopeParams()
{
    std::vector<ModuleParam> params;
    params.push_back(ModuleParam::InitStepped("LoopOn", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("SustainPoint", 72, 1.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("LoopStartPoint", 72, 1.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("EnvMode", 2, 0.0f, 1.0f));
    params.emplace_back("LPFSmoothTime", kExponential, 0.00001f, 4.0f, 7.0f);
    return params;
}

} // namespace

ModFunction<72, 1>::ModFunction(std::string name) : Base(std::move(name))
{
    AppendParams(MakeEnvelopeParams());
    mLpf.mTime = 0.00001;
    SetEndAtOne(false);
    Reset(true);
    MarkAllChanged();

    SetPlainValue(kMode, 0.5f);
    SetPlainValue(kEnvMode, 0.0f);
    SetNormalizedValue(kConfResetToLastAfterOneIsFinished, 0.0f);
    ConfigureParam(PointParam(Helper::kScale), kLinear, 0.0f, 1.0f, 1.0f, 0.5f, false);
    SetPlainValue(PointParam(Helper::kScale), 1.0f);
    ConfigureParam(kRateUnSynced, kExponential, 0.025f, 50.0f, 6.0f, 0.5f, false);
    SetPlainValue(kRateUnSynced, 0.025f);
    mRateTypeStyle = 1;
    std::string typeName = std::move(mParams[kRateSyncedType].mName);
    mParams[kRateSyncedType] = ModuleParam::InitStepped(std::move(typeName), 5, 0.0f, 1.0f);
    MarkParamChanged(kRateSyncedType);
}

void ModFunction<72, 1>::Init(float sampleRate, int blockSize)
{
    Base::Init(sampleRate, blockSize);
    mBlockSeconds = static_cast<float>(blockSize) / sampleRate;
    mLpf.mSampleRate = sampleRate;
    ConfigureLpfStep();
}

void ModFunction<72, 1>::ConfigureLpfStep() noexcept
{
    mLpf.mStepLength = mParams[kControlRate].GetPlain() > 0.5f ? mBlockSize : 1u;
    if (mLpf.mSampleRate > 0.0)
        mLpf.UpdateCoefficients();
}

void ModFunction<72, 1>::Reset(bool full)
{
    Base::Reset(full);
    mLpfReset = true;
    mOneShotDone = true; // waits for the next gate
}

void ModFunction<72, 1>::ResetState(bool full)
{
    Base::ResetState(full);
    mReleaseStartValue = 0.0f;
    mEnvPosition = 0.0f;
    mReleased = false;
    mLpfReset = true;
}

float ModFunction<72, 1>::PointPosition(int64_t k) const noexcept
{
    if (k < 0 || static_cast<uint64_t>(k) >= mPoints.size())
        return 0.0f;
    return mPoints[static_cast<std::size_t>(k)].x;
}

bool ModFunction<72, 1>::UpdateParameters(Norvane::dsp::ProcessContext& context)
{
    if (IsParamChanged(kLPFSmoothTime))
    {
        mLpf.mTime = std::max(mParams[kLPFSmoothTime].GetPlain(), kShortestTime);
        ConfigureLpfStep();
    }
    if (IsParamChanged(kControlRate))
        ConfigureLpfStep();
    if (IsParamChanged(kEnvMode) || IsParamChanged(kMode))
        mEnvActive = mParams[kEnvMode].GetPlain() > 0.5f && static_cast<int32_t>(mParams[kMode].GetPlain()) == 0;
    if (!mEnvActive)
        return Base::UpdateParameters(context);

    const auto sustain = static_cast<int64_t>(mParams[kSustainPoint].GetPlain());
    const float xs = PointPosition(sustain - 1);
    const float xp = mParams[PointParam(Helper::kPointX) + static_cast<uint32_t>(std::clamp<int64_t>(sustain - 1, 0, 71))]
                         .GetPlain();
    const bool gateHeld = mParams[kGateIn].GetPlain() > 0.5f;
    // The sustain point was moved while the envelope sustains on it: follow it.
    if (xs != xp && gateHeld && mEnvPosition == xs && mEnvPosition > 0.0f && xs < 1.0f)
        mEnvPosition = xp;
    const bool released = IsParamChanged(kGateIn) && !gateHeld;
    Base::UpdateParameters(context);

    if (released)
    {
        double& phase = Accumulator();
        if (xs >= 1.0f)
        {
            phase = xs;
            mOneShotDone = true;
        }
        else if (mSynced || static_cast<double>(xs) > phase)
        {
            phase = xs;
            mReleased = true;
            mReleaseStartValue = EvaluateFunction(xs);
        }
    }
    return true;
}

bool ModFunction<72, 1>::Render(Norvane::dsp::ProcessContext& context)
{
    const uint32_t steps = context.mNumSamples;
    float* out = context.mNumOutputs > 0 && context.mOutputs != nullptr ? context.mOutputs[0] : nullptr;
    const auto count = static_cast<uint32_t>(mPoints.size());
    const bool held = mParams[kGateIn].GetPlain() > 0.5f;
    const auto write = [&](uint32_t i, float v) {
        if (out != nullptr)
            out[i] = v;
    };

    if (mEnvActive)
    {
        if (out != nullptr)
            std::fill_n(out, steps, 0.0f);
        mScale = mParams[PointParam(Helper::kScale)].GetModulatedValue(context, 1);
        const auto sustain = static_cast<int64_t>(mParams[kSustainPoint].GetPlain());
        const int64_t k = sustain - 1;
        float c = PointPosition(k);
        float rate = RateBuffer()[0];
        if (mSynced)
            rate = kWholeNotesToHz / rate * context.mTempo;
        const bool loop = mParams[kLoopOn].GetPlain() > 0.5f;
        const int64_t loopStart = static_cast<int64_t>(mParams[kLoopStartPoint].GetPlain()) - 1;
        const float* phases = PhaseBuffer();
        float gap = 0.0f;
        if (phases[0] + rate * mBlockSeconds >= 1.0f && c > phases[0] && loop)
        {
            gap = c - phases[0];
            c = phases[0];
        }
        const float t = 1.0f / static_cast<float>(steps);
        const float loopStartX = PointPosition(loopStart);
        bool sustaining = false;
        bool writeBack = false;
        for (uint32_t i = 0; i < steps; ++i)
        {
            float a = std::max(phases[i], 0.0f);
            if (held && a >= c)
            {
                if (!loop)
                {
                    a = c;
                    sustaining = true;
                }
                else if (loopStart == k)
                {
                    a = c;
                }
                else
                {
                    a = std::max(loopStartX - c - t * gap + a, 0.0f); // back into the loop
                }
                writeBack = true;
            }
            if (!loop && held && mOneShotDone)
                sustaining = true;

            if (sustaining)
            {
                write(i, Slew(GetPointValue(static_cast<uint32_t>(std::max<int64_t>(k, 0)))));
                WriteFeedbackParam(PointParam(Helper::kFeedbackNextPoint), static_cast<float>(sustain % 72));
                WriteFeedbackParam(PointParam(Helper::kFeedbackPositionInSegment), 0.0f);
                mEnvPosition = c;
                continue;
            }
            const float next = sustain >= static_cast<int64_t>(count) ? 1.0f : PointPosition(sustain);
            float v;
            if (mOneShotDone || !mReleased || a >= next)
            {
                const bool holdLast = count > 0 && mOneShotDone && mPoints[count - 1].x >= 1.0f && !held;
                v = holdLast ? GetPointValue(count - 1) : EvaluateFunction(a);
            }
            else
            {
                v = EvaluateFunction(a, mReleaseStartValue);
            }
            write(i, Slew(v));
            mEnvPosition = a;
        }
        const bool gateOut = loop && loopStart != k ? held && mEnvPosition <= (c + loopStartX) * 0.5f : held;
        mParams[kGateOut].WritePlain(gateOut ? 1.0f : 0.0f, false);
        PublishOutputValue();
        if (writeBack)
            Accumulator() = mEnvPosition;
    }
    else if (mMode == kModeOneShot && mOneShotDone && count > 0 && mPoints[count - 1].x >= 1.0f)
    {
        for (uint32_t i = 0; i < steps; ++i)
            write(i, Slew(GetPointValue(count - 1)));
        mParams[kGateOut].WritePlain(0.0f, false);
        PublishOutputValue();
    }
    else
    {
        Base::Render(context);
    }

    if (out != nullptr)
    {
        if (mLpfReset)
        {
            mLpf.Reset(out[0]);
            mLpfReset = false;
        }
        for (uint32_t i = 0; i < steps; ++i)
        {
            mLpf.SetTarget(out[i]);
            out[i] = mLpf.Next();
        }
    }
    return true;
}

} // namespace Norvane::engine
