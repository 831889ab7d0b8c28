#include "engine/voices/modslots/Sequencer.h"

#include "engine/dsp/oscillators/XorshiftRandom.h"
#include "engine/voices/modulation/FunctionHelper.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace Norvane::engine {

namespace {

using dsp::ModuleParam;

constexpr int32_t kLinearKind = 1;
constexpr int32_t kExponentialKind = 4;
constexpr double kTwoToMinus32 = 0x1p-32;

// Step lengths of the step clock, in whole notes.
constexpr float kStepSyncRates[] = {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
// The bar counter's single length: one whole note.
constexpr float kBarSyncRates[] = {1.0f};

std::string StepName(uint32_t i, const char* suffix)
{
    return "Step" + std::to_string(i + 1) + suffix;
}

} // namespace

std::vector<ModuleParam> Sequencer::MakeOwnParams()
{
    std::vector<ModuleParam> params;
    params.reserve(kNumOwnParams);
    params.push_back(ModuleParam::InitStepped("Length", 16, 1.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("OutCurrentStep", 16, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("Smooth"));
    params.push_back(ModuleParam::InitStepped("LoopMode", 4, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("RandomAmount"));
    params.push_back(ModuleParam::InitNamed("Scale"));
    params.push_back(ModuleParam::InitNamed("Bipolar"));
    params.push_back(ModuleParam::InitStepped("RegenMode", 5, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Regenerate", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("ApplyRandom", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("ResetRandom", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("ShiftLeft", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("ShiftRight", 2, 0.0f, 1.0f));
    for (uint32_t i = 0; i < kNumSteps; ++i)
        params.push_back(ModuleParam::InitNamed(StepName(i, "_Val")));
    // The offsets start at the bottom of their range; the first block clears them (every step
    // counts as edited then).
    for (uint32_t i = 0; i < kNumSteps; ++i)
        params.emplace_back(StepName(i, "_RandomVal"), kLinearKind, -1.0f, 1.0f, 0.0f);
    return params;
}

Sequencer::Sequencer(std::string name)
    : Base(std::move(name), kNumInputs, 1, ChildNames{std::string(), std::string("BarCounterPhaseHelper")},
           MakeOwnParams())
{
    mRandomState = dsp::ForceNonZeroSeed(dsp::MakeXorshiftSeed());
    mParams[kRegenMode].WritePlain(2.0f, false);

    SeqPhaseHelper& clock = GetStepClock();
    clock.SetPlainValue(dsp::IGenerator::kMode, static_cast<float>(dsp::IGenerator::kModeFree));
    clock.SetNormalizedValue(dsp::IGenerator::kControlRate, 1.0f);
    clock.SetNormalizedValue(dsp::IGenerator::kSppHardFollow, 1.0f);
    clock.UseFiveRateTypes();
    clock.ConfigureParam(dsp::IGenerator::kRateUnSynced, kExponentialKind, 0.1f, 20.0f, 3.0f, 0.5f, false);
    clock.SetRateModulationInput(kRateInput);
    clock.SetSyncTable(std::vector<float>(std::begin(kStepSyncRates), std::end(kStepSyncRates)));

    SeqPhaseHelper& bars = GetBarCounter();
    bars.SetPlainValue(dsp::IGenerator::kMode, static_cast<float>(dsp::IGenerator::kModeFree));
    bars.SetNormalizedValue(dsp::IGenerator::kControlRate, 1.0f);
    bars.SetNormalizedValue(dsp::IGenerator::kMidiSync, 1.0f);
    bars.SetNormalizedValue(dsp::IGenerator::kSppHardFollow, 0.0f);
    bars.SetPlainValue(dsp::IGenerator::kGateIn, 1.0f);
    bars.SetSyncTable(std::vector<float>(std::begin(kBarSyncRates), std::end(kBarSyncRates)));
    bars.SetPlainValue(dsp::IGenerator::kRateSynced, 0.0f);
}

void Sequencer::SetRandomSeed(uint32_t seed) noexcept
{
    mRandomState = dsp::ForceNonZeroSeed(seed);
}

void Sequencer::Init(float, int)
{
}

void Sequencer::Reset(bool full)
{
    GetStepClock().ResetState(full);
    mBarCount = -1;
    mBackward = false;
    Regenerate();
}

uint32_t Sequencer::Length() noexcept
{
    return static_cast<uint32_t>(std::clamp(OwnPlain(kLength), 1.0f, static_cast<float>(kNumSteps)));
}

float Sequencer::GetStepValue(uint32_t i) noexcept
{
    return std::clamp(OwnPlain(kStepVal + i) + OwnPlain(kStepRandomVal + i), 0.0f, 1.0f);
}

void Sequencer::TellStepValues() noexcept
{
    if (mListener != nullptr)
        mListener->ResendStepValues(mSlot);
}

void Sequencer::TellRandomValues() noexcept
{
    if (mListener != nullptr)
        mListener->ResendRandomValues(mSlot);
}

void Sequencer::Regenerate() noexcept
{
    if (!mFirstBlock)
    {
        const float amount = OwnPlain(kRandomAmount);
        for (uint32_t i = 0; i < kNumSteps; ++i)
        {
            const uint32_t x = dsp::XorshiftNext(mRandomState);
            mRawRandom[i] = static_cast<float>(static_cast<double>(x) * kTwoToMinus32 * 2.0 - 1.0);
            WriteOwn(kStepRandomVal + i, mRawRandom[i] * amount);
        }
    }
    TellRandomValues();
}

void Sequencer::Shift(bool left, uint32_t length) noexcept
{
    std::array<float, kNumSteps> values{};
    std::array<float, kNumSteps> offsets{};
    for (uint32_t i = 0; i < length; ++i)
    {
        values[i] = OwnPlain(kStepVal + i);
        offsets[i] = OwnPlain(kStepRandomVal + i);
    }
    for (uint32_t i = 0; i < length; ++i)
    {
        const uint32_t target = left ? i : (i + 1) % length;
        const uint32_t source = left ? (i + 1) % length : i;
        WriteOwn(kStepVal + target, values[source]);
        WriteOwn(kStepRandomVal + target, offsets[source]);
    }
    // The drawn numbers of all sixteen steps rotate, whatever the length.
    if (left)
        std::rotate(mRawRandom.begin(), mRawRandom.begin() + 1, mRawRandom.end());
    else
        std::rotate(mRawRandom.rbegin(), mRawRandom.rbegin() + 1, mRawRandom.rend());
    TellStepValues();
}

bool Sequencer::UpdateParameters(dsp::ProcessContext&)
{
    if (!IsAnyOwnParamChanged())
        return true;
    const uint32_t length = Length();
    bool offsetsTouched = false;

    if (Rising(kShiftLeft))
    {
        Shift(true, length);
        offsetsTouched = true;
    }
    if (Rising(kShiftRight))
    {
        Shift(false, length);
        offsetsTouched = true;
    }
    for (uint32_t i = 0; i < kNumSteps; ++i)
    {
        if (IsOwnParamChanged(kStepVal + i))
        {
            WriteOwn(kStepRandomVal + i, 0.0f);
            mRawRandom[i] = 0.0f;
            offsetsTouched = true;
        }
    }
    if (IsOwnParamChanged(kLoopMode))
        mLoopMode = static_cast<int32_t>(OwnPlain(kLoopMode));
    if (IsOwnParamChanged(kRandomAmount))
    {
        const float amount = OwnPlain(kRandomAmount);
        for (uint32_t i = 0; i < kNumSteps; ++i)
            WriteOwn(kStepRandomVal + i, amount * mRawRandom[i]);
        offsetsTouched = true;
    }
    if (Rising(kRegenerate))
        Regenerate();
    if (Rising(kApplyRandom))
    {
        for (uint32_t i = 0; i < kNumSteps; ++i)
        {
            const float value = GetStepValue(i);
            WriteOwn(kStepVal + i, value);
            WriteOwn(kStepRandomVal + i, 0.0f);
        }
        TellStepValues();
        offsetsTouched = true;
    }
    if (Rising(kResetRandom))
    {
        mRawRandom.fill(0.0f);
        for (uint32_t i = 0; i < kNumSteps; ++i)
            WriteOwn(kStepRandomVal + i, 0.0f);
        TellRandomValues();
        return true;
    }
    if (offsetsTouched)
        TellRandomValues();
    return true;
}

void Sequencer::NextStep(uint32_t length) noexcept
{
    SeqPhaseHelper& clock = GetStepClock();
    const auto cycle = static_cast<int64_t>(clock.GetCycleCount());
    const auto n = static_cast<int64_t>(length);
    const auto k = static_cast<uint32_t>(((cycle % n) + n) % n);
    mSequenceStart = k == 0;
    const uint32_t current = mCurrentStep % length;
    switch (mLoopMode)
    {
    case kBackward:
        mCurrentStep = length - k - 1;
        break;
    case kPingPong:
        // Each end step plays twice: at an end the direction turns and the step stays.
        if (!mBackward)
        {
            if (current < length - 1)
                mCurrentStep = k;
            else
                mBackward = true;
        }
        else
        {
            if (current != 0)
                mCurrentStep = length - k - 1;
            else
                mBackward = false;
        }
        break;
    case kRandom:
    {
        const uint32_t x = dsp::XorshiftNext(mRandomState);
        mCurrentStep = static_cast<uint32_t>(static_cast<double>(x) * kTwoToMinus32 * length);
        break;
    }
    default:
        mCurrentStep = k;
        break;
    }
}

bool Sequencer::Process(dsp::ProcessContext& context)
{
    SeqPhaseHelper& clock = GetStepClock();
    dsp::ProcessContext clockContext = context;
    clockContext.mNumInputs = context.mInputs != nullptr ? std::min(context.mNumInputs, 1u) : 0u;
    clockContext.mOutputs = nullptr;
    clockContext.mNumOutputs = 0;
    const bool clockRan = dsp::RunModule(clock, clockContext);

    dsp::ProcessContext barContext = context;
    barContext.mInputs = nullptr;
    barContext.mNumInputs = 0;
    barContext.mOutputs = nullptr;
    barContext.mNumOutputs = 0;
    SeqPhaseHelper& bars = GetBarCounter();
    if (dsp::RunModule(bars, barContext) && bars.StartedCycle())
    {
        ++mBarCount;
        const auto mode = static_cast<std::size_t>(std::clamp(OwnPlain(kRegenMode), 0.0f, 4.0f));
        const int32_t period = kRegenBars[mode];
        if (period != 0 && mBarCount % period == 0)
            Regenerate();
    }

    const uint32_t length = Length();
    mSequenceStart = false;
    if (clockRan && clock.StartedCycle())
        NextStep(length);

    const uint32_t current = mCurrentStep % length;
    float value = GetStepValue(current);
    const float smooth = OwnPlain(kSmooth);
    const float phase = clockRan ? clock.GetPhase() : 0.0f;
    if (phase < smooth)
    {
        // The zero-tension S-curve is the raised cosine (1 - cos(pi p / s)) / 2.
        const float previous = GetStepValue((current + length - 1) % length);
        value = dsp::TensionCurve(0.0f, previous, 1.0f, value, phase / smooth, 0.0f);
    }
    const float scale = mParams[kScale].GetModulatedValue(context, kScaleInput);
    const float shaped = OwnPlain(kBipolar) > 0.5f ? 2.0f * value - 1.0f : value;
    if (context.mNumOutputs > 0 && context.mOutputs != nullptr && context.mOutputs[0] != nullptr)
        context.mOutputs[0][0] = scale * shaped;
    WriteOwn(kOutCurrentStep, static_cast<float>(current));
    return true;
}

} // namespace Norvane::engine
