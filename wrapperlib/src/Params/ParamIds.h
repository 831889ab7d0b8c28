// Parameter ids: every parameter of the plug-in is addressed by one 32-bit id.
//
//     global id   = slot * 1000000 + local index              (host-visible parameter)
//     internal id = (slot * 1000000 + index) | 0x80000000      (internal parameter, hidden from the host)
//
// The slot is the instrument position (0 for a single instrument; 1 and 2 hold the instruments of a
// multi preset). The local index handed to the descriptor lookups is id - slot * 1000000, which
// keeps bit 31 for internal parameters; the descriptor table selects its internal table by that
// bit and indexes it with the low 31 bits. 0xFFFFFFFF means "no parameter".
//
// Pure arithmetic: no range checks (the lookups report ids that do not resolve), usable anywhere,
// including the audio thread.
#pragma once

#include <cstdint>

namespace Norvane::WrapperLib {

constexpr uint32_t kParamIdSlotStride = 1000000;
constexpr uint32_t kInternalParamIdBit = 0x80000000u;
constexpr uint32_t kNoParamId = 0xFFFFFFFFu;

constexpr bool IsInternalParamId(uint32_t id)
{
    return (id & kInternalParamIdBit) != 0;
}

constexpr uint32_t GetSlotOfParamId(uint32_t id)
{
    return (id & ~kInternalParamIdBit) / kParamIdSlotStride;
}

// id - slot * 1000000: bit 31 stays set for an internal parameter.
constexpr uint32_t GetLocalIndexOfParamId(uint32_t id)
{
    return id - GetSlotOfParamId(id) * kParamIdSlotStride;
}

constexpr uint32_t MakeVstParamId(uint32_t slot, uint32_t index)
{
    return index + slot * kParamIdSlotStride;
}

constexpr uint32_t MakeInternalParamId(uint32_t slot, uint32_t index)
{
    return (index + slot * kParamIdSlotStride) | kInternalParamIdBit;
}

namespace InternalParamIds {

// The id (or local index) with bit 31 cleared: the position in the internal table for a local index.
constexpr uint32_t GetParamIndex(uint32_t id)
{
    return id & ~kInternalParamIdBit;
}

} // namespace InternalParamIds

} // namespace Norvane::WrapperLib
