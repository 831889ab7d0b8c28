#include "engine/effects/modulation/ChorusCore.h"

#include "engine/dsp/Module.h"
#include "engine/dsp/units/CephesSinCos.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {

constexpr int32_t kExponentialKind = 4;
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;
constexpr double kMixTime = 0.01;
constexpr double kDelayTime = 0.2;
constexpr double kFeedbackTime = 0.01;
constexpr float kCutoffSlewTime = 0.1f;
constexpr double kLfoSmoothTime = 0.01;

void PrepareInterp(SmootherInterpLPF& smoother, float sampleRate, uint32_t blockSize, double time)
{
    smoother.mTime = time;
    smoother.mSampleRate = sampleRate;
    smoother.mStepLength = 1;
    smoother.SetRampLength(blockSize);
    smoother.UpdateCoefficients();
}

void PrepareOnePole(SmootherLPF& smoother, float sampleRate, double time)
{
    smoother.mTime = time;
    smoother.mSampleRate = sampleRate;
    smoother.mStepLength = 1;
    smoother.UpdateCoefficients();
}

} // namespace

ChorusCore::ChorusCore() : mLfos{LFO{"LFO"}, LFO{"LFO"}, LFO{"LFO"}}
{
    for (LFO& lfo : mLfos)
    {
        lfo.SetNormalizedValue(IGenerator::kGateIn, 1.0f);
        lfo.SetNormalizedValue(LFO::kStereo, 0.0f);
        lfo.SetNormalizedValue(IGenerator::kControlRate, 1.0f);
    }
}

void ChorusCore::Init(float sampleRate, int blockSize, const ChorusRanges& ranges)
{
    mSampleRate = sampleRate;
    // Formed in single precision: at 48 kHz this is slightly above 48, which makes the longest
    // delay 1441 rather than 1440 samples.
    mSamplesPerMs = sampleRate * 0.001f;
    mRanges = ranges;
    mBlockSize = static_cast<uint32_t>(blockSize);

    for (LFO& lfo : mLfos)
    {
        lfo.Prepare(sampleRate, blockSize);
        lfo.ConfigureParam(IGenerator::kRateUnSynced, kExponentialKind, ranges.mFreqMinHz, ranges.mFreqMaxHz, 1.0f,
                           0.5f, false);
        lfo.SetPlainValue(LFO::kStereoSpread, 90.0f);
    }

    mLongestDelay = static_cast<int32_t>(std::ceil((ranges.mDelayMaxMs + ranges.mDepthMaxMs) * mSamplesPerMs));
    mStagger = static_cast<int32_t>(std::ceil(5.0f * mSamplesPerMs));
    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        const int32_t length = mLongestDelay + 5 + static_cast<int32_t>(v) * mStagger;
        mLines[v].Resize(length);
        mLines[kMaxVoices + v].Resize(length);
    }

    AllocateBlockBuffers(blockSize, mBufferArray, mLfoLeft, mLfoRight, mMix, mDelay, mDepth, mDry, mWet, mFeedback,
                         mSource, mSum);

    PrepareInterp(mMixSmoother, sampleRate, mBlockSize, kMixTime);
    PrepareOnePole(mDelaySmoother, sampleRate, kDelayTime);
    PrepareOnePole(mDepthSmoother, sampleRate, kDelayTime);
    PrepareOnePole(mFeedbackSmoother, sampleRate, kFeedbackTime);

    // One step per block; a sweep over the whole cut-off range takes 0.1 s.
    const auto prepareSlew = [&](SmootherSRL& slew, float span) {
        slew.mTime = kCutoffSlewTime;
        slew.mSpan = span;
        slew.mSampleRate = sampleRate;
        slew.mStepLength = mBlockSize;
        slew.UpdateCoefficients();
    };
    prepareSlew(mLowPassSlew, ranges.mLpfMaxHz - ranges.mLpfMinHz);
    prepareSlew(mHighPassSlew, ranges.mHpfMaxHz - ranges.mHpfMinHz);

    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        PrepareInterp(mLfoSmoothersLeft[v], sampleRate, mBlockSize, kLfoSmoothTime);
        PrepareInterp(mLfoSmoothersRight[v], sampleRate, mBlockSize, kLfoSmoothTime);
    }
}

void ChorusCore::Clear(bool full, const ChorusControls& controls)
{
    for (DelayLineBase<float>& line : mLines)
        line.Clear();
    std::fill(std::begin(mLowPassState), std::end(mLowPassState), 0.0f);
    std::fill(std::begin(mHighPassState), std::end(mHighPassState), 0.0f);
    for (LFO& lfo : mLfos)
        lfo.ResetModule(full);

    mMixSmoother.Reset(controls.mDryWet);
    const float delay = std::max(controls.mDelayMs * mSamplesPerMs, 2.0f);
    mDelaySmoother.Reset(delay);
    mDepthSmoother.Reset(std::min(std::max(controls.mDepthMs * mSamplesPerMs, 0.0f), delay - 2.0f));

    mLowPassSlew.Reset(controls.mLpfHz);
    mHighPassSlew.Reset(controls.mHpfHz);
    mLowPassHz = controls.mLpfHz;
    mHighPassHz = controls.mHpfHz;
    ComputeLowPass();
    ComputeHighPass();

    mFeedbackSign = controls.mFbPolarityNorm >= 0.5f ? -1.0f : 1.0f;
    mFeedbackSmoother.Reset(controls.mFeedback * mFeedbackSign);
    mGainsValid = false;
}

void ChorusCore::ComputeLowPass() noexcept
{
    const float fc = mLowPassHz;
    const float k = (2.0f * kPi * fc / std::tan(kPi * fc / mSampleRate)) * (0.15915494f / fc);
    const float norm = 1.0f / (1.0f + k);
    mLowPass.mB0 = norm;
    mLowPass.mB1 = norm;
    mLowPass.mA1 = (1.0f - k) * norm;
}

void ChorusCore::ComputeHighPass() noexcept
{
    // Bilinear transform without pre-warping: K = sr / (pi fc).
    const float k = 0.31830987f / mHighPassHz * mSampleRate;
    const float norm = 1.0f / (1.0f + k);
    mHighPass.mB0 = k * norm;
    mHighPass.mB1 = -k * norm;
    mHighPass.mA1 = (1.0f - k) * norm;
}

void ChorusCore::ApplyVoiceRates() noexcept
{
    const float rate = std::min(std::max(mRateHz, mRanges.mFreqMinHz), mRanges.mFreqMaxHz);
    for (uint32_t i = 0; i < mVoices; ++i)
    {
        mLfos[i].SetPlainValue(IGenerator::kRateUnSynced, rate);
        mLfos[i].SetPlainValue(IGenerator::kPhaseInit, static_cast<float>(i) * mInvVoices * 360.0f);
    }
}

void ChorusCore::Update(const ChorusControls& controls, uint32_t changed)
{
    if ((changed & (kChorusDelay | kChorusDepth | kChorusFreq | kChorusVoices)) != 0)
    {
        if ((changed & (kChorusDelay | kChorusDepth)) != 0)
        {
            const float delay = std::max(controls.mDelayMs * mSamplesPerMs, 2.0f);
            const float requested = controls.mDepthMs * mSamplesPerMs;
            const float depth = std::min(std::max(requested, 0.0f), delay - 2.0f);
            if ((changed & kChorusDepth) != 0 || depth != requested)
                mDepthSmoother.SetTarget(depth);
            if ((changed & kChorusDelay) != 0)
                mDelaySmoother.SetTarget(delay);
        }
        if ((changed & kChorusFreq) != 0)
            mRateHz = controls.mFreqHz;
        if ((changed & kChorusVoices) != 0)
        {
            // The flanger declares up to eight voices; the core has storage for three.
            const float voices = std::trunc(controls.mVoices);
            mVoices = voices >= 3.0f ? 3u : (voices <= 1.0f ? 1u : static_cast<uint32_t>(voices));
            mInvVoices = 1.0f / static_cast<float>(mVoices);
            mSqrtInvVoices = std::sqrt(mInvVoices);
            for (uint32_t i = 0; i < mVoices; ++i)
                mLfos[i].ResetModule(false);
        }
        ApplyVoiceRates();
    }

    if ((changed & kChorusDryWet) != 0)
        mMixSmoother.SetTarget(controls.mDryWet);
    if ((changed & kChorusFbPolarity) != 0)
        mFeedbackSign = controls.mFbPolarityNorm >= 0.5f ? -1.0f : 1.0f;
    if ((changed & kChorusStereoMode) != 0)
    {
        mStereo = controls.mStereoModeNorm > 0.5f;
        for (LFO& lfo : mLfos)
            lfo.SetNormalizedValue(LFO::kStereo, controls.mStereoModeNorm);
        mChannels = mStereo ? 2 : 1;
    }
    if ((changed & kChorusLfoShape) != 0)
    {
        const float waveform = std::trunc(controls.mLfoShape) == 1.0f ? 1.0f : 0.0f;
        for (LFO& lfo : mLfos)
            lfo.SetPlainValue(LFO::kWaveform, waveform);
    }
    if ((changed & kChorusLpfOn) != 0)
        mLowPassOn = controls.mLpfOnNorm > 0.5f;
    if ((changed & kChorusHpfOn) != 0)
        mHighPassOn = controls.mHpfOnNorm > 0.5f;
    if ((changed & kChorusLpfFc) != 0)
        mLowPassSlew.SetTarget(controls.mLpfHz);
    if ((changed & kChorusHpfFc) != 0)
        mHighPassSlew.SetTarget(controls.mHpfHz);
    for (LFO& lfo : mLfos)
    {
        if ((changed & kChorusMidiSync) != 0)
            lfo.SetNormalizedValue(IGenerator::kMidiSync, controls.mMidiSyncNorm);
        if ((changed & kChorusRateSynced) != 0)
            lfo.SetPlainValue(IGenerator::kRateSynced, controls.mRateSynced);
        if ((changed & kChorusRateSyncedType) != 0)
            lfo.SetNormalizedValue(IGenerator::kRateSyncedType, controls.mRateSyncedTypeNorm);
    }

    if (mLowPassOn)
    {
        const float cutoff = mLowPassSlew.Next();
        if (cutoff != mLowPassHz)
        {
            mLowPassHz = cutoff;
            ComputeLowPass();
        }
    }
    if (mHighPassOn)
    {
        const float cutoff = mHighPassSlew.Next();
        if (cutoff != mHighPassHz)
        {
            mHighPassHz = cutoff;
            ComputeHighPass();
        }
    }
}

void ChorusCore::Process(const ProcessContext& context, float mix, float feedback, float* gate, bool firstBlock)
{
    const uint32_t n = context.mNumSamples;

    mMixSmoother.SetTarget(mix);
    const bool mixSteady = mMixSmoother.IsSettled();
    if (!mixSteady)
        mGainsValid = false;
    mMixSmoother.RenderBlock(mMix, n);

    mFeedbackSmoother.SetTarget(feedback * mFeedbackSign);
    mFeedbackSmoother.RenderBlock(mFeedback, n);
    mDelaySmoother.RenderBlock(mDelay, n);
    mDepthSmoother.RenderBlock(mDepth, n);

    for (uint32_t i = 0; i < mVoices; ++i)
    {
        float* lfoInputs[2] = {gate, nullptr};
        float* lfoOutputs[2] = {mLfoLeft[i], mLfoRight[i]};
        ProcessContext child = context;
        child.mInputs = lfoInputs;
        child.mOutputs = lfoOutputs;
        child.mNumInputs = 2;
        child.mNumOutputs = 2;
        RunModule(mLfos[i], child);
    }
    for (uint32_t i = 0; i < mVoices; ++i)
    {
        if (firstBlock)
        {
            mLfoSmoothersLeft[i].Reset(mLfoLeft[i][0]);
            mLfoSmoothersRight[i].Reset(mLfoRight[i][0]);
        }
        mLfoSmoothersLeft[i].SetTarget(mLfoLeft[i][0]);
        mLfoSmoothersLeft[i].RenderBlock(mLfoLeft[i], n);
        mLfoSmoothersRight[i].SetTarget(mLfoRight[i][0]);
        mLfoSmoothersRight[i].RenderBlock(mLfoRight[i], n);
    }

    if (!(mixSteady && mGainsValid))
    {
        const uint32_t n4 = n & ~3u;
        for (uint32_t k = 0; k < n4; ++k)
            CephesSinCos(kHalfPi * mMix[k], mWet[k], mDry[k]);
        mGainsValid = mixSteady;
    }

    const float* inLeft = context.mInputs[0];
    const float* inRight = context.mNumInputs > 1 ? context.mInputs[1] : nullptr;
    float* outLeft = context.mOutputs[0];
    float* outRight = context.mNumOutputs > 1 ? context.mOutputs[1] : nullptr;

    // The passes below run line by line over the block. Each line's reads and writes keep their
    // sample order, the voices' terms are summed in voice order, and every input is read before
    // an output is written, so the result is that of running sample by sample.
    if (n == 0)
        return;
    // A depth that reaches the delay is pulled below it; the first voice of each sample used to
    // do this, with the same effect.
    for (uint32_t k = 0; k < n; ++k)
        if (!(mDelay[k] > mDepth[k]))
            mDepth[k] = mDelay[k] - 1.0f;
    for (uint32_t k = 0; k < n; ++k)
    {
        const float xl = inLeft[k];
        const float xr = inRight != nullptr ? inRight[k] : xl;
        mSource[0][k] = !mStereo && inRight != nullptr ? (xl + xr) * 0.5f : xl;
        mSource[1][k] = xr;
    }
    using VoiceRunner = void (ChorusCore::*)(uint32_t, uint32_t, uint32_t) noexcept;
    constexpr VoiceRunner kRunners[2][2] = {{&ChorusCore::RunVoice<false, false>, &ChorusCore::RunVoice<false, true>},
                                            {&ChorusCore::RunVoice<true, false>, &ChorusCore::RunVoice<true, true>}};
    const VoiceRunner runVoice = kRunners[mLowPassOn ? 1 : 0][mHighPassOn ? 1 : 0];
    for (uint32_t c = 0; c < mChannels; ++c)
    {
        std::fill(mSum[c], mSum[c] + n, 0.0f);
        for (uint32_t v = 0; v < mVoices; ++v)
            (this->*runVoice)(c, v, n);
    }
    for (uint32_t k = 0; k < n; ++k)
        outLeft[k] = mSum[0][k];
    if (outRight != nullptr)
    {
        const float* right = mStereo ? mSum[1] : mSum[0];
        for (uint32_t k = 0; k < n; ++k)
            outRight[k] = right[k];
    }
}

template <bool LowPass, bool HighPass>
void ChorusCore::RunVoice(uint32_t channel, uint32_t voice, uint32_t n) noexcept
{
    const uint32_t l = kMaxVoices * channel + voice;
    Norvane::effects::LineAccess<DelayLineBase<float>>& lineAccess = mLines[l];
    Norvane::effects::LocalRing line = Norvane::effects::LocalRing::Of(lineAccess);
    float allpassState = lineAccess.GetAllpassState();
    const float* const lfo = channel == 0 ? mLfoLeft[voice] : mLfoRight[voice];
    const float* const source = mSource[channel];
    float* const sum = mSum[channel];
    const float offset = static_cast<float>(voice) * static_cast<float>(mStagger);
    const OnePole lowPass = mLowPass;
    const OnePole highPass = mHighPass;
    float lowState = mLowPassState[l];
    float highState = mHighPassState[l];
    const float invVoices = mInvVoices;
    const float sqrtInvVoices = mSqrtInvVoices;
    for (uint32_t k = 0; k < n; ++k)
    {
        const float s = source[k];
        const float d = lfo[k] * mDepth[k] + mDelay[k] + offset;
        const float whole = std::floor(d);
        float y;
        if (whole < 1.0f)
            y = s;
        else
            y = line.ReadAllpass(static_cast<int32_t>(whole), d - whole, allpassState);
        if constexpr (LowPass)
        {
            const float out = lowPass.mB0 * y + lowState;
            lowState = lowPass.mB1 * y - lowPass.mA1 * out;
            y = out;
        }
        if constexpr (HighPass)
        {
            const float out = highPass.mB0 * y + highState;
            highState = highPass.mB1 * y - highPass.mA1 * out;
            y = out;
        }
        sum[k] += s * mDry[k] * invVoices + y * mWet[k] * sqrtInvVoices;
        line.Write(s - y * mFeedback[k]);
    }
    mLowPassState[l] = lowState;
    mHighPassState[l] = highState;
    line.StoreTo(lineAccess);
    lineAccess.SetAllpassState(allpassState);
}

} // namespace Norvane::dsp
