#pragma once
// OutputPacketManager: a fixed queue of output packets the engine hands to the host.
//
// The synth processor owns two of them: parameter values (ParameterValuePacket, 64 entries) and
// parameter data blocks (ParameterDataPacket, 10 entries). The module tree pushes during a block;
// the adapter's Pop hands the host a pointer to the entries and empties the queue. Entries are
// not cleared: they stay readable until the next block's pushes overwrite them.
//
// Audio thread only: no allocation, no locks, no exceptions. A full queue drops the packet and
// logs an error in the category "audio_engine" with the text "OutputPacketManager buffer full : "
// followed by this header's path and the line of the logging call (45), with no separator;
// the host side recognises that message by its location.

#include <cstdint>

#include "processorsdk/include/NorvaneProcessorInterface.h"

namespace Norvane::Processor {

/// Reports a push to a full queue. `location` names the queue's header and line.
void LogOutputPacketBufferFull(const char* location) noexcept;

template <typename Packet, uint32_t Capacity>
class OutputPacketManager
{
public:
    static constexpr uint32_t kCapacity = Capacity;

    OutputPacketManager() noexcept
    {
        for (Packet& packet : mPackets)
            packet = Packet{};  // index all-ones, reserved/size 0, value/pointer empty
    }

    /// Stores a copy of the packet; false (and the packet is lost) when the queue is full.
    bool Push(const Packet& packet) noexcept
    {
        if (mCount < Capacity)
        {
            mPackets[mCount++] = packet;
            return true;
        }
        // Host logs are matched on the location of this line:
        // keep the call on line 45.
        static_assert(__LINE__ == 45); LogOutputPacketBufferFull(__FILE__ "45");
        return false;
    }

    /// Hands the entries over (null when empty) and empties the queue; true when there were any.
    bool Pop(const Packet** packets, int32_t* count) noexcept
    {
        const bool any = mCount > 0;
        *packets = any ? mPackets : nullptr;
        *count = static_cast<int32_t>(mCount);
        mCount = 0;
        return any;
    }

    uint64_t Size() const noexcept { return mCount; }
    bool IsFull() const noexcept { return mCount >= Capacity; }
    const Packet& operator[](uint32_t index) const noexcept { return mPackets[index]; }

private:
    uint64_t mCount = 0;
    Packet mPackets[Capacity];
};

using OutputValuePacketQueue = OutputPacketManager<ParameterValuePacket, 64>;
using OutputDataPacketQueue = OutputPacketManager<ParameterDataPacket, 10>;

}  // namespace Norvane::Processor
