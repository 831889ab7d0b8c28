// TolvanSubOsc: the sub-oscillator of the Tolvan voice.
//
// It has no frequency of its own: it follows the phase of the VCO's first oscillator (input 1 the
// phase, input 2 the increment), divides it by 1, 2 or 4 ("Range") by counting that oscillator's
// wraps, and renders a sine, saw or pulse ("Waveform") at the divided phase with the anti-aliased
// cores, scaled to the circuit's levels (sine x -4.425, saw x 5.475, pulse x -4.425 or +4.425 with
// "HW Square Polarity") and post-filtered. "PW" (0.1..0.9, modulated from input 0 once per block and
// smoothed over 25 ms) sets the length of the low part of the pulse. Output 0 is left untouched
// while "ComputeOutput" is off, and then the wrap count does not advance.
//
// An owner that will not use the next block's output (it mixes the sub-oscillator in at level 0)
// calls DiscardNextBlock before running it. The block then counts the master's wraps as usual but
// renders only its last kDiscardTail samples: the cores run free and keep nothing from sample to
// sample, so the post filter's history - the one state the skipped samples would have left - is
// rebuilt exactly from that tail. The output buffer's contents are unspecified afterwards.
//
// Audio thread: UpdateParameters, Process and ResetWrapCount allocate nothing and never throw.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/UnitModule.h"
#include "engine/dsp/oscillators/PolyBlepPostFilter.h"
#include "engine/dsp/oscillators/PolyBlepSawBase.h"
#include "engine/dsp/oscillators/PolyBlepSineBase.h"
#include "engine/dsp/oscillators/PolyBlepSquareBase.h"

#include <cstdint>
#include <string>

namespace Norvane::Processor {

class TolvanSubOsc : public dsp::UnitModule
{
public:
    static constexpr uint32_t kNumParams = 5;
    enum ParamIndex : uint32_t
    {
        kWaveform = 0,
        kRange = 1,
        kPW = 2,
        kComputeOutput = 3,
        kSquarePolarity = 4,
    };
    static constexpr uint32_t kNumInputs = 3;
    static constexpr uint32_t kNumOutputs = 1;

    explicit TolvanSubOsc(std::string name);

    void Init(float sampleRate, int blockSize) override;
    /// Resets the four cores. The divider and octave factor are re-derived from "Range", so a reset
    /// without parameter marking keeps the sub-oscillator sounding; the wrap count is kept.
    void Reset(bool full) override;
    bool UpdateParameters(dsp::ProcessContext& context) override;
    bool Process(dsp::ProcessContext& context) override;

    /// Samples rendered of a discarded block: the post filter's history length.
    static constexpr uint32_t kDiscardTail = 8;

    /// The next Process only advances the state (see the class comment); applies to one block.
    void DiscardNextBlock() noexcept { mDiscardNextBlock = true; }

    /// Restarts the division at the master's current cycle (voice start, phase retrigger off).
    void ResetWrapCount() noexcept { mWrapCount = 0; }
    uint32_t GetWrapCount() const noexcept { return mWrapCount; }
    bool IsComputingOutput() const noexcept { return mComputeOutput; }

private:
    void ApplyRange() noexcept;

    dsp::BlockBufferArray mBuffers;
    float* mPhaseBuffer = nullptr;
    float* mIncrementBuffer = nullptr;
    float* mPulseWidthBuffer = nullptr;
    int32_t mWaveform = 0;
    bool mComputeOutput = true;
    bool mSquarePolarity = false;
    bool mDiscardNextBlock = false;
    uint32_t mWrapCount = 0;
    uint32_t mDivider = 1;  ///< 1, 2 or 4; the wrap count stays below it
    float mOctaveFactor = 1.0f;
    dsp::SmootherLPF mPulseWidthSmoother;
    dsp::PolyBlepSineBase<1> mSine;
    dsp::PolyBlepSawBase<1> mSaw;
    dsp::PolyBlepSquareBase<1> mSquare;
    dsp::PolyBlepPostFilter mPostFilter;
};

} // namespace Norvane::Processor
