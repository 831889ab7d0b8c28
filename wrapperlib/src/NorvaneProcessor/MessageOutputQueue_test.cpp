#include "wrapperlib/src/NorvaneProcessor/MessageOutputQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace Norvane::WrapperLib {
namespace {

constexpr size_t kBlock = 8192;

// The pooled record the producer would push for a block of `size` bytes; null when no room.
bool PushPooled(MessageOutputQueue& queue, size_t size, size_t& offset)
{
    uint8_t* bytes = queue.AllocateInPool(size);
    if (bytes == nullptr)
        return false;
    offset = static_cast<size_t>(bytes - queue.PoolStart());
    MessageOutputQueue::Record record;
    record.mPacket.mIndex = 7;
    record.mPacket.mSize = size;
    record.mPacket.mData = bytes;
    record.mPooled = true;
    return queue.Push(record);
}

void PopAndRelease(MessageOutputQueue& queue)
{
    MessageOutputQueue::Record record;
    ASSERT_TRUE(queue.Pop(record));
    queue.Release(record);
    EXPECT_EQ(record.mPacket.mData, nullptr);
    EXPECT_EQ(record.mPacket.mSize, 0u);
}

TEST(MessageOutputQueueTest, PoolHandsOutBlocksInOrderAndWrapsOnceTheStartIsFree)
{
    auto queue = std::make_unique<MessageOutputQueue>();
    size_t offset = 0;
    for (size_t expected : {size_t{0}, kBlock, 2 * kBlock})
    {
        ASSERT_TRUE(PushPooled(*queue, kBlock, offset));
        EXPECT_EQ(offset, expected);
    }
    PopAndRelease(*queue);  // release position 8192
    ASSERT_TRUE(PushPooled(*queue, kBlock, offset));
    EXPECT_EQ(offset, 3 * kBlock);
    ASSERT_TRUE(PushPooled(*queue, kBlock, offset));
    EXPECT_EQ(offset, 4 * kBlock);  // ends at byte 40960

    // Wrapping needs 8192 < R: with only the first block back it fails.
    EXPECT_EQ(queue->AllocateInPool(kBlock), nullptr);
    PopAndRelease(*queue);  // release position 16384
    ASSERT_TRUE(PushPooled(*queue, kBlock, offset));
    EXPECT_EQ(offset, 0u);

    // The wrapped allocator trails the releaser and must stay strictly behind it.
    EXPECT_EQ(queue->AllocateInPool(kBlock), nullptr);
    EXPECT_NE(queue->AllocateInPool(kBlock - 1), nullptr);
}

TEST(MessageOutputQueueTest, ReleaseAfterTheLastBlockExpectsTheWrappedBlockNext)
{
    auto queue = std::make_unique<MessageOutputQueue>();
    size_t offset = 0;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(PushPooled(*queue, kBlock, offset));
    PopAndRelease(*queue);
    PopAndRelease(*queue);
    ASSERT_TRUE(PushPooled(*queue, 100, offset));
    EXPECT_EQ(offset, 0u);
    for (int i = 0; i < 4; ++i)
        PopAndRelease(*queue);  // the last one is the wrapped block at 0
    EXPECT_EQ(queue->ReadAvailable(), 0u);
}

TEST(MessageOutputQueueTest, OversizedMessagesNeverUseThePool)
{
    auto queue = std::make_unique<MessageOutputQueue>();
    EXPECT_EQ(queue->AllocateInPool(kBlock + 1), nullptr);
    EXPECT_NE(queue->AllocateInPool(kBlock), nullptr);
}

TEST(MessageOutputQueueTest, HeapRecordsAreFreedOnRelease)
{
    auto queue = std::make_unique<MessageOutputQueue>();
    MessageOutputQueue::Record record;
    record.mPacket.mSize = 9000;
    record.mPacket.mData = new uint8_t[9000];
    ASSERT_TRUE(queue->Push(record));
    PopAndRelease(*queue);  // leak-checked by the sanitizer build
}

TEST(MessageOutputQueueTest, RingHolds512Records)
{
    auto queue = std::make_unique<MessageOutputQueue>();
    MessageOutputQueue::Record record;
    for (size_t i = 0; i < MessageOutputQueue::kCapacity; ++i)
        ASSERT_TRUE(queue->Push(record));
    EXPECT_FALSE(queue->Push(record));
    EXPECT_EQ(queue->WriteAvailable(), 0u);
}

TEST(MessageOutputQueueTest, BrokenDisciplineThrows)
{
    const auto expectLogicError = [](auto action, const std::string& text) {
        try
        {
            action();
            ADD_FAILURE() << "no exception, expected " << text;
        }
        catch (const std::logic_error& error)
        {
            EXPECT_EQ(std::string(error.what()), text);
        }
    };

    auto queue = std::make_unique<MessageOutputQueue>();
    size_t offset = 0;
    ASSERT_TRUE(PushPooled(*queue, 64, offset));
    ASSERT_TRUE(PushPooled(*queue, 64, offset));
    MessageOutputQueue::Record first;
    ASSERT_TRUE(queue->Pop(first));
    MessageOutputQueue::Record second;
    expectLogicError([&] { queue->Pop(second); }, "forgot to free");  // first not released yet

    MessageOutputQueue::Record empty;
    expectLogicError([&] { queue->Release(empty); }, "invalid free");

    MessageOutputQueue::Record copy = first;
    queue->Release(first);
    expectLogicError([&] { queue->Release(copy); }, "double free");
}

} // namespace
} // namespace Norvane::WrapperLib
