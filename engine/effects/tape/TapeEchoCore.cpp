#include "engine/effects/tape/TapeEchoCore.h"

#include "engine/dsp/ProcessContext.h"
#include "engine/effects/delay/StereoDelayCore.h"
#include "engine/effects/tape/CookbookBiquad.h"
#include "engine/effects/tape/TapeHeadLoss.h"
#include "engine/tables/TempoSyncTables.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {

constexpr double kSpeedUpBaseTime = 10.0;    // seconds; Init uses a fifth (2 s, lengthening)
constexpr double kSpeedDownBaseTime = 5.0;   // seconds; Init uses a fifth (1 s, shortening)
constexpr float kFeedbackScale = 0.915f;
constexpr float kTwoPi = 6.2831855f;

void ConfigureSmoother(SmootherInterpLPF& smoother, double time, float sampleRate, uint32_t blockSize)
{
    smoother.mTime = time;
    smoother.mSampleRate = sampleRate;
    smoother.mStepLength = 1;
    smoother.UpdateCoefficients();
    smoother.SetRampLength(blockSize);
}

void ConfigureLimiter(SmootherSRL& limiter, float span, float sampleRate, uint32_t blockSize)
{
    limiter.mTime = 0.004f;
    limiter.mSpan = span;
    limiter.mSampleRate = sampleRate;
    limiter.mStepLength = blockSize;
    limiter.UpdateCoefficients();
}

/// Jump on the first block, a new ramp afterwards.
void JumpOrAim(SmootherInterpLPF& smoother, float value, bool jump)
{
    if (jump)
        smoother.Reset(value);
    else
        smoother.SetTarget(value);
}

/// Cubic soft saturation, the [3/2] Pade form of tanh, clamped to the unit range.
float Saturate(float raw) noexcept
{
    const float v = 1.08f * raw;
    const float v2 = v * v;
    return std::clamp(v * (v2 + 27.0f) / (9.0f * v2 + 27.0f), -1.0f, 1.0f);
}

} // namespace

TapeEchoCore::TapeEchoCore() : mSyncTable(*DelaySyncTimes), mFollower("EnvFollower")
{
    SpaceEchoSmootherLPFDouble up;
    up.mTime = std::max(kSpeedUpBaseTime, 1e-12);
    SpaceEchoSmootherLPFDouble down;
    down.mTime = std::max(kSpeedDownBaseTime, 1e-12);
    for (int c = 0; c < 2; ++c)
    {
        mSpeedUp[c] = up;
        mSpeedDown[c] = down;
    }
    mFeedback.mTime = 0.1;
    mStereoWidth.mTime = 0.01;
    mPingPongWidth.mTime = 0.1;
    mInputVolume.mTime = 0.1;
    mDryWet.mTime = 0.2;
    mFollower.SetPlainValue(EnvFollower::kAttack, 0.001f);
    mFollower.SetPlainValue(EnvFollower::kRelease, 0.5f);
    mFollower.SetNormalizedValue(EnvFollower::kStereoInput, 0.0f);
}

void TapeEchoCore::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    mInvSampleRate = 1.0f / sampleRate;
    mRateRatio = sampleRate / 48000.0f;
    mBlockSize = static_cast<uint32_t>(std::max(blockSize, 1));

    mMaxDelay = static_cast<int32_t>(std::ceil(4.0f * sampleRate));
    const auto headBumpLength = static_cast<int32_t>(std::ceil(162.0f * sampleRate * 0.001f)) + 105;
    for (int c = 0; c < 2; ++c)
    {
        mTape[c].Resize(mMaxDelay + 5);
        mModulationEcho[c].Resize(mMaxDelay + 5);
        mHeadBump[c].Resize(headBumpLength);
    }

    AllocateBlockBuffers(blockSize, mBufferArray, mWowRamp, mPingPongWidthBuffer, mWetBuffer, mDryBuffer,
                         mInputVolumeBuffer, mFollowerInput, mFollowerOutput, mTapeInput);

    ConfigureSmoother(mFeedback, 0.1, sampleRate, mBlockSize);
    ConfigureSmoother(mStereoWidth, 0.01, sampleRate, mBlockSize);
    ConfigureSmoother(mPingPongWidth, 0.1, sampleRate, mBlockSize);
    ConfigureSmoother(mInputVolume, 0.1, sampleRate, mBlockSize);
    ConfigureSmoother(mDryWet, 0.2, sampleRate, mBlockSize);

    mFollower.Prepare(sampleRate, blockSize);

    ConfigureLimiter(mLowPassLimiter, kLowPassSpanHz, sampleRate, mBlockSize);
    ConfigureLimiter(mHighPassLimiter, kHighPassSpanHz, sampleRate, mBlockSize);

    for (int c = 0; c < 2; ++c)
    {
        for (SpaceEchoSmootherLPFDouble* smoother : {&mSpeedUp[c], &mSpeedDown[c]})
        {
            smoother->mSampleRate = sampleRate;
            smoother->mStepsPerCall = 1;
            smoother->Init();
        }
        mSpeedUp[c].mTime = std::max(kSpeedUpBaseTime * 0.2, 9.99999996e-13);
        mSpeedDown[c].mTime = std::max(kSpeedDownBaseTime * 0.2, 9.99999996e-13);
        mSpeedUp[c].Init();
        mSpeedDown[c].Init();
    }

    // Output high-pass: bilinear transform of H(s) = 0.015027211 s / (1 + 0.0154972 s), a corner at
    // 10.27 Hz with a high-frequency gain of 0.96967.
    const float twoSrTau = 2.0f * sampleRate * 0.0154972f;
    mOutputHighPassB = 0.030054422f * sampleRate / (1.0f + twoSrTau);
    mOutputHighPassA = (1.0f - twoSrTau) / (1.0f + twoSrTau);

    mWow.SetSampleRate(sampleRate);

    const float w100 = 628.31854f / sampleRate;
    mHighPass100 = cookbook::HighPass(w100, std::sin(w100));  // Q 0.5
    // Tape pre-emphasis and playback de-emphasis: +-6 dB high shelves at 2800 Hz, Q 0.65.
    const float wShelf = 17592.92f / sampleRate;
    mPreEmphasis = cookbook::HighShelf(wShelf, 1.4125376f, 1.828465f);
    mDeEmphasis = cookbook::HighShelf(wShelf, 0.7079458f, 1.2944541f);

    UpdateInputHighPass();
    UpdateInputLowPass();
    UpdateToneFilters();
}

void TapeEchoCore::ClearState(bool full) noexcept
{
    mFollower.ResetModule(full);

    for (int c = 0; c < 2; ++c)
    {
        mOutputHighPassX1[c] = 0.0f;
        mOutputHighPassY1[c] = 0.0f;
        for (BiquadState& state : mHeadLossState[c])
            state.Clear();
        mHighPass100State[c].Clear();
        mHeadBumpSum[c] = 0.0f;
        mPreEmphasisState[c].Clear();
        mDeEmphasisState[c].Clear();
        mInputHighPassState[c].Clear();
        mInputLowPassState[c].Clear();
        mTape[c].Clear();
        mModulationEcho[c].Clear();
        mHeadBump[c].Clear();
    }
    mWow.ClearNoiseFilter();
    mWow.ResetWowFlutter(mBlockSize);
}

float TapeEchoCore::SyncedDelaySeconds(float entry) const noexcept
{
    const auto secondsPerBeat = static_cast<float>(60.0 / static_cast<double>(mTempo));
    float t = std::clamp(secondsPerBeat * (4.0f * entry), 0.01f, 4.0f);
    if (std::isnan(t))
        t = 4.0f;
    if (mSyncedType == 2)
        t *= 0.6666667f;
    else if (mSyncedType == 3)
        t *= 1.5f;
    return t;
}

float TapeEchoCore::DelayTargetSamples(const TapeEchoControls& controls) const noexcept
{
    if (mSyncedType != 0 && !mSyncTable.empty())
    {
        // The stepped value comes from host data: never index past the table.
        const float step = std::clamp(std::trunc(controls.mDelayTimeSynced), 0.0f,
                                      static_cast<float>(mSyncTable.size() - 1));
        const float seconds = SyncedDelaySeconds(mSyncTable[static_cast<std::size_t>(step)]);
        return (seconds + controls.mDelayTimeFineMs * 0.001f) * mSampleRate;
    }
    return (controls.mDelayTimeMs + controls.mDelayTimeFineMs) * mSampleRate * 0.001f;
}

void TapeEchoCore::UpdateInputHighPass() noexcept
{
    mInputHighPass = StereoDelayCore::HighPassCoefficients(mHighPassHz, mSampleRate);
}

void TapeEchoCore::UpdateInputLowPass() noexcept
{
    mInputLowPass = StereoDelayCore::LowPassCoefficients(mLowPassHz, mSampleRate);
}

void TapeEchoCore::UpdateToneFilters() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        const HeadLossSettings loss = LookUpHeadLoss(mDelay[c] * 1000.0f * mInvSampleRate);
        const float w1 = kTwoPi * loss.mFrequency1 * mInvSampleRate;
        mHeadLoss[c] = cookbook::LowPass(w1, std::sin(w1) * 0.5f / loss.mQuality1);
        const float w2 = kTwoPi * loss.mFrequency2 * mInvSampleRate;
        mHeadLossLast[c] = cookbook::LowPass(w2, std::sin(w2) * 0.5f / loss.mQuality2);
    }
}

void TapeEchoCore::UpdateParameters(const TapeEchoControls& controls, bool reset) noexcept
{
    mTempo = controls.mTempo;

    if (!mInputGainKnown || controls.mInGainCompensatedDb != mInGainCompensatedDb)
    {
        // The tape sits 20 dB above the input level; the wet output is brought back down.
        mInGainCompensatedDb = controls.mInGainCompensatedDb;
        mInputGain = std::pow(10.0f, (mInGainCompensatedDb + 20.0f) * 0.05f);
        mInvInputGain = std::pow(10.0f, (mInGainCompensatedDb + 20.0f) * -0.05f);
        mInputGainKnown = true;
    }
    mPingPong = controls.mDelayType == 1;
    mSyncedType = controls.mDelayTimeType;

    if (reset)
    {
        mHighPassLimiter.Reset(controls.mHPFreq);
        mLowPassLimiter.Reset(controls.mLPFreq);
    }
    else
    {
        mHighPassLimiter.SetTarget(controls.mHPFreq);
        mLowPassLimiter.SetTarget(controls.mLPFreq);
    }
    const float highPassHz = mHighPassLimiter.Next();
    const float lowPassHz = mLowPassLimiter.Next();
    if (reset || highPassHz != mHighPassHz)
    {
        mHighPassHz = highPassHz;
        UpdateInputHighPass();
    }
    if (reset || lowPassHz != mLowPassHz)
    {
        mLowPassHz = lowPassHz;
        UpdateInputLowPass();
    }

    JumpOrAim(mFeedback, controls.mIntensity * kFeedbackScale, reset);
    JumpOrAim(mDryWet, controls.mDryWet * 2.0f, reset);
    JumpOrAim(mInputVolume, std::pow(10.0f, controls.mInputVolumeDb * 0.05f), reset);

    if (reset)
    {
        const float ratio = mPingPong ? 1.0f : 1.0f + 0.2f * controls.mStereoWidth;
        const float d1 = DelayTargetSamples(controls);
        const float shortest = 0.01f * mSampleRate;
        const float longest = 4.0f * mSampleRate;
        mDelay[0] = std::clamp(d1, shortest, longest);
        mDelay[1] = std::clamp(d1 * ratio, shortest, longest);
        for (int c = 0; c < 2; ++c)
        {
            mSpeedUp[c].mTarget = mSpeedUp[c].mValue = mDelay[c];
            mSpeedDown[c].mTarget = mSpeedDown[c].mValue = mDelay[c];
        }
        if (mPingPong)
        {
            mPingPongWidth.Reset(controls.mStereoWidthPP);
            mStereoWidth.Reset(0.0f);
        }
        else
        {
            mPingPongWidth.Reset(0.0f);
            mStereoWidth.Reset(controls.mStereoWidthModulated);
        }
    }
    else if (mPingPong)
    {
        mPingPongWidth.SetTarget(controls.mStereoWidthPP);
        mStereoWidth.SetTarget(0.0f);
    }
    else
    {
        mStereoWidth.SetTarget(controls.mStereoWidthModulated);
        mPingPongWidth.SetTarget(0.0f);
    }
}

void TapeEchoCore::StepTapeSpeed(int channel, float target) noexcept
{
    // Lengthening the delay slows the tape with the 2 s law, shortening speeds it up with the 1 s
    // law; the idle smoother follows so that a reversal starts from the current delay.
    SpaceEchoSmootherLPFDouble& up = mSpeedUp[channel];
    SpaceEchoSmootherLPFDouble& down = mSpeedDown[channel];
    float delay;
    if (target > mDelay[channel])
    {
        up.SetTarget(target);
        delay = static_cast<float>(up.Next());
        down.mTarget = down.mValue = delay;
    }
    else
    {
        down.SetTarget(target);
        delay = static_cast<float>(down.Next());
        up.mTarget = up.mValue = delay;
    }
    mDelay[channel] = delay;
}

float TapeEchoCore::Process(const TapeEchoControls& controls, const float* inLeft, const float* inRight,
                            float* outLeft, float* outRight, uint32_t n) noexcept
{
    if (n == 0)
        return 0.0f;
    const float* input[2] = {inLeft, inRight != nullptr ? inRight : inLeft};
    float* output[2] = {outLeft, outRight};
    const float sr = mSampleRate;

    // Delay targets; the right line runs up to 20 % slower in stereo mode.
    const float ratio = 1.0f + 0.2f * mStereoWidth.Next();
    const float d1 = DelayTargetSamples(controls);
    const float shortest = 0.01f * sr;
    const float longest = 4.0f * sr;
    const float target[2] = {std::clamp(d1, shortest, longest), std::clamp(d1 * ratio, shortest, longest)};

    mPingPongWidth.RenderBlock(mPingPongWidthBuffer, n);
    mInputVolume.RenderBlock(mInputVolumeBuffer, n);
    mDryWet.RenderBlock(mWetBuffer, n);
    for (uint32_t k = 0; k < n; ++k)
    {
        const float w = mWetBuffer[k];
        mDryBuffer[k] = std::clamp(2.0f - w, 0.0f, 1.0f);
        mWetBuffer[k] = std::clamp(w, 0.0f, 1.0f);
    }

    const float toMs = 1000.0f * mInvSampleRate;
    const float blockStartMs = std::clamp(std::max(mDelay[0], mDelay[1]) * toMs, 60.0f, 1000.0f);
    mWow.SetWowFrequency(blockStartMs);
    mWow.FillRamp(mWowRamp, n);

    for (int c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < n; ++k)
            mTapeInput[c][k] = input[c][k] * mInputGain * mInputVolumeBuffer[k];

    UpdateToneFilters();

    const float headBumpMin = 0.06f * sr;
    const float headBumpMax = 0.162f * sr;
    const float headBumpFactor = 0.0913043395f * sr;
    const float maxDelay = static_cast<float>(mMaxDelay);
    for (uint32_t k = 0; k < n; ++k)
    {
        float x[2];
        for (int c = 0; c < 2; ++c)
            x[c] = mInputLowPassState[c].Process(mInputLowPass,
                                                 mInputHighPassState[c].Process(mInputHighPass, mTapeInput[c][k]));
        const float noise = mWow.NextNoise();

        StepTapeSpeed(0, target[0]);
        StepTapeSpeed(1, target[1]);

        const float msNow = std::clamp(std::max(mDelay[0], mDelay[1]) * toMs, 60.0f, 1000.0f);
        const float modulation =
            (TapeWowFlutter::WowDepth(msNow, blockStartMs) * mWowRamp[k] + 56.101246f * noise) * mRateRatio;

        float raw[2];
        float z[2];
        for (int c = 0; c < 2; ++c)
        {
            // The head bump delays the playback by e samples; the tape is read e samples early.
            const float t = std::clamp(mDelay[c], headBumpMin, headBumpMax) * mInvSampleRate;
            const float e = (mPingPong && c == 1) ? 0.0f : headBumpFactor * t;
            const float blend = (0.00301f - 0.0131f * t) * 96000.0f * mInvSampleRate;

            const float echoDelay = std::clamp(std::floor(mDelay[c] - e), 1.0f, maxDelay);
            const float m = 0.9f * mModulationEcho[c].SampleAt(static_cast<int32_t>(echoDelay)) + modulation;
            mModulationEcho[c].Write(modulation);

            const float readDelay = std::clamp(mDelay[c] + m - e, 1.0f, maxDelay);
            const float whole = std::floor(readDelay);
            raw[c] = mTape[c].ReadPoly(static_cast<int32_t>(whole), readDelay - whole);

            float y = mDeEmphasisState[c].Process(mDeEmphasis, Saturate(raw[c]));
            for (int s = 0; s < 5; ++s)
                y = mHeadLossState[c][s].Process(mHeadLoss[c], y);
            y = mHeadLossState[c][5].Process(mHeadLossLast[c], y);
            y = mHighPass100State[c].Process(mHighPass100, y);

            if (mPingPong && c == 1)
            {
                z[c] = y;
            }
            else
            {
                // A running sum over the last 2e samples (a box centred on the delay e) adds the
                // low-frequency head bump to the plain playback.
                const float twoE = 2.0f * e;
                const float twoEWhole = std::trunc(twoE);
                const float r1 = mHeadBump[c].ReadPoly(static_cast<int32_t>(twoEWhole), twoE - twoEWhole);
                mHeadBumpSum[c] = y + mHeadBumpSum[c] - r1;
                const float eWhole = std::trunc(e);
                const float r2 = mHeadBump[c].ReadPoly(static_cast<int32_t>(eWhole), e - eWhole);
                z[c] = r2 * (1.00052f - blend) + mHeadBumpSum[c] * blend;
            }
            mHeadBump[c].Write(y);
        }

        float w[2];
        float p[2];
        for (int c = 0; c < 2; ++c)
        {
            w[c] = mOutputHighPassB * (z[c] - mOutputHighPassX1[c]) - mOutputHighPassA * mOutputHighPassY1[c];
            mOutputHighPassX1[c] = z[c];
            mOutputHighPassY1[c] = w[c];
            p[c] = mPreEmphasisState[c].Process(mPreEmphasis, x[c]);
        }

        const auto feedback = static_cast<float>(mFeedback.Next());
        float wet[2];
        if (!mPingPong)
        {
            mTape[0].Write(p[0] + z[0] * feedback);
            mTape[1].Write(p[1] + z[1] * feedback);
            wet[0] = w[0];
            wet[1] = w[1];
            mFollowerInput[k] = std::max(x[1] + z[1] * feedback, x[0] + z[0] * feedback);
        }
        else
        {
            mTape[1].Write(z[0]);
            mTape[0].Write((p[0] + p[1]) * 0.5f + raw[1] * feedback);
            const float mid = (w[0] + w[1]) * 0.5f;
            const float width = mPingPongWidthBuffer[k];
            wet[0] = w[0] * width + mid * (1.0f - width);
            wet[1] = w[1] * width + mid * (1.0f - width);
            mFollowerInput[k] = std::max((x[0] + x[1]) * 0.5f + raw[1] * feedback, z[0]);
        }

        // Mixed per sample, both inputs read before either output is written, so that an output
        // may share the buffer of an input.
        const float dry[2] = {input[0][k], input[1][k]};
        for (int c = 0; c < 2; ++c)
            output[c][k] = mInvInputGain * mWetBuffer[k] * wet[c] + mDryBuffer[k] * dry[c];
    }

    ProcessContext followerContext;
    float* followerInputs[1] = {mFollowerInput};
    float* followerOutputs[1] = {mFollowerOutput};
    followerContext.mInputs = followerInputs;
    followerContext.mNumInputs = 1;
    followerContext.mOutputs = followerOutputs;
    followerContext.mNumOutputs = 1;
    followerContext.mNumSamples = n;
    followerContext.mTempo = mTempo;
    if (!RunModule(mFollower, followerContext))
        return 0.0f;
    return std::abs(mFollowerOutput[0]) > 0.4f ? 1.0f : 0.0f;
}

} // namespace Norvane::dsp
