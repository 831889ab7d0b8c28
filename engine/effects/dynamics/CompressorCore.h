// CompressorCore: the signal path of the single-band compressor effect.
//
// A feed-forward downward compressor working per sample: the detected level (peak of the input,
// of the linked stereo pair, or of an external side-chain) optionally passes an attack/release
// level smoother, a logarithmic gain computer (hard or soft knee, finite or infinite ratio) turns
// it into a gain reduction in dB, an attack/release smoother shapes it, an optional floor limits
// it, and the resulting gain is applied to the input, optionally through a look-ahead of up to
// 10 ms, with make-up gain, input and output gains and a per-sample dry/wet mix.
//
// The owning module translates its parameters into the setters below (once per block, for the
// parameters that changed) and calls Process with the block's modulated controls. The two
// attack/release smoothers belong to the owner (the dynamics base holds them); the core steps
// them and writes the gain-reduction release coefficient every block.
//
// Inputs read from the context: 0 left (or mono), 1 right (absent or null for mono), 6 and 7 the
// side-chain. Outputs: 0 left, 1 right; in mono operation output 1 is not written.
//
// Threading: audio thread. Init allocates; every other call is real-time safe.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ProcessContext.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/effects/dynamics/DynamicsTools.h"
#include "engine/effects/dynamics/LookaheadGainLine.h"

#include <array>
#include <cstdint>

namespace Norvane::dsp {

class CompressorCore
{
public:
    /// Controls read once per block, after modulation.
    struct BlockControls
    {
        float mWet = 0.0f;
        float mReleaseMs = 1.0f;
        float mThresholdDb = -80.0f;
        float mRatio = 1.0f;
    };

    /// levelSmoother follows the detected level; gainReductionSmoother the reduction in dB.
    CompressorCore(DynamicsTools::SmootherAR& levelSmoother, DynamicsTools::SmootherAR& gainReductionSmoother);

    /// Sizes the wet buffer and the four delay lines (10 ms + 5 samples) and sets up the smoothers.
    void Init(float sampleRate, uint32_t blockSize);
    /// Smoothers jump to the given values (linear gains, ratio, dB, wet); delay lines cleared.
    void Clear(float inputGain, float outputGain, float ratio, float thresholdDb, float wet);
    void ClearDelayLines() noexcept;

    void SetStereo(bool stereo) noexcept { mStereo = stereo; }
    void SetLinked(bool linked) noexcept { mLinked = linked; }
    /// A knee of 0 dB selects the hard knee.
    void SetKneeWidth(float kneeDb) noexcept
    {
        mKneeWidth = kneeDb;
        mHardKnee = kneeDb == 0.0f;
    }
    void SetInfiniteRatio(bool infinite) noexcept { mInfiniteRatio = infinite; }
    void SetMakeup(bool makeup) noexcept { mMakeup = makeup; }
    /// Look-ahead in samples, trunc(ms · fs · 0.001); 0 when disabled.
    void SetLookahead(bool enabled, float timeMs) noexcept;
    void SetInputGainTarget(float gain) noexcept { mInputGainSmoother.SetTarget(gain); }
    void SetOutputGainTarget(float gain) noexcept { mOutputGainSmoother.SetTarget(gain); }
    /// One block step of both gain smoothers.
    void StepGains() noexcept;
    void SetLevelSmoothing(bool on) noexcept { mLevelSmoothing = on; }
    void SetSideChain(bool on) noexcept { mSideChain = on; }
    void SetGainReductionFloor(bool on, float floorDb) noexcept
    {
        mFloorOn = on;
        mFloorDb = floorDb;
    }

    /// Renders one block into outputs 0 (and 1 in stereo). Returns the largest gain-reduction
    /// state of the passes that ran (dB, 0 or positive).
    float Process(const ProcessContext& context, const BlockControls& controls) noexcept;

    /// The meter reading of a gain reduction in dB: 0 at 0 dB, 1 from about 60 dB.
    static float GainReductionMeter(float reductionDb) noexcept;

    int32_t GetLookaheadSamples() const noexcept { return mLookahead; }
    float GetMakeupGain() const noexcept { return mMakeupGain; }
    float GetSampleRate() const noexcept { return mSampleRate; }

private:
    float GainReduction(float levelDb, float thresholdDb, float slope) const noexcept;
    /// The gain applied to the sample of pass j, after the look-ahead line.
    float ApplyLookahead(uint32_t pass, float gain) noexcept;
    float Delayed(uint32_t channel, float x) noexcept;

    DynamicsTools::SmootherAR& mLevelSmoother;
    DynamicsTools::SmootherAR& mGainReductionSmoother;

    float mSampleRate = 48000.0f;
    SmootherLPF mInputGainSmoother;
    SmootherLPF mOutputGainSmoother;
    SmootherLPF mRatioSmoother;
    SmootherLPF mThresholdSmoother;
    SmootherInterpLPF mWetSmoother;
    BlockBufferArray mBuffers;
    float* mWet = nullptr;
    std::array<DelayLineBase<float>, 2> mInputLines;
    std::array<LookaheadGainLine, 2> mGainLines;

    int32_t mLookahead = 0;
    float mInputGain = 1.0f;
    float mOutputGain = 1.0f;
    bool mStereo = true;
    bool mLinked = false;
    bool mHardKnee = true;
    bool mMakeup = false;
    bool mLevelSmoothing = false;
    bool mInfiniteRatio = false;
    bool mSideChain = false;
    bool mFloorOn = false;
    float mKneeWidth = 0.0f;
    float mMakeupGain = 1.0f;
    float mFloorDb = -140.0f;
};

} // namespace Norvane::dsp
