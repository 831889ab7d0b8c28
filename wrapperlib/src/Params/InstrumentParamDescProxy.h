// InstrumentParamDescProxy: the plug-in object's way to a descriptor from a global parameter id.
//
// A plug-in instance runs up to `mSlotNb` instruments (slots); the proxy splits a global id into
// slot and local index (ParamIds.h) and looks the descriptor up in the descriptors of the slot's
// instrument, which the caller supplies:
//
//     const ParamDescriptor& desc = proxy.GetDescriptor(paramId, instrumentIdOfSlot[slot]);
//
// An id that does not resolve gives the proxy's default descriptor (empty name, default 0.5,
// flags 0x10003) with a log line; nothing here throws.
//
// Threading: the plug-in object sets `mSlotNb` once; lookups read the descriptor array without
// locking, from any thread.
#pragma once

#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Norvane::WrapperLib {

class InstrumentParamDescProxy
{
public:
    // Writes slot = (id without bit 31) / 1000000 to `outSlotId`; false (logged) when it is not
    // below mSlotNb.
    bool GetSlotIdFromParamId(uint32_t paramId, uint32_t& outSlotId) const;

    // The descriptor of the global id, the slot's instrument being `instrumentId`; an id whose
    // slot is not below mSlotNb logs "out of range param id <id>. Deduced slot id :<slot>" and
    // gives the default descriptor.
    const ParamDescriptor& GetDescriptor(uint32_t paramId, int32_t instrumentId) const;
    // The instrument's descriptor at the local index; the default descriptor for an unknown
    // instrument.
    const ParamDescriptor& GetDescriptorOfInstrument(int32_t instrumentId, uint32_t localIndex) const;

    // Slot 0: the name; slot n: "_Slot<n>_" + name.
    static std::string MakeSlotParamName(uint32_t slot, const std::string& name);
    // The global id of a name made by MakeSlotParamName ("_Slot2_Cutoff" -> Cutoff's id in slot 2).
    // A name that starts with "_Slot" without a number followed by "_" is looked up whole in
    // slot 0. Empty when the name is unknown or the id would not fit in 31 bits.
    std::optional<uint32_t> GetParamIdFromName(int32_t instrumentId, std::string_view name) const;

    uint32_t mSlotNb = 3;
    const ParamDescriptor mDefaultDescriptor;
};

} // namespace Norvane::WrapperLib
