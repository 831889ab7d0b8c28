#include "engine/effects/filter/MultiModeFilterCore.h"

#include "engine/dsp/FastTanh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Norvane::dsp {

namespace {

constexpr float kPi = 3.14159265f;

bool IsLowPassSv(int32_t mode) noexcept { return mode >= 1 && mode <= 3; }
bool IsHighPassSv(int32_t mode) noexcept { return mode >= 5 && mode <= 7; }
bool IsBandPassSv(int32_t mode) noexcept { return mode >= 9 && mode <= 11; }

// Make-up gain in dB at Q = 0.5, 1.25, 2.5, 5, 10, 15, by stage count.
constexpr float kMakeupQ[6] = {0.5f, 1.25f, 2.5f, 5.0f, 10.0f, 15.0f};
constexpr float kMakeupLowHigh[3][6] = {{0.0f, -1.0f, -2.0f, -3.0f, -5.0f, -6.0f},
                                        {0.0f, -1.5f, -3.0f, -11.0f, -22.0f, -28.0f},
                                        {0.0f, -3.0f, -10.0f, -22.0f, -36.0f, -48.0f}};
constexpr float kMakeupBand[3][6] = {{6.0f, 4.0f, 2.0f, -2.0f, -6.0f, -8.0f},
                                     {12.0f, 6.0f, 0.0f, -12.0f, -22.0f, -24.0f},
                                     {20.0f, 10.0f, -3.0f, -18.0f, -36.0f, -48.0f}};

// Drive of the saturating stages in dB, indexed by 2 Q - 1.
constexpr float kDriveDb[31] = {-31.0f,     -23.72727f, -16.45455f, -14.02865f, -12.81447f, -11.60029f, -10.38611f,
                                -9.67724f,  -9.20398f,  -8.73071f,  -8.25745f,  -7.86912f,  -7.58209f,  -7.29506f,
                                -7.00804f,  -6.72101f,  -6.43398f,  -6.14696f,  -6.0f,      -6.0f,      -6.0f,
                                -6.0f,      -6.0f,      -6.0f,      -6.0f,      -6.0f,      -6.0f,      -6.0f,
                                -6.0f,      -6.0f,      -6.0f};

float DbToGain(float db) noexcept
{
    return std::pow(10.0f, db / 20.0f);
}

} // namespace

FilterModeInfo MultiModeFilterCore::GetModeInfo(int32_t mode) noexcept
{
    FilterModeInfo info;
    switch (mode)
    {
    case 0:
    case 4:
    case 8:
        info.mStructure = FilterStructure::kFirstOrder;
        break;
    case 19:
    case 20:
        info.mStructure = FilterStructure::kComb;
        break;
    case 18:
        info.mStructure = FilterStructure::kStateVariable;
        break;
    default:
        info.mStructure = FilterStructure::kStateVariable;
        // 1..3, 5..7, 9..11, 12..14, 15..17: three consecutive modes per response.
        info.mStages = mode <= 3 ? mode : (mode <= 7 ? mode - 4 : (mode - 9) % 3 + 1);
        break;
    }
    if (mode == 9)
        info.mBandGain = 2.0f;
    else if (mode == 10)
        info.mBandGain = 4.0f;
    else if (mode == 11)
        info.mBandGain = 10.0f;
    return info;
}

float MultiModeFilterCore::MakeupGain(int32_t mode, float q, float combGain, bool compensationOn,
                                      bool bassComp) noexcept
{
    if (!compensationOn)
        return 1.0f;
    if (mode == 19)
        return 1.00086f - 0.5438554f * combGain + 1.296221f * combGain * combGain -
               1.560468f * combGain * combGain * combGain;
    const bool lowHigh = IsLowPassSv(mode) || IsHighPassSv(mode);
    const bool band = IsBandPassSv(mode);
    if (!lowHigh && !band)
        return 1.0f;
    if (bassComp)
        return 1.0f;
    const int stages = GetModeInfo(mode).mStages;
    const float* row = lowHigh ? kMakeupLowHigh[stages - 1] : kMakeupBand[stages - 1];
    int j = 0;
    while (j < 4 && kMakeupQ[j + 1] < q)
        ++j;
    const float f = (q - kMakeupQ[j]) / (kMakeupQ[j + 1] - kMakeupQ[j]);
    return DbToGain(row[j] + (row[j + 1] - row[j]) * f);
}

float MultiModeFilterCore::SaturationDriveDb(float q) noexcept
{
    const float e = std::clamp(2.0f * q - 1.0f, 0.0f, 29.0f);
    const int i = std::min(static_cast<int>(e), 29);
    return kDriveDb[i] + (kDriveDb[i + 1] - kDriveDb[i]) * (e - static_cast<float>(i));
}

MultiModeFilterCore::MultiModeFilterCore()
{
    mCutoffSmoother.mTime = 0.004;
    mGainSmoother.mTime = 0.004;
    mQSmoother.mTime = 0.1;
    mCombDelaySmoother.mTime = 0.03f;
    mMakeupSmoother.mTime = 0.01;
    mDriveSmoother.mTime = 0.01;
    mInfo = GetModeInfo(mMode);
    mCutoffSmoother.Reset(mCutoff);
    mQSmoother.Reset(mQ);
    mMakeupSmoother.Reset(1.0f);
    mDriveSmoother.Reset(1.0f);
}

void MultiModeFilterCore::Init(float sampleRate, int blockSize, bool withComb, float minCutoffHz, float maxCutoffHz)
{
    mSampleRate = sampleRate;
    mInvSampleRate = 1.0f / sampleRate;
    mInvBlockSize = 1.0f / static_cast<float>(std::max(blockSize, 1));
    AllocateBlockBuffers(blockSize, mBuffers, mCombDelayBuffer, mMakeupBuffer, mDriveBuffer, mCutoffBuffer);
    if (withComb)
    {
        // 20 Hz is the lowest comb frequency; a few samples of headroom for the integer read.
        const int32_t length = static_cast<int32_t>(std::floor(sampleRate / 20.0f)) + 5;
        mCombLines[0].Resize(length);
        mCombLines[1].Resize(length);
    }
    mMinCutoff = minCutoffHz;
    mMaxCutoff = maxCutoffHz;
    mFadeStep = 1.0f / (static_cast<float>(kFadeBlocks * std::max(blockSize, 1)) - 1.0f);

    for (SmootherLPF* smoother : {&mCutoffSmoother, &mGainSmoother, &mQSmoother})
    {
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = static_cast<uint32_t>(std::max(blockSize, 1));
        smoother->UpdateCoefficients();
    }
    mCombDelaySmoother.mSampleRate = sampleRate;
    mCombDelaySmoother.mStepLength = 1;
    mCombDelaySmoother.mSpan = sampleRate / 20.0f - sampleRate / 2000.0f;
    mCombDelaySmoother.UpdateCoefficients();
    for (SmootherInterpLPF* smoother : {&mMakeupSmoother, &mDriveSmoother})
    {
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->SetRampLength(static_cast<uint32_t>(std::max(blockSize, 1)));
        smoother->UpdateCoefficients();
    }
}

void MultiModeFilterCore::ResetFade() noexcept
{
    mFadeState = kFadeIdle;
    mFadeCounter = 0;
}

void MultiModeFilterCore::ApplyMode(int32_t mode, bool bassComp) noexcept
{
    mMode = std::clamp(mode, 0, kNumModes - 1);
    mInfo = GetModeInfo(mMode);
    mBassComp = bassComp;
    const bool unsaturated = mMode == 0 || mMode == 4 || mMode == 8 || (mMode >= 12 && mMode <= 18);
    mSaturation = bassComp && !unsaturated;
}

void MultiModeFilterCore::ReadControls(const Controls& controls) noexcept
{
    mQ = controls.mQ;
    mK = 1.0f / mQ;
    mCombFeedback = std::clamp(controls.mCombFeedback, 0.0f, 1.0f);
    mCutoff = controls.mCutoffHz;
    mPeakGain = DbToGain(controls.mGainDb);
}

void MultiModeFilterCore::ComputeStateVariableTargets() noexcept
{
    for (int i = 0; i < 3; ++i)
        mSvA[i] = mSvATarget[i];
    mM1 = mM1Target;

    // Trapezoidal state-variable filter with pre-warped g = tan(pi fc / fs).
    const float g = std::tan(kPi * mCutoff * mInvSampleRate);
    const float k = mK;
    mSvATarget[0] = 1.0f / ((k + g) * g + 1.0f);
    mSvATarget[1] = mSvATarget[0] * g;
    mSvATarget[2] = mSvATarget[1] * g;

    const int32_t mode = mMode;
    if (IsLowPassSv(mode))
    {
        mM0 = 0.0f;
        mM1Target = 0.0f;
        mM2 = 1.0f;
    }
    else if (IsHighPassSv(mode))
    {
        mM0 = 1.0f;
        mM1Target = -k;
        mM2 = -1.0f;
    }
    else if (IsBandPassSv(mode))
    {
        mM0 = 0.0f;
        mM1Target = 1.0f;
        mM2 = 0.0f;
    }
    else if (mode >= 12 && mode <= 14)
    {
        mM0 = 1.0f;
        mM1Target = -2.0f * k;
        mM2 = 0.0f;
    }
    else if (mode >= 15 && mode <= 17)
    {
        mM0 = 1.0f;
        mM1Target = -k;
        mM2 = 0.0f;
    }
    else  // 18, peak
    {
        mM0 = 1.0f;
        mM1Target = (mPeakGain - 1.0f) * k;
        mM2 = 0.0f;
    }
    for (int i = 0; i < 3; ++i)
        mSvAInc[i] = (mSvATarget[i] - mSvA[i]) * mInvBlockSize;
    mM1Inc = (mM1Target - mM1) * mInvBlockSize;
}

void MultiModeFilterCore::ComputeCoefficients() noexcept
{
    switch (mInfo.mStructure)
    {
    case FilterStructure::kFirstOrder:
    {
        const float w = kPi * mCutoff * mInvSampleRate;
        if (mMode == 4)
        {
            const float k = mSampleRate / (kPi * mCutoff);
            mB0 = k / (k + 1.0f);
            mB1 = -mB0;
            mA1 = (1.0f - k) / (1.0f + k);
        }
        else
        {
            const float t = std::tan(w);
            mB0 = mB1 = t / (1.0f + t);
            mA1 = (t - 1.0f) / (t + 1.0f);
            if (mMode == 8)
            {
                const float k = mSampleRate / (kPi * mCutoff);
                mHpB0 = k / (k + 1.0f);
                mHpB1 = -mHpB0;
                mHpA1 = 0.5f * (1.0f - k) / (1.0f + k);
            }
        }
        break;
    }
    case FilterStructure::kStateVariable:
        ComputeStateVariableTargets();
        break;
    case FilterStructure::kComb:
        mCombGain = 0.99f * mCombFeedback;
        break;
    }
}

float MultiModeFilterCore::CurrentMakeup() const noexcept
{
    return MakeupGain(mMode, mQ, mCombGain, mGainCompensation, mBassComp);
}

void MultiModeFilterCore::SnapSmoothers(const Controls& controls) noexcept
{
    mQSmoother.Reset(mQ);
    mCutoffSmoother.Reset(mCutoff);
    mGainSmoother.Reset(controls.mGainDb);
    mCombDelaySmoother.Reset(mSampleRate / controls.mCombFreqHz);
    mMakeupSmoother.Reset(CurrentMakeup());
    if (mSaturation)
        mDriveSmoother.Reset(DbToGain(SaturationDriveDb(mQ)));
}

void MultiModeFilterCore::ClearMemories(const Controls& controls) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        mState[c] = 0.0f;
        mHpState[c] = 0.0f;
        for (int s = 0; s < 3; ++s)
            mIc1[s][c] = mIc2[s][c] = 0.0f;
    }
    if (mInfo.mStructure == FilterStructure::kComb)
    {
        mCombDelaySmoother.Reset(mSampleRate / controls.mCombFreqHz);
        mCombLines[0].Clear();
        mCombLines[1].Clear();
    }
}

void MultiModeFilterCore::FullUpdate(int32_t mode, bool bassComp, const Controls& controls) noexcept
{
    ApplyMode(mode, bassComp);
    ReadControls(controls);
    ComputeCoefficients();
    SnapSmoothers(controls);
    ClearMemories(controls);
}

void MultiModeFilterCore::SwitchUpdate(int32_t mode, bool bassComp, const Controls& controls) noexcept
{
    ApplyMode(mode, bassComp);
    ReadControls(controls);
    ClearMemories(controls);
    ComputeCoefficients();
    SnapSmoothers(controls);
}

bool MultiModeFilterCore::DecideModeSwitch(bool modeChanged, int32_t requestedMode, bool fadeOn) noexcept
{
    if (!fadeOn)
        return modeChanged;
    switch (mFadeState)
    {
    case kFadeIdle:
        if (modeChanged || (mFadeCounter == 0 && requestedMode != mMode))
            StartFadeOut();
        return false;
    case kFadeOut:
        return false;
    default:
        return mFadeCounter == 0;
    }
}

bool MultiModeFilterCore::DecideBassCompSwitch(bool bassCompChanged, bool requestedBassComp) noexcept
{
    switch (mFadeState)
    {
    case kFadeIdle:
        if (bassCompChanged || (mFadeCounter == 0 && requestedBassComp != mBassComp))
            StartFadeOut();
        return false;
    case kFadeOut:
        return false;
    default:
        return mFadeCounter == 0;
    }
}

void MultiModeFilterCore::UpdateBlock(const Controls& controls, uint32_t n) noexcept
{
    // An FM amount without an FM signal does nothing (an owner may pass no FM input).
    const bool hasFm = controls.mFm != nullptr;
    if (mInfo.mStructure != FilterStructure::kComb)
    {
        mFmAmount = controls.mFmAmount;
        float target = controls.mCutoffHz;
        if (!mAudioRateFm && mFmAmount > 0.0f && hasFm)
            target = std::clamp(controls.mCutoffHz * std::exp2(10.0f * mFmAmount * controls.mFm[0]), mMinCutoff,
                                mMaxCutoff);
        mCutoffSmoother.SetTarget(target);
        mCutoff = mCutoffSmoother.Next();
        if (mInfo.mStructure == FilterStructure::kStateVariable)
        {
            mQSmoother.SetTarget(controls.mQ);
            mQ = mQSmoother.Next();
            mK = 1.0f / mQ;
            if (mMode == 18)
            {
                mGainSmoother.SetTarget(controls.mGainDb);
                mPeakGain = DbToGain(mGainSmoother.Next());
            }
        }
    }
    else
    {
        mCombDelaySmoother.SetTarget(mSampleRate / controls.mCombFreqHz);
        if (n > 0)
            mCombDelaySmoother.RenderBlock(mCombDelayBuffer, n);
        mCombFeedback = std::clamp(controls.mCombFeedback, 0.0f, 1.0f);
    }

    mPerSampleCutoff = mInfo.mStructure != FilterStructure::kComb && mFmAmount > 0.0f && mAudioRateFm && hasFm;
    if (!mPerSampleCutoff)
        ComputeCoefficients();
    else
        for (uint32_t i = 0; i < n; ++i)
            mCutoffBuffer[i] =
                std::clamp(mCutoff * std::exp2(10.0f * mFmAmount * controls.mFm[i]), mMinCutoff, mMaxCutoff);

    mMakeupSmoother.SetTarget(CurrentMakeup());
    if (n > 0)
        mMakeupSmoother.RenderBlock(mMakeupBuffer, n);

    if (mBypassOnOpen)
    {
        const bool open = !controls.mCutoffModulated &&
                          ((mCutoff == mMaxCutoff && mMode >= 0 && mMode <= 3) ||
                           (mCutoff == mMinCutoff && mMode >= 4 && mMode <= 7));
        if (mBypassed && !open)
            ClearMemories(controls);
        mBypassed = open;
    }

    if (mSaturation)
    {
        mDriveSmoother.SetTarget(DbToGain(SaturationDriveDb(mQ)));
        if (n > 0)
            mDriveSmoother.RenderBlock(mDriveBuffer, n);
    }
}

void MultiModeFilterCore::ProcessFirstOrder(const float* in[2], float* out[2], int channels, uint32_t n) noexcept
{
    const bool bandPass = mMode == 8;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (mPerSampleCutoff)
        {
            mCutoff = mCutoffBuffer[i];
            ComputeCoefficients();
        }
        for (int c = 0; c < channels; ++c)
        {
            const float x = in[c][i];
            const float y = mB0 * x + mState[c];
            mState[c] = mB1 * x - mA1 * y;
            if (!bandPass)
            {
                out[c][i] = y;
                continue;
            }
            const float v = 2.0f * y;
            const float z = mHpB0 * v + mHpState[c];
            mHpState[c] = mHpB1 * v - mHpA1 * z;
            out[c][i] = z;
        }
    }
}

void MultiModeFilterCore::ProcessStateVariable(const float* in[2], float* out[2], int channels, uint32_t n) noexcept
{
    const int stages = mInfo.mStages;
    const float bandGain = mInfo.mBandGain;
    const bool saturate = mSaturation;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (mPerSampleCutoff)
        {
            mCutoff = mCutoffBuffer[i];
            ComputeStateVariableTargets();
        }
        for (int s = 0; s < 3; ++s)
            mSvA[s] += mSvAInc[s];
        mM1 += mM1Inc;
        const float a1 = mSvA[0];
        const float a2 = mSvA[1];
        const float a3 = mSvA[2];
        const float makeup = mMakeupBuffer[i];
        const float drive = saturate ? mDriveBuffer[i] : 1.0f;
        for (int c = 0; c < channels; ++c)
        {
            float v = in[c][i];
            if (saturate)
                v *= drive * bandGain;
            for (int s = 0; s < stages; ++s)
            {
                float& ic1 = mIc1[s][c];
                float& ic2 = mIc2[s][c];
                const float d = v - ic2;
                const float bp = a1 * ic1 + a2 * d;
                const float lp = ic2 + a2 * ic1 + a3 * d;
                if (saturate)
                {
                    const float newIc1 = FastTanh(2.0f * bp - ic1);
                    ic2 = FastTanh(2.0f * lp - ic2);
                    ic1 = newIc1;
                }
                else
                {
                    ic1 = 2.0f * bp - ic1;
                    ic2 = 2.0f * lp - ic2;
                }
                v = mM0 * v + mM1 * bp + mM2 * lp;
            }
            out[c][i] = saturate ? v * makeup / drive : v * makeup;
        }
    }
}

void MultiModeFilterCore::ProcessComb(const float* in[2], float* out[2], int channels, uint32_t n) noexcept
{
    const float g = mCombGain;
    const bool feedback = mMode == 19;
    for (int c = 0; c < channels; ++c)
    {
        DelayLineBase<float>& line = mCombLines[c];
        if (line.GetLength() <= 0)
        {
            // No line (the owner offers no comb mode): pass the input through.
            if (out[c] != in[c])
                std::memmove(out[c], in[c], n * sizeof(float));
            continue;
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            const int32_t delay = static_cast<int32_t>(mCombDelayBuffer[i]);
            const float x = in[c][i];
            const float r = line.SampleAt(delay);
            if (feedback)
            {
                const float y = x + g * r;
                line.Write(y);
                out[c][i] = y * mMakeupBuffer[i];
            }
            else
            {
                line.Write(x);
                out[c][i] = x + g * r;
            }
        }
    }
}

void MultiModeFilterCore::ApplyFade(float* out, uint32_t n) noexcept
{
    const float base = static_cast<float>(n) * static_cast<float>(mFadeCounter);
    if (mFadeState == kFadeOut)
        for (uint32_t j = 0; j < n; ++j)
            out[j] *= 1.0f - (static_cast<float>(j) + base) * mFadeStep;
    else
        for (uint32_t j = 0; j < n; ++j)
            out[j] *= (static_cast<float>(j) + base) * mFadeStep;
}

void MultiModeFilterCore::Process(const float* inL, const float* inR, float* outL, float* outR, uint32_t n) noexcept
{
    const int channels = mStereo ? 2 : 1;
    if (mBypassed)
    {
        if (outL != inL)
            std::memmove(outL, inL, n * sizeof(float));
        if (mStereo && outR != inR)
            std::memmove(outR, inR, n * sizeof(float));
        return;
    }

    const float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    switch (mInfo.mStructure)
    {
    case FilterStructure::kFirstOrder:
        ProcessFirstOrder(in, out, channels, n);
        break;
    case FilterStructure::kStateVariable:
        ProcessStateVariable(in, out, channels, n);
        break;
    case FilterStructure::kComb:
        ProcessComb(in, out, channels, n);
        break;
    }

    if (mFadeState == kFadeIdle)
    {
        mFadeCounter = 1;
        return;
    }
    for (int c = 0; c < channels; ++c)
        ApplyFade(out[c], n);
    if (++mFadeCounter >= kFadeBlocks)
    {
        mFadeCounter = 0;
        mFadeState = mFadeState == kFadeOut ? kFadeIn : kFadeIdle;
    }
}

} // namespace Norvane::dsp
