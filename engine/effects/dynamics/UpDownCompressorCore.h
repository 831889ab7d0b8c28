// UpDownCompressorCore: the gain computer of one band of the multiband compressor.
//
// It follows a decibel envelope of its band and applies two curves at once: under the lower
// threshold it compresses upwards (or expands downwards) with the below factor, above the upper
// threshold it compresses downwards (or expands upwards) with the above factor, with a shared knee.
// A lower-threshold polynomial in the below factor (c0 + c1 fb + c2 fb^2, set by the owner) opens
// a range under "ThresholdBelow" in which the upward gain keeps rising; under it the envelope is
// held. A full-band detection signal gates the upward gain in RMS mode, so quiet passages of the
// whole input are not lifted. "Amount" (percent) scales both curves.
//
// Process writes one gain per sample into output p for each channel p it compresses (into both
// outputs in linked stereo); the owner multiplies its band inputs in. The five smoothers belong to
// the owner (the dynamics base holds them); the core steps them.
//
// Inputs read: 0 band left, 1 band right (null or absent: mono), 2 detection left, 3 detection
// right (stereo only; a null detection input reads the band signal instead).
//
// Threading: audio thread. Init allocates; every other call is real-time safe.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ProcessContext.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/effects/dynamics/DynamicsTools.h"

#include <cstdint>

namespace Norvane::dsp {

class UpDownCompressorCore
{
public:
    /// The band's five smoothers, in the dynamics base's order.
    struct Smoothers
    {
        DynamicsTools::SmootherFixed& mDetector;  ///< 1 ms, on the squared detection signal
        DynamicsTools::SmootherFixed& mLevel;     ///< 10 ms, on the band level (meters only)
        DynamicsTools::SmootherAR& mGain;         ///< gain in dB, stepped by magnitude
        DynamicsTools::SmootherAR& mGate;
        DynamicsTools::SmootherAR& mEnvelope;
    };

    /// Meter readings of one block (dB, clamped to -80 .. 0).
    struct Meters
    {
        float mInputL = -80.0f;
        float mInputR = -80.0f;
        float mOutputL = -80.0f;
        float mOutputR = -80.0f;
    };

    /// A ratio above this counts as infinite.
    static constexpr float kInfiniteRatio = 100.0f;

    explicit UpDownCompressorCore(const Smoothers& smoothers);

    /// Work buffers, parameter smoothers and the gate's fixed coefficients.
    void Init(float sampleRate, uint32_t blockSize);
    /// Parameter smoothers jump (gains in dB already scaled by the amount).
    void Clear(float inputGainDb, float ratioBelow, float ratioAbove, float thresholdBelowDb, float thresholdAboveDb,
               float amountPercent);

    /// One-pole coefficient of a base time (ms) scaled by "Time" (percent) and a factor ("Attack"
    /// or "Release"): t = clamp(time · base · factor · 0.01, 0.1, 5000) · 0.10811 ms.
    static float ScaledTimeCoefficient(float timePercent, float baseMs, float factor, float sampleRate) noexcept;

    void SetGainAttack(float coefficient) noexcept { mSmoothers.mGain.mAttack = coefficient; }
    void SetGainRelease(float coefficient) noexcept { mSmoothers.mGain.mRelease = coefficient; }
    void SetEnvelopeAttack(float coefficient) noexcept { mSmoothers.mEnvelope.mAttack = coefficient; }
    void SetEnvelopeRelease(float coefficient) noexcept { mSmoothers.mEnvelope.mRelease = coefficient; }

    void SetRatioBelowTarget(float ratio) noexcept { mRatioBelow.SetTarget(ratio); }
    void SetRatioAboveTarget(float ratio) noexcept { mRatioAbove.SetTarget(ratio); }
    void SetThresholdBelowTarget(float db) noexcept { mThresholdBelow.SetTarget(db); }
    void SetThresholdAboveTarget(float db) noexcept { mThresholdAbove.SetTarget(db); }
    void SetAmountTarget(float percent) noexcept { mAmount.SetTarget(percent); }
    void JumpAmount(float percent) noexcept { mAmount.Reset(percent); }
    /// Gains in dB (already scaled by the amount); converted with the fast power of two.
    void SetInputGainTargetDb(float db) noexcept;
    void SetOutputGainTargetDb(float db) noexcept;
    void JumpOutputGain(float linear) noexcept { mOutputGain.Reset(linear); }

    void SetBelowEnable(float factor) noexcept { mBelowEnable = factor; }
    void SetLinked(bool linked) noexcept { mLinked = linked; }
    /// Switching RMS changes the envelope's unit, so the envelope states are cleared.
    void SetRms(bool rms) noexcept;
    void SetKneeWidth(float kneeDb) noexcept
    {
        mKneeWidth = kneeDb;
        mHardKnee = kneeDb == 0.0f;
    }
    void SetLowerThresholdPolynomial(float c0, float c1, float c2) noexcept
    {
        mC0 = c0;
        mC1 = c1;
        mC2 = c2;
    }

    /// Writes the gains of one block; returns the channel count the owner applies them to (1 in
    /// mono, 2 in stereo) and fills the meters.
    int32_t Process(const ProcessContext& context, Meters& meters) noexcept;

    /// The below and above gains (dB) of a settled envelope e for factors fb and fa.
    float BelowGain(float envelopeDb, float thresholdDb, float belowFactor) const noexcept;
    float AboveGain(float envelopeDb, float thresholdDb, float aboveFactor) const noexcept;

private:
    Smoothers mSmoothers;
    float mSampleRate = 48000.0f;
    uint32_t mBlockSize = 0;
    SmootherLPF mInputGain;
    SmootherLPF mOutputGain;
    SmootherLPF mRatioBelow;
    SmootherLPF mRatioAbove;
    SmootherLPF mThresholdBelow;
    SmootherLPF mThresholdAbove;
    SmootherInterpLPF mAmount;

    BlockBufferArray mBuffers;
    float* mAmountBuffer = nullptr;
    float* mEnvelope = nullptr;
    float* mLowerThreshold = nullptr;
    float* mDetection = nullptr;
    float* mGainDb = nullptr;
    float* mOutputGainBuffer = nullptr;
    float* mLevel = nullptr;
    float* mBand[2] = {nullptr, nullptr};
    float* mScaledDetection[2] = {nullptr, nullptr};

    bool mLinked = false;
    bool mRms = true;
    bool mHardKnee = false;
    float mKneeWidth = 20.0f;
    float mBelowEnable = 0.0f;
    float mC0 = 0.0f;
    float mC1 = 0.0f;
    float mC2 = 0.0f;
};

} // namespace Norvane::dsp
