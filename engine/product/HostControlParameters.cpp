#include "engine/product/HostControlParameters.h"

#include <string>
#include <utility>

namespace Norvane::Processor {

namespace {

using dsp::ModuleParam;

// Mapping type numbers of the parameter mapping curves.
constexpr int32_t kLinearType = 1;
constexpr int32_t kExpType = 4;

/// Plain value kind over 0..1 (the plain value is the normalised value).
ModuleParam Plain(std::string name)
{
    return ModuleParam::InitNamed(std::move(name));
}

/// Two values 0 and 1.
ModuleParam Switch(std::string name)
{
    return ModuleParam::InitStepped(std::move(name), 2, 0.0f, 1.0f);
}

/// Linear mapping over [min, max]; starts at min (normalised 0).
ModuleParam Linear(std::string name, float min, float max)
{
    return ModuleParam(std::move(name), kLinearType, min, max, 1.0f);
}

} // namespace

std::vector<ModuleParam> MakeHostControlHead()
{
    std::vector<ModuleParam> params;
    params.reserve(kNumSingleHostControlParams);
    params.push_back(Linear("VST3_PitchBend", -1.0f, 1.0f));
    params.push_back(Plain("VST3_CtrlModWheel"));
    params.push_back(Plain("VST3_CtrlSustainOnOff"));
    params.push_back(Plain("VST3_CtrlAllNotesOff"));
    params.push_back(Plain("VST3_AfterTouch"));
    params.push_back(Switch("Panic"));
    params.push_back(Switch("PresetLoading"));
    params.push_back(Plain("GUI Visible"));
    // Decibels on an exponential curve; its plain value is set to 0 dB at the end of construction.
    params.emplace_back("Synth_Master_Volume", kExpType, kMasterVolumeMinDb, 0.0f, -3.0f);
    params.push_back(Switch("MPE_Enabled"));
    params.push_back(Linear("MPE_PitchRange", 2.0f, 96.0f));
    params.push_back(ModuleParam::InitStepped("MPE_SlideMode", 3, 0.0f, 1.0f));
    params.push_back(Plain("MPE_GlobalBrightness"));
    params.push_back(Switch("MTS_HasMaster"));
    params.push_back(Switch("MTS_Retuning_Mode"));
    params.push_back(Plain("VU_LevelLeft"));
    params.push_back(Plain("VU_LevelRight"));
    return params;
}

ModuleParam MakeMpePitchBendParam(uint32_t channel)
{
    return Linear("MPE_PitchBend_" + std::to_string(channel), -1.0f, 1.0f);
}

ModuleParam MakeMpeAftertouchParam(uint32_t channel)
{
    return Plain("MPE_Aftertouch_" + std::to_string(channel));
}

ModuleParam MakeMpeBrightnessParam(uint32_t channel)
{
    return Plain("MPE_Brightness_" + std::to_string(channel));
}

} // namespace Norvane::Processor
