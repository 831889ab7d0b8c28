#pragma once
// OutputPacketManager: a fixed queue of output packets the engine hands to the host.
//
// The synth processor owns two of them: parameter values (ParameterValuePacket, 64 entries) and
// parameter data blocks (ParameterDataPacket, 10 entries). The module tree pushes during a block;
// the adapter's Pop hands the host a pointer to the entries and empties the queue. Entries are
// not cleared: they stay readable until the next block's pushes overwrite them.
//
// Audio thread only: no allocation, no locks, no exceptions. A full queue drops the packet and
// logs the error "OutputPacketManager buffer full : " + this header's path + "45" (the line of
// the logging call, no separator) in the category "audio_engine".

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

    /// Stores a copy; false when refused (SetRefusalFlag) or full (logged; the packet is lost).
    bool Push(const Packet& packet) noexcept
    {
        if (mRefusalFlag != nullptr && *mRefusalFlag)
            return false;
        if (mCount < Capacity)
        {
            mPackets[mCount++] = packet;
            return true;
        }
        // The message names this line: keep the call on line 45.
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

    /// While *flag is true every push is refused without a log line. The synth processor points
    /// its value queue at its preset-loading flag; null (the default) never refuses.
    void SetRefusalFlag(const bool* flag) noexcept { mRefusalFlag = flag; }

    uint64_t Size() const noexcept { return mCount; }
    bool IsFull() const noexcept { return mCount >= Capacity; }
    const Packet& operator[](uint32_t index) const noexcept { return mPackets[index]; }

private:
    uint64_t mCount = 0;
    Packet mPackets[Capacity];
    const bool* mRefusalFlag = nullptr;
};

using OutputValuePacketQueue = OutputPacketManager<ParameterValuePacket, 64>;
using OutputDataPacketQueue = OutputPacketManager<ParameterDataPacket, 10>;

}  // namespace Norvane::Processor
