// EnvFollower: level detector with attack/release smoothing, for modulation and level meters.
//
// Per sample the level of input 0 (or the mean of |left| and |right| with "StereoInput") after the
// input gain is measured either as a peak (|x|) or as the RMS over a sliding window
// ("RMSWindowDurationMs", more than one sample), scaled by "FixedLinearGain", optionally gated
// below "Threshold", and followed by a one-pole smoother that rises with the attack coefficient
// and falls with the release coefficient (each reaching its target within its time). Values
// below 1e-6 snap to 0.
//
// Inputs: 0 left, 1 right (optional), 2 modulation of "Gain". Output 0: the envelope, per sample,
// or one value per block with "ConfCntrlRateOutput". With "Source" exactly 1 the side-chain
// buffers of the context are analysed instead of the inputs. With "EnableFeedbacks" the gained
// left signal and the envelope are copied to the feedback buffers mFeedbackOutput and
// mFeedbackOutput + 1.
//
// Parameter names are the engine's EnvFollower list (the engine tables must be built).
// Threading and real time: as Module; Init allocates, every other call is real-time safe.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/UnitModule.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::dsp {

class EnvFollower : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 12;
    enum Param : uint32_t
    {
        kAttack = 0,
        kRelease,
        kRmsWindowDurationMs,
        kFixedLinearGain,
        kGain,
        kStereoInput,
        kThreshold,
        kThresholdActive,
        kSource,
        kConfClipOutput,
        kEnableFeedbacks,
        kConfCntrlRateOutput,
    };

    /// Ring of squared samples for the sliding RMS sum.
    class DelayLineDouble
    {
    public:
        virtual ~DelayLineDouble() = default;
        /// `length` zeroed values, write index 0. Allocates.
        void Resize(std::size_t length)
        {
            mValues.assign(length, 0.0);
            mLength = length;
            mWrite = 0;
        }
        std::vector<double> mValues;
        std::size_t mLength = 0;
        std::size_t mWrite = 0;
    };

    explicit EnvFollower(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    /// First of the two feedback buffers written with "EnableFeedbacks"; set by the owner.
    uint32_t mFeedbackOutput = 0;

private:
    enum Buffer : std::size_t { kGainBuffer = 0, kGainedLeft, kGainedRight, kControlRateEnvelope, kNumBuffers };
    float* Scratch(std::size_t slice) noexcept { return mScratch.data() + slice * mSliceLength; }

    float mSampleRate = 1.0f;
    float mFixedGain = 1.0f;
    bool mStereo = false;
    bool mControlRateOutput = false;
    float mEnvelope = 0.0f;
    bool mGateOn = false;
    float mGateLevel = 0.0f;
    DelayLineDouble mRmsRing;
    double mRmsSum = 0.0;
    double mRmsInverseLength = 1.0;
    int32_t mRmsLength = 1;
    bool mRmsOn = false;
    float mAttackCoef = 1.0f;
    float mReleaseCoef = 1.0f;
    SmootherLPF mGainSmoother;
    BlockBufferArray mScratch;
    std::size_t mSliceLength = 0;
};

} // namespace Norvane::dsp
