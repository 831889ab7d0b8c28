// The mapping manager's slot loading entry points that the parameter notifications call. Their
// behaviour is added with the slot loading; until then they leave every parameter as it is.
// (`UpdateBaseFromDestination` lives with the value arithmetic, ParamMappingMgrValues.cpp.)
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

namespace Norvane::WrapperLib {

void ParamMappingMgr::LoadCurrentSlot(uint32_t origin, bool resetMacros, bool resetMappings, bool fromPreset,
                                      uint32_t slot, const SlotLoadOptions& options)
{
    (void)origin;
    (void)resetMacros;
    (void)resetMappings;
    (void)fromPreset;
    (void)slot;
    (void)options;
}

void ParamMappingMgr::SelectPart(uint32_t part)
{
    if (!mSlotSelectionEnabled || mSlotSelectionBlocked)
        return;
    (void)part;
}

} // namespace Norvane::WrapperLib
