#include "engine/dsp/units/SuperUnison.h"

#include "engine/dsp/units/CephesSinCos.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

constexpr float kLeftRateFactor[SuperUnison::kMaxVoices] = {1.0f,    1.084f,  0.908f,  1.323f,
                                                            0.7212f, 1.5735f, 0.6065f, 1.82399f};
constexpr float kRightRateFactor[SuperUnison::kMaxVoices] = {1.0f,    0.919f,  1.086f,  0.75837f,
                                                             1.38612f, 0.6352f, 1.6492f, 0.51203f};
// The right channel's LFOs run slightly faster so that the two channels never lock together.
constexpr float kRightRateOffset = 1.0404041f;
constexpr float kInverseQ = 1.4142135f;  // Butterworth
constexpr float kLowPassCeiling = 0.495f;
constexpr float kHalfPi = 1.5707964f;

constexpr float kTapSmootherTime = 0.01f;
constexpr double kDepthSmootherTime = 0.2;
constexpr float kCutoffSmootherTime = 0.05f;
constexpr float kCrossfadeTime = 0.002f;

float ClampUnit(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

std::vector<ModuleParam> MakeOwnParams()
{
    std::vector<ModuleParam> params;
    params.reserve(SuperUnison::kNumOwnParams);
    params.push_back(ModuleParam::InitStepped("Voices", 8, 1.0f, 1.0f));
    params.emplace_back("Detune", 1, 2.0f, 30.0f, 0.0f);
    params.emplace_back("Rate", 4, 0.0f, 1.0f, 2.15f);
    params.emplace_back("Wet", 1, 0.0f, 1.0f, 0.0f);
    params.emplace_back("HPFCutoff", 4, 10.0f, 2000.0f, 3.0f);
    params.emplace_back("LPFCutoff", 4, 250.0f, 20000.0f, 3.0f);
    params.push_back(ModuleParam::InitStepped("ResetLFO", 2, 0.0f, 1.0f));
    return params;
}

uint32_t SeedFromClock() noexcept
{
    // The clock in 100 ns units, divided down to microseconds.
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const uint32_t seed = static_cast<uint32_t>(ticks / 10);
    return seed != 0 ? seed : 1u;  // xorshift would stay at 0 forever
}

} // namespace

SuperUnison::SuperUnison(std::string name)
    : ModuleContainer<StereoEnhancer>(std::move(name), 8, 2, ChildNames{"MidSideMixer"}, MakeOwnParams())
{
    mRandomState = SeedFromClock();

    SetPlainValue(kNumChildParams + kVoices, 5.0f);
    SetPlainValue(kNumChildParams + kDetune, 10.0f);
    SetPlainValue(kNumChildParams + kRate, 0.6f);
    SetPlainValue(kNumChildParams + kWet, 0.5f);
    SetPlainValue(kNumChildParams + kHpfCutoff, 250.0f);
    SetPlainValue(kNumChildParams + kLpfCutoff, 20000.0f);

    // g(n) = 10^(0.75 log10(sqrt(1/n))) = n^-0.375: uncorrelated taps add in power, the sum is
    // brought back a little above equal power.
    for (uint32_t n = 1; n <= kMaxVoices; ++n)
        mLevelTable[n - 1] = static_cast<float>(std::pow(10.0, 0.75 * std::log10(std::sqrt(1.0 / n))));

    mRateMin = 0.5f * mParams[kRate].mMin;
    mRateMax = 2.0f * mParams[kRate].mMax;
    mMaxDepthMs = mParams[kDetune].mMax;

    for (auto& channel : mTapSmoother)
        for (SmootherInterpLPF& smoother : channel)
            smoother.mTime = kTapSmootherTime;
    mDepthSmoother.mTime = kDepthSmootherTime;
    mWetSmoother.mTime = kTapSmootherTime;
    mHighPassSmoother.mTime = kCutoffSmootherTime;
    mHighPassSmoother.mSpan = 1.0f;
    mLowPassSmoother.mTime = kCutoffSmootherTime;
    mCrossfadeSmoother.mTime = kCrossfadeTime;
    mCrossfadeSmoother.mSpan = 1.0f;
}

void SuperUnison::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    mBlockDuration = static_cast<float>(blockSize) / sampleRate;
    mRadiansPerHz = static_cast<float>(2.0 * 3.14159265358979323846 / sampleRate);

    std::array<float*, kNumScratchBuffers> slices{};
    AllocateBlockBuffers(blockSize, mScratch, slices);
    mSliceLength = static_cast<std::size_t>(BlockSliceLength(blockSize));
    mLastBlockLength = static_cast<uint32_t>(blockSize);

    const uint32_t rampLength = static_cast<uint32_t>(std::max(blockSize, 1));
    for (auto& channel : mTapSmoother)
    {
        for (SmootherInterpLPF& smoother : channel)
        {
            smoother.mSampleRate = sampleRate;
            smoother.mStepLength = 1;
            smoother.SetRampLength(rampLength);
            smoother.UpdateCoefficients();
        }
    }
    mWetSmoother.mSampleRate = sampleRate;
    mWetSmoother.mStepLength = 1;
    mWetSmoother.SetRampLength(rampLength);
    mWetSmoother.UpdateCoefficients();
    mDepthSmoother.mSampleRate = sampleRate;
    mDepthSmoother.mStepLength = 1;
    mDepthSmoother.UpdateCoefficients();
    mHighPassSmoother.mSampleRate = sampleRate;
    mHighPassSmoother.mStepLength = rampLength;
    mHighPassSmoother.UpdateCoefficients();
    mLowPassSmoother.mSampleRate = sampleRate;
    mLowPassSmoother.mStepLength = rampLength;
    mLowPassSmoother.UpdateCoefficients();
    mCrossfadeSmoother.mSampleRate = sampleRate;
    mCrossfadeSmoother.mStepLength = 1;
    mCrossfadeSmoother.UpdateCoefficients();

    // The deepest sweep plus a margin for the interpolation's second point. Computed as
    // ms x rate / 1000 so that whole-millisecond lengths at integer rates come out exact.
    const int32_t length =
        static_cast<int32_t>(std::ceil(static_cast<double>(mMaxDepthMs) * sampleRate / 1000.0)) + 5;
    for (DelayLineBase<float>& line : mDelayLine)
        line.Resize(length);

    DesignHighPass();
    DesignLowPass();
}

float SuperUnison::NextRandom() noexcept
{
    mRandomState ^= mRandomState << 13;
    mRandomState ^= mRandomState >> 17;
    mRandomState ^= mRandomState << 5;
    return static_cast<float>(mRandomState * 2.3283064365386963e-10);
}

void SuperUnison::Reset(bool)
{
    for (uint32_t channel = 0; channel < 2; ++channel)
        for (uint32_t tap = 0; tap < kMaxVoices; ++tap)
            mInitialPhase[Lane(channel, tap)] = NextRandom();
    mPhase = mInitialPhase;
    for (DelayLineBase<float>& line : mDelayLine)
        line.Clear();
    for (BiquadState& state : mHighPassState)
        state.Clear();
    for (BiquadState& state : mLowPassState)
        state.Clear();
    mCrossfadeActive = false;
}

void SuperUnison::UpdateLfoRates() noexcept
{
    // Increments in cycles per block: the LFOs advance once per block.
    for (uint32_t tap = 0; tap < mVoiceCount; ++tap)
    {
        mIncrement[Lane(0, tap)] =
            std::clamp(kLeftRateFactor[tap] * mBaseRateLeft, mRateMin, mRateMax) * mBlockDuration;
        mIncrement[Lane(1, tap)] =
            std::clamp(kRightRateFactor[tap] * mBaseRateRight, mRateMin, mRateMax) * mBlockDuration;
    }
}

// Audio-EQ-cookbook second-order sections.
void SuperUnison::DesignHighPass() noexcept
{
    const float w = mHighPassHz * mRadiansPerHz;
    const float s = std::sin(w);
    const float c = std::cos(w);
    const float alpha = s * 0.5f * kInverseQ;
    const float k = 1.0f / (1.0f + alpha);
    mHighPass.mB0 = (1.0f + c) * 0.5f * k;
    mHighPass.mB1 = -(1.0f + c) * k;
    mHighPass.mB2 = mHighPass.mB0;
    mHighPass.mA1 = -2.0f * c * k;
    mHighPass.mA2 = (1.0f - alpha) * k;
}

void SuperUnison::DesignLowPass() noexcept
{
    const float w = std::min(mLowPassHz, kLowPassCeiling * mSampleRate) * mRadiansPerHz;
    const float s = std::sin(w);
    const float c = std::cos(w);
    const float alpha = s * 0.5f * kInverseQ;
    const float k = 1.0f / (1.0f + alpha);
    mLowPass.mB0 = (1.0f - c) * 0.5f * k;
    mLowPass.mB1 = (1.0f - c) * k;
    mLowPass.mB2 = mLowPass.mB0;
    mLowPass.mA1 = -2.0f * c * k;
    mLowPass.mA2 = (1.0f - alpha) * k;
}

float SuperUnison::ModulatedNormalized(const ProcessContext& context, OwnParam param, uint32_t input) noexcept
{
    float value = mParams[param].GetNormalized();
    if (ModuleParam::IsInputModulated(context, input))
        value += context.mInputs[input][0];
    return ClampUnit(value);
}

bool SuperUnison::UpdateParameters(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;

    if (IsOwnParamChanged(kVoices))
    {
        mVoiceCount = std::clamp(static_cast<uint32_t>(mParams[kVoices].GetPlain()), 1u, kMaxVoices);
        mGroupCount = mVoiceCount / 2 + mVoiceCount % 2;
        UpdateLfoRates();
        mLevelGain = mLevelTable[mVoiceCount - 1];
    }

    const float rate = mParams[kRate].GetModulatedValue(context, 5);
    if (rate != mLastRate)
    {
        mLastRate = rate;
        mBaseRateLeft = rate;
        mBaseRateRight = rate * kRightRateOffset;
        UpdateLfoRates();
    }

    const float lowPassTarget = ModulatedNormalized(context, kLpfCutoff, 7);
    const float highPassTarget = ModulatedNormalized(context, kHpfCutoff, 6);
    if (mFirstBlock)
    {
        mLowPassSmoother.Reset(lowPassTarget);
        mHighPassSmoother.Reset(highPassTarget);
    }
    else
    {
        mLowPassSmoother.SetTarget(lowPassTarget);
        mHighPassSmoother.SetTarget(highPassTarget);
    }

    const float highPassHz = mParams[kHpfCutoff].NormalizedToPlain(mHighPassSmoother.Next());
    if (highPassHz != mHighPassHz || mFirstBlock)
    {
        mHighPassHz = highPassHz;
        DesignHighPass();
    }
    const float lowPassHz = mParams[kLpfCutoff].NormalizedToPlain(mLowPassSmoother.Next());
    if (lowPassHz != mLowPassHz || mFirstBlock)
    {
        mLowPassHz = lowPassHz;
        DesignLowPass();
    }

    const float depth = mParams[kDetune].GetModulatedValue(context, 3) * mSampleRate * 0.001f;
    if (mFirstBlock)
        mDepthSmoother.Reset(depth);
    else
        mDepthSmoother.SetTarget(depth);

    const float wet = mParams[kWet].GetModulatedValue(context, 2);
    if (mFirstBlock)
        mWetSmoother.Reset(wet);
    else if (wet != mWetSmoother.GetTarget())
        mWetSmoother.SetTarget(wet);

    mWetSmoother.RenderBlock(Scratch(kWetBuffer), n);
    mDepthSmoother.RenderBlock(Scratch(kDepthBuffer), n);
    return true;
}

bool SuperUnison::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    float* tapSum[2] = {Scratch(kTapSumBuffers), Scratch(kTapSumBuffers + 1)};
    std::fill(tapSum[0], tapSum[0] + n, 0.0f);
    std::fill(tapSum[1], tapSum[1] + n, 0.0f);

    // Block-rate triangle LFOs, 0..1; groups beyond the tap count keep their phases.
    for (uint32_t lane = 0; lane < 4 * mGroupCount; ++lane)
    {
        float& phase = mPhase[lane];
        if (phase > 1.0f)
            phase -= 1.0f;
        mTriangle[lane] = phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
        phase += mIncrement[lane];
    }

    const float* depth = Scratch(kDepthBuffer);
    if (mFirstBlock || mRetriggerPending)
    {
        for (uint32_t channel = 0; channel < 2; ++channel)
            for (uint32_t tap = 0; tap < mVoiceCount; ++tap)
                mTapSmoother[channel][tap].Reset(mTriangle[Lane(channel, tap)]);
        if (mRetriggerPending)
        {
            mCrossfadeSmoother.Reset(0.0f);
            mCrossfadeSmoother.SetTarget(1.0f);
            mCrossfadeActive = true;
            const uint32_t last = (mLastBlockLength > 0 ? mLastBlockLength : n) - 1;
            for (uint32_t channel = 0; channel < 2; ++channel)
            {
                for (uint32_t tap = 0; tap < mVoiceCount; ++tap)
                {
                    const float p = std::max(1.0f, TapLfo(channel, tap)[last] * depth[0]);
                    const float whole = std::floor(p);
                    mFrozenTap[channel][tap] = FrozenTap{static_cast<int32_t>(whole), p - whole};
                }
            }
            mRetriggerPending = false;
        }
    }

    const float* crossfade = Scratch(kCrossfadeBuffer);
    if (mCrossfadeActive)
        mCrossfadeSmoother.RenderBlock(Scratch(kCrossfadeBuffer), n);

    for (uint32_t channel = 0; channel < 2; ++channel)
    {
        for (uint32_t tap = 0; tap < mVoiceCount; ++tap)
        {
            SmootherInterpLPF& smoother = mTapSmoother[channel][tap];
            const float triangle = mTriangle[Lane(channel, tap)];
            if (triangle != smoother.GetTarget())
                smoother.SetTarget(triangle);
            smoother.RenderBlock(TapLfo(channel, tap), n);
        }
    }

    for (uint32_t channel = 0; channel < 2; ++channel)
    {
        const float* input = context.mInputs[channel];
        float* sum = tapSum[channel];
        DelayLineBase<float>& line = mDelayLine[channel];
        const float* tapLfo[kMaxVoices];
        for (uint32_t tap = 0; tap < mVoiceCount; ++tap)
            tapLfo[tap] = TapLfo(channel, tap);
        for (uint32_t i = 0; i < n; ++i)
        {
            const float highPassed = mHighPassState[channel].Process(mHighPass, input[i]);
            float acc = sum[i];
            for (uint32_t tap = 0; tap < mVoiceCount; ++tap)
            {
                // Never closer than one sample: the current input is written after the reads.
                const float p = std::max(1.0f, tapLfo[tap][i] * depth[i]);
                const float whole = std::floor(p);
                float t = line.ReadLinear(static_cast<int32_t>(whole), p - whole);
                if (mCrossfadeActive)
                {
                    const FrozenTap& frozen = mFrozenTap[channel][tap];
                    const float old = line.ReadLinear(frozen.mDelay, frozen.mFraction);
                    const float r = crossfade[i];
                    t = old * (1.0f - r) + t * r;
                }
                acc += t;
            }
            const float lowPassed = mLowPassState[channel].Process(mLowPass, acc);
            line.Write(highPassed);
            sum[i] = lowPassed * mLevelGain;
        }
    }

    if (mCrossfadeActive && mCrossfadeSmoother.IsSettled())
        mCrossfadeActive = false;
    mLastBlockLength = n;

    // The width stage works in place on the tap sums, so the dry input stays readable even when
    // the outputs are the input buffers.
    ProcessContext childContext = context;
    float* childInputs[3] = {tapSum[0], tapSum[1], context.mNumInputs > 4 ? context.mInputs[4] : nullptr};
    float* childOutputs[2] = {tapSum[0], tapSum[1]};
    childContext.mInputs = childInputs;
    childContext.mNumInputs = 3;
    childContext.mOutputs = childOutputs;
    childContext.mNumOutputs = 2;
    RunModule(GetChild<0>(), childContext);

    // Equal-power dry/wet: cos and sin of wet x pi/2; at "Wet" 0 the dry input passes exactly.
    const float* wet = Scratch(kWetBuffer);
    for (uint32_t channel = 0; channel < 2; ++channel)
    {
        const float* dry = context.mInputs[channel];
        const float* widened = tapSum[channel];
        float* out = context.mOutputs[channel];
        for (uint32_t k = 0; k < n; k += 4)
        {
            float theta[4];
            float sine[4];
            float cosine[4];
            for (uint32_t j = 0; j < 4; ++j)
                theta[j] = wet[k + j] * kHalfPi;
            CephesSinCos4(theta, sine, cosine);
            for (uint32_t j = 0; j < 4; ++j)
                out[k + j] = cosine[j] * dry[k + j] + sine[j] * widened[k + j];
        }
    }
    return true;
}

void SuperUnison::RetriggerLfos()
{
    if (mParams[kResetLfo].GetNormalized() <= 0.5f)
        return;
    mVoiceCount = std::clamp(static_cast<uint32_t>(mParams[kVoices].GetPlain()), 1u, kMaxVoices);
    for (uint32_t tap = 0; tap < mVoiceCount; ++tap)
    {
        mPhase[Lane(0, tap)] = 0.0f;
        mPhase[Lane(1, tap)] = 0.0f;
    }
    mRetriggerPending = true;
}

} // namespace Norvane::dsp
