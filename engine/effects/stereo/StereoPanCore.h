// StereoPanCore: the gain stage of the stereo panner effect type (StereoPan).
//
// Places the stereo input with a static pan position and moves it with the two outputs of a
// stereo oscillator half a cycle apart (auto-pan), with a linear or a sine pan law and an optional
// inversion of the movement; with the mono low end on, the band below the crossover (split off by
// the owner's band splitter) is summed to mono and added back unpanned.
//
// Per block the owner calls SetAmountAndPan (reset jumps), runs its oscillator (control rate: one
// value per output per block), steps the crossover with StepCrossover and runs its splitter when
// the mono low end is on, then Render. The oscillator values, amount and pan are smoothed per
// sample (0.05 s one-pole after a one-block line); the crossover frequency once per block.
// Init allocates; everything else is real-time safe.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"

#include <cstdint>

namespace Norvane::dsp {

/// One block of the panner: sources, the oscillator's first samples and the targets.
struct StereoPanBlock
{
    const float* mLeft = nullptr;       ///< left source: input 0, or the splitter's upper band
    const float* mRight = nullptr;      ///< right source
    const float* mLowLeft = nullptr;    ///< splitter low band (mono low end on), else null
    const float* mLowRight = nullptr;
    float* mOutLeft = nullptr;
    float* mOutRight = nullptr;
    float mOscillator0 = 0.0f;          ///< first sample of oscillator output 0
    float mOscillator1 = 0.0f;          ///< first sample of oscillator output 1
    float mAmount = 0.0f;               ///< "Amount" with input 3
    float mPan = 0.0f;                  ///< "Pan" with input 4 (-1 left .. +1 right)
    int32_t mPanLaw = 0;                ///< "PanMode": 0 linear, 1 sine
    bool mInverted = false;             ///< "Invert"
    uint32_t mNumSamples = 0;
};

class StereoPanCore
{
public:
    static constexpr int32_t kLinearLaw = 0;
    static constexpr int32_t kSineLaw = 1;

    StereoPanCore();

    void Init(float sampleRate, int blockSize);
    /// Oscillator smoothers to 0, crossover smoother to the given frequency.
    void ClearState(float loMonoCutoffHz) noexcept;
    /// On the first block after Prepare or Reset both smoothers jump to the values.
    void JumpAmountAndPan(float amount, float pan) noexcept;
    /// One block's step of the crossover smoother towards targetHz; returns the frequency.
    float StepCrossover(float targetHz) noexcept;
    /// Smooths the oscillator, amount and pan, then writes the panned block.
    void Render(const StereoPanBlock& block) noexcept;

    /// Left and right gains for one sample (pan law, pan p, effective amount A, oscillator values).
    static void Gains(int32_t law, float pan, float amount, float oscillator0, float oscillator1, bool inverted,
                      float& left, float& right) noexcept;

private:
    SmootherInterpLPF mOscillator[2];
    SmootherInterpLPF mAmount;
    SmootherInterpLPF mPan;
    SmootherLPF mCrossover;
    BlockBufferArray mBufferArray;
    float* mOscillatorBuffer[2] = {nullptr, nullptr};
    float* mAmountBuffer = nullptr;
    float* mPanBuffer = nullptr;
};

} // namespace Norvane::dsp
