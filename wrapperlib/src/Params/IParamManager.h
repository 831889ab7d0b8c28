// IParamManager: the single entry point through which the editor's controllers, the parameter
// actions, the mapping manager, the undo records and the MIDI and hardware managers read, write,
// observe and describe parameters by global id (ParamIds.h; 0xFFFFFFFF means "no parameter").
//
// The plug-in object implements it and hands it to everything else; tests use the in-memory
// `testing::TestParamManager` (wrapperlib/src/testsupport/TestParamManager.h).
//
//     IParamManager& params = ...;
//     params.SetParamValue(kOriginBookkeeping, id, ParamValue(1.0f));
//     ParamInterface& param = params.AddParamListener(id, &listener);
//     uint32_t myOrigin = params.RegisterController(id, &controller);    // 13, 14, 15, ...
//
// Reserved parameters are addressed per slot (0 to 2) by their index in the tables of
// ReservedParams.h. Change origins: ParamChangeOrigin.h.
//
// Lookups do not throw, except the parameter-interface accessors: an id that names no parameter
// throws std::out_of_range "ParamInterface <id> not found" (the id printed unsigned), and the
// reserved host-visible and internal accessors throw "ParamInterface for reserved vst <name> not
// found" / "ParamInterface for reserved internal <name> not found" when the slot lacks them.
//
// Threading: `SetParamValue` may be called from any thread: off the message thread the value is
// posted to the message thread and the call returns true at once. Everything else is called on the
// message thread or while the plug-in initialises.
#pragma once

#include "basictools/math/mapping/MappedRange.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/Params/ParamInterface.h"
#include "wrapperlib/src/Params/ParamValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Norvane::JuceNorvaneLib {
class IMidiAssignmentManager;
}

namespace Norvane::WrapperLib {

class IParamListener;

class IParamManager
{
public:
    virtual ~IParamManager() = default;

    // The plug-in object's MIDI-learn interface.
    virtual JuceNorvaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() = 0;
    // The user selected a parameter in the editor: starts or updates MIDI learn and mapping
    // assignment for it. An internal parameter cannot be MIDI-assigned.
    virtual void SetLastSelectedParameterId(uint32_t paramId, bool clearAssignment, bool syncAssignMode) = 0;
    // Forgets the selected parameter (0xFFFFFFFF).
    virtual void ClearLastSelectedParameterId() = 0;
    // The id selected for MIDI CC assignment (held by the reserved internal parameter
    // "CurrentParamIdSelectedForMidiCCAssignment" of slot 0), 0xFFFFFFFF when none.
    virtual uint32_t MIDICCAssignmentParamChanged() = 0;
    // Start and end of a user gesture on a parameter.
    virtual void BeginEdit(uint32_t origin, uint32_t paramId) = 0;
    virtual void EndEdit(uint32_t origin, uint32_t paramId) = 0;
    // Writes a parameter (see the threading note above). On the message thread: false when the id's
    // slot is out of range or the parameter does not exist, else the edit is performed.
    virtual bool SetParamValue(uint32_t origin, uint32_t paramId, ParamValue value) = 0;
    // Forwarded to the plug-in object's editor listener, if any.
    virtual void NotifyEditorValueEdited(uint32_t paramId, void* data) = 0;
    virtual void NotifyEditorGestureBegan(uint32_t paramId, void* data) = 0;
    virtual void NotifyEditorGestureEnded(uint32_t paramId, void* data) = 0;
    // Renames a parameter; an empty title restores the descriptor's display name. Unknown ids and
    // unchanged titles do nothing.
    virtual void SetParamTitle(uint32_t paramId, const std::string& title) = 0;
    virtual void SetParamDefaultNormalizedValue(uint32_t paramId, float value) = 0;
    // Replaces curve, min, max, both precisions and the flipped flag of the parameter's range (in
    // the VstParam, when it is one, and in the descriptor).
    virtual void SetParamMappedRange(uint32_t paramId, const MappingTools::MappedRange& range) = 0;
    // Replaces the unit of the parameter and of its descriptor.
    virtual void SetParamUnit(uint32_t paramId, const std::string& unit) = 0;
    // Registers the listener on the id (unless 0xFFFFFFFF) and returns the next private origin
    // (13, 14, 15, ...; one per call).
    virtual uint32_t RegisterController(uint32_t paramId, IParamListener* listener) = 0;
    // 0xFFFFFFFF: nothing; an unknown id: a log line; else the listener is removed.
    virtual void UnregisterController(uint32_t paramId, IParamListener* listener) = 0;
    // Moves a registration from one id to another (either may be 0xFFFFFFFF); no new origin.
    virtual void ChangeRegisteredController(IParamListener* listener, uint32_t oldParamId, uint32_t newParamId) = 0;
    // The parameter of an id; throws std::out_of_range "ParamInterface <id> not found".
    virtual ParamInterface& GetParamInterface(uint32_t paramId) = 0;
    virtual const ParamInterface& GetParamInterface(uint32_t paramId) const = 0;
    // Registers the listener on the id and returns the parameter; an unknown id throws as above.
    virtual ParamInterface& AddParamListener(uint32_t paramId, IParamListener* listener) = 0;
    // Listener registration on reserved parameters: false when the slot lacks the parameter.
    virtual bool AddReservedInternalParamListener(size_t index, uint32_t slot, IParamListener* listener) = 0;
    virtual bool RemoveReservedInternalParamListener(size_t index, uint32_t slot, IParamListener* listener) = 0;
    virtual bool AddOptionalReservedParamListener(size_t index, uint32_t slot, IParamListener* listener) = 0;
    virtual bool RemoveOptionalReservedParamListener(size_t index, uint32_t slot, IParamListener* listener) = 0;
    // The optional reserved parameter, or null when the slot lacks it.
    virtual ParamInterface* GetOptionalReservedParamInterface(size_t index, uint32_t slot) = 0;
    virtual const ParamInterface* GetOptionalReservedParamInterface(size_t index, uint32_t slot) const = 0;
    // The reserved parameters that every instrument has; throw when the slot lacks them.
    virtual ParamInterface& GetReservedVstParamInterface(size_t index, uint32_t slot) = 0;
    virtual ParamInterface& GetReservedInternalParamInterface(size_t index, uint32_t slot) = 0;
    virtual const ParamInterface& GetReservedVstParamInterface(size_t index, uint32_t slot) const = 0;
    virtual const ParamInterface& GetReservedInternalParamInterface(size_t index, uint32_t slot) const = 0;
    // The ids: empty unless slot < 3, the index is inside its table and the slot has the parameter.
    virtual std::optional<uint32_t> GetOptionalReservedParamId(size_t index, uint32_t slot) const = 0;
    virtual std::optional<uint32_t> GetReservedInternalParamId(size_t index, uint32_t slot) const = 0;
    virtual std::optional<uint32_t> GetReservedVstParamId(size_t index, uint32_t slot) const = 0;
    virtual bool HasReservedVstParam(size_t index, uint32_t slot) const = 0;
    virtual bool HasReservedInternalParam(size_t index, uint32_t slot) const = 0;
    // The descriptor of an id: for slots 0 to 2 the descriptor of the slot's instrument (the one
    // being built while a new parameter set is built), for other slots a default descriptor.
    virtual const ParamDescriptor& GetDescriptor(uint32_t paramId) const = 0;
    // True while a preset is being loaded (in any slot, or by the asynchronous preset loader).
    virtual bool IsLoading() const = 0;
    // The preset side's three-argument query; false when the plug-in object has no preset side.
    virtual bool ForwardToPresetManager(int32_t first, int32_t second, int32_t third) = 0;
    // An empty operation, kept at its place in the interface.
    virtual void Reserved39() = 0;
    // Removes a registration made with AddParamListener; an id that names no parameter does nothing.
    virtual void RemoveParamListener(uint32_t paramId, IParamListener* listener) = 0;
};

} // namespace Norvane::WrapperLib
