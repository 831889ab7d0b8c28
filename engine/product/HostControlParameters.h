// The host control parameters: the 65 processor-level parameters through which the host side feeds
// MIDI controllers, MPE channel data, tuning settings and status flags into the engine, and through
// which the engine reports its output levels and tuning status.
//
// They are the first additional parameters of the synth processor's top container, so their flat
// ids follow the member modules' parameters (14567 to 14631 in the product). HostControlParam is
// the position among them. The first 17 are single parameters; then three families of 16, one
// parameter per MIDI channel: "MPE_PitchBend_<n>", "MPE_Aftertouch_<n>", "MPE_Brightness_<n>".
//
// Set-up only: building the parameters allocates.
#pragma once

#include "engine/dsp/ModuleParam.h"

#include <cstdint>
#include <vector>

namespace Norvane::Processor {

enum HostControlParam : uint32_t
{
    kVst3PitchBend = 0,
    kVst3CtrlModWheel,
    kVst3CtrlSustainOnOff,
    kVst3CtrlAllNotesOff,
    kVst3AfterTouch,
    kPanic,
    kPresetLoading,
    kGuiVisible,
    kSynthMasterVolume,
    kMpeEnabled,
    kMpePitchRange,
    kMpeSlideMode,
    kMpeGlobalBrightness,
    kMtsHasMaster,
    kMtsRetuningMode,
    kVuLevelLeft,
    kVuLevelRight,
    kNumSingleHostControlParams,
    kMpePitchBend0 = kNumSingleHostControlParams,  ///< + MIDI channel
    kMpeAftertouch0 = kMpePitchBend0 + 16,         ///< + MIDI channel
    kMpeBrightness0 = kMpeAftertouch0 + 16,        ///< + MIDI channel
    kNumHostControlParams = kMpeBrightness0 + 16
};
static_assert(kNumHostControlParams == 65, "the host control parameters are always exactly 65");

inline constexpr uint32_t kNumMpeChannels = 16;
/// "Synth_Master_Volume" runs over -60 .. 0 dB.
inline constexpr float kMasterVolumeMinDb = -60.0f;

/// The 17 single host control parameters, in HostControlParam order, with their initial values.
std::vector<dsp::ModuleParam> MakeHostControlHead();
/// "MPE_PitchBend_<channel>": linear -1 .. 1 (its plain value is set to 0 once it is added).
dsp::ModuleParam MakeMpePitchBendParam(uint32_t channel);
/// "MPE_Aftertouch_<channel>": plain 0 .. 1.
dsp::ModuleParam MakeMpeAftertouchParam(uint32_t channel);
/// "MPE_Brightness_<channel>": plain 0 .. 1.
dsp::ModuleParam MakeMpeBrightnessParam(uint32_t channel);

} // namespace Norvane::Processor
