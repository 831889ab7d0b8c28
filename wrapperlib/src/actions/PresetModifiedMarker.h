// PresetModifiedMarker: how an action that writes over a freshly loaded preset (the preset
// parameter locks) tells the preset manager that the slot's preset now differs from its file.
//
// A preset manager offers it by also implementing IPresetModifiedMarker; `FindPresetModifiedMarker`
// gives the host's one, or null.
//
//     if (IPresetModifiedMarker* marker = FindPresetModifiedMarker(host))
//         marker->MarkPresetModified(paramId, slot, descriptor.mSingleId);
//
// Threading: message thread, or inside the preset loader's load step.
#pragma once

#include <cstdint>

namespace Norvane::WrapperLib {

class IParamActionHost;

class IPresetModifiedMarker
{
public:
    virtual ~IPresetModifiedMarker() = default;
    // The parameter `paramId` of `slot` (0 when the id has no valid slot) was written over the
    // loaded preset; `singleId` is its descriptor's single id (-1 when not set).
    virtual void MarkPresetModified(uint32_t paramId, uint32_t slot, int32_t singleId) = 0;
};

// The host's preset manager as a marker; null without a preset manager or when it offers none.
IPresetModifiedMarker* FindPresetModifiedMarker(IParamActionHost& host);

} // namespace Norvane::WrapperLib
