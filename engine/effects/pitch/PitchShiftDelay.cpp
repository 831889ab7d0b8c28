#include "engine/effects/pitch/PitchShiftDelay.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/tables/ParamNameLists.h"

#include <cstring>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    const std::vector<std::string>& names = PitchShiftDelayParamNames;
    return {SwitchParam(names[0], 1.0f),
            LinearParam(names[1], 1.0f, 2000.0f, 1.0f),
            SteppedParam(names[2], static_cast<uint32_t>(DelaySyncTimes->size())),
            PlainParam(names[3]),
            LinearParam(names[4], -24.0f, 24.0f, -24.0f),
            SteppedParam(names[5], 3),
            ExpParam(names[6], 0.0f, 500.0f, 3.0f, 0.0f),
            ExpParam(names[7], 20.0f, 10000.0f, 6.0f, 20.0f),
            ExpParam(names[8], 250.0f, 20000.0f, 6.0f, 250.0f),
            PlainParam(names[9]),
            SteppedParam(names[10], 3),
            LinearParam(names[11], -20.0f, 20.0f, -20.0f),
            LinearParam(names[12], -100.0f, 100.0f, -100.0f),
            PlainParam(names[13]),
            PlainParam(names[14]),
            PlainParam(names[15])};
}

} // namespace

PitchShiftDelay::PitchShiftDelay(std::string name) : UnitModule(std::move(name), 2, 2, MakeParams())
{}

void PitchShiftDelay::Init(float sampleRate, int blockSize)
{
    mCore.Init(sampleRate, blockSize);
    AllocateBlockBuffers(blockSize, mSpareBuffer, mSpareRight);
}

void PitchShiftDelay::Reset(bool)
{
    mCore.ClearState();
}

bool PitchShiftDelay::UpdateParameters(ProcessContext& context)
{
    PitchShiftDelayControls& c = mControls;
    c.mStereo = GetPlainValue(kStereo) > 0.5f;
    c.mDelayTimeMs = GetPlainValue(kDelayTimeMs);
    c.mDelayTimeSynced = GetPlainValue(kDelayTimeSynced);
    c.mFeedback = GetPlainValue(kFeedback);
    c.mPitchShift = GetPlainValue(kPitchShift);
    c.mWindow = static_cast<int32_t>(GetPlainValue(kWindow));
    c.mSprayMs = GetPlainValue(kSpray);
    c.mHPFreq = GetPlainValue(kHPFreq);
    c.mLPFreq = GetPlainValue(kLPFreq);
    c.mMidiSync = GetPlainValue(kMidiSync) >= 0.5f;
    c.mRateSyncedType = static_cast<int32_t>(GetPlainValue(kRateSyncedType));
    c.mDelayOffsetMs = GetPlainValue(kDelayOffset);
    c.mDetuneCents = GetPlainValue(kDetune);
    c.mModDelayConnected = GetPlainValue(kModDelayConnected) > 0.5f;
    c.mModOffsetConnected = GetPlainValue(kModOffsetConnected) > 0.5f;
    c.mModPitchShiftConnected = GetPlainValue(kModPitchShiftConnected) > 0.5f;
    c.mTempo = context.mTempo;
    mCore.UpdateParameters(c, IsFirstBlock());
    return true;
}

bool PitchShiftDelay::Process(ProcessContext& context)
{
    if (context.mNumInputs == 0 || context.mInputs == nullptr || context.mInputs[0] == nullptr ||
        context.mNumOutputs == 0 || context.mOutputs == nullptr || context.mOutputs[0] == nullptr)
        return true;
    const float* left = context.mInputs[0];
    const float* right = context.mNumInputs > 1 ? context.mInputs[1] : nullptr;
    float* outLeft = context.mOutputs[0];
    float* outRight = context.mNumOutputs > 1 && context.mOutputs[1] != nullptr ? context.mOutputs[1] : mSpareRight;
    const uint32_t n = context.mNumSamples;
    mCore.Process(context.mTempo, left, right, outLeft, outRight, n);
    if (mCore.GetChannelCount() < 2 && outRight != outLeft)
        std::memcpy(outRight, outLeft, n * sizeof(float));
    return true;
}

} // namespace Norvane::dsp
