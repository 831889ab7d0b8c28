#include "engine/product/ProductParameters.h"

#include <string>
#include <utility>

namespace Norvane::Processor {

namespace {

using dsp::ModuleParam;

// Mapping type numbers of the parameter mapping curves.
constexpr int32_t kLinearType = 1;
constexpr int32_t kExpType = 4;

ModuleParam Plain(std::string name)
{
    return ModuleParam::InitNamed(std::move(name));
}

ModuleParam Stepped(std::string name, uint32_t steps, float first)
{
    return ModuleParam::InitStepped(std::move(name), steps, first, 1.0f);
}

ModuleParam Linear(std::string name, float min, float max)
{
    return ModuleParam(std::move(name), kLinearType, min, max, 1.0f);
}

ModuleParam Exponential(std::string name, float min, float max, float curve)
{
    return ModuleParam(std::move(name), kExpType, min, max, curve);
}

} // namespace

std::vector<ModuleParam> MakeProductParameters()
{
    std::vector<ModuleParam> params;
    params.reserve(kNumProductParams);
    for (int k = 1; k <= 4; ++k)
        params.push_back(Plain("Macro" + std::to_string(k)));
    for (int k = 1; k <= 4; ++k)
        params.push_back(Stepped("Macro" + std::to_string(k) + "_Off/On", 2, 0.0f));
    for (int k = 1; k <= 3; ++k)
        params.push_back(Plain("Modulator" + std::to_string(k) + "_ModFunction_Data"));
    for (int k = 1; k <= 4; ++k)
        params.push_back(Plain("FX" + std::to_string(k) + "_TranceGate_GateSequencer_Steps"));
    for (int k = 1; k <= 4; ++k)
        params.push_back(Plain("FX" + std::to_string(k) + "_TranceGate_GateSequencer_Ties"));
    for (int k = 1; k <= 4; ++k)
        params.push_back(Plain("Arp" + std::to_string(k) + "_Rhythmic Pattern"));
    for (const char* source : {"Modulation Wheel", "Keyboard Tracking", "Velocity", "Release Velocity", "MPE Slide",
                               "Aftertouch"})
        params.push_back(Plain(std::string(source) + "_RemapFunction_Data"));
    params.push_back(Linear("PolyMaxAllowedCPU", 0.0f, 100.0f));
    params.push_back(Plain("Feedback_Chunk"));
    params.push_back(Plain("FloatFeedbacks"));
    params.push_back(Plain("DestAssigned"));
    params.push_back(Plain("FXBusProcessingOrder"));
    params.push_back(Stepped("UnisonOn", 2, 0.0f));
    params.push_back(Exponential("UnisonDetune", 0.01f, 1.0f, 1.5f));
    params.push_back(Plain("UnisonSpread"));
    params.push_back(Stepped("UnisonVoices", 7, 0.0f));
    params.push_back(Stepped("Polyphony", 9, 0.0f));
    params.push_back(Stepped("PolyMode", 2, 0.0f));
    params.push_back(Stepped("PitchBendRange", 12, 1.0f));
    params.push_back(Linear("MasterTuneFactor", 0.90909094f, 1.0909091f));
    params.push_back(Linear("Pan", 0.0f, 1.0f));
    params.push_back(Exponential("Level", -60.0f, 0.0f, -3.0f));
    params.push_back(Plain("VCA_Feedback"));
    params.push_back(Stepped("Portamento_Mode", 2, 0.0f));
    params.push_back(Linear("Vintage", 0.0f, 1.0f));
    params.push_back(Linear("Dispersion_Pitch", 0.0f, 1.0f));
    params.push_back(Linear("Dispersion_Cutoff", 0.0f, 1.0f));
    params.push_back(Linear("Dispersion_Reso", 0.0f, 1.0f));
    params.push_back(Linear("Dispersion_Env", 0.0f, 1.0f));
    params.push_back(Linear("Dispersion_Drive", -1.0f, 1.0f));
    for (const char* value : {"Pitch_Osc1", "Pitch_Osc2", "Cutoff", "Reso", "Env1", "Env2", "Drive"})
        params.push_back(Plain(std::string("__DispVoiceValue_") + value));
    return params;
}

std::vector<ModuleParam> MakeVoiceModulatorFeedbackParameters()
{
    std::vector<ModuleParam> params;
    params.reserve(kNumProductAdditionalParams - kNumProductParams);
    for (int slot = 1; slot <= 3; ++slot)
        for (int voice = 1; voice <= 8; ++voice)
            params.push_back(Plain("Modulator" + std::to_string(slot) + "_VoiceModulator_Feedback" +
                                   std::to_string(voice)));
    return params;
}

} // namespace Norvane::Processor
