#include "engine/effects/pitch/OctaverDelay.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/tables/ParamNameLists.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    const std::vector<std::string>& names = OctaverDelayParamNames;
    return {SteppedParam(names[0], 3),
            PlainParam(names[1], 1.0f),
            PlainParam(names[2]),
            LinearParam(names[3], 1.0f, 2000.0f, 1.0f),
            SteppedParam(names[4], static_cast<uint32_t>(DelaySyncTimes->size())),
            PlainParam(names[5]),
            LinearParam(names[6], -24.0f, 24.0f, -24.0f),
            SteppedParam(names[7], 3),
            ExpParam(names[8], 0.0f, 500.0f, 3.0f, 0.0f),
            ExpParam(names[9], 20.0f, 10000.0f, 6.0f, 20.0f),
            ExpParam(names[10], 250.0f, 20000.0f, 6.0f, 250.0f),
            PlainParam(names[11]),
            SteppedParam(names[12], 3),
            LinearParam(names[13], -20.0f, 20.0f, -20.0f),
            LinearParam(names[14], -100.0f, 100.0f, -100.0f)};
}

} // namespace

OctaverDelay::OctaverDelay(std::string name) : ModuleContainer(std::move(name), 11, 2, {"PitchShiftDelay1", "PitchShiftDelay2"}, MakeOwnParams())
{
    constexpr uint32_t kVoice2 = PitchShiftDelay::kNumParams;
    for (const uint32_t voice : {0u, kVoice2})
    {
        LinkParam(kStereo, voice + PitchShiftDelay::kStereo);
        LinkParam(kMidiSync, voice + PitchShiftDelay::kMidiSync);
        LinkParam(kRateSyncedType, voice + PitchShiftDelay::kRateSyncedType);
        SetPlainValue(voice + PitchShiftDelay::kWindow, 1.0f);
    }
    PitchShiftDelay& voice2 = GetChild<1>();
    voice2.SetPlainValue(PitchShiftDelay::kFeedback, 0.0f);
    voice2.ConfigureParam(PitchShiftDelay::kPitchShift, kLinearMapping, -36.0f, 36.0f, 0.0f, 0.0f, false);
}

void OctaverDelay::Init(float sampleRate, int blockSize)
{
    mCore.Init(sampleRate, blockSize);
    AllocateBlockBuffers(blockSize, mSpareBuffer, mSpareRight);
}

void OctaverDelay::Reset(bool)
{
    mCore.ClearState();
}

void OctaverDelay::SetBothVoices(uint32_t param, float value)
{
    GetChild<0>().SetPlainValue(param, value);
    GetChild<1>().SetPlainValue(param, value);
}

bool OctaverDelay::UpdateParameters(ProcessContext& context)
{
    if (IsOwnParamChanged(kMode))
    {
        mMode = std::clamp(static_cast<int32_t>(mParams[kMode].GetPlain()), OctaverCore::kModeSingle,
                           OctaverCore::kModeOctaveDown);
        // The other mode's repeats must not ring on: clear both voices and the feedback path, and
        // let this block snap them (flags stay as they are).
        ResetModule(false);
    }
    PitchShiftDelay& voice1 = GetChild<0>();
    PitchShiftDelay& voice2 = GetChild<1>();
    if (IsOwnParamChanged(kWindow))
        SetBothVoices(PitchShiftDelay::kWindow, std::trunc(mParams[kWindow].GetPlain()));

    const float detune = mParams[kDetune].GetModulatedValue(context, kModDetune);
    const float pitch = mParams[kPitchShift].GetModulatedValue(context, kModPitchShift);
    const float feedback = mParams[kFeedback].GetModulatedValue(context, kModFeedback);
    const OctaverVoicePlan plan = OctaverCore::PlanVoices(mMode, pitch, detune, feedback);
    voice1.SetPlainValue(PitchShiftDelay::kDetune, plan.mDetune1);
    voice2.SetPlainValue(PitchShiftDelay::kDetune, plan.mDetune2);
    voice1.SetPlainValue(PitchShiftDelay::kPitchShift, plan.mPitch1);
    voice2.SetPlainValue(PitchShiftDelay::kPitchShift, plan.mPitch2);

    SetBothVoices(PitchShiftDelay::kSpray, mParams[kSpray].GetModulatedValue(context, kModSpray));
    SetBothVoices(PitchShiftDelay::kDelayTimeSynced, mParams[kDelayTimeSynced].GetModulatedValue(context, kModDelayTime));
    SetBothVoices(PitchShiftDelay::kDelayTimeMs, mParams[kDelayTimeMs].GetModulatedValue(context, kModDelayTime));
    SetBothVoices(PitchShiftDelay::kDelayOffset, mParams[kDelayOffset].GetModulatedValue(context, kModDelayOffset));

    const auto connected = [&context](uint32_t input) {
        return ModuleParam::IsInputModulated(context, input) ? 1.0f : 0.0f;
    };
    SetBothVoices(PitchShiftDelay::kModDelayConnected, connected(kModDelayTime));
    SetBothVoices(PitchShiftDelay::kModOffsetConnected, connected(kModDelayOffset));
    SetBothVoices(PitchShiftDelay::kModPitchShiftConnected, connected(kModPitchShift));

    voice1.SetPlainValue(PitchShiftDelay::kFeedback, plan.mFeedback1);
    SetBothVoices(PitchShiftDelay::kHPFreq, mParams[kHPFreq].GetModulatedValue(context, kModHPFreq));
    SetBothVoices(PitchShiftDelay::kLPFreq, mParams[kLPFreq].GetModulatedValue(context, kModLPFreq));

    // The voices snap themselves in their own first block (they were prepared or reset with us).
    mCore.UpdateGains(mMode, mParams[kDryWet].GetModulatedValue(context, kModDryWet), feedback, IsFirstBlock());
    return true;
}

void OctaverDelay::RunVoice(PitchShiftDelay& voice, const ProcessContext& context, float* const* inputs,
                            float* const* outputs)
{
    float* voiceInputs[2] = {inputs[0], inputs[1]};
    float* voiceOutputs[2] = {outputs[0], outputs[1]};
    ProcessContext voiceContext = context;
    voiceContext.mInputs = voiceInputs;
    voiceContext.mNumInputs = 2;
    voiceContext.mOutputs = voiceOutputs;
    voiceContext.mNumOutputs = 2;
    RunModule(voice, voiceContext);
}

bool OctaverDelay::Process(ProcessContext& context)
{
    if (context.mNumInputs == 0 || context.mInputs == nullptr || context.mInputs[kInLeft] == nullptr ||
        context.mNumOutputs == 0 || context.mOutputs == nullptr || context.mOutputs[0] == nullptr)
        return true;
    const uint32_t n = context.mNumSamples;
    const float* left = context.mInputs[kInLeft];
    const float* right = context.mNumInputs > kInRight ? context.mInputs[kInRight] : nullptr;
    float* outRight = context.mNumOutputs > 1 && context.mOutputs[1] != nullptr ? context.mOutputs[1] : mSpareRight;

    mCore.FeedVoice1(left, right, n);
    float* voice1In[2] = {mCore.Voice1In(0), mCore.Voice1In(1)};
    float* voice1Out[2] = {mCore.Voice1Out(0), mCore.Voice1Out(1)};
    RunVoice(GetChild<0>(), context, voice1In, voice1Out);
    if (mMode == OctaverCore::kModeSingle)
    {
        mCore.SilenceVoice2();
    }
    else
    {
        mCore.FeedVoice2(n);
        float* voice2In[2] = {mCore.Voice2In(0), mCore.Voice2In(1)};
        float* voice2Out[2] = {mCore.Voice2Out(0), mCore.Voice2Out(1)};
        RunVoice(GetChild<1>(), context, voice2In, voice2Out);
    }
    mCore.Mix(left, right, context.mOutputs[0], outRight, n);
    return true;
}

} // namespace Norvane::dsp
