// IMacroContentPanel: the editor's macro panel as the mapping manager and the parameter selector
// see it. The panel registers itself with the mapping manager while the editor is open
// (ParamMappingMgr::SetMacroPanel) and removes itself before it is destroyed.
//
// Threading: message thread.
#pragma once

#include <cstdint>

namespace Norvane::WrapperLib {

class IMacroContentPanel
{
public:
    virtual ~IMacroContentPanel() = default;

    // The mappings of a slot were forgotten.
    virtual void OnSlotCleared(uint32_t slot) = 0;
    // The slot that the panel edits changed.
    virtual void OnCurrentSlotChanged(uint32_t slot) = 0;
    virtual void RepaintPanel() = 0;
    // Rebuilds the list of the parameters mapped to the current macro from the mapping manager.
    virtual void RefreshMappedParams() = 0;
    // The assignment component: whether it is active, and deactivating it.
    virtual bool IsAssignmentActive() const = 0;
    virtual void DeactivateAssignment() = 0;
};

} // namespace Norvane::WrapperLib
