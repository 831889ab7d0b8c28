#pragma once
// EngineEvent: one entry of the engine's per-block event queues.
//
// The processor adapter turns every MIDI packet the host pushes into an EngineEvent in its input
// queue; the module tree reads that queue and appends the events it emits (arpeggiator notes) to
// an output list, which the adapter turns back into MIDI packets after the block. Events never
// cross the module boundary: they live inside the engine only, in fixed arrays (no allocation).

#include <cstdint>

namespace Norvane::Processor {

/// Kinds of EngineEvent::mKind.
enum EngineEventKind : uint32_t
{
    kEngineEventEmpty = 0,
    kEngineEventMidi = 1,
};

struct EngineEvent
{
    uint32_t mKind = kEngineEventEmpty;  ///< 0 empty, 1 MIDI message
    uint32_t mSampleOffset = 0;          ///< offset within the block (MIDI input always uses 0)
    uint8_t mStatus = 0;
    uint8_t mData1 = 0;
    uint8_t mData2 = 0;
    uint8_t mReserved = 0;
    uint32_t mPayload[3] = {0, 0, 0};  ///< room for non-MIDI events; MIDI events leave it zero
};
static_assert(sizeof(EngineEvent) == 24, "EngineEvent is a 24-byte record");

}  // namespace Norvane::Processor
