#include "engine/voices/modslots/VoiceModulator.h"

#include "engine/dsp/oscillators/XorshiftRandom.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Norvane::engine {

namespace {

using dsp::ModuleParam;

constexpr double kTwoToMinus32 = 0x1p-32;

std::vector<ModuleParam> MakeParams()
{
    std::vector<ModuleParam> params;
    params.reserve(VoiceModulator<8, 8>::kNumParams);
    params.push_back(ModuleParam::InitStepped("ValuesNb", 8, 1.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Polyphony", 8, 1.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("AssignMode", 3, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Bipolar", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Randomize", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("Scale"));
    for (uint32_t i = 0; i < VoiceModulator<8, 8>::kNumValues; ++i)
        params.push_back(ModuleParam::InitNamed("Value" + std::to_string(i + 1)));
    return params;
}

} // namespace

VoiceModulator<8, 8>::VoiceModulator(std::string name) : dsp::UnitModule(std::move(name), 1, kNumVoices, MakeParams())
{
    mRandomState = dsp::ForceNonZeroSeed(dsp::MakeXorshiftSeed());
    SetNormalizedValue(kScale, 1.0f);
    SetPlainValue(kValuesNb, 8.0f);
    SetPlainValue(kPolyphony, 8.0f);
    ResetAssign();
}

void VoiceModulator<8, 8>::SetRandomSeed(uint32_t seed) noexcept
{
    mRandomState = dsp::ForceNonZeroSeed(seed);
}

void VoiceModulator<8, 8>::Init(float, int)
{
}

void VoiceModulator<8, 8>::ResetAssignState() noexcept
{
    mRoundRobin = -1;
    mNoteOfValue.fill(kNoNote);
    for (uint32_t i = 0; i < kNumValues; ++i)
        mAgeOfValue[i] = i;
    mAgeCounter = kNumValues;
}

void VoiceModulator<8, 8>::ResetAssign() noexcept
{
    mAssignMode = static_cast<int32_t>(mParams[kAssignMode].GetPlain());
    ResetAssignState();
}

void VoiceModulator<8, 8>::Reset(bool)
{
    ResetAssignState();
}

uint32_t VoiceModulator<8, 8>::ValuesNb() noexcept
{
    return static_cast<uint32_t>(std::clamp(mParams[kValuesNb].GetPlain(), 1.0f, static_cast<float>(kNumValues)));
}

void VoiceModulator<8, 8>::AssignValue(uint32_t voice, uint8_t note) noexcept
{
    if (voice >= kNumVoices)
        return;
    mNoteChanged = true;
    if (IsParamChanged(kAssignMode))
    {
        // Consumed here, so that the next update does not reset what is assigned now.
        ResetAssign();
        mParamChanged[kAssignMode] = 0;
    }
    const uint32_t count = ValuesNb();
    switch (mAssignMode)
    {
    case kByNote:
    {
        uint32_t chosen = 0;
        bool found = false;
        for (uint32_t i = 0; i < count && !found; ++i)
        {
            if (mNoteOfValue[i] == note)
            {
                chosen = i;
                found = true;
            }
        }
        if (!found)
        {
            for (uint32_t i = 1; i < count; ++i)
                if (mAgeOfValue[i] < mAgeOfValue[chosen])
                    chosen = i;
        }
        mValueOfVoice[voice] = chosen;
        mAgeOfValue[chosen] = mAgeCounter++;
        mNoteOfValue[chosen] = note;
        break;
    }
    case kRandom:
    {
        const uint32_t x = dsp::XorshiftNext(mRandomState);
        const auto index = static_cast<uint32_t>(static_cast<double>(x) * kTwoToMinus32 * count);
        mValueOfVoice[voice] = std::min(index, count - 1);
        break;
    }
    default:
        mRoundRobin = static_cast<int32_t>((static_cast<uint32_t>(mRoundRobin) + 1u) % count);
        mValueOfVoice[voice] = static_cast<uint32_t>(mRoundRobin);
        break;
    }
}

void VoiceModulator<8, 8>::KeepValue(uint32_t voice, uint8_t note) noexcept
{
    if (voice >= kNumVoices)
        return;
    if (IsParamChanged(kAssignMode))
    {
        ResetAssign();
        mParamChanged[kAssignMode] = 0;
    }
    if (mAssignMode == kRoundRobin)
        mNoteOfValue[mValueOfVoice[voice] % kNumValues] = note;
}

bool VoiceModulator<8, 8>::UpdateParameters(dsp::ProcessContext& context)
{
    mWrittenVoices = 0;
    const bool modulated = ModuleParam::IsInputModulated(context, 0);
    if (!IsAnyParamChanged() && !mFirstBlock && !mNoteChanged && !modulated)
        return true;
    mNoteChanged = false;

    if (IsParamChanged(kAssignMode))
        ResetAssign();
    if (IsParamChanged(kBipolar))
        mBipolar = mParams[kBipolar].GetPlain() > 0.0f;
    if (IsParamChanged(kRandomize) && mParams[kRandomize].GetPlain() == 1.0f && !mFirstBlock)
    {
        for (uint32_t i = 0; i < kNumValues; ++i)
        {
            const uint32_t x = dsp::XorshiftNext(mRandomState);
            mParams[kValue + i].WritePlain(static_cast<float>(static_cast<double>(x) * kTwoToMinus32), false);
        }
        if (mListener != nullptr)
            mListener->ResendVoiceModulatorValues(mSlot);
    }

    const float scale = mParams[kScale].GetModulatedValue(context, 0);
    const uint32_t count = ValuesNb();
    const auto polyphony =
        static_cast<uint32_t>(std::clamp(mParams[kPolyphony].GetPlain(), 1.0f, static_cast<float>(kNumVoices)));
    const uint32_t writable = context.mOutputs != nullptr ? std::min(polyphony, context.mNumOutputs) : 0u;
    for (uint32_t v = 0; v < writable; ++v)
    {
        const float x = mParams[kValue + mValueOfVoice[v] % count].GetPlain();
        if (context.mOutputs[v] != nullptr)
            context.mOutputs[v][0] = (mBipolar ? 2.0f * x - 1.0f : x) * scale;
    }
    mWrittenVoices = writable;
    return true;
}

bool VoiceModulator<8, 8>::Process(dsp::ProcessContext&)
{
    return true;
}

} // namespace Norvane::engine
