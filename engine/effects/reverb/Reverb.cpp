#include "engine/effects/reverb/Reverb.h"

#include "engine/dsp/units/CephesSinCos.h"
#include "engine/effects/common/EffectParams.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

constexpr double kMixSmoothSeconds = 0.002;
constexpr float kHalfPi = 0.5f * std::numbers::pi_v<float>;

static_assert(Reverb::kWetLevel == 0.26801017f);

std::vector<ModuleParam> MakeOwnParams()
{
    using namespace Norvane::effects;
    return {WithNormalized(ExpParam("LPBandWith", 100.0f, 20000.0f, 6.0f, 100.0f), 0.9995f),
            WithNormalized(ExpParam("HPBandWith", 30.0f, 10000.0f, 6.0f, 30.0f), 0.0005f),
            WithNormalized(LinearParam("Wet", 0.0f, 1.0f, 0.0f), 0.5f),
            LinearParam("OutputGain", -20.0f, 20.0f, 0.0f),
            LinearParam("MSMix", 0.0f, 0.5f, 0.5f)};
}

float DbToGain(double db) noexcept
{
    return static_cast<float>(std::pow(10.0, 0.05 * db));
}

} // namespace

Reverb::Reverb(std::string name) : ModuleContainer(std::move(name), 11, 2, {""}, MakeOwnParams())
{
    mAngleSmoother.mTime = kMixSmoothSeconds;
    mWidthSmoother.mTime = kMixSmoothSeconds;
    mGainSmoother.mTime = kMixSmoothSeconds;
}

Reverb::FirstOrder Reverb::LowPass(float hz, float sampleRate) noexcept
{
    // Bilinear transform with pre-warping: -3 dB exactly at hz.
    const float c = 1.0f / std::tan(std::numbers::pi_v<float> * hz / sampleRate);
    const float d = 1.0f / (c + 1.0f);
    return {d, d, (1.0f - c) * d};
}

Reverb::FirstOrder Reverb::HighPass(float hz, float sampleRate) noexcept
{
    // Bilinear transform without pre-warping: the -3 dB point lies below hz at high cutoffs.
    const float c = sampleRate / (std::numbers::pi_v<float> * hz);
    const float d = 1.0f / (c + 1.0f);
    return {c * d, -c * d, (1.0f - c) * d};
}

void Reverb::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate > 0.0f ? sampleRate : 29761.0f;
    const auto block = static_cast<uint32_t>(std::max(blockSize, 1));
    for (SmootherInterpLPF* s : {&mAngleSmoother, &mWidthSmoother})
    {
        s->mSampleRate = mSampleRate;
        s->mStepLength = 1;
        s->SetRampLength(block);
        s->UpdateCoefficients();
    }
    mGainSmoother.mSampleRate = mSampleRate;
    mGainSmoother.mStepLength = block;
    mGainSmoother.UpdateCoefficients();

    mSliceLength = static_cast<uint32_t>(BlockSliceLength(static_cast<int>(block)));
    mBuffers.assign(static_cast<std::size_t>(kNumWorkBuffers) * mSliceLength, 0.0f);
}

void Reverb::Reset(bool)
{
    mLowPassState[0] = mLowPassState[1] = 0.0f;
    mHighPassState[0] = mHighPassState[1] = 0.0f;
    const float gainDb = GetOwnParam(kOutputGain).GetPlain();
    mGainSmoother.Reset(gainDb);
    mGain = DbToGain(gainDb);
    mLowPassWasModulated = true;
    mHighPassWasModulated = true;
}

bool Reverb::UpdateParameters(ProcessContext& context)
{
    if (IsFirstBlock())
    {
        mAngleSmoother.Reset(GetOwnParam(kWet).GetModulatedValue(context, kModWet) * kHalfPi);
        mWidthSmoother.Reset(1.0f - 2.0f * GetOwnParam(kMSMix).GetModulatedValue(context, kModMSMix));
    }
    if (IsOwnParamChanged(kOutputGain))
        mGainSmoother.SetTarget(GetOwnParam(kOutputGain).GetPlain());
    if (!mGainSmoother.IsSettled())
        mGain = DbToGain(mGainSmoother.Next());

    // A modulated cutoff is recomputed every block it is modulated and once after, to land on the
    // unmodulated value.
    const bool lowPassModulated = ModuleParam::IsInputModulated(context, kModLPBandWith);
    const bool highPassModulated = ModuleParam::IsInputModulated(context, kModHPBandWith);
    const bool lowPassDue = lowPassModulated || mLowPassWasModulated || IsOwnParamChanged(kLPBandWith);
    const bool highPassDue = highPassModulated || mHighPassWasModulated || IsOwnParamChanged(kHPBandWith);
    if (lowPassDue || highPassDue)
    {
        mLowPassHz = GetOwnParam(kLPBandWith).GetModulatedValue(context, kModLPBandWith);
        mHighPassHz = GetOwnParam(kHPBandWith).GetModulatedValue(context, kModHPBandWith);
        if (lowPassDue)
            mLowPass = LowPass(mLowPassHz, mSampleRate);
        if (highPassDue)
            mHighPass = HighPass(mHighPassHz, mSampleRate);
    }
    mLowPassWasModulated = lowPassModulated;
    mHighPassWasModulated = highPassModulated;
    return true;
}

bool Reverb::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    const float* inLeft = context.mInputs[kInLeft];
    // A missing right channel reads as a copy of the left (the effect slot always supplies both).
    const float* inRight = context.mNumInputs > kInRight && context.mInputs[kInRight] != nullptr
                               ? context.mInputs[kInRight]
                               : inLeft;
    float* const mono = Work(kMono);
    float* const wetLeft = Work(kWetLeft);
    float* const wetRight = Work(kWetRight);

    const FirstOrder lp = mLowPass;
    const FirstOrder hp = mHighPass;
    for (uint32_t k = 0; k < n; ++k)
    {
        float channel[2] = {inLeft[k], inRight[k]};
        for (int c = 0; c < 2; ++c)
        {
            const float x = channel[c];
            const float low = lp.mB0 * x + mLowPassState[c];
            mLowPassState[c] = lp.mB1 * x - lp.mA1 * low;
            const float high = hp.mB0 * low + mHighPassState[c];
            mHighPassState[c] = hp.mB1 * low - hp.mA1 * high;
            channel[c] = high;
        }
        mono[k] = (channel[0] + channel[1]) * 0.5f;
    }

    // The core reads the mono sum and the reverb's inputs 5 .. 9 as its inputs 1 .. 5.
    float* coreInputs[DattorroCore::kInSizeOffset + 1] = {mono};
    for (uint32_t i = 1; i <= DattorroCore::kInSizeOffset; ++i)
    {
        const uint32_t source = kCoreInputsBegin + i - 1;
        coreInputs[i] = source < context.mNumInputs ? context.mInputs[source] : nullptr;
    }
    float* coreOutputs[2] = {wetLeft, wetRight};
    ProcessContext coreContext = context;
    coreContext.mInputs = coreInputs;
    coreContext.mNumInputs = DattorroCore::kInSizeOffset + 1;
    coreContext.mOutputs = coreOutputs;
    coreContext.mNumOutputs = 2;
    RunModule(GetCore(), coreContext);

    if (n == 0)
        return true;
    float* const angle = Work(kAngle);
    float* const width = Work(kWidth);
    mAngleSmoother.SetTarget(GetOwnParam(kWet).GetModulatedValue(context, kModWet) * kHalfPi);
    mAngleSmoother.RenderBlock(angle, n);
    mWidthSmoother.SetTarget(1.0f - 2.0f * GetOwnParam(kMSMix).GetModulatedValue(context, kModMSMix));
    mWidthSmoother.RenderBlock(width, n);

    float* outLeft = context.mOutputs[0];
    float* outRight = context.mOutputs[1];
    const float gain = mGain;
    const uint32_t n4 = n & ~3u;
    for (uint32_t k = 0; k < n4; k += 4)
    {
        float sine[4];
        float cosine[4];
        CephesSinCos4(angle + k, sine, cosine);
        for (uint32_t j = 0; j < 4; ++j)
        {
            const uint32_t i = k + j;
            const float wet = kWetLevel * sine[j];
            const float w = width[i];
            const float left = inLeft[i];
            const float right = inRight[i];
            outLeft[i] = gain * (cosine[j] * left + wet * (wetLeft[i] + w * wetRight[i]));
            outRight[i] = gain * (cosine[j] * right + wet * (wetRight[i] + w * wetLeft[i]));
        }
    }
    return true;
}

} // namespace Norvane::dsp
