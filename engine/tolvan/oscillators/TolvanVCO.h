// TolvanVCO: the oscillator section of one Tolvan voice.
//
// A container of two main oscillators ("Osc1", "Osc2", TolvanPolyBLEP), the sub-oscillator
// ("SubOsc") and the noise generator ("NoiseGen"), with 23 own parameters after the children's 19
// (flat 19 "Freq" .. 41 "HW Square Polarity"). Per block it turns the voice frequency "Freq" and the
// pitch parameters into a per-sample frequency for each oscillator, modulates pitch or pulse width
// from one selectable voice source per oscillator (inputs 0 LFO, 1 "Env1", 2 "Env2"), adds a small
// fixed pitch-tracking error ("OscPitchDevPreset") and dispersion, hard-syncs "Osc2" to "Osc1"
// ("Sync"), and mixes: out = ((1 - m) sub + 9 m noise) g + osc1 + osc2.
//
// Links: "Sync" writes both oscillators' sync switches (flat 3, 10); "ComputeOutput" (flat 37) the
// three oscillators' (2, 8, 15); "HW Square Polarity" (flat 41) theirs (5, 11, 16).
//
// Each instance draws random start phases for its oscillators at construction from its own
// xorshift seed (clock plus instance counter; injectable for tests), so voices built together
// start differently; "PhaseRetrig" turned off draws new ones.
//
// The sub-oscillator and the noise, when mixed in at an exact 0 for a block, are only moved on
// (their DiscardNextBlock) as long as the mix formed without them has no zero sample; the output is
// then the full sum's bit for bit (see Process).
//
// Audio thread: UpdateParameters, Process and the parameter writes allocate nothing and never throw.
// Construction and Prepare allocate.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/oscillators/NoiseGenerator.h"
#include "engine/tolvan/oscillators/LastValueCache.h"
#include "engine/tolvan/oscillators/TolvanPolyBLEP.h"
#include "engine/tolvan/oscillators/TolvanSubOsc.h"

#include <cstdint>
#include <string>

namespace Norvane::Processor {

class TolvanVCO : public dsp::ModuleContainer<TolvanPolyBLEP, TolvanPolyBLEP, TolvanSubOsc, dsp::NoiseGenerator>
{
public:
    using Base = dsp::ModuleContainer<TolvanPolyBLEP, TolvanPolyBLEP, TolvanSubOsc, dsp::NoiseGenerator>;

    static constexpr uint32_t kNumOwnParams = 23;
    static constexpr uint32_t kNumParams = Base::kNumChildParams + kNumOwnParams;
    /// Own parameter indices (flat index = own index + kNumChildParams).
    enum OwnParam : uint32_t
    {
        kFreq = 0,
        kOsc1Coarse = 1,
        kOsc2Coarse = 2,
        kOsc1Fine = 3,
        kOsc2Fine = 4,
        kOsc1PW = 5,
        kOsc2PW = 6,
        kOsc1ModulationSource = 7,
        kOsc2ModulationSource = 8,
        kOsc1ModulationDest = 9,
        kOsc2ModulationDest = 10,
        kOsc1PitchDisp = 11,
        kOsc2PitchDisp = 12,
        kOscPitchDispAmt = 13,
        kOscPitchDevPreset = 14,
        kSync = 15,
        kSubOscMix = 16,
        kSubOscMixVolume = 17,
        kComputeOutput = 18,
        kPhaseRetrig = 19,
        kOsc1PhaseInit = 20,
        kOsc2PhaseInit = 21,
        kSquarePolarity = 22,
    };
    static constexpr uint32_t kNumInputs = 18;
    static constexpr uint32_t kNumOutputs = 1;
    /// The noise enters the sub/noise mix at this multiple of its level.
    static constexpr float kNoiseMixLevel = 9.0f;

    /// Seeds the random start phases from the clock and an instance counter.
    explicit TolvanVCO(std::string name);
    /// Seeds them from randomSeed (0 is replaced by a fixed non-zero seed).
    TolvanVCO(std::string name, uint32_t randomSeed);

    void Init(float sampleRate, int blockSize) override;
    /// Nothing of its own: the container resets the children.
    void Reset(bool full) override;
    bool UpdateParameters(dsp::ProcessContext& context) override;
    bool Process(dsp::ProcessContext& context) override;

    /// The plain value of any parameter of the flat index space; 0 beyond the last one.
    float GetPlainValue(uint32_t flatIndex);

    TolvanPolyBLEP& GetOsc1() noexcept { return GetChild<0>(); }
    TolvanPolyBLEP& GetOsc2() noexcept { return GetChild<1>(); }
    TolvanSubOsc& GetSubOsc() noexcept { return GetChild<2>(); }
    dsp::NoiseGenerator& GetNoiseGen() noexcept { return GetChild<3>(); }
    /// Whether the sub-oscillator and the noise, when mixed in at level 0, are only moved on instead
    /// of rendered (on by default; the output is the same either way, which tests check with it off).
    void SetSkipUnheardUnits(bool skip) noexcept { mSkipUnheardUnits = skip; }

    /// The frequency buffer of oscillator k (0 or 1) as rendered by the last UpdateParameters.
    const float* GetFrequencyBuffer(int k) const noexcept { return mFreqBuffer[k]; }

private:
    float DrawRandomPhase() noexcept;
    /// The modulation source of an oscillator and its scale for pulse width or for pitch.
    const float* ModulationSource(const dsp::ProcessContext& context, uint32_t sourceParam, bool forPitch,
                                  float& scale) noexcept;
    void RunSubOsc(const dsp::ProcessContext& context) noexcept;
    void RunNoiseGen(const dsp::ProcessContext& context) noexcept;
    /// out = (sub + noise) + osc1 + osc2 with the unit weights; a unit not included counts as +0.
    template <bool WithSub, bool WithNoise>
    void Mix(float* out, uint32_t n, float subWeight, float noiseWeight) noexcept;

    dsp::BlockBufferArray mBuffers;
    float* mFreqBuffer[2] = {};
    float* mPulseWidthBuffer[2] = {};
    float* mOsc1Outputs[6] = {};
    float* mOsc2Outputs[6] = {};
    float* mSubBuffer = nullptr;
    float* mNoiseBuffer = nullptr;
    dsp::SmootherLPF mPulseWidthSmoother[2];
    dsp::SmootherLPF mFmAmountSmoother[2];
    dsp::SmootherLPF mPwmAmountSmoother[2];
    LastValueCache mPitchRatio[2];  ///< 2^(pitch / 12) of each oscillator's unmodulated pitch
    LastValueCache mMixGain;        ///< the sub/noise mix gain of its level in dB
    float* mOsc1Inputs[7] = {};
    float* mOsc2Inputs[7] = {};
    float* mSubInputs[3] = {};
    int32_t mPitchDeviationPreset = 0;
    bool mComputeOutput = true;
    bool mPhaseRetrig = false;
    bool mSkipUnheardUnits = true;
    uint32_t mRandomState = 0;
};

} // namespace Norvane::Processor
