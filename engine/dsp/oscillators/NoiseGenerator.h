// NoiseGenerator: white noise from a 32-bit xorshift source, optionally coloured, clipped to [-1, 1].
//
// "NoiseType": 0 blue (first difference, low-passed at 20 kHz), 1 white, 2 pink (a bank of
// one-pole sections an octave pair apart), 3 brown (running sum, high-passed at 20 Hz),
// 4 pink-brown, 5 a continuous colour set by "NoiseColor" (0 brown, 0.25 pink, 0.5 white, 1 blue),
// modulated once per block from input 0. The filter constants follow the sample rate (Init).
//
// Each instance seeds itself from the clock and a process-wide instance counter at construction
// (see MakeXorshiftSeed), so voices built together still produce different noise; SetRandomSeed
// injects a seed for tests. The random state runs on through resets.
//
// An owner that will not use the next block's output (it mixes the noise in at level 0) calls
// DiscardNextBlock before running it: that block then moves the random state and the filter
// memories on exactly as a rendered one would, without writing the samples where it can (white
// noise keeps no filter memory, so its block is a jump of the random state); the output buffer's
// contents are unspecified afterwards.
//
// The parameter names come from the engine's name list NoiseGeneratorParamNames, which must be
// built (BuildEngineTables) before construction.
//
// Audio thread: UpdateParameters and Process allocate nothing and never throw. Init allocates.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/dsp/oscillators/XorshiftRandom.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::dsp {

class NoiseGenerator : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 2;
    enum ParamIndex : uint32_t
    {
        kNoiseType = 0,
        kNoiseColor = 1,
    };
    enum NoiseType : int32_t
    {
        kBlue = 0,
        kWhite = 1,
        kPink = 2,
        kBrown = 3,
        kPinkBrown = 4,
        kContinuous = 5,
    };

    explicit NoiseGenerator(std::string name);

    void Init(float sampleRate, int blockSize) override;
    /// Clears the filter memories; the random state is kept.
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    /// The next Process only advances the state (see the class comment); applies to one block.
    void DiscardNextBlock() noexcept { mDiscardNextBlock = true; }

    /// Replaces the random state (0 is replaced by a fixed non-zero seed).
    void SetRandomSeed(uint32_t seed) noexcept;
    uint32_t GetRandomState() const noexcept { return mRandomState; }
    uint32_t GetNumPinkSections() const noexcept { return mNumPinkSections; }
    const std::vector<float>& GetPinkCoeffs() const noexcept { return mPinkCoeffs; }

private:
    void ClearFilterMemories() noexcept;
    void PinkFilter(float* samples, uint32_t n) noexcept;
    void BrownFilter(float* samples, uint32_t n) noexcept;
    void BlueFilter(float* samples, uint32_t n) noexcept;

    int32_t mType = kWhite;
    uint32_t mNumPinkSections = 0;
    std::vector<float> mPinkCoeffs;
    std::vector<float> mPinkWeights;
    std::vector<float> mPinkStates;
    float mPinkGain = 0.0f;
    float mBrownSum = 0.0f;
    float mBluePrev = 0.0f;
    float mHpB0 = 0.0f;
    float mHpA1 = 0.0f;
    float mHpState = 0.0f;
    float mLpB0 = 0.0f;
    float mLpB1 = 0.0f;
    float mLpB2 = 0.0f;
    float mLpA1 = 0.0f;
    float mLpA2 = 0.0f;
    float mLpS1 = 0.0f;
    float mLpS2 = 0.0f;
    float mBrownGain = 0.0f;
    float mPinkBrownGain = 0.0f;
    float mBlueGain = 0.0f;
    float mColor = 0.0f;
    uint32_t mRandomState = 0;
    bool mDiscardNextBlock = false;
    uint32_t mJumpSteps = 0;  ///< the step count mJump covers
    XorshiftJump mJump = XorshiftJump::Steps(0);
    std::vector<float> mScratch;
};

} // namespace Norvane::dsp
