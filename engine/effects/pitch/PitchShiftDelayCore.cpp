#include "engine/effects/pitch/PitchShiftDelayCore.h"

#include "engine/dsp/oscillators/XorshiftRandom.h"
#include "engine/effects/delay/StereoDelayCore.h"
#include "engine/tables/TempoSyncTables.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kCentreTapArgument = 0.00019997358f;
constexpr float kRestPhase = 0.4999f;
constexpr float kLineSpanMs = 4000.0f;   // max(upper end of "DelayTimeMs", 4 s)
constexpr float kShortestMs = 1.0f;      // lower end of "DelayTimeMs"
constexpr float kHighPassSpanHz = 9980.0f;
constexpr float kLowPassSpanHz = 19750.0f;

/// Fast sine of an angle in (-pi, 3 pi]: a parabola with one refinement step.
float FastSine(float theta) noexcept
{
    if (theta > 3.1415927f)
        theta -= kTwoPi;
    const float y = 1.2732395f * theta - 0.40528473f * theta * std::abs(theta);
    return y + 0.225f * (y * std::abs(y) - y);
}

float Fraction(float x) noexcept
{
    return x - std::floor(x);
}

void ConfigureLowPassSmoother(SmootherLPF& smoother, double time, float sampleRate)
{
    smoother.mTime = time;
    smoother.mSampleRate = sampleRate;
    smoother.mStepLength = 1;
    smoother.UpdateCoefficients();
}

void ConfigureLimiter(SmootherSRL& limiter, float span, float sampleRate, uint32_t blockSize)
{
    limiter.mTime = 0.004f;
    limiter.mSpan = span;
    limiter.mSampleRate = sampleRate;
    limiter.mStepLength = blockSize;
    limiter.UpdateCoefficients();
}

} // namespace

void PitchShiftDelayCore::Glide::Fill(float* out, uint32_t n, bool relativeFloor) noexcept
{
    const double floor = relativeFloor ? std::max(1e-12 * std::abs(mTarget), 1e-15) : 1e-20;
    for (uint32_t k = 0; k < n; ++k)
    {
        const double step = (mTarget - mCurrent) * mCoefficient;
        if (std::abs(step) < floor)
            mCurrent = mTarget;
        else
            mCurrent += step;
        out[k] = static_cast<float>(mCurrent);
    }
}

PitchShiftDelayCore::PitchShiftDelayCore() : mSyncTable(*DelaySyncTimes), mRandomState(MakeXorshiftSeed())
{
    for (Channel& channel : mChannel)
    {
        channel.mPitch.mTime = 0.5;
        channel.mGrainLength.mTime = 0.01;
        channel.mCompensation.mTime = 1.0;
        channel.mCrossfade.mTime = 0.01;
    }
    mShiftBlend.mTime = 0.5f;
    mShiftBlend.mSpan = 1.0f;
    mDetuneMix.mTime = 0.1;
}

void PitchShiftDelayCore::SetRandomSeed(uint32_t seed) noexcept
{
    mRandomState = ForceNonZeroSeed(seed);
}

PitchShiftGrain PitchShiftDelayCore::ComputeGrain(float semitones) noexcept
{
    // Grain length fitted to taste: about 30 ms for small shifts, growing by about 10 ms per
    // semitone beyond; the two pieces meet at 2.63155 semitones.
    const float p = std::abs(semitones);
    float length = 0.029985627f;
    if (p > 2.63155f)
        length = (0.02872614f - 0.008806685f * p) / (std::pow(0.34744045f * p, 8.770802f) + 1.0f) + 0.0100279f * p -
                 0.0002163307f;
    PitchShiftGrain grain;
    grain.mLengthSeconds = length;
    grain.mRateHz = (std::exp2(semitones / 12.0f) - 1.0f) / length;
    const float r = 0.498f * std::abs(grain.mRateHz);
    grain.mCrossfadeWidth = std::min(std::max(r / (r + 1.0f), 0.0f), 0.5f);
    return grain;
}

float PitchShiftDelayCore::Window(int32_t kind, float a, float b) noexcept
{
    float edge;
    if (a < b)
        edge = a;
    else if (1.0f - a < b)
        edge = 1.0f - a;
    else
        return 1.0f;
    switch (kind)
    {
    case 0:
        return (1.0f + FastSine(kTwoPi * Fraction(edge / (2.0f * b) + 0.75f))) * 0.5f;
    case 1:
        return FastSine(kTwoPi * Fraction(edge / (4.0f * b)));
    default:
        return edge / b;
    }
}

void PitchShiftDelayCore::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    mInvSampleRate = 1.0f / sampleRate;
    mBlockSize = static_cast<uint32_t>(std::max(blockSize, 1));
    mLongest = (kLineSpanMs * 0.001f + 0.020000001f) * sampleRate;
    mShortest = kShortestMs * sampleRate * 0.001f;

    const auto pitchLineLength = static_cast<int32_t>(std::ceil(kPitchLineSeconds * sampleRate)) + 5;
    for (int c = 0; c < 2; ++c)
    {
        mMainLine[c].Resize(static_cast<int32_t>(mLongest) + 5);
        mPitchLine[c].Resize(pitchLineLength);
        Channel& channel = mChannel[c];
        ConfigureLowPassSmoother(channel.mPitch, channel.mPitch.mTime, sampleRate);
        ConfigureLowPassSmoother(channel.mGrainLength, channel.mGrainLength.mTime, sampleRate);
        ConfigureLowPassSmoother(channel.mCompensation, channel.mCompensation.mTime, sampleRate);
        ConfigureLowPassSmoother(channel.mCrossfade, channel.mCrossfade.mTime, sampleRate);
    }

    mShiftBlend.mSampleRate = sampleRate;
    mShiftBlend.mStepLength = 1;
    mShiftBlend.UpdateCoefficients();
    mDetuneMix.mSampleRate = sampleRate;
    mDetuneMix.mStepLength = 1;
    mDetuneMix.UpdateCoefficients();
    mDetuneMix.SetRampLength(mBlockSize);
    const double glide = 1.0 - std::exp(-5.0 / (0.5 * sampleRate));
    mDelay.mCoefficient = glide;
    mOffset.mCoefficient = glide;

    ConfigureLimiter(mLowPassLimiter, kLowPassSpanHz, sampleRate, mBlockSize);
    ConfigureLimiter(mHighPassLimiter, kHighPassSpanHz, sampleRate, mBlockSize);

    AllocateBlockBuffers(blockSize, mBufferArray, mDelayBuffer, mOffsetBuffer);
}

void PitchShiftDelayCore::ClearState() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        mMainLine[c].Clear();
        mPitchLine[c].Clear();
        Channel& channel = mChannel[c];
        channel.mTapOffset[0] = channel.mTapOffset[1] = 0.0f;
        channel.mPhase = kRestPhase;
        channel.mPreviousTapPosition = kCentreTapArgument;
    }
}

float PitchShiftDelayCore::DelayTargetSamples(const PitchShiftDelayControls& controls, float tempo) const noexcept
{
    if (!mSync || mSyncTable.empty())
        return controls.mDelayTimeMs * mSampleRate * 0.001f;
    // The stepped value comes from host data: never index past the table.
    const float step =
        std::clamp(std::trunc(controls.mDelayTimeSynced), 0.0f, static_cast<float>(mSyncTable.size() - 1));
    float t = 240.0f / tempo * mSyncTable[static_cast<std::size_t>(step)];
    t = std::min(std::max(t, 0.0001f), 4.0f);
    if (mSyncedType == 1)
        t *= 0.6666667f;
    else if (mSyncedType == 2)
        t *= 1.5f;
    return t * mSampleRate;
}

void PitchShiftDelayCore::ApplyGrain(Channel& channel, float pitch, bool jump) noexcept
{
    const PitchShiftGrain grain = ComputeGrain(pitch);
    channel.mRate = grain.mRateHz;
    const float lengthSamples = grain.mLengthSeconds * mSampleRate;
    if (jump)
    {
        channel.mCrossfade.Reset(grain.mCrossfadeWidth);
        channel.mGrainLength.Reset(lengthSamples);
        channel.mCompensation.Reset(lengthSamples);
    }
    else
    {
        channel.mCrossfade.SetTarget(grain.mCrossfadeWidth);
        channel.mGrainLength.SetTarget(lengthSamples);
        channel.mCompensation.SetTarget(lengthSamples);
    }
}

void PitchShiftDelayCore::Snap(const PitchShiftDelayControls& controls) noexcept
{
    mTempo = controls.mTempo;
    mSync = controls.mMidiSync;
    mSyncedType = controls.mRateSyncedType;
    mDelay.Jump(DelayTargetSamples(controls, mTempo));
    mOffset.Jump(controls.mDelayOffsetMs * mSampleRate * 0.001f * 0.5f);
    for (Channel& channel : mChannel)
    {
        channel.mHighPassState.Clear();
        channel.mLowPassState.Clear();
    }
    mDetuneMix.Reset(std::min(std::abs(controls.mDetuneCents) * 0.5f, 1.0f));
    const float spread = 0.005f * controls.mDetuneCents;
    const float pitches[2] = {controls.mPitchShift - spread, controls.mPitchShift + spread};
    for (int c = 0; c < 2; ++c)
    {
        mChannel[c].mPitch.Reset(pitches[c]);
        ApplyGrain(mChannel[c], pitches[c], true);
    }
    mShiftBlend.Reset(controls.mPitchShift == 0.0f ? 1.0f : 0.0f);
}

void PitchShiftDelayCore::UpdateParameters(const PitchShiftDelayControls& controls, bool reset) noexcept
{
    if (reset)
        Snap(controls);

    mChannels = controls.mStereo ? 2 : 1;
    mWindowKind = std::clamp(controls.mWindow, 0, 2);
    mSync = controls.mMidiSync;
    mSyncedType = controls.mRateSyncedType;

    // "Detune" is the spread between the channels in cents.
    const float spread = 0.005f * controls.mDetuneCents;
    mChannel[0].mPitch.SetTarget(controls.mPitchShift - spread);
    mChannel[1].mPitch.SetTarget(controls.mPitchShift + spread);

    const bool plain =
        controls.mPitchShift == 0.0f && !controls.mModPitchShiftConnected && controls.mDetuneCents == 0.0f;
    mShiftBlend.SetTarget(plain ? 1.0f : 0.0f);
    if (plain && mShiftBlend.GetCurrent() == 1.0f)
    {
        // Park the grains so that shifting resumes with the first tap on the centre tap.
        for (uint32_t c = 0; c < mChannels; ++c)
        {
            mChannel[c].mPhase = kRestPhase;
            mChannel[c].mPreviousTapPosition = kCentreTapArgument;
        }
    }

    mDetuneMix.SetTarget(std::min(std::abs(controls.mDetuneCents) * 0.5f, 1.0f));
    mSpraySamples = controls.mSprayMs * mSampleRate * 0.001f;

    mDelay.mTarget = std::clamp(DelayTargetSamples(controls, mTempo), mShortest, mLongest);
    mOffset.mTarget = controls.mDelayOffsetMs * mSampleRate * 0.001f * 0.5f;
    mInterpolateAlways = controls.mModDelayConnected || controls.mModOffsetConnected || !mDelay.Arrived() ||
                         !mOffset.Arrived();
    mDelay.Fill(mDelayBuffer, mBlockSize, true);
    mOffset.Fill(mOffsetBuffer, mBlockSize, false);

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
        mHighPass = StereoDelayCore::HighPassCoefficients(highPassHz, mSampleRate);
    }
    if (reset || lowPassHz != mLowPassHz)
    {
        mLowPassHz = lowPassHz;
        mLowPass = StereoDelayCore::LowPassCoefficients(lowPassHz, mSampleRate);
    }

    mFeedback = controls.mFeedback;
}

void PitchShiftDelayCore::Process(float tempo, const float* inLeft, const float* inRight, float* outLeft,
                                  float* outRight, uint32_t n) noexcept
{
    mTempo = tempo;
    const float* input[2] = {inLeft, inRight != nullptr ? inRight : inLeft};
    float* output[2] = {outLeft, outRight};
    const uint32_t active = mChannels;

    for (uint32_t k = 0; k < n; ++k)
    {
        // Grain phases: u runs 0 -> 1 per grain (backwards for downward shifts); the taps sit
        // half a grain apart, at 1 - u of a grain length behind the write position.
        float tapPosition[2][2];
        float ramp[2][2];
        for (uint32_t c = 0; c < active; ++c)
        {
            Channel& channel = mChannel[c];
            ApplyGrain(channel, channel.mPitch.Next(), false);
            channel.mGrainLength.Next();
            channel.mCompensation.Next();
            channel.mPhase += channel.mRate * mInvSampleRate;
            channel.mPhase -= std::trunc(channel.mPhase);
            const float u1 = channel.mPhase < 0.0f ? channel.mPhase + 1.0f : channel.mPhase;
            float u2 = u1 + 0.5f;
            if (u2 >= 1.0f)
                u2 -= 1.0f;
            tapPosition[c][0] = 1.0f - u1;
            tapPosition[c][1] = 1.0f - u2;
            ramp[c][0] = 1.0f - 2.0f * u1;
            ramp[c][1] = 1.0f - 2.0f * u2;
        }

        // The main line is read half a grain early: the centre tap adds it back.
        const float compensation0 = mChannel[0].mCompensation.GetCurrent();
        const float compensation1 = active > 1 ? mChannel[1].mCompensation.GetCurrent() : 0.0f;
        const float readDelay[2] = {
            std::clamp(mDelayBuffer[k] - compensation0 * 0.5f - mOffsetBuffer[k], mShortest, mLongest),
            std::clamp(mDelayBuffer[k] - compensation1 * 0.5f + mOffsetBuffer[k], mShortest, mLongest)};
        const bool interpolate = mInterpolateAlways || !mChannel[0].mCompensation.IsSettled() ||
                                 (active > 1 && !mChannel[1].mCompensation.IsSettled());
        float delayed[2];
        for (int c = 0; c < 2; ++c)
        {
            const float whole = std::floor(readDelay[c]);
            delayed[c] = interpolate ? mMainLine[c].ReadPoly(static_cast<int32_t>(whole), readDelay[c] - whole)
                                     : mMainLine[c].SampleAt(static_cast<int32_t>(whole));
        }

        const float random1 = XorshiftUnit(mRandomState);
        const float random2 = XorshiftUnit(mRandomState);
        const auto detuneMix = static_cast<float>(mDetuneMix.Next());
        const float blend = mShiftBlend.Next();

        float gain[2][3];       // taps 1, 2 and the centre tap
        float tapDelay[2][3];
        for (uint32_t c = 0; c < active; ++c)
        {
            Channel& channel = mChannel[c];
            const float width = channel.mCrossfade.Next();
            const float pitch = channel.mPitch.GetCurrent();
            const float a1 = std::clamp(width + (1.0f - width) * ramp[c][0], 0.0f, 1.0f);
            const float a2 = std::clamp(width + (1.0f - width) * ramp[c][1], 0.0f, 1.0f);
            const float a0 = std::clamp(width + (1.0f - width) * kCentreTapArgument, 0.0f, 1.0f);

            // A new grain of a tap draws that tap's spray offset.
            const float w1 = tapPosition[c][0];
            const float previous = channel.mPreviousTapPosition;
            const float sprayScale = mSpraySamples * std::abs(pitch) / (std::abs(pitch) + 0.01f);
            const bool upward = pitch >= 0.0f;
            if (upward ? w1 > previous : w1 < previous)
                channel.mTapOffset[0] = random1 * sprayScale;
            if (upward ? (previous > 0.5f && w1 <= 0.5f) : (previous < 0.5f && w1 >= 0.5f))
                channel.mTapOffset[1] = random2 * sprayScale;
            channel.mPreviousTapPosition = w1;

            const float rampWidth = width == 0.0f ? 1e-8f : width;
            gain[c][0] = Window(mWindowKind, a1, rampWidth);
            gain[c][1] = Window(mWindowKind, a2, rampWidth);
            gain[c][2] = Window(mWindowKind, a0, rampWidth);
            const float length = channel.mGrainLength.GetCurrent();
            tapDelay[c][0] = length * w1 + channel.mTapOffset[0] + 1.0f;
            tapDelay[c][1] = length * tapPosition[c][1] + channel.mTapOffset[1] + 1.0f;
            tapDelay[c][2] = length * 0.5001f + 1.0f;
        }

        const auto readTap = [](const DelayLineBase<float>& line, float delay) noexcept {
            const float whole = std::floor(delay);
            return line.ReadLinear(static_cast<int32_t>(whole), delay - whole);
        };
        const auto shifted = [&](const DelayLineBase<float>& line, uint32_t c) noexcept {
            return gain[c][0] * readTap(line, tapDelay[c][0]) + gain[c][1] * readTap(line, tapDelay[c][1]);
        };
        const auto centre = [&](const DelayLineBase<float>& line, uint32_t c) noexcept {
            return gain[c][2] * readTap(line, tapDelay[c][2]);
        };

        const float shiftedLeft = shifted(mPitchLine[0], 0);
        const float plainLeft = centre(mPitchLine[0], 0);
        mPitchLine[0].Write(delayed[0]);
        float y[2] = {shiftedLeft * (1.0f - blend) + plainLeft * blend, 0.0f};
        if (active > 1)
        {
            const float shiftedRight = (1.0f - detuneMix) * shifted(mPitchLine[1], 0) +
                                       detuneMix * shifted(mPitchLine[1], 1);
            const float plainRight =
                (1.0f - detuneMix) * centre(mPitchLine[1], 0) + detuneMix * centre(mPitchLine[1], 1);
            y[1] = shiftedRight * (1.0f - blend) + plainRight * blend;
        }
        mPitchLine[1].Write(delayed[1]);

        // Both inputs are read before an output is written: an output may share an input's buffer.
        const float dry[2] = {input[0][k], input[1][k]};
        for (uint32_t c = 0; c < active; ++c)
        {
            Channel& channel = mChannel[c];
            const float out = channel.mLowPassState.Process(mLowPass, channel.mHighPassState.Process(mHighPass, y[c]));
            mMainLine[c].Write(out * mFeedback + dry[c]);
            output[c][k] = out;
        }
    }
}

} // namespace Norvane::dsp
