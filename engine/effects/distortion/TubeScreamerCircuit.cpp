#include "engine/effects/distortion/TubeScreamerCircuit.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

float TubeScreamerCircuit::WrightOmega(float x) noexcept
{
    if (x > 20.0f)
        return x - std::log(x);
    if (x > 0.0f)
        return ((((0.00014539552f - 1.6799623e-6f * x) * x - 0.004629406f) * x + 0.07086761f) * x + 0.36189625f) * x +
               0.56714326f;
    if (x >= -7.0f)
        return ((((0.000116507035f - 1.7108663e-5f * x) * x + 0.008224752f) * x + 0.08612126f) * x + 0.36189625f) * x +
               0.56714326f;
    return 0.0f;
}

void TubeScreamerCircuit::Init(float sampleRate) noexcept
{
    mSampleRate = sampleRate;
    const float k = 2.0f * sampleRate;

    const float b = 1.0f / (1.0f + 0.013797f * k);
    mC0 = 0.01377f * k * b;
    mC1 = (1.0f - 0.013797f * k) * b;

    mKA = (1e6f / k) / (1e6f / k + 10000.0f);
    const float c = 21276596.0f / k;
    mKB = 2.0f * c / (c + 4700.0f);
    mKC = 0.5f / c;
    mRC = 1.9607843e10f / k;

    const float d = 0.012100001f * k;
    mP[0] = (1.0648e-4f * k + 4.9324f) * k + 11000.0f;  // P24
    mP[1] = (d + 58.3f) * k;                             // P25
    mP[2] = (-60.5f - d) * k;                            // P26
    mP[3] = 0.484f * k + 10000.0f;                       // P27
    mP[4] = 57.2f * k;                                   // P28
    mP[5] = -55.0f * k;                                  // P29
    mP[6] = 10000.0f - 0.484f * k;                       // P30
    mP[7] = 22000.0f - 2.1296e-4f * k * k;               // P31
    mP[8] = 0.024200002f * k * k;                        // P32
    mP[9] = (1.0648e-4f * k - 4.9324f) * k + 11000.0f;  // P33
    mP[10] = (d - 58.3f) * k;                            // P34
    mP[11] = (60.5f - d) * k;                            // P35
    ComputeToneCoefficients(std::max(mLastTone, 0.0f));

    mEnvelopeCoeff = 1.0f - std::exp(-5.0f / sampleRate);
    ComputeDriveValues(std::max(mLastDrive, 0.0f));
}

void TubeScreamerCircuit::Clear() noexcept
{
    ComputeDriveValues(0.0f);
    mLastDrive = 0.0f;
    for (Channel& channel : mChannels)
        channel = Channel{};
    mLastTone = 0.0f;
    ComputeToneCoefficients(0.0f);
    mOutputFactor = 0.0f;
    mEnvelope = 0.0f;
}

void TubeScreamerCircuit::SetDrive(float drive) noexcept
{
    if (drive != mLastDrive)
    {
        ComputeDriveValues(drive);
        mLastDrive = drive;
    }
}

void TubeScreamerCircuit::SetTone(float tone) noexcept
{
    if (tone != mLastTone)
    {
        ComputeToneCoefficients(tone);
        mLastTone = tone;
    }
}

void TubeScreamerCircuit::SetInputGainDb(float gainDb) noexcept
{
    mInputGain = std::pow(10.0f, 0.05f * gainDb);
    mInputGainInv = 1.0f / mInputGain;
}

void TubeScreamerCircuit::ComputeDriveValues(float drive) noexcept
{
    mRd = 51000.0f + 500000.0f * drive;
    mBeta = mRd / (mRd + mRC);
    const float r = mBeta * mRC + 0.568f;
    mMu = 0.5f * mBeta * mRC / r;
    mRIs = r * 5.04e-9f;
    // Diode saturation current and thermal voltage folded into one constant.
    mLambda = std::log(r * 5.5620887e-8f) + r * 5.5620887e-8f;
}

void TubeScreamerCircuit::ComputeToneCoefficients(float tone) noexcept
{
    const float t = tone;
    const float a0 = mP[0] + mP[1] * t + mP[2] * t * t;
    const float m = mP[4] * t + mP[5] * t * t;
    mT0 = (mP[3] + m) / a0;
    mT1 = 20000.0f / a0;
    mT2 = (mP[6] - m) / a0;
    mA1 = (mP[7] + mP[8] * (t - 1.0f) * t) / a0;
    mA2 = (mP[9] + mP[10] * t + mP[11] * t * t) / a0;
}

void TubeScreamerCircuit::ProcessChannel(int channel, const float* in, float* out, uint32_t n, float wet) noexcept
{
    Channel& st = mChannels[channel];
    const float wetGain = mOutputFactor * (wet * mInputGainInv);
    const float dry = 1.0f - wet;
    const float inputScale = mInputGain * mC0;
    const float envCoeff = mEnvelopeCoeff;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        if (channel == 0)
            mEnvelope += (std::fabs(x) - mEnvelope) * envCoeff;

        // Input coupling high-pass.
        const float u = inputScale * x;
        const float y = u + st.mHighPass;
        st.mHighPass = -(mC1 * y + u);

        // Feedback network of the clipping amplifier.
        const float a = st.mS2 + y;
        const float wA = mKA * a;
        const float aOut = a - wA;
        st.mS2 -= 2.0f * wA;
        const float q = mKB * (st.mS3 + aOut);
        st.mS3 -= q;
        const float p = mKC * mRd * q;
        const float b = mBeta * (p - st.mS4) - p;

        // Antiparallel diodes, solved in closed form.
        float r;
        if (b >= 0.0f)
            r = mRIs + b - 0.09061344f * WrightOmega(mLambda + 22.071781f * b);
        else
            r = b - mRIs + 0.09061344f * WrightOmega(mLambda - 22.071781f * b);

        const float dv = mMu * (b - r) - b;
        st.mS4 = 2.0f * dv - st.mS4;
        const float z = dv + aOut;

        // Tone stage, transposed direct form II.
        const float level = mT0 * z + st.mTone1;
        st.mTone1 = mT1 * z - mA1 * level + st.mTone2;
        st.mTone2 = mT2 * z - mA2 * level;

        out[i] = level * wetGain + dry * x;
    }
}

float TubeScreamerCircuit::ClippingLed(float normalizedDrive) const noexcept
{
    const float led = normalizedDrive * mEnvelope * 3.1565657f - 0.010101011f;
    return std::clamp(led, 0.0f, 1.0f);
}

} // namespace Norvane::dsp
