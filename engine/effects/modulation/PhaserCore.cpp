#include "engine/effects/modulation/PhaserCore.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

namespace Norvane::dsp {

namespace {

constexpr float kTwoPi = 6.28318531f;

/// The per-block values the two chains read sample by sample.
struct ChainBlock
{
    const float* mInLeft;
    const float* mInRight;
    float* mOutLeft;
    float* mOutRight;
    const float* mCoefficientLeft;
    const float* mCoefficientRight;
    const float* mFeedback;
    const float* mGain;
    const float* mChainGain;
    const float* mNormalizer;
    uint32_t mNumSamples;
};

/// Runs both channels' chains of Poles sections together, the left channel in lane 0 and the right
/// in lane 1 of one SSE register (lanes 2 and 3 carry zeros). The chain of one sample is a serial
/// dependency from section to section, so two channels side by side cost about what one did; the
/// section states stay in registers through the block. Every lane computes the scalar expressions
/// in their order, so the outputs are the same bits as channel by channel.
template <uint32_t Poles>
void RunChains(const ChainBlock& block, float* previousInput, float (*previousOutput)[PhaserCore::kMaxPoles]) noexcept
{
    const auto pair = [](float left, float right) { return _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right)); };
    __m128 state[Poles];
    for (uint32_t j = 0; j < Poles; ++j)
        state[j] = pair(previousOutput[0][j], previousOutput[1][j]);
    __m128 chainInput = pair(previousInput[0], previousInput[1]);

    for (uint32_t k = 0; k < block.mNumSamples; ++k)
    {
        const __m128 a = pair(block.mCoefficientLeft[k], block.mCoefficientRight[k]);
        const __m128 x = pair(block.mInLeft[k], block.mInRight[k]);
        const __m128 u = _mm_add_ps(x, _mm_mul_ps(_mm_set1_ps(block.mFeedback[k]), state[Poles - 1]));
        // Section j's previous input is section j-1's previous output (the first's is kept apart).
        __m128 stageIn = u;
        __m128 previousIn = chainInput;
        for (uint32_t j = 0; j < Poles; ++j)
        {
            const __m128 y = _mm_sub_ps(previousIn, _mm_mul_ps(a, _mm_sub_ps(stageIn, state[j])));
            previousIn = state[j];
            state[j] = y;
            stageIn = y;
        }
        chainInput = u;
        const __m128 wetGain = _mm_set1_ps(block.mGain[k] * block.mChainGain[k]);
        const __m128 out = _mm_mul_ps(_mm_add_ps(x, _mm_mul_ps(wetGain, stageIn)), _mm_set1_ps(block.mNormalizer[k]));
        _mm_store_ss(block.mOutLeft + k, out);
        _mm_store_ss(block.mOutRight + k, _mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
    }

    for (uint32_t j = 0; j < Poles; ++j)
    {
        _mm_store_ss(&previousOutput[0][j], state[j]);
        _mm_store_ss(&previousOutput[1][j], _mm_shuffle_ps(state[j], state[j], _MM_SHUFFLE(1, 1, 1, 1)));
    }
    _mm_store_ss(&previousInput[0], chainInput);
    _mm_store_ss(&previousInput[1], _mm_shuffle_ps(chainInput, chainInput, _MM_SHUFFLE(1, 1, 1, 1)));
}

using ChainRunner = void (*)(const ChainBlock&, float*, float (*)[PhaserCore::kMaxPoles]) noexcept;

template <std::size_t... I>
constexpr auto MakeChainRunners(std::index_sequence<I...>)
{
    return std::array<ChainRunner, sizeof...(I)>{&RunChains<static_cast<uint32_t>(I + 1)>...};
}

/// Runner for 1 .. kMaxPoles sections, at index poles - 1.
constexpr auto kChainRunners = MakeChainRunners(std::make_index_sequence<PhaserCore::kMaxPoles>{});

} // namespace

const float PhaserCore::kFeedbackGainCurve[kCurvePoints] = {
    1.05925f, 1.05844f, 1.05763f, 1.05682f, 1.05601f, 1.0552f,  1.05439f, 1.05358f, 1.05277f, 1.05196f, 1.05115f,
    1.05035f, 1.04954f, 1.04874f, 1.04793f, 1.04713f, 1.04633f, 1.04552f, 1.04472f, 1.04392f, 1.04312f, 1.04232f,
    1.04152f, 1.04072f, 1.03992f, 1.03912f, 1.03648f, 1.03384f, 1.03121f, 1.02858f, 1.02597f, 1.02336f, 1.02075f,
    1.01815f, 1.01556f, 1.01298f, 1.0104f,  1.00783f, 1.00526f, 1.00271f, 1.00015f, 0.99761f, 0.99507f, 0.99254f,
    0.99001f, 0.98749f, 0.98498f, 0.98247f, 0.97997f, 0.97748f, 0.97499f, 0.96924f, 0.96353f, 0.95786f, 0.95221f,
    0.9466f,  0.94102f, 0.93548f, 0.92997f, 0.92449f, 0.91904f, 0.91271f, 0.90643f, 0.90019f, 0.89399f, 0.88784f,
    0.88173f, 0.87566f, 0.86963f, 0.86364f, 0.8577f,  0.84853f, 0.83946f, 0.83049f, 0.82161f, 0.81283f, 0.80291f,
    0.79311f, 0.78343f, 0.77387f, 0.76442f, 0.75278f, 0.74131f, 0.72778f, 0.71231f, 0.69716f, 0.68444f, 0.67194f,
    0.65564f, 0.63582f, 0.6166f,  0.59452f, 0.57324f, 0.54639f, 0.52079f, 0.49166f, 0.45709f, 0.41687f, 0.36308f,
    0.2873f,  0.2873f};

void PhaserCore::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    mTwiceSampleRate = 2.0f * sampleRate;
    AllocateBlockBuffers(blockSize, mBufferArray, mFeedback, mChainGain, mGain, mNormalizer, mCoefficients);
    for (SmootherSRL& slew : mCoefficientSlew)
    {
        slew.mTime = 0.01f;
        slew.mSpan = 1.0f;
        slew.mSampleRate = sampleRate;
        slew.mStepLength = 1;
        slew.UpdateCoefficients();
    }
    for (SmootherInterpLPF* smoother : {&mFeedbackSmoother, &mGainSmoother})
    {
        smoother->mTime = 0.01;
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->SetRampLength(static_cast<uint32_t>(blockSize));
        smoother->UpdateCoefficients();
    }
}

void PhaserCore::Clear(float feedback, float gain, float freqHz)
{
    mFeedbackSmoother.Reset(feedback);
    mGainSmoother.Reset(gain);
    SetStaticFrequency(freqHz);
    for (SmootherSRL& slew : mCoefficientSlew)
        slew.Reset(mStaticCoefficient);
    ClearChains();
}

void PhaserCore::ClearChains() noexcept
{
    for (Chain& chain : mChains)
        chain = Chain{};
}

float PhaserCore::CoefficientFor(float freqHz) const noexcept
{
    const float w = kTwoPi * freqHz;
    return (mTwiceSampleRate - w) / (mTwiceSampleRate + w);
}

void PhaserCore::SetStaticFrequency(float freqHz) noexcept
{
    mStaticCoefficient = CoefficientFor(freqHz);
}

void PhaserCore::SetPoles(uint32_t poles) noexcept
{
    mPoles = std::min(std::max(poles, 1u), kMaxPoles);
    ClearChains();
}

float PhaserCore::FeedbackGain(float feedback) noexcept
{
    const float x = 100.0f * feedback;
    // The last interval ends at point 100; feedback never exceeds 0.99, the clamp only guards it.
    const float whole = std::min(std::max(std::trunc(x), 0.0f), static_cast<float>(kCurvePoints - 2));
    const auto i = static_cast<uint32_t>(whole);
    return kFeedbackGainCurve[i] + (kFeedbackGainCurve[i + 1] - kFeedbackGainCurve[i]) * (x - whole);
}

void PhaserCore::Process(const ProcessContext& context, float gain, float feedback, float coefficientLeft,
                         float coefficientRight)
{
    const uint32_t n = context.mNumSamples;
    mGainSmoother.SetTarget(gain);
    mGainSmoother.RenderBlock(mGain, n);
    const uint32_t n4 = n & ~3u;
    for (uint32_t k = 0; k < n4; ++k)
        mNormalizer[k] = 1.0f / (1.0f + mGain[k]);
    mFeedbackSmoother.SetTarget(feedback);
    mFeedbackSmoother.RenderBlock(mFeedback, n);
    for (uint32_t k = 0; k < n; ++k)
        mChainGain[k] = FeedbackGain(mFeedback[k]);

    const float targets[2] = {coefficientLeft, coefficientRight};
    for (uint32_t c = 0; c < 2; ++c)
    {
        mCoefficientSlew[c].SetTarget(targets[c]);
        mCoefficientSlew[c].RenderBlock(mCoefficients[c], n);
    }

    float previousInput[2] = {mChains[0].mPreviousInput, mChains[1].mPreviousInput};
    float previousOutput[2][kMaxPoles];
    for (uint32_t c = 0; c < 2; ++c)
        std::copy(std::begin(mChains[c].mPreviousOutput), std::end(mChains[c].mPreviousOutput), previousOutput[c]);
    const ChainBlock block{context.mInputs[0], context.mInputs[1], context.mOutputs[0], context.mOutputs[1],
                           mCoefficients[0],   mCoefficients[1],   mFeedback,          mGain,
                           mChainGain,         mNormalizer,        n};
    kChainRunners[mPoles - 1](block, previousInput, previousOutput);
    for (uint32_t c = 0; c < 2; ++c)
    {
        mChains[c].mPreviousInput = previousInput[c];
        std::copy(std::begin(previousOutput[c]), std::end(previousOutput[c]), mChains[c].mPreviousOutput);
    }
}

} // namespace Norvane::dsp
