#include "engine/effects/delay/StereoDelayCore.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Norvane::dsp {

namespace {

constexpr double kDelaySmoothSeconds = 0.2;
constexpr double kWidthSmoothSeconds = 0.2;
constexpr double kGainSmoothSeconds = 0.002;
constexpr float kFilterSlewSeconds = 0.004f;

// sin(w0) / (2Q) with Q a hair above 1/sqrt(2): the feedback filters are very slightly
// less peaked than Butterworth.
constexpr float kAlphaScale = 0.70710355f;

struct FilterTerms
{
    float mCos;
    float mNorm;
    float mA1;
    float mA2;
};

FilterTerms Terms(float hz, float sampleRate) noexcept
{
    const float w0 = 2.0f * std::numbers::pi_v<float> * hz / sampleRate;
    const float alpha = std::sin(w0) * kAlphaScale;
    const float cosine = std::cos(w0);
    const float norm = 1.0f / (1.0f + alpha);
    return {cosine, norm, -2.0f * cosine * norm, (1.0f - alpha) * norm};
}

} // namespace

BiquadCoefficients StereoDelayCore::LowPassCoefficients(float hz, float sampleRate) noexcept
{
    const FilterTerms t = Terms(hz, sampleRate);
    BiquadCoefficients c;
    c.mB0 = (1.0f - t.mCos) * 0.5f * t.mNorm;
    c.mB1 = (1.0f - t.mCos) * t.mNorm;
    c.mB2 = c.mB0;
    c.mA1 = t.mA1;
    c.mA2 = t.mA2;
    return c;
}

BiquadCoefficients StereoDelayCore::HighPassCoefficients(float hz, float sampleRate) noexcept
{
    const FilterTerms t = Terms(hz, sampleRate);
    BiquadCoefficients c;
    c.mB0 = (1.0f + t.mCos) * 0.5f * t.mNorm;
    c.mB1 = -(1.0f + t.mCos) * t.mNorm;
    c.mB2 = c.mB0;
    c.mA1 = t.mA1;
    c.mA2 = t.mA2;
    return c;
}

StereoDelayCore::StereoDelayCore()
{
    mDelaySmoother.mTime = kDelaySmoothSeconds;
    mWidthSmoother.mTime = kWidthSmoothSeconds;
    mWetSmoother.mTime = kGainSmoothSeconds;
    mPingPongSmoother.mTime = kGainSmoothSeconds;
    mLowPassSlew.mTime = kFilterSlewSeconds;
    mHighPassSlew.mTime = kFilterSlewSeconds;
}

void StereoDelayCore::Init(float sampleRate, int blockSize, float lowPassSpanHz, float highPassSpanHz)
{
    mSampleRate = sampleRate;
    mSamplesPerMs = sampleRate * 0.001f;
    mBlockSize = static_cast<uint32_t>(std::max(blockSize, 0));
    mFillLength = static_cast<uint32_t>(BlockSliceLength(std::max(blockSize, 1)));

    const int32_t longest = static_cast<int32_t>(kLineSeconds * sampleRate);
    const int32_t rightSpan = static_cast<int32_t>((1.0f + kMaxStereoWidth) * kLineSeconds * sampleRate);
    mLongestDelay = static_cast<float>(longest);
    mLeftLine.Resize(longest + 5);
    mRightLine.Resize(rightSpan + 5);

    for (SmootherLPF* s : {&mDelaySmoother, &mWidthSmoother})
    {
        s->mSampleRate = sampleRate;
        s->mStepLength = 1;
        s->UpdateCoefficients();
    }
    for (SmootherInterpLPF* s : {&mWetSmoother, &mPingPongSmoother})
    {
        s->mSampleRate = sampleRate;
        s->mStepLength = 1;
        s->SetRampLength(mBlockSize);
        s->UpdateCoefficients();
    }
    // The limiters step once per block: a full sweep takes at least 4 ms of audio.
    mLowPassSlew.mSpan = lowPassSpanHz;
    mHighPassSlew.mSpan = highPassSpanHz;
    for (SmootherSRL* s : {&mLowPassSlew, &mHighPassSlew})
    {
        s->mSampleRate = sampleRate;
        s->mStepLength = std::max<uint32_t>(mBlockSize, 1);
        s->UpdateCoefficients();
    }

    mBuffers.assign(static_cast<std::size_t>(kNumWorkBuffers) * mFillLength, 0.0f);

    mHighPass = HighPassCoefficients(mHighPassHz, mSampleRate);
    mLowPass = LowPassCoefficients(mLowPassHz, mSampleRate);
    mShortestDelay = std::max(2.0f, std::trunc(kShortestDelayMs * mSamplesPerMs));
}

void StereoDelayCore::Clear(float stereoWidth, float wet, float lowPassHz, float highPassHz) noexcept
{
    mLeftLine.Clear();
    mRightLine.Clear();
    mWidthSmoother.Reset(stereoWidth);
    mWetSmoother.Reset(2.0f * wet);
    mLowPassSlew.Reset(lowPassHz);
    mHighPassSlew.Reset(highPassHz);
    for (int c = 0; c < 2; ++c)
    {
        mHighPassState[c].Clear();
        mLowPassState[c].Clear();
    }
}

void StereoDelayCore::SnapDelay(float delaySamples) noexcept
{
    // Clamped like every target: a synced delay at tempo 0 asks for 0.0001 s, and a delay below
    // one sample would read the oldest end of the ring.
    mDelaySmoother.Reset(std::min(std::max(delaySamples, mShortestDelay), mLongestDelay));
}

void StereoDelayCore::SetHighPassFrequency(float hz) noexcept
{
    mHighPassHz = hz;
    mHighPass = HighPassCoefficients(hz, mSampleRate);
}

void StereoDelayCore::SetLowPassFrequency(float hz) noexcept
{
    mLowPassHz = hz;
    mLowPass = LowPassCoefficients(hz, mSampleRate);
}

void StereoDelayCore::Process(const float* left, const float* right, float* outLeft, float* outRight, uint32_t n,
                              const StereoDelayControls& controls) noexcept
{
    float* const delayBuffer = Work(kDelay);
    float* const widthBuffer = Work(kWidth);
    float* const pingPongBuffer = Work(kPingPongWidth);
    float* const wetGain = Work(kWetGain);
    float* const dryGain = Work(kDryGain);

    const float delayTarget = std::min(std::max(controls.mDelaySamples, mShortestDelay), mLongestDelay);
    mDelaySmoother.SetTarget(delayTarget);
    if (controls.mStereo)
        mWidthSmoother.SetTarget(controls.mStereoWidth);
    else
        mPingPongSmoother.SetTarget(controls.mPingPongWidth);

    // Decided before the glides advance: a block that starts moving is read fractionally throughout.
    mInterpolated = controls.mModulated || !mDelaySmoother.IsSettled() || !mWidthSmoother.IsSettled();

    // The smoothers render the whole prepared block even when this one is shorter.
    mDelaySmoother.RenderBlock(delayBuffer, mFillLength);
    if (controls.mStereo)
    {
        mWidthSmoother.RenderBlock(widthBuffer, mFillLength);
    }
    else
    {
        std::fill(widthBuffer, widthBuffer + n, 0.0f);
        mPingPongSmoother.RenderBlock(pingPongBuffer, mFillLength);
    }

    mWetSmoother.SetTarget(2.0f * controls.mWet);
    mWetSmoother.RenderBlock(wetGain, mFillLength);
    const uint32_t n4 = n & ~3u;
    for (uint32_t k = 0; k < n4; ++k)
    {
        const float w = wetGain[k];
        dryGain[k] = std::min(std::max(2.0f - w, 0.0f), 1.0f);
        wetGain[k] = std::min(std::max(w, 0.0f), 1.0f);
    }

    const float feedback = controls.mFeedback;

    mHighPassSlew.SetTarget(controls.mHighPassHz);
    const float highPassHz = mHighPassSlew.Next();
    if (highPassHz != mHighPassHz)
        SetHighPassFrequency(highPassHz);
    mLowPassSlew.SetTarget(controls.mLowPassHz);
    const float lowPassHz = mLowPassSlew.Next();
    if (lowPassHz != mLowPassHz)
        SetLowPassFrequency(lowPassHz);

    const bool hasRight = right != nullptr;
    if (controls.mStereo && hasRight && outRight != nullptr && mPairedChannels)
    {
        ProcessStereoPair(left, right, outLeft, outRight, n, feedback);
        return;
    }
    for (uint32_t k = 0; k < n; ++k)
    {
        const float a = left[k];
        const float rightIn = hasRight ? right[k] : 0.0f;

        const float d = delayBuffer[k];
        const int32_t di = static_cast<int32_t>(d);
        float l;
        float r = 0.0f;
        if (mInterpolated)
        {
            l = mLeftLine.ReadPoly(di, d - static_cast<float>(di));
            if (hasRight)
            {
                const float d2 = (1.0f + widthBuffer[k]) * d;
                const int32_t d2i = static_cast<int32_t>(d2);
                r = mRightLine.ReadPoly(d2i, d2 - static_cast<float>(d2i));
            }
        }
        else
        {
            l = mLeftLine.SampleAt(di);
            if (hasRight)
                r = mRightLine.SampleAt(static_cast<int32_t>((1.0f + widthBuffer[k]) * d));
        }

        const float xl = mLowPassState[0].Process(mLowPass, mHighPassState[0].Process(mHighPass, l));
        const float xr = mLowPassState[1].Process(mLowPass, mHighPassState[1].Process(mHighPass, r));

        float wetLeft;
        float wetRight;
        if (controls.mStereo)
        {
            mLeftLine.Write(xl * feedback + a);
            mRightLine.Write(xr * feedback + rightIn);
            wetLeft = xl;
            wetRight = xr;
        }
        else
        {
            // The left repeat crosses to the right line; the right repeat returns to the left line
            // unfiltered, since it was filtered on its way in.
            mRightLine.Write(xl);
            mLeftLine.Write((a + rightIn) * 0.5f + r * feedback);
            const float p = pingPongBuffer[k];
            const float mid = (xl + r) * (1.0f - p) * 0.5f;
            wetLeft = p * xl + mid;
            wetRight = p * r + mid;
        }

        outLeft[k] = wetLeft * wetGain[k] + a * dryGain[k];
        if (outRight != nullptr)
            outRight[k] = wetRight * wetGain[k] + rightIn * dryGain[k];
    }
}

namespace {

/// Two biquads with one set of coefficients, one per lane (lanes 2 and 3 unused), with
/// BiquadState::Process's operations in its order.
struct BiquadPair
{
    __m128 mX1;
    __m128 mX2;
    __m128 mY1;
    __m128 mY2;

    static __m128 Pair(float left, float right) noexcept { return _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right)); }

    explicit BiquadPair(const BiquadState (&states)[2]) noexcept
        : mX1(Pair(states[0].mX1, states[1].mX1)),
          mX2(Pair(states[0].mX2, states[1].mX2)),
          mY1(Pair(states[0].mY1, states[1].mY1)),
          mY2(Pair(states[0].mY2, states[1].mY2))
    {
    }

    __m128 Process(const BiquadCoefficients& c, __m128 x) noexcept
    {
        __m128 y = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(c.mB0), x), _mm_mul_ps(_mm_set1_ps(c.mB1), mX1));
        y = _mm_add_ps(y, _mm_mul_ps(_mm_set1_ps(c.mB2), mX2));
        y = _mm_sub_ps(y, _mm_mul_ps(_mm_set1_ps(c.mA1), mY1));
        y = _mm_sub_ps(y, _mm_mul_ps(_mm_set1_ps(c.mA2), mY2));
        mX2 = mX1;
        mX1 = x;
        mY2 = mY1;
        mY1 = y;
        return y;
    }

    void Store(BiquadState (&states)[2]) const noexcept
    {
        const auto store = [](__m128 v, float& left, float& right) {
            left = _mm_cvtss_f32(v);
            right = _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
        };
        store(mX1, states[0].mX1, states[1].mX1);
        store(mX2, states[0].mX2, states[1].mX2);
        store(mY1, states[0].mY1, states[1].mY1);
        store(mY2, states[0].mY2, states[1].mY2);
    }
};

} // namespace

void StereoDelayCore::ProcessStereoPair(const float* left, const float* right, float* outLeft, float* outRight,
                                        uint32_t n, float feedback) noexcept
{
    const float* const delayBuffer = Work(kDelay);
    const float* const widthBuffer = Work(kWidth);
    const float* const wetGain = Work(kWetGain);
    const float* const dryGain = Work(kDryGain);
    BiquadPair highPass(mHighPassState);
    BiquadPair lowPass(mLowPassState);
    const BiquadCoefficients highPassCoefficients = mHighPass;
    const BiquadCoefficients lowPassCoefficients = mLowPass;
    const auto filterAndMix = [&](uint32_t k, float l, float r, float& writeLeft, float& writeRight) {
        const float a = left[k];
        const float rightIn = right[k];
        const __m128 x = lowPass.Process(lowPassCoefficients, highPass.Process(highPassCoefficients, BiquadPair::Pair(l, r)));
        const __m128 input = BiquadPair::Pair(a, rightIn);
        const __m128 written = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(feedback)), input);
        writeLeft = _mm_cvtss_f32(written);
        writeRight = _mm_cvtss_f32(_mm_shuffle_ps(written, written, _MM_SHUFFLE(1, 1, 1, 1)));
        const __m128 out =
            _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(wetGain[k])), _mm_mul_ps(input, _mm_set1_ps(dryGain[k])));
        outLeft[k] = _mm_cvtss_f32(out);
        outRight[k] = _mm_cvtss_f32(_mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
    };
    if (mInterpolated)
    {
        for (uint32_t k = 0; k < n; ++k)
        {
            const float d = delayBuffer[k];
            const int32_t di = static_cast<int32_t>(d);
            const float l = mLeftLine.ReadPoly(di, d - static_cast<float>(di));
            const float d2 = (1.0f + widthBuffer[k]) * d;
            const int32_t d2i = static_cast<int32_t>(d2);
            const float r = mRightLine.ReadPoly(d2i, d2 - static_cast<float>(d2i));
            float writeLeft;
            float writeRight;
            filterAndMix(k, l, r, writeLeft, writeRight);
            mLeftLine.Write(writeLeft);
            mRightLine.Write(writeRight);
        }
    }
    else
    {
        // Whole-sample reads through the rings held in locals, by the lines' own rules. The
        // delays lie between the shortest delay and the lines' lengths.
        using Norvane::effects::LocalRing;
        LocalRing leftRing = LocalRing::Of(mLeftLine);
        LocalRing rightRing = LocalRing::Of(mRightLine);
        for (uint32_t k = 0; k < n; ++k)
        {
            const float d = delayBuffer[k];
            const float l = leftRing.At(static_cast<int32_t>(d));
            const float r = rightRing.At(static_cast<int32_t>((1.0f + widthBuffer[k]) * d));
            float writeLeft;
            float writeRight;
            filterAndMix(k, l, r, writeLeft, writeRight);
            leftRing.Write(writeLeft);
            rightRing.Write(writeRight);
        }
        leftRing.StoreTo(mLeftLine);
        rightRing.StoreTo(mRightLine);
    }
    highPass.Store(mHighPassState);
    lowPass.Store(mLowPassState);
}

} // namespace Norvane::dsp
