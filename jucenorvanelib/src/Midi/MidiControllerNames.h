// The hardware controller layouts that MIDI configurations know, and the controller families whose
// factory configuration serves a layout without a default of its own. A layout's index is the
// index of `MidiConfigManager::mControllerDefaultConfigs`; the names are the "midicontrollername"
// values of the configuration files and the items of the "MIDI Controller" parameter.
//
// Every family name is a substring of the names of its models (the manager finds a layout's family
// by substring, in table order). Entries 11 and 12 are the two small models.
#pragma once

#include <array>
#include <string_view>

namespace Norvane::JuceNorvaneLib {

inline constexpr std::array<std::string_view, 16> MidiControllerNameTable = {
    "Generic MIDI Controller", // 0
    "Generic 9 Knobs",         // 1
    "Generic 9 Knobs + 9 Faders",
    "Palisade 49",
    "Palisade 61",
    "Palisade 88",
    "Palisade mk2 49",
    "Palisade mk2 61",
    "Palisade mk2 88",
    "Palisade mk3",
    "Palisade Essential mk3",  // 10
    "Cairn Mini",
    "Cairn Micro",
    "Cairn Studio",
    "Factory",                 // 14
    "Cairn Desktop",
};

inline constexpr std::array<std::string_view, 3> MidiConfigFamilyTable = {
    "Generic",
    "Palisade",
    "Cairn",
};

} // namespace Norvane::JuceNorvaneLib
