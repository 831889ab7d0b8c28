#include "engine/effects/modulation/Chorus.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/TempoSyncTables.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    return {LinearParam("DryWet", 0.0f, 1.0f, 0.5f),
            LinearParam("Delay", 0.6f, 20.0f, 5.0f),
            LinearParam("Depth", 0.0f, 10.0f, 2.2f),
            ExpParam("Freq", 0.1f, 5.0f, 1.0f, 0.99f),
            LinearParam("Feedback", 0.0f, 0.9f, 0.0f),
            SwitchParam("FBPolarity"),
            SwitchParam("StereoMode"),
            SteppedParam("Voices", 3, 1.0f, 1.0f),
            SwitchParam("LFOShape"),
            SwitchParam("MidiSync"),
            SteppedParam("RateSyncedType", 3),
            SteppedParam("RateSynced", static_cast<uint32_t>(GeneratorSyncRates->size())),
            LinearParam("LPFfc", 20.0f, 20000.0f, 20.0f),
            LinearParam("HPFfc", 20.0f, 10000.0f, 20.0f),
            SwitchParam("LPFOn"),
            SwitchParam("HPFOn")};
}

} // namespace

Chorus::Chorus(std::string name) : UnitModule(std::move(name), 5, 2, MakeParams())
{}

ChorusControls Chorus::ReadControls() noexcept
{
    ChorusControls controls;
    controls.mDryWet = mParams[kDryWet].GetPlain();
    controls.mDelayMs = mParams[kDelay].GetPlain();
    controls.mDepthMs = mParams[kDepth].GetPlain();
    controls.mFreqHz = mParams[kFreq].GetPlain();
    controls.mFeedback = mParams[kFeedback].GetPlain();
    controls.mFbPolarityNorm = mParams[kFBPolarity].GetNormalized();
    controls.mStereoModeNorm = mParams[kStereoMode].GetNormalized();
    controls.mVoices = mParams[kVoices].GetPlain();
    controls.mLfoShape = mParams[kLFOShape].GetPlain();
    controls.mMidiSyncNorm = mParams[kMidiSync].GetNormalized();
    controls.mRateSyncedTypeNorm = mParams[kRateSyncedType].GetNormalized();
    controls.mRateSynced = mParams[kRateSynced].GetPlain();
    controls.mLpfHz = mParams[kLPFfc].GetPlain();
    controls.mHpfHz = mParams[kHPFfc].GetPlain();
    controls.mLpfOnNorm = mParams[kLPFOn].GetNormalized();
    controls.mHpfOnNorm = mParams[kHPFOn].GetNormalized();
    return controls;
}

uint32_t Chorus::ChangedMask() const noexcept
{
    uint32_t mask = 0;
    for (uint32_t i = 0; i < kNumParams; ++i)
        if (IsParamChanged(i))
            mask |= 1u << i;
    return mask;
}

void Chorus::Init(float sampleRate, int blockSize)
{
    ChorusRanges ranges;
    ranges.mDelayMaxMs = mParams[kDelay].mMax;
    ranges.mDepthMaxMs = mParams[kDepth].mMax;
    ranges.mFreqMinHz = mParams[kFreq].mMin;
    ranges.mFreqMaxHz = mParams[kFreq].mMax;
    ranges.mLpfMinHz = mParams[kLPFfc].mMin;
    ranges.mLpfMaxHz = mParams[kLPFfc].mMax;
    ranges.mHpfMinHz = mParams[kHPFfc].mMin;
    ranges.mHpfMaxHz = mParams[kHPFfc].mMax;
    mCore.Init(sampleRate, blockSize, ranges);
}

void Chorus::Reset(bool full)
{
    mCore.Clear(full, ReadControls());
}

bool Chorus::UpdateParameters(ProcessContext&)
{
    mCore.Update(ReadControls(), IsAnyParamChanged() ? ChangedMask() : 0u);
    return true;
}

bool Chorus::Process(ProcessContext& context)
{
    const float mix = mParams[kDryWet].GetModulatedValue(context, 2);
    const float feedback = mParams[kFeedback].GetModulatedValue(context, 4);
    float* gate = ModuleParam::IsInputModulated(context, 3) ? context.mInputs[3] : nullptr;
    mCore.Process(context, mix, feedback, gate, IsFirstBlock());
    return true;
}

} // namespace Norvane::dsp
