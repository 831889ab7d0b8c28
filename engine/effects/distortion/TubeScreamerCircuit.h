// TubeScreamerCircuit: sample-by-sample model of an overdrive pedal's clipping amplifier and tone
// section, the signal path of the tube screamer (distortion type 0) without its parameters.
//
// Discretised with the bilinear transform (K = 2 fs): an input coupling high-pass; a clipping
// stage with a drive resistance of 51 kOhm plus up to 500 kOhm, 51 pF and an antiparallel diode pair
// solved in closed form with the Wright omega function; a tone stage whose coefficients are
// quadratic in the tone control; and an output level. An envelope of the left input drives the
// clipping indicator.
//
// The owning module smooths its four controls once per block and hands the smoothed drive and tone
// to SetDrive / SetTone (they recompute only on change), the level to SetLevel, then calls
// ProcessChannel per channel. Init fixes every rate-dependent constant.
// Real time: everything but construction allocates nothing and never throws.
#pragma once

#include <cstdint>

namespace Norvane::dsp {

class TubeScreamerCircuit
{
public:
    /// Polynomial approximation of the Wright omega function omega(x), the solution w of
    /// w + ln w = x: omega(0) = 0.56714326, x - ln x above 20, 0 below -7.
    static float WrightOmega(float x) noexcept;

    void Init(float sampleRate) noexcept;
    /// The circuit at rest with the drive at its minimum; tone, level and envelope at 0.
    void Clear() noexcept;

    /// Drive potentiometer position 0 .. 1; recomputes the clipper values when it changed.
    void SetDrive(float drive) noexcept;
    /// Tone control 0 .. 1; recomputes the tone coefficients when it changed.
    void SetTone(float tone) noexcept;
    /// Linear output level 0 .. 1.
    void SetLevel(float level) noexcept { mOutputFactor = level * 0.9783966f; }
    /// Input gain in dB; the wet share is divided by it again.
    void SetInputGainDb(float gainDb) noexcept;

    /// out[i] = L_i level (wet / inputGain) + (1 - wet) x_i; channel 0 also drives the envelope.
    void ProcessChannel(int channel, const float* in, float* out, uint32_t n, float wet) noexcept;

    /// Clipping indicator for the normalised drive: drive e 3.1565657 - 0.010101011, in 0 .. 1.
    float ClippingLed(float normalizedDrive) const noexcept;
    float GetEnvelope() const noexcept { return mEnvelope; }

private:
    void ComputeDriveValues(float drive) noexcept;
    void ComputeToneCoefficients(float tone) noexcept;

    struct Channel
    {
        float mHighPass = 0.0f;
        float mS2 = 0.0f;
        float mS3 = 0.0f;
        float mS4 = 0.0f;
        float mTone1 = 0.0f;
        float mTone2 = 0.0f;
    };

    float mSampleRate = 48000.0f;
    float mInputGain = 1.0f;
    float mInputGainInv = 1.0f;
    // Input high-pass.
    float mC0 = 0.0f;
    float mC1 = 0.0f;
    // Clipping stage: rate constants, then the drive-dependent values.
    float mKA = 0.0f;
    float mKB = 0.0f;
    float mKC = 0.0f;
    float mRC = 0.0f;
    float mRd = 51000.0f;
    float mBeta = 0.0f;
    float mRIs = 0.0f;
    float mLambda = 0.0f;
    float mMu = 0.0f;
    float mLastDrive = -1.0f;
    // Tone stage.
    float mP[12] = {};  ///< the tone polynomials P24 .. P35
    float mLastTone = -1.0f;
    float mT0 = 0.0f;
    float mT1 = 0.0f;
    float mT2 = 0.0f;
    float mA1 = 0.0f;
    float mA2 = 0.0f;
    float mOutputFactor = 0.0f;
    float mEnvelope = 0.0f;
    float mEnvelopeCoeff = 1.0f;
    Channel mChannels[2];
};

} // namespace Norvane::dsp
