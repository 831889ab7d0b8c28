// One producer thread and one consumer thread on the process-data queues, as the audio thread and
// the message thread use them.
#include "wrapperlib/src/NorvaneProcessor/ProcessDataQueues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace Norvane::WrapperLib {
namespace {

TEST(ProcessDataQueuesConcurrencyTest, ValueRingDeliversEveryEntryInOrder)
{
    auto queues = ProcessDataQueues::Create();
    auto& ring = queues->Slot(0).mParamInputQueue;
    constexpr uint32_t kCount = 200000;
    std::thread producer([&] {
        for (uint32_t i = 0; i < kCount;)
            if (ring.push(ParamInputEntry{7, i, static_cast<float>(i)}))
                ++i;
    });
    uint32_t expected = 0;
    bool inOrder = true;
    while (expected < kCount)
    {
        ParamInputEntry entry;
        if (!ring.pop(entry))
            continue;
        inOrder = inOrder && entry.mParamId == expected && entry.mValue == static_cast<float>(expected);
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
}

TEST(ProcessDataQueuesConcurrencyTest, MessageOutputPoolBytesArriveIntactWhileReleasedConcurrently)
{
    auto queues = ProcessDataQueues::Create();
    MessageOutputQueue& queue = queues->Slot(1).mMessageOutputQueue;
    constexpr uint32_t kCount = 20000;
    std::thread producer([&] {
        for (uint32_t i = 0; i < kCount;)
        {
            // Sizes from 4 to 8192 bytes, so the pool wraps often; every byte carries the index.
            const size_t size = 4 + (i * 2654435761u) % (MessageOutputQueue::kMaxPooledSize - 3);
            if (queue.WriteAvailable() == 0)
                continue;
            uint8_t* bytes = queue.AllocateInPool(size);
            if (bytes == nullptr)
                continue;
            std::memset(bytes, static_cast<int>(i & 0xFF), size);
            MessageOutputQueue::Record record;
            record.mPacket.mIndex = i;
            record.mPacket.mSize = size;
            record.mPacket.mData = bytes;
            record.mPooled = true;
            if (queue.Push(record))
                ++i;
        }
    });
    uint32_t expected = 0;
    bool intact = true;
    while (expected < kCount)
    {
        MessageOutputQueue::Record record;
        if (!queue.Pop(record))
            continue;
        const auto* bytes = static_cast<const uint8_t*>(record.mPacket.mData);
        intact = intact && record.mPacket.mIndex == expected;
        for (uint64_t b = 0; b < record.mPacket.mSize; ++b)
            intact = intact && bytes[b] == (expected & 0xFF);
        queue.Release(record);
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(intact);
}

} // namespace
} // namespace Norvane::WrapperLib
