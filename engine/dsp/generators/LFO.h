// LFO: the generic stereo low-frequency oscillator of the DSP library, used by the effect modules.
//
// A generator (IGenerator) whose phase drives one of six waveforms (sine, triangle, falling saw,
// rising saw, square, sample and hold) on one or two channels, the second offset by
// "StereoSpread". Output amplitude ("Amp", modulated by input 1), optional smoothing in seconds or
// in periods, a fade-in after each restart, unipolar output and phase modulation (input 2). The rate
// is modulated once per block from input 0. Free running (mode 2) by default.
//
// It publishes the phase at the block start ("CurrentPhaseFeedback") and the first output sample of
// channel 0 ("CurrentValueLFeedback") for display.
//
// Threading and real time: as IGenerator. The sample-and-hold values come from a per-object
// xorshift generator seeded from the clock at construction (SetRandomSeed for tests).
#pragma once

#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/generators/IGenerator.h"
#include "engine/dsp/oscillators/XorshiftRandom.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class LFO : public IGenerator
{
public:
    enum Param : uint32_t
    {
        kWaveform = kNumBaseParams,
        kAmp,
        kSmooth,
        kSmoothRateLinked,
        kFade,
        kStereo,
        kStereoSpread,
        kSnHStereoMode,
        kUnipolar,
        kCurrentPhaseFeedback,
        kCurrentValueLFeedback,
    };
    static constexpr uint32_t kNumParams = kCurrentValueLFeedback + 1;

    enum Waveform : uint32_t
    {
        kSine = 0,
        kTriangle,
        kFallingSaw,
        kRisingSaw,
        kSquare,
        kSampleAndHold
    };

    /// 3 inputs (rate, amplitude, phase modulation), 2 outputs. Needs the engine tables.
    explicit LFO(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    void ResetState(bool full) override;
    bool Render(ProcessContext& context) override;

    /// Smoothing time t in seconds (0 or less: off). Audio thread.
    void SetSmoothing(float seconds) noexcept;
    void SetRandomSeed(uint32_t seed) noexcept;

private:
    float NextRandom() noexcept; // in [-1, 1)
    float Shape(uint32_t channel, uint32_t j, float phase, float offset) noexcept;

    SmootherLPF mSmoothers[2];
    float mHeld[2] = {0.0f, 0.0f};  ///< sample-and-hold values of the channels
    uint32_t mWaveform = kSine;
    uint32_t mChannels = 1;
    uint32_t mSnhStereoMode = 0;
    XorShiftRandom mRandom;
    float mFadeNorm = 22025.5f;     ///< e^10 - 1
    float mFadeIncrement = 0.0f;
    float mFadePosition = 1.0f;     ///< 1: no fade running
    float mLfoSampleRate = 0.0f;
    float mLastPhase = 0.0f;
    float mHeldPrevious = 0.0f;
    bool mStereoHoldDone = false;
    bool mUnipolar = false;
    bool mSmoothing = false;
    bool mSmoothRateLinked = false;
    float mDecimation = 1.0f;       ///< block size at control rate, else 1
};

} // namespace Norvane::dsp
