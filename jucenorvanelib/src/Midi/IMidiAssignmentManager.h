// IMidiAssignmentManager: the MIDI-learn face of the plug-in object's MIDI configuration manager,
// returned by `IParamManager::GetMidiAssignmentManager`. The plug-in object implements the
// operations it adds to `MidiConfigManager`; they bind MIDI learn to the plug-in's reserved
// internal parameters "MIDI Assign" and "CurrentParamIdSelectedForMidiCCAssignment".
//
// Threading: message thread.
#pragma once

#include "jucenorvanelib/src/Midi/MidiConfigManager.h"

#include <cstdint>

namespace Norvane::JuceNorvaneLib {

class IMidiAssignmentManager : public MidiConfigManager
{
public:
    ~IMidiAssignmentManager() override = default;

    // Whether MIDI learn is active.
    virtual bool IsMidiAssignMode() const = 0;
    // Turns MIDI learn on or off: writes "MIDI Assign" = 1.0 or 0.0.
    virtual void SetMidiAssignMode(bool on) = 0;
    // Sets the parameter chosen for MIDI CC assignment: writes
    // "CurrentParamIdSelectedForMidiCCAssignment" = the id, or -1.0 for 0xFFFFFFFF (none), then
    // tells the MIDI-assignment listeners (id, flag).
    virtual void SetMidiAssignmentSelectedParamId(uint32_t paramId, bool flag) = 0;
};

} // namespace Norvane::JuceNorvaneLib
