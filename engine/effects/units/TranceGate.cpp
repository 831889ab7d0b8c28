#include "engine/effects/units/TranceGate.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/units/DelayLineBase.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

constexpr uint32_t kPhaseGeneratorRateInput = 5;
constexpr float kGateSlewTime = 0.001f;  // the gate opens or closes fully in 1 ms at most
constexpr double kParamSmootherTime = 0.05;
constexpr float kFadeRate = 200.0f;      // W(x) ~ 1 - e^(-200 x)
constexpr float kFadeTablePositions = 127.0f;

std::vector<ModuleParam> MakeOwnParams()
{
    std::vector<ModuleParam> params;
    params.reserve(TranceGate::kNumOwnParams);
    params.emplace_back("DryWet", 4, 0.0f, 1.0f, -2.5f);
    params.push_back(ModuleParam::InitStepped("EnvelopeMode", 5, 0.0f, 1.0f));
    params.emplace_back("EnvelopeShape", 1, 0.01f, 0.99f, 0.0f);
    params.push_back(ModuleParam::InitStepped("ResetPeriod", 6, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Length", 31, 2.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("CurrentStep", 32, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("CurrentPhase"));
    params.push_back(ModuleParam::InitStepped("Ratchet", 4, 1.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("ResetOnFirstKeyPressed", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("GateIn", 2, 0.0f, 1.0f));
    return params;
}

// (e^(k y) - 1) / (e^k - 1): an exponential curve from 0 to 1 whose bend follows k; straight at k = 0.
float ExponentialCurve(float k, float y) noexcept
{
    if (std::fabs(k) < 1e-5f)
        return y;
    return (FastExp(k * y) - 1.0f) / (FastExp(k) - 1.0f);
}

} // namespace

const std::array<float, TranceGate::kFadeTableSize>& TranceGate::FadeTable()
{
    static const std::array<float, kFadeTableSize> table = [] {
        std::array<float, kFadeTableSize> values{};
        values[0] = 0.0f;
        for (std::size_t j = 1; j < kFadeTableSize; ++j)
            values[j] = static_cast<float>(1.0 - std::exp(-static_cast<double>(kFadeRate) * (j - 1) / kFadeTablePositions));
        return values;
    }();
    return table;
}

float TranceGate::FadeCurve(float x) noexcept
{
    const std::array<float, kFadeTableSize>& table = FadeTable();
    const float position = std::clamp(x, 0.0f, 1.0f) * kFadeTablePositions;
    const auto c = std::min(static_cast<int32_t>(position), static_cast<int32_t>(kFadeTablePositions));
    return InterpolatePoly5(table[c], table[c + 1], table[c + 2], table[c + 3], position - static_cast<float>(c));
}

TranceGate::TranceGate(std::string name)
    : ModuleContainer<TranceGatePhaseGenerator>(std::move(name), 6, 2, ChildNames{"TranceGatePhaseGenerator"},
                                                MakeOwnParams())
{
    FadeTable();  // built here, not on the audio thread
    mGateSmoother.mTime = kGateSlewTime;
    mGateSmoother.mSpan = 1.0f;
    mDryWetSmoother.mTime = kParamSmootherTime;
    mShapeSmoother.mTime = kParamSmootherTime;
    for (uint32_t step = 0; step < kMaxSteps; ++step)
        mGroupLength[step] = 1.0f;
}

void TranceGate::SetStepOn(uint32_t step, bool on) noexcept
{
    if (step < kMaxSteps)
        mStepOn[step] = on ? 1 : 0;
}

void TranceGate::SetStepTie(uint32_t step, bool tied) noexcept
{
    if (step < kMaxSteps)
        mStepTie[step] = tied ? 1 : 0;
}

void TranceGate::Init(float sampleRate, int blockSize)
{
    mBlockSize = blockSize;
    std::array<float*, kNumBuffers> slices{};
    AllocateBlockBuffers(blockSize, mScratch, slices);
    mSliceLength = static_cast<std::size_t>(BlockSliceLength(blockSize));
    for (SmootherSRL* smoother : {&mGateSmoother})
    {
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->UpdateCoefficients();
    }
    for (SmootherLPF* smoother : {&mDryWetSmoother, &mShapeSmoother})
    {
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->UpdateCoefficients();
    }
}

void TranceGate::Reset(bool)
{
    // One step before the start: the first cycle of the clock moves the pattern to step 0.
    mCurrentStep = mLength - 1;
    mGateSmoother.Reset(0.0f);
}

void TranceGate::RebuildTieGroups() noexcept
{
    uint32_t start = 0;
    while (start < mLength)
    {
        uint32_t end = start;
        // Ties join a step to the next one; the last step of the pattern does not wrap to step 0.
        while (end + 1 < mLength && mStepTie[end] != 0)
            ++end;
        const auto size = static_cast<float>(end - start + 1);
        for (uint32_t step = start; step <= end; ++step)
        {
            mGroupOffset[step] = static_cast<float>(step - start);
            mGroupLength[step] = size;
        }
        start = end + 1;
    }
    for (uint32_t step = mLength; step < kMaxSteps; ++step)
    {
        mGroupOffset[step] = 0.0f;
        mGroupLength[step] = 1.0f;
    }
}

bool TranceGate::UpdateParameters(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    TranceGatePhaseGenerator& clock = GetChild<0>();

    const float shape = mParams[kEnvelopeShape].GetModulatedValue(context, 3);
    const float dryWet = mParams[kDryWet].GetModulatedValue(context, 2);
    if (mFirstBlock)
    {
        mShapeSmoother.Reset(shape);
        mDryWetSmoother.Reset(dryWet);
    }
    mEnvelopeMode = static_cast<int32_t>(mParams[kEnvelopeMode].GetPlain());
    mShapeSmoother.SetTarget(shape);
    mShapeSmoother.RenderBlock(Scratch(kShapeBuffer), n);
    mDryWetSmoother.SetTarget(dryWet);
    mDryWetSmoother.RenderBlock(Scratch(kDryWetBuffer), n);
    mRatchet = std::floor(mParams[kRatchet].GetModulatedValue(context, 4));

    mLength = std::clamp(static_cast<uint32_t>(mParams[kLength].GetPlain()), 1u, kMaxSteps);
    RebuildTieGroups();

    const float resetPeriod = mParams[kResetPeriod].GetPlain();
    if (IsOwnParamChanged(kResetPeriod))
        clock.SetPlainValue(TranceGatePhaseGenerator::kResetPeriod, resetPeriod);
    if (IsOwnParamChanged(kResetOnFirstKeyPressed))
        clock.SetNormalizedValue(TranceGatePhaseGenerator::kResetOnFirstKeyPressed,
                                 mParams[kResetOnFirstKeyPressed].GetNormalized());

    const BarReseter& barReseter = clock.GetBarReseter();
    if (IsOwnParamChanged(kGateIn) && mParams[kGateIn].GetNormalized() > 0.5f &&
        mParams[kResetOnFirstKeyPressed].GetNormalized() > 0.5f)
    {
        mCurrentStep = mLength - 1;
        clock.SetNormalizedValue(TranceGatePhaseGenerator::kNoteOn, 0.0f);
        clock.SetNormalizedValue(TranceGatePhaseGenerator::kNoteOn, 1.0f);
    }
    else if (resetPeriod > 0.0f && barReseter.GetResetFlag())
    {
        mCurrentStep = 0;
    }

    // Re-align the pattern to the clock's cycle count (the previous block's), after a start or
    // when the bar reseter asks for it.
    if (mFirstBlock || barReseter.GetResyncFlag())
    {
        const auto cycle = static_cast<int64_t>(clock.GetCycleBuffer()[0]);
        const auto length = static_cast<int64_t>(mLength);
        mCurrentStep = static_cast<uint32_t>(((cycle % length) + length) % length);
    }

    // Published for the editor without raising changed flags.
    mParams[kCurrentStep].WritePlain(static_cast<float>(mCurrentStep), false);
    mParams[kCurrentPhase].WriteNormalized(clock.GetPhaseBuffer()[0], false);

    ProcessContext clockContext = context;
    float* clockInputs[1] = {context.mNumInputs > kPhaseGeneratorRateInput && context.mInputs != nullptr
                                 ? context.mInputs[kPhaseGeneratorRateInput]
                                 : nullptr};
    clockContext.mInputs = clockInputs;
    clockContext.mNumInputs = 1;
    clockContext.mOutputs = nullptr;
    clockContext.mNumOutputs = 0;
    RunModule(clock, clockContext);

    const float* trigger = clock.GetTriggerBuffer();
    const float* phase = clock.GetPhaseBuffer();
    float* gateOn = Scratch(kGateOnBuffer);
    float* groupOffset = Scratch(kGroupOffsetBuffer);
    float* groupLength = Scratch(kGroupLengthBuffer);
    float* stepPhase = Scratch(kStepPhaseBuffer);
    float previous = mPreviousPhase;
    for (uint32_t i = 0; i < n; ++i)
    {
        const auto advance = static_cast<uint32_t>(trigger[i]);
        // Without a new cycle the step stays, also when it lies beyond a shortened pattern.
        if (advance > 0)
            mCurrentStep = (mCurrentStep + advance) % mLength;
        gateOn[i] = mStepOn[mCurrentStep] != 0 ? 1.0f : 0.0f;
        groupOffset[i] = mGroupOffset[mCurrentStep];
        groupLength[i] = mGroupLength[mCurrentStep];
        // A phase that falls back inside a step is held for that sample.
        stepPhase[i] = phase[i] >= previous || advance > 0 ? phase[i] : previous;
        previous = phase[i];
    }
    mPreviousPhase = previous;
    return true;
}

float TranceGate::Envelope(int32_t choice, float x, float shape) const noexcept
{
    switch (choice)
    {
    case 1:  // ramp: triangle peaking at the shape
        return x < shape ? x / shape : (x - 1.0f) / (shape - 1.0f);
    case 2:  // decay
        return FadeCurve(x) * ExponentialCurve(7.0f - 14.0f * shape, 1.0f - x);
    case 3:  // rise
        return FadeCurve(1.0f - x) * ExponentialCurve(7.0f - 14.0f * shape, x);
    case 4:  // trapezoid
    {
        const float edge = (1.0f - shape) * 0.4f + 0.1f;
        if (x < edge)
            return x / edge;
        if (x > 1.0f - edge)
            return (1.0f - x) / edge;
        return 1.0f;
    }
    case 5:  // pulse
    {
        const float m = std::clamp(x / (0.75f * shape + 0.1f), 0.0f, 1.0f);
        return FadeCurve(x) * FadeCurve(1.0f - m);
    }
    default:  // step off
        return 0.0f;
    }
}

bool TranceGate::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    const float* gateOn = Scratch(kGateOnBuffer);
    const float* groupOffset = Scratch(kGroupOffsetBuffer);
    const float* groupLength = Scratch(kGroupLengthBuffer);
    const float* stepPhase = Scratch(kStepPhaseBuffer);
    const float* dryWet = Scratch(kDryWetBuffer);
    const float* shape = Scratch(kShapeBuffer);
    const float* inLeft = context.mInputs[0];
    const float* inRight = context.mInputs[1];
    float* outLeft = context.mOutputs[0];
    float* outRight = context.mOutputs[1];
    const bool pulseMode = mEnvelopeMode == 4;

    for (uint32_t i = 0; i < n; ++i)
    {
        const float length = groupLength[i];
        const float offset = groupOffset[i];
        const float d = (offset + stepPhase[i]) / length;  // position within the tie group
        float e = std::fmod(d * mRatchet, 1.0f);
        if (pulseMode)
        {
            // One pulse per tie group: it stays open (position held at 0.1) until the group's
            // last step, where it runs on from there.
            if (length > 1.0f)
                e = d;
            const float lastStep = std::floor((offset + 1.0f) / length);
            e = std::min(std::max(e, length > 1.0f ? lastStep * 0.1f : 0.0f), lastStep * 0.9f + 0.1f);
        }
        const int32_t choice = (mEnvelopeMode + 1) * static_cast<int32_t>(gateOn[i]);
        mGateSmoother.SetTarget(Envelope(choice, e, shape[i]));
        const float gate = mGateSmoother.Next();
        const float mix = dryWet[i];
        const float gain = mix * gate + (1.0f - mix);
        const float left = inLeft[i];
        const float right = inRight[i];
        outLeft[i] = gain * left;
        outRight[i] = gain * right;
    }
    return true;
}

} // namespace Norvane::dsp
