// IMappingEditHost: what the mapping manager's edit operations need of the plug-in object: the
// undo record of a parameter edit, a value post that skips unchanged values, whether a host edit
// gesture is in progress, the undo system, and the preset side's change notices.
//
// The plug-in object implements it and hands it to `ParamMappingMgr::SetEditHost`; tests use a fake.
// Threading: called on the message thread only.
#pragma once

#include <cstdint>

namespace Norvane::JuceNorvaneLib {
class IUndoSystem;
}

namespace Norvane::WrapperLib {

class IMappingEditHost
{
public:
    virtual ~IMappingEditHost() = default;

    // Records an edit of `paramId` for undo (flag 1: the edit of a knob that drives a macro).
    virtual void RecordParamUndo(uint32_t origin, uint32_t paramId, float value, int32_t flag) = 0;
    // Writes the value unless the parameter already holds it.
    virtual void PostParamChange(uint32_t origin, uint32_t paramId, float value) = 0;
    // A host edit gesture (BeginEdit without EndEdit yet) is open.
    virtual bool IsGestureInProgress() const = 0;
    // The undo system, or null.
    virtual JuceNorvaneLib::IUndoSystem* GetUndoSystem() = 0;
    // The preset side is told that a parameter changed / that the current preset is modified.
    virtual void NotifyPresetParamChanged(uint32_t paramId) = 0;
    virtual void MarkPresetModified() = 0;
};

} // namespace Norvane::WrapperLib
