// MessageOutputQueue: the ring that carries the engine's output data messages of one slot from
// the thread that processes the slot to the message thread, with a byte pool for their contents.
//
// The ring holds 512 records. A record's bytes lie either in the queue's own pool of 40961 bytes
// (messages of at most 8192 bytes, `mPooled` set) or on the heap (`new uint8_t[]`). The pool
// hands out blocks in order and takes them back in the same order: the producer keeps the
// allocation position, the consumer the release position (an atomic the producer reads).
//
// Discipline: one producer thread (AllocateInPool, Push) and one consumer thread (Pop, Release) at
// a time; every popped record is released before the next Pop. A broken discipline throws
// std::logic_error ("forgot to free", "invalid free", "double free"); kept, nothing throws.
// The producer side never allocates, locks or throws (audio-thread safe).
#pragma once

#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Norvane::WrapperLib {

class MessageOutputQueue
{
public:
    static constexpr size_t kCapacity = 512;
    static constexpr size_t kPoolSize = 40961;
    /// Largest message whose bytes go to the pool.
    static constexpr size_t kMaxPooledSize = 8192;
    /// Last position at which a pooled block may start (a block then ends at most at byte 40960).
    static constexpr size_t kLastBlockStart = 32768;

    /// One queued message: the packet the engine handed out, its bytes copied by the producer.
    struct Record
    {
        Processor::ParameterDataPacket mPacket;
        bool mPooled = false;  ///< bytes in this queue's pool, else on the heap
    };

    MessageOutputQueue() = default;
    MessageOutputQueue(const MessageOutputQueue&) = delete;
    MessageOutputQueue& operator=(const MessageOutputQueue&) = delete;

    // ----- Producer (the thread that processes the slot) -----

    /// A block of `size` bytes of the pool (at most kMaxPooledSize), or null when the pool has no
    /// room for it now. The block belongs to the next pushed record.
    uint8_t* AllocateInPool(size_t size);
    /// Queues a record; false (and nothing changes) when the ring is full.
    bool Push(const Record& record) { return mRing.push(record); }
    size_t WriteAvailable() const { return mRing.write_available(); }

    // ----- Consumer (the message thread) -----

    /// Copies the oldest record into `record` and removes it; false when the ring is empty.
    /// Throws std::logic_error "forgot to free" when the record's pooled bytes do not begin where
    /// the next release is expected (an earlier record was not released).
    bool Pop(Record& record);
    /// Gives a popped record's bytes back (pool or heap) and zeroes the record. Throws
    /// std::logic_error "invalid free" for a record without bytes and "double free" for pooled
    /// bytes that are not the next ones to release.
    void Release(Record& record);
    size_t ReadAvailable() const { return mRing.read_available(); }

    const uint8_t* PoolStart() const { return mPool; }

private:
    size_t ExpectedReleasePoint(size_t releasePosition) const;

    boost::lockfree::spsc_queue<Record, boost::lockfree::capacity<kCapacity>> mRing;
    size_t mAllocatePosition = 0;                   ///< producer side
    std::atomic<size_t> mReleasePosition{0};        ///< consumer side, read by the producer
    alignas(16) uint8_t mPool[kPoolSize] = {};
};

} // namespace Norvane::WrapperLib
