#include "engine/effects/reverb/Reverb.h"

#include "engine/dsp/units/CephesSinCos.h"
#include "engine/effects/common/SinCosFour.h"
#include "engine/effects/common/EffectParams.h"

#include <emmintrin.h>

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

    // Both channels' filters side by side, left in lane 0 and right in lane 1, each lane with the
    // scalar operations in their order.
    {
        const FirstOrder lp = mLowPass;
        const FirstOrder hp = mHighPass;
        const __m128 lpB0 = _mm_set1_ps(lp.mB0);
        const __m128 lpB1 = _mm_set1_ps(lp.mB1);
        const __m128 lpA1 = _mm_set1_ps(lp.mA1);
        const __m128 hpB0 = _mm_set1_ps(hp.mB0);
        const __m128 hpB1 = _mm_set1_ps(hp.mB1);
        const __m128 hpA1 = _mm_set1_ps(hp.mA1);
        const __m128 half = _mm_set1_ps(0.5f);
        const auto pair = [](float left, float right) { return _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right)); };
        __m128 lowState = pair(mLowPassState[0], mLowPassState[1]);
        __m128 highState = pair(mHighPassState[0], mHighPassState[1]);
        for (uint32_t k = 0; k < n; ++k)
        {
            const __m128 x = pair(inLeft[k], inRight[k]);
            const __m128 low = _mm_add_ps(_mm_mul_ps(lpB0, x), lowState);
            lowState = _mm_sub_ps(_mm_mul_ps(lpB1, x), _mm_mul_ps(lpA1, low));
            const __m128 high = _mm_add_ps(_mm_mul_ps(hpB0, low), highState);
            highState = _mm_sub_ps(_mm_mul_ps(hpB1, low), _mm_mul_ps(hpA1, high));
            const __m128 sum = _mm_add_ss(high, _mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 1, 1, 1)));
            _mm_store_ss(mono + k, _mm_mul_ss(sum, half));
        }
        const auto store = [](__m128 v, float (&to)[2]) {
            _mm_store_ss(&to[0], v);
            _mm_store_ss(&to[1], _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
        };
        store(lowState, mLowPassState);
        store(highState, mHighPassState);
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
    // A standing angle has one sine and cosine for the whole block.
    const bool angleSteady = std::all_of(angle, angle + n4, [first = angle[0]](float a) { return a == first; });
    float steadySine[4] = {};
    float steadyCosine[4] = {};
    if (angleSteady)
    {
        CephesSinCos(angle[0], steadySine[0], steadyCosine[0]);
        std::fill(steadySine + 1, steadySine + 4, steadySine[0]);
        std::fill(steadyCosine + 1, steadyCosine + 4, steadyCosine[0]);
    }
    const __m128 gainVector = _mm_set1_ps(gain);
    const __m128 wetLevel = _mm_set1_ps(kWetLevel);
    for (uint32_t k = 0; k < n4; k += 4)
    {
        __m128 s = _mm_loadu_ps(steadySine);
        __m128 c = _mm_loadu_ps(steadyCosine);
        if (!angleSteady)
            Norvane::effects::SinCosFour(_mm_loadu_ps(angle + k), s, c);
        const __m128 wet = _mm_mul_ps(wetLevel, s);
        const __m128 w = _mm_loadu_ps(width + k);
        const __m128 left = _mm_loadu_ps(inLeft + k);
        const __m128 right = _mm_loadu_ps(inRight + k);
        const __m128 reverbLeft = _mm_loadu_ps(wetLeft + k);
        const __m128 reverbRight = _mm_loadu_ps(wetRight + k);
        const __m128 mixedLeft = _mm_add_ps(_mm_mul_ps(c, left), _mm_mul_ps(wet, _mm_add_ps(reverbLeft, _mm_mul_ps(w, reverbRight))));
        const __m128 mixedRight = _mm_add_ps(_mm_mul_ps(c, right), _mm_mul_ps(wet, _mm_add_ps(reverbRight, _mm_mul_ps(w, reverbLeft))));
        _mm_storeu_ps(outLeft + k, _mm_mul_ps(gainVector, mixedLeft));
        _mm_storeu_ps(outRight + k, _mm_mul_ps(gainVector, mixedRight));
    }
    return true;
}

} // namespace Norvane::dsp
