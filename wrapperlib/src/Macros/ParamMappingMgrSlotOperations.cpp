// The mapping manager's value propagation and slot loading entry points that the parameter
// notifications call. Their behaviour is added with the value arithmetic and the slot loading;
// until then they leave every parameter as it is.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

namespace Norvane::WrapperLib {

void ParamMappingMgr::UpdateBaseFromDestination(uint32_t origin, uint32_t paramId, float value)
{
    (void)origin;
    (void)paramId;
    (void)value;
}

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
