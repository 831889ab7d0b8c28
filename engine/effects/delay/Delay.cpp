#include "engine/effects/delay/Delay.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/TempoSyncTables.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    return {ExpParam("DelayTimeMs", 2.0f, 2000.0f, 3.0f, 2.0f),
            LinearParam("Feedback", 0.0f, 1.0f, 0.0f),
            LinearParam("Wet", 0.0f, 1.0f, 0.0f),
            ExpParam("HPFreq", 20.0f, 10000.0f, 6.0f, 20.0f),
            ExpParam("LPFreq", 250.0f, 20000.0f, 6.0f, 250.0f),
            LinearParam("StereoWidth", 0.0f, 0.2f, 0.0f),
            LinearParam("StereoWidthPP", 0.0f, 1.0f, 0.0f),
            SwitchParam("StereoMode"),
            SwitchParam("MidiSync"),
            SteppedParam("RateSyncedType", 3),
            SteppedParam("DelayTimeSynced", static_cast<uint32_t>(DelaySyncTimes->size())),
            MappedParam("DelayFineMs", kBipolarPolynomialMapping, -50.0f, 50.0f, 3.0f, 0.0f),
            LinearParam("VibratoMaxAmount", 0.0f, 100.0f, 100.0f)};
}

} // namespace

Delay::Delay(std::string name)
    : UnitModule(std::move(name), 10, 2, MakeParams()), mSyncTimes(*DelaySyncTimes)
{}

void Delay::Init(float sampleRate, int blockSize)
{
    const ModuleParam& lowPass = mParams[kLPFreq];
    const ModuleParam& highPass = mParams[kHPFreq];
    mCore.Init(sampleRate, blockSize, lowPass.mMax - lowPass.mMin, highPass.mMax - highPass.mMin);
}

void Delay::Reset(bool)
{
    mCore.Clear(GetPlainValue(kStereoWidth), GetPlainValue(kWet), GetPlainValue(kLPFreq), GetPlainValue(kHPFreq));
}

float Delay::SyncedSeconds(float step) const noexcept
{
    const float factor = mSyncedType == 1 ? TripletFactor : mSyncedType == 2 ? DottedFactor : 1.0f;
    const auto index = static_cast<std::size_t>(static_cast<uint32_t>(step));
    return SyncedDelayTimeSeconds(mSyncTimes, index, mTempo, factor);
}

bool Delay::UpdateParameters(ProcessContext& context)
{
    mTempo = context.mTempo;
    if (IsParamChanged(kStereoMode))
        mStereo = GetPlainValue(kStereoMode) < 0.5f;
    if (IsParamChanged(kHPFreq))
        mCore.SetHighPassFrequency(GetPlainValue(kHPFreq));
    if (IsParamChanged(kLPFreq))
        mCore.SetLowPassFrequency(GetPlainValue(kLPFreq));
    if (IsParamChanged(kMidiSync))
        mSync = GetPlainValue(kMidiSync) >= 0.5f;
    if (IsParamChanged(kRateSyncedType))
        mSyncedType = static_cast<int32_t>(GetPlainValue(kRateSyncedType));
    if (IsParamChanged(kVibratoMaxAmount))
        mVibratoMs = GetPlainValue(kVibratoMaxAmount);
    if (IsFirstBlock())
    {
        // The first block starts at the set delay instead of gliding from the last one.
        const float delay = mSync ? SyncedSeconds(GetPlainValue(kDelayTimeSynced)) * mCore.GetSampleRate()
                                  : GetPlainValue(kDelayTimeMs) * mCore.GetSamplesPerMs();
        mCore.SnapDelay(delay);
    }
    return true;
}

bool Delay::Process(ProcessContext& context)
{
    const float samplesPerMs = mCore.GetSamplesPerMs();
    StereoDelayControls controls;
    float delay = mSync ? SyncedSeconds(mParams[kDelayTimeSynced].GetModulatedValue(context, kModDelayTime)) *
                              mCore.GetSampleRate()
                        : mParams[kDelayTimeMs].GetModulatedValue(context, kModDelayTime) * samplesPerMs;
    delay += mParams[kDelayFineMs].GetModulatedValue(context, kModFine) * samplesPerMs;
    const bool vibrato = ModuleParam::IsInputModulated(context, kInVibrato);
    if (vibrato)
        delay += samplesPerMs * mVibratoMs * context.mInputs[kInVibrato][0];
    controls.mDelaySamples = delay;

    controls.mStereo = mStereo;
    if (mStereo)
        controls.mStereoWidth = mParams[kStereoWidth].GetModulatedValue(context, kModWidth);
    else
        controls.mPingPongWidth = mParams[kStereoWidthPP].GetModulatedValue(context, kModWidth);
    controls.mModulated = ModuleParam::IsInputModulated(context, kModDelayTime) || vibrato ||
                          (mStereo && ModuleParam::IsInputModulated(context, kModWidth));
    controls.mWet = mParams[kWet].GetModulatedValue(context, kModWet);
    controls.mFeedback = mParams[kFeedback].GetModulatedValue(context, kModFeedback);
    controls.mHighPassHz = mParams[kHPFreq].GetModulatedValue(context, kModHPFreq);
    controls.mLowPassHz = mParams[kLPFreq].GetModulatedValue(context, kModLPFreq);

    const float* left = context.mInputs[kInLeft];
    const float* right = context.mNumInputs > kInRight ? context.mInputs[kInRight] : nullptr;
    float* outRight = context.mNumOutputs > 1 ? context.mOutputs[1] : nullptr;
    mCore.Process(left, right, context.mOutputs[0], outRight, context.mNumSamples, controls);
    return true;
}

} // namespace Norvane::dsp
