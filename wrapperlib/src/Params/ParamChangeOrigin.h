// Change origins: every parameter write carries an origin number that the parameter's listeners
// receive with the value. Listeners stop echoes by ignoring the origins they write themselves,
// never by locks.
//
// 0 to 12 are fixed codes, listed below with their writers. Numbers from 13 upwards are private:
// the plug-in object hands them out one per call (`IParamManager::RegisterController`, and the
// parameter actions' private origins) from one counter that starts at 13 and only increases, so a
// number is never reused; each holder ignores the changes that carry its own number. The private
// numbers are otherwise treated like origin 11.
#pragma once

#include <cstdint>

namespace Norvane::WrapperLib {

enum ParamChangeOrigin : uint32_t
{
    // The host's ordinary parameter changes: not reported back to the host.
    kOriginHost = 0,
    // The plug-in object's quiet writes: not reported to the host, listeners not told.
    kOriginPluginQuiet = 1,
    // Bookkeeping writes (undo and redo, the mapping manager's mapping and reserved parameters,
    // "GUI Visible", actions with a fixed origin): never recorded for undo.
    kOriginBookkeeping = 2,
    // Values coming back from the sound engine.
    kOriginEngine = 3,
    // Values written back after a preset load (the preset parameters lock).
    kOriginPresetLock = 4,
    // MIDI controller messages that the host forwards to an assigned parameter.
    kOriginMidiController = 5,
    // The plug-in object's raw controller positions: never recorded for undo; editor
    // controllers pass them to their float handler.
    kOriginControllerPosition = 6,
    // Derived writes of the mapping manager (companion parameters, macro values).
    kOriginMappingDerived = 8,
    // Destination values that the mapping manager computes.
    kOriginMappingDestination = 9,
    // A single change that the host must see as a whole gesture.
    kOriginHostGesture = 10,
    // Edits that the mapping manager makes for the user.
    kOriginMappingUserEdit = 11,
    // Values set by the host's MIDI RPN and NRPN messages.
    kOriginRpn = 12,
    // The first private origin.
    kFirstPrivateOrigin = 13,
};

} // namespace Norvane::WrapperLib
