#include "engine/effects/delay/SpaceEchoLite.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/tables/ParamNameLists.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    const std::vector<std::string>& names = SpaceEchoLiteParamNames;
    return {LinearParam(names[0], -12.0f, 12.0f, -12.0f),
            MappedParam(names[1], kPolynomialMapping, 10.0f, 1000.0f, 3.0f, 10.0f),
            MappedParam(names[2], kBipolarPolynomialMapping, -50.0f, 50.0f, 3.0f, -50.0f),
            LinearParam(names[3], 0.0f, 1.2f, 0.0f),
            MappedParam(names[4], kBipolarExpMapping, 0.0f, 1.0f, -2.0f, 0.0f),
            SteppedParam(names[5], 4),
            SteppedParam(names[6], static_cast<uint32_t>(DelaySyncTimes->size())),
            SwitchParam(names[7]),
            PlainParam(names[8]),
            PlainParam(names[9]),
            ExpParam(names[10], 250.0f, 20000.0f, 6.0f, 20000.0f),
            ExpParam(names[11], 20.0f, 10000.0f, 6.0f, 20.0f),
            PlainParam(names[12]),
            LinearParam(names[13], -36.0f, 36.0f, 0.0f)};
}

} // namespace

SpaceEchoLite::SpaceEchoLite(std::string name) : UnitModule(std::move(name), 10, 2, MakeParams())
{}

void SpaceEchoLite::Init(float sampleRate, int blockSize)
{
    mCore.Init(sampleRate, blockSize);
    AllocateBlockBuffers(blockSize, mSpareBuffer, mSpareRight);
}

void SpaceEchoLite::Reset(bool full)
{
    mCore.ClearState(full);
}

void SpaceEchoLite::ReadControls(const ProcessContext& context) noexcept
{
    TapeEchoControls& c = mControls;
    c.mInputVolumeDb = mParams[kInputVolume].GetModulatedValue(context, kModInputVolume);
    c.mDelayTimeType = static_cast<int32_t>(GetPlainValue(kDelayTimeType));
    // Input 3 modulates whichever delay time is in use: the free time or the synced note value.
    if (c.mDelayTimeType == 0)
        c.mDelayTimeMs = mParams[kDelayTime].GetModulatedValue(context, kModDelayTime);
    else
        c.mDelayTimeSynced = mParams[kDelayTimeSynced].GetModulatedValue(context, kModDelayTime);
    c.mDelayTimeFineMs = mParams[kDelayTimeFine].GetModulatedValue(context, kModDelayTimeFine);
    c.mIntensity = mParams[kIntensity].GetModulatedValue(context, kModIntensity);
    c.mDryWet = mParams[kDryWet].GetModulatedValue(context, kModDryWet);
    c.mDelayType = static_cast<int32_t>(GetPlainValue(kDelayType));
    // Input 7 modulates the width of the running mode.
    c.mStereoWidth = GetPlainValue(kStereoWidth);
    if (c.mDelayType == 0)
        c.mStereoWidthModulated = mParams[kStereoWidth].GetModulatedValue(context, kModWidth);
    else
        c.mStereoWidthPP = mParams[kStereoWidthPP].GetModulatedValue(context, kModWidth);
    c.mLPFreq = mParams[kLPFreq].GetModulatedValue(context, kModLPFreq);
    c.mHPFreq = mParams[kHPFreq].GetModulatedValue(context, kModHPFreq);
    c.mInGainCompensatedDb = GetPlainValue(kConfInGainCompensated);
    c.mTempo = context.mTempo;
}

bool SpaceEchoLite::UpdateParameters(ProcessContext& context)
{
    ReadControls(context);
    mCore.UpdateParameters(mControls, IsFirstBlock());
    return true;
}

bool SpaceEchoLite::Process(ProcessContext& context)
{
    if (context.mNumInputs == 0 || context.mInputs == nullptr || context.mInputs[kInLeft] == nullptr ||
        context.mNumOutputs == 0 || context.mOutputs == nullptr || context.mOutputs[0] == nullptr)
        return true;
    const float* left = context.mInputs[kInLeft];
    const float* right = context.mNumInputs > kInRight ? context.mInputs[kInRight] : nullptr;
    float* outRight = context.mNumOutputs > 1 && context.mOutputs[1] != nullptr ? context.mOutputs[1] : mSpareRight;
    const float peak = mCore.Process(mControls, left, right, context.mOutputs[0], outRight, context.mNumSamples);
    SetNormalizedValue(kPeakMeter, peak);
    return true;
}

} // namespace Norvane::dsp
