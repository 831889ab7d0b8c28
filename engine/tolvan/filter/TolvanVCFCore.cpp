#include "engine/tolvan/filter/TolvanVCFCore.h"

#include "engine/dsp/FastMath.h"

#include <cmath>

namespace Norvane::Processor {

namespace {

// Circuit constants. 0.01089 s is 33 kOhm x 330 nF; 47 kOhm, 100 kOhm, 66 kOhm and 33 kOhm are the
// resonance path's resistors; 57/47, 33/47 and 100/47 their ratios.
constexpr float kTimeConstant = 0.01089f;
constexpr float kCap = 3.3e-7f;                  // 330 nF
constexpr float kRatio57 = 1.21276593f;          // 57 / 47
constexpr float kRatio33 = 0.702127635f;         // 33 / 47
constexpr float kRatio100 = 2.12765956f;         // 100 / 47
constexpr float kStateInputC = 4.6340426e-07f;   // 2 x 0.01089 / 47000
constexpr float kInvIs2 = 2.0f * 396825408.0f;   // 2 / Is, Is = 2.52 nA
constexpr float kInvNVt = 22.0786114f;           // 1 / (n Vt), n = 1.752, Vt = 25.85 mV
// Input scale of the transconductors: the argument is multiplied by this product, then by 1.28.
constexpr float kTransconductorScale = 0.00219517061f * 19.0285244f;
constexpr float kHighNodeInput = 0.454545468f;   // 5 / 11
constexpr float kBandLimit = 15.0f;
constexpr float kLog2E = 1.44269502f;

inline float Clamp(float x, float low, float high) noexcept
{
    return x < low ? low : (x > high ? high : x);
}

} // namespace

void TolvanVCFCore::SetBufferTables(const Norvane::dsp::LinInterp1D<float>& j0, const Norvane::dsp::LinInterp1D<float>& j1)
{
    mTableJ0 = j0;
    mTableJ1 = j1;
    mJ0Low = mTableJ0.IsValid() ? mTableJ0.GetAxis().Lowest() : 0.0f;
    mJ0High = mTableJ0.IsValid() ? mTableJ0.GetAxis().Highest() : 0.0f;
    mJ1Low = mTableJ1.IsValid() ? mTableJ1.GetAxis().Lowest() : 0.0f;
    mJ1High = mTableJ1.IsValid() ? mTableJ1.GetAxis().Highest() : 0.0f;
}

void TolvanVCFCore::InitCore(float sampleRate) noexcept
{
    mSampleRate = sampleRate;
    mInvSampleRate = 1.0f / sampleRate;
    mKs = 2.0f * kTimeConstant * sampleRate;
    mOnePlusKs = 1.0f + mKs;
    mC = 1.0f / mOnePlusKs;
    for (int l = 0; l < kLanes; ++l)
    {
        mBufferScale0[l] = 31500.0f;
        mBufferScale1[l] = 200000.0f;
    }
}

void TolvanVCFCore::ResetCore() noexcept
{
    for (int l = 0; l < kLanes; ++l)
        ResetCoreLane(l);
}

void TolvanVCFCore::ResetCoreLane(int lane) noexcept
{
    mIntegrator2[lane] = kRestIntegrator2;
    mIntegrator2Prev[lane] = kRestIntegrator2Prev;
    mIntegrator1Next[lane] = 0.0f;
    mIntegrator2Next[lane] = 0.0f;
    mFeedbackCurrent[lane] = 0.0f;
    mFeedbackState[lane] = 0.0f;
}

void TolvanVCFCore::UpdateBlockCoefficients(const float* resonance) noexcept
{
    const float fs = mSampleRate;
    const float ks = mKs;
    const float c = mC;
    for (int l = 0; l < kLanes; ++l)
    {
        // The resonance splits a 50 kOhm potentiometer; neither part may reach 0 (a NaN takes the
        // lower end).
        const float r = resonance[l];
        const float rho = r > 1e-4f ? (r < 0.999f ? r : 0.999f) : 1e-4f;
        const float ra = 50000.0f * rho;
        const float rb = 50000.0f * (1.0f - rho);
        mRa[l] = ra;
        mRb[l] = rb;
        const float g = (ks * c - 1.0f) * 6.6e-7f * rb / ((6.6e-7f * rb * fs * -c - (1.0f + rb / ra)) * -(1.0f + ks));
        mCoeffG[l] = g;
        mCoeffS[l] = 2.0f * ks * c - 2.0f * fs * g - 1.0f;
        mCoeffW[l] = -2.0f * kTimeConstant * kRatio57 * c + kRatio57 * g;
        mCoeffFS[l] = (c * ks - 1.0f - g * fs) * 200000.0f * fs;
        mCoeffFW[l] = -100000.0f * kRatio57 * ks * c - kRatio57 * fs * g;
        mCoeffP[l] = 66000.0f * fs * c - fs / (2.0f * kCap) * g;
        mCoeffD[l] = 0.5f * kRatio57 / kCap * g - 33000.0f * kRatio57 * c - 131276.594f;
        mCoeffQ[l] = kRatio57;
        // C_D is negative for every clamped resonance, so the argument is positive.
        mLogDrive[l] = dsp::FastLn(-(kInvNVt * mCoeffD[l]) / (kInvIs2 * mCoeffQ[l]));

        const float e = -1.0f / ra - c / 47000.0f;
        mFeedbackInputCoeff[l] = e * g / kCap * 0.5f - kRatio100 + c * kRatio33;
        mFeedbackCurrentCoeff[l] = e * fs * g * -(1.0f + ks) - ks * c / 47000.0f;
        mStateInputCoeff[l] = -c * kStateInputC + (-c / 47000.0f - 1.0f / ra) * g;

        const float a = kRailLevel + mRailOffset[l];
        mRailA[l] = a;
        mRailTop[l] = a / (1.0f - dsp::FastPow2(-kRailSlope * a * kLog2E));
    }
}

float TolvanVCFCore::WrightOmega(float h) noexcept
{
    if (h < -3.3414595f)
        return 0.0f;
    if (h < 8.0f)
        return ((-0.00131429313f * h + 0.0477593131f) * h + 0.36319527f) * h + 0.631318331f;
    return h - dsp::FastLn(h);
}

float TolvanVCFCore::Rail(float u, float a, float railTop) noexcept
{
    const float d = u - a;
    const float x = kRailSlope * d;
    float knee;
    if (std::fabs(x) < 0.01f)
        knee = -1.0f / kRailSlope + 0.5f * d - kRailSlope * d * d * (1.0f / 12.0f);
    else
        knee = d / (1.0f - dsp::FastPow2(x * kLog2E));
    return knee + railTop;
}

void TolvanVCFCore::ResonanceFeedback(const float* bandNode, float* feedback) noexcept
{
    for (int l = 0; l < kLanes; ++l)
    {
        const float bp = bandNode[l];
        const float s = mFeedbackState[l];
        const float aa = mFeedbackInputCoeff[l] * bp;
        const float bb = bp / 47000.0f;
        const float p = mCoeffP[l] * s + aa;
        const float q = bb; // the state's coefficient in Q is 0
        const float ratio = (kInvIs2 * q) / (kInvIs2 * mCoeffQ[l]);
        const float d = mCoeffD[l] * kInvNVt;
        const float f = kInvNVt * p - ratio * d;
        const float sigma = f > 0.0f ? 1.0f : -1.0f;
        const float h = sigma * f + mLogDrive[l];
        const float w = -sigma * WrightOmega(h) / d - ratio;
        mFeedbackCurrent[l] = w;
        const float e = mFeedbackCurrentCoeff[l] * (bp * 100000.0f);
        feedback[l] = mCoeffFS[l] * s + e + mCoeffFW[l] * w;
    }
}

void TolvanVCFCore::Residual(const float* x, const float* v, float* residual) noexcept
{
    ++mResidualEvaluations;
    alignas(16) float follower2[kLanes];
    alignas(16) float band[kLanes];
    alignas(16) float feedback[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        follower2[l] = mBufferScale0[l] * mTableJ0.Lookup(Clamp(v[l], mJ0Low, mJ0High));
        band[l] = Clamp(follower2[l], -kBandLimit, kBandLimit);
    }
    ResonanceFeedback(band, feedback);
    for (int l = 0; l < kLanes; ++l)
    {
        const float g = mGain[l];
        // The first integrator is driven by the unclamped buffer output.
        const float p1 = g * Transconductance((follower2[l] + 0.65f) * kTransconductorScale * 1.28f);
        const float y1 = mIntegrator1[l] + p1;
        mIntegrator1Next[l] = y1 + p1;
        const float lp = mBufferScale1[l] * mTableJ1.Lookup(Clamp(y1, mJ1Low, mJ1High));
        const float hp = -x[l] * kHighNodeInput - lp + feedback[l];
        const float p2 = g * Transconductance((hp + 0.656f) * kTransconductorScale * 1.28f);
        const float y2 = mIntegrator2[l] + p2;
        mIntegrator2Next[l] = Rail(y2 + p2, mRailA[l], mRailTop[l]);
        mHighNode[l] = hp;
        mLowNode[l] = lp;
        mBandNode[l] = band[l];
        residual[l] = y2 - v[l];
    }
}

void TolvanVCFCore::Step(const float* x, const float* g) noexcept
{
    for (int l = 0; l < kLanes; ++l)
        mGain[l] = g[l];

    alignas(16) float x1[kLanes];
    alignas(16) float x0[kLanes];
    alignas(16) float f1[kLanes];
    alignas(16) float f0[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        x1[l] = mIntegrator2[l];
        x0[l] = mIntegrator2Prev[l];
    }
    Residual(x, x1, f1);
    Residual(x, x0, f0);

    bool needsStep = false;
    for (int l = 0; l < kLanes; ++l)
        needsStep |= std::fabs(f1[l]) > 1e-5f;
    if (needsStep)
    {
        // One secant step from the two estimates, in every lane (a lane whose two residuals are
        // too close keeps x1); its evaluation becomes the stored one, whatever its residual.
        alignas(16) float x2[kLanes];
        alignas(16) float f2[kLanes];
        for (int l = 0; l < kLanes; ++l)
        {
            const float df = f1[l] - f0[l];
            x2[l] = std::fabs(df) >= 1e-7f ? x1[l] - f1[l] * (x1[l] - x0[l]) / df : x1[l];
        }
        Residual(x, x2, f2);
    }

    for (int l = 0; l < kLanes; ++l)
    {
        mFeedbackState[l] = mCoeffS[l] * mFeedbackState[l] + mStateInputCoeff[l] * mBandNode[l] +
                            mCoeffW[l] * mFeedbackCurrent[l];
        mIntegrator2Prev[l] = mIntegrator2[l];
        mIntegrator2[l] = mIntegrator2Next[l];
        mIntegrator1[l] = mIntegrator1Next[l];
    }
}

float MakeUpGain(float drive) noexcept
{
    const float d = 20.0f * std::log10(drive);
    const float q = (((-1.5121063e-5f * d - 6.6147064e-4f) * d + 0.012195489f) * d - 0.11237472f) * d + 10.071454f;
    return std::exp(Clamp(q * 0.115129255f, -88.37626f, 88.37626f));
}

void TolvanLowShelf::SetUp(float sampleRate, float frequencyHz, float gainDb) noexcept
{
    mRadiansPerHz = static_cast<float>(2.0 * M_PI / sampleRate);
    const double w = static_cast<double>(frequencyHz) * mRadiansPerHz;
    const double g = std::pow(10.0, gainDb * 0.025); // sqrt of the linear gain
    const double c = std::cos(w);
    const double s = std::sin(w);
    const double slope = 2.5 * s * std::sqrt(g);
    const double a0 = (g + 1.0) + (g - 1.0) * c + slope;
    mA1 = static_cast<float>(-2.0 * ((g + 1.0) * c + (g - 1.0)) / a0);
    mA2 = static_cast<float>(((g + 1.0) + (g - 1.0) * c - slope) / a0);
    mB0 = static_cast<float>(g * ((g + 1.0) - (g - 1.0) * c + slope) / a0);
    mB1 = static_cast<float>(2.0 * g * ((g - 1.0) - (g + 1.0) * c) / a0);
    mB2 = static_cast<float>(g * ((g + 1.0) - (g - 1.0) * c - slope) / a0);
}

void TolvanLowShelf::Reset() noexcept
{
    for (int l = 0; l < TolvanVCFCore::kLanes; ++l)
        ResetLane(l);
}

void TolvanLowShelf::ResetLane(int lane) noexcept
{
    mState1[lane] = 0.0f;
    mState2[lane] = 0.0f;
}

void TolvanLowShelf::Process(int lane, const float* in, float* out, uint32_t n) noexcept
{
    float s1 = mState1[lane];
    float s2 = mState2[lane];
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float y = mB0 * x + s1;
        s1 = mB1 * x - mA1 * y + s2;
        s2 = mB2 * x - mA2 * y;
        out[i] = y;
    }
    mState1[lane] = s1;
    mState2[lane] = s2;
}

} // namespace Norvane::Processor
