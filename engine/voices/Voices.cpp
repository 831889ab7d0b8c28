#include "engine/voices/Voices.h"

#include <span>
#include <string>
#include <tuple>

namespace Norvane::Processor {

namespace {

constexpr uint32_t kEnvInputs = 7;
constexpr uint32_t kLfoInputs = 1;
constexpr uint32_t kVcoInputs = TolvanVCO::kNumInputs;
/// Flat index of the oscillators' "PhaseRetrig".
constexpr uint32_t kVcoPhaseRetrig = TolvanVCO::kNumChildParams + TolvanVCO::kPhaseRetrig;

} // namespace

Voices::Voices()
    : ModuleUpsamplerContainer(std::string(), kNumInputs, kNumOutputs, std::piecewise_construct,
                               std::make_tuple(std::string("Env1")), std::make_tuple(std::string("Env2")),
                               std::make_tuple(std::string(), std::string("LFO")), std::make_tuple(std::string()),
                               std::make_tuple(std::string("Filter")))
{
    SetMemberFactor(kEnv1, 2, true);
    SetMemberFactor(kEnv2, 2, true);
    SetMemberFactor(kLfo, 2, true);
    SetMemberFactor(kVco, 1, true);
    SetMemberFactor(kFilter, 2, true);
    mInputConnections.reserve(kNumVoices * kInputConnectionsPerVoice);
    for (uint32_t voice = 0; voice < kNumVoices; ++voice)
        AddVoiceWiring(voice);
}

void Voices::AddVoiceWiring(uint32_t v)
{
    using dsp::Connection;
    const uint32_t env = v * kEnvInputs;
    const uint32_t lfo = v * kLfoInputs;
    const uint32_t vco = v * kVcoInputs;

    // Per-voice channels of the container: eight consecutive channels per input kind.
    AddInputConnection(v, kEnv1, env + 0);
    AddInputConnection(16 + v, kEnv1, env + 2);
    AddInputConnection(32 + v, kEnv1, env + 4);
    AddInputConnection(8 + v, kEnv2, env + 0);
    AddInputConnection(24 + v, kEnv2, env + 2);
    AddInputConnection(40 + v, kEnv2, env + 4);
    AddInputConnection(48 + v, kLfo, lfo + 0);
    for (uint32_t j = 0; j < 15; ++j)
        AddInputConnection(56 + 8 * j + v, kVco, vco + 3 + j);
    for (uint32_t j = 0; j < 4; ++j)
        AddInputConnection(176 + 8 * j + v, kFilter, FilterInput(v, 1 + j));
    AddInputConnection(208 + v, kFilter, FilterInput(v, 8));
    AddInputConnection(216 + v, kFilter, FilterInput(v, 9));
    AddInputConnection(224 + v, kFilter, FilterInput(v, 10));

    // Modulation between the units, ramped up or taken every other sample down.
    AddInternalConnection(kEnv1, v, kVco, vco + 1, Connection::kKindRamp);
    AddInternalConnection(kEnv2, v, kVco, vco + 2, Connection::kKindRamp);
    AddInternalConnection(kLfo, v, kVco, vco + 0, Connection::kKindRamp);
    AddInternalConnection(kEnv1, v, kFilter, FilterInput(v, 6), Connection::kKindRamp);
    AddInternalConnection(kEnv2, v, kFilter, FilterInput(v, 7), Connection::kKindRamp);
    AddInternalConnection(kLfo, v, kFilter, FilterInput(v, 5), Connection::kKindRamp);
    // The oscillators' audio into the filter.
    AddInternalConnection(kVco, v, kFilter, FilterInput(v, 0), Connection::kKindAudio);

    AddOutputConnection(kEnv1, v, v, Connection::kKindHeld);
    AddOutputConnection(kFilter, (v / kFilterLanes) * TolvanVCFVec<1>::kNumOutputs + v % kFilterLanes, 8 + v,
                        Connection::kKindAudio);
}

void Voices::SetVoiceInputsEnabled(uint32_t voice, bool enabled) noexcept
{
    if (voice >= kNumVoices)
        return;
    const uint32_t first = voice * kInputConnectionsPerVoice;
    for (uint32_t k = first; k < first + kInputConnectionsPerVoice; ++k)
        EnableInputConnection(k, enabled);
}

void Voices::ApplyProductDefaults()
{
    GetEnv1().ConfigureFirstParam(0.0025f, 3.0f);
    GetEnv2().ConfigureFirstParam(0.000827f, 7.0f);
    GetVco().SetNormalizedValue(kVcoPhaseRetrig, 0.5f);
    GetLfo().SetNormalizedValue(TolvanLFO::kControlRate, 0.0f);
}

void Voices::InstallVoiceHooks(const std::vector<uint32_t>* activeVoices, const std::vector<uint32_t>* usableVoices)
{
    const auto activeHook = [activeVoices](auto& cloner) {
        return [activeVoices, &cloner](dsp::Module&, dsp::ProcessContext& context) {
            return cloner.ProcessVoices(context, std::span<const uint32_t>(*activeVoices));
        };
    };
    SetProcessHook(kEnv1, activeHook(GetEnv1()));
    SetProcessHook(kEnv2, activeHook(GetEnv2()));
    SetProcessHook(kLfo, activeHook(GetLfo()));
    VcoCloner& vco = GetVco();
    SetProcessHook(kVco, [usableVoices, &vco](dsp::Module&, dsp::ProcessContext& context) {
        return vco.ProcessVoices(context, std::span<const uint32_t>(*usableVoices));
    });
}

} // namespace Norvane::Processor
