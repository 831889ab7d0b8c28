// Voices: the engine's eight-voice block.
//
// An oversampling container of five cloned voice units, in this order:
//   0 "Env1"   ModuleCloner<TolvanEnv, 8, 0, 0>         factor 2
//   1 "Env2"   ModuleCloner<TolvanEnv, 8, 0, 0>         factor 2
//   2 LFO      ModuleCloner<TolvanLFO, 8, 1, 0>         factor 2 (copies named "LFO")
//   3 VCO      ModuleCloner<TolvanVCO, 8, 0, 0>         factor 1
//   4 "Filter" ModuleCloner<TolvanVCFVec<1>, 2, 0, 0>   factor 2 (voice v is lane v mod 4 of copy v / 4)
// Every factor is adapted to the host rate, so from 88.2 kHz everything runs at the host rate.
// Parameters 0-119: Env1 0-16, Env2 17-33, LFO 34-53, VCO 54-95, Filter 96-119.
//
// 232 inputs, each a group of eight per-voice channels (channel = group start + voice):
//   0, 16, 32 Env1 inputs 0, 2, 4 | 8, 24, 40 Env2 inputs 0, 2, 4 | 48 LFO input 0 |
//   56 + 8j VCO input 3 + j (j = 0..14) | 176 + 8j filter input 1 + j (j = 0..3) |
//   208, 216, 224 filter inputs 8, 9, 10
// 16 outputs: 0-7 each voice's first envelope, 8-15 each voice's filtered audio.
// Inside, per voice: the envelopes and the LFO ramp into the VCO's modulation inputs 1, 2, 0 and
// into the filter's inputs 6, 7, 5; the VCO's audio is upsampled into the filter's input 0.
// Each voice has 29 input connections (its entries v x 29 .. v x 29 + 28), switched on and off
// together with SetVoiceInputsEnabled when the voice starts or ends.
//
// Threading and real time: construction and Prepare allocate; Process, SetVoiceInputsEnabled and
// parameter writes run on the audio thread without allocating.
#pragma once

#include "engine/tolvan/filter/TolvanVCFVec.h"
#include "engine/tolvan/generators/TolvanEnv.h"
#include "engine/tolvan/generators/TolvanLFO.h"
#include "engine/tolvan/oscillators/TolvanVCO.h"
#include "engine/voices/ModuleCloner.h"
#include "engine/voices/ModuleUpsamplerContainer.h"

#include <cstdint>
#include <vector>

namespace Norvane::Processor {

using EnvCloner = engine::ModuleCloner<TolvanEnv, 8, 0, 0>;
using LfoCloner = engine::ModuleCloner<TolvanLFO, 8, 1, 0>;
using VcoCloner = engine::ModuleCloner<TolvanVCO, 8, 0, 0>;
using FilterCloner = engine::ModuleCloner<TolvanVCFVec<1>, 2, 0, 0>;

class Voices : public dsp::ModuleUpsamplerContainer<EnvCloner, EnvCloner, LfoCloner, VcoCloner, FilterCloner>
{
public:
    enum Member : uint32_t { kEnv1 = 0, kEnv2 = 1, kLfo = 2, kVco = 3, kFilter = 4 };

    static constexpr uint32_t kNumVoices = 8;
    static constexpr uint32_t kNumInputs = 232;
    static constexpr uint32_t kNumOutputs = 16;
    static constexpr uint32_t kInputConnectionsPerVoice = 29;
    /// Voices rendered by one filter copy.
    static constexpr uint32_t kFilterLanes = 4;

    Voices();

    /// Switches the 29 input connections of a voice; switching on restarts their conversion state.
    void SetVoiceInputsEnabled(uint32_t voice, bool enabled) noexcept;

    /// The settings the product gives the voice block at construction: the attack ranges of both
    /// envelopes, "PhaseRetrig" of the oscillators at 0.5 and the LFO at audio rate.
    void ApplyProductDefaults();

    /// Renders the envelopes and the LFO only for the voices listed in activeVoices and the
    /// oscillators only for those in usableVoices (the voice manager's lists, read every block; they
    /// must outlive the block). The filters always run.
    void InstallVoiceHooks(const std::vector<uint32_t>* activeVoices, const std::vector<uint32_t>* usableVoices);

    EnvCloner& GetEnv1() noexcept { return GetChild<kEnv1>(); }
    EnvCloner& GetEnv2() noexcept { return GetChild<kEnv2>(); }
    LfoCloner& GetLfo() noexcept { return GetChild<kLfo>(); }
    VcoCloner& GetVco() noexcept { return GetChild<kVco>(); }
    FilterCloner& GetFilter() noexcept { return GetChild<kFilter>(); }

    /// Input index of filter input k for a voice (the filter copy's four lanes are interleaved).
    static constexpr uint32_t FilterInput(uint32_t voice, uint32_t input) noexcept
    {
        return (voice / kFilterLanes) * TolvanVCFVec<1>::kNumInputs + input * kFilterLanes + voice % kFilterLanes;
    }

private:
    void AddVoiceWiring(uint32_t voice);
};

} // namespace Norvane::Processor
