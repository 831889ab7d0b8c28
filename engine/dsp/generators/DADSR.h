// DADSR: the envelope of the modulator slots: the library ADSR with a delay stage in front, a gate
// of its own ("DADSRGate"), keyboard and velocity tracking of its decay and release times, velocity
// scaling of its level and an output scale.
//
// The inner ADSR is gated only through its own "GateIn", by this class. The delay is counted per
// block: it lasts ceil(1 / increment) blocks (the delay time rounded up to whole blocks), and the
// attack begins with the block after it. Keyboard and velocity tracking feed the ADSR's decay- and
// release-time inputs through two internal one-value channels that always carry the connected
// marker. The level scale is smoothed (per block at control rate, a one-block line per sample
// otherwise). Control rate is on by default.
//
// Inputs: 0-6 as the ADSR, 7 "DelayTime", 8 "Scale", 9 "KeyboardTimeAmount",
// 10 "VelocityTimeAmount", 11 "VelocityScaleAmount". One output.
// Threading and real time: as ADSR.
#pragma once

#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/generators/ADSR.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class DADSR : public ADSR
{
public:
    enum Param : uint32_t
    {
        kDADSRGate = kNumADSRParams,
        kDelayTime,
        kScale,
        kKeyboardOn,
        kKeyboardNote,
        kKeyboardTimeAmount,
        kVelocityOn,
        kVelocityValue,
        kVelocityTimeAmount,
        kVelocityScaleAmount,
        kConfRetrigBehavior,
    };
    static constexpr uint32_t kNumParams = kConfRetrigBehavior + 1;

    enum DelayState : int32_t
    {
        kDelayIdle = 0,
        kDelaying,
        kRunning
    };

    explicit DADSR(std::string name);
    DADSR(const DADSR& other);
    DADSR& operator=(const DADSR& other);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    /// Delay progress per block.
    virtual float DelayIncrement(float seconds, uint32_t blockSize) const noexcept;

    int32_t GetDelayState() const noexcept { return mDelayState; }

private:
    /// The ADSR's context: the caller's, or with the time-tracked decay and release inputs.
    ProcessContext InnerContext(const ProcessContext& context) noexcept;
    void PulseInnerGate() noexcept;
    void PointTrackingChannels() noexcept;

    int32_t mDelayState = kDelayIdle;
    float mDelayProgress = 0.0f;
    float mDelayIncrement = 1.0f;
    bool mStartPending = false;
    bool mRetrigThroughDelay = false;
    float mKeyFactor = 0.0f;
    float mVelocityFactor = 0.0f;
    bool mKeyboardOn = false;
    bool mVelocityOn = false;
    float mLevelFactor = 1.0f;
    bool mTimeTracking = false;
    // Two one-value modulation channels, each with the connected marker in front.
    alignas(16) float mDecayTimeChannel[8] = {};
    alignas(16) float mReleaseTimeChannel[8] = {};
    float* mInnerInputs[7] = {};
    uint32_t mInnerInputCount = 0;
    SmootherLPF mScaleSmoother;            ///< control rate: one step per block
    SmootherInterpLPF mScaleRampSmoother;  ///< audio rate: a one-block line
    OwnedBlockBuffers<1> mRampBuffer;
};

} // namespace Norvane::dsp
