#include "wrapperlib/src/NorvaneProcessor/ProcessDataBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

size_t Capacity(ProcessDataBuffer::SampleQueue& queue)
{
    return queue.read_available() + queue.write_available();
}

TEST(ProcessDataBufferTest, HoldsTwoTenthsOfASecondTruncated)
{
    struct Case
    {
        float rate;
        size_t samples;
    };
    for (const Case& c : {Case{48000.0f, 9600}, Case{44100.0f, 8820}, Case{22051.0f, 4410}, Case{1.0f, 0}})
    {
        ProcessDataBuffer buffer;
        buffer.SetSampleRate(c.rate);
        ASSERT_NE(buffer.Queue(), nullptr);
        EXPECT_EQ(Capacity(*buffer.Queue()), c.samples) << c.rate;
        EXPECT_EQ(buffer.GetSampleRate(), c.rate);
    }
}

TEST(ProcessDataBufferTest, SameRateOrNotANumberKeepsQueueAndContent)
{
    ProcessDataBuffer buffer;
    buffer.SetSampleRate(48000.0f);
    ProcessDataBuffer::SampleQueue* queue = buffer.Queue();
    ASSERT_TRUE(queue->push(0.25f));
    buffer.SetSampleRate(48000.0f);
    buffer.SetSampleRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(buffer.Queue(), queue);
    EXPECT_EQ(buffer.GetSampleRate(), 48000.0f);
    float sample = 0.0f;
    ASSERT_TRUE(buffer.Queue()->pop(sample));
    EXPECT_EQ(sample, 0.25f);

    buffer.SetSampleRate(44100.0f);
    EXPECT_EQ(Capacity(*buffer.Queue()), 8820u);
    EXPECT_EQ(buffer.Queue()->read_available(), 0u);  // a new queue
}

TEST(ProcessDataBufferTest, MoveTakesTheQueueAndStartsWithRateZero)
{
    std::vector<ProcessDataBuffer> buffers(1);
    buffers[0].SetSampleRate(48000.0f);
    ProcessDataBuffer::SampleQueue* queue = buffers[0].Queue();
    buffers.resize(40);  // reallocates: every buffer moves
    EXPECT_EQ(buffers[0].Queue(), queue);
    EXPECT_EQ(buffers[0].GetSampleRate(), 0.0f);
    EXPECT_EQ(buffers[39].Queue(), nullptr);
    // The moved buffer's lock is free and its rate unknown, so the next rate makes a new queue.
    EXPECT_TRUE(buffers[0].TryLock());
    buffers[0].Unlock();
    buffers[0].SetSampleRate(48000.0f);
    EXPECT_EQ(Capacity(*buffers[0].Queue()), 9600u);
}

TEST(ProcessDataBufferTest, TryLockFailsWhileHeld)
{
    ProcessDataBuffer buffer;
    ASSERT_TRUE(buffer.TryLock());
    EXPECT_FALSE(buffer.TryLock());
    buffer.Unlock();
    EXPECT_TRUE(buffer.TryLock());
    buffer.Unlock();
}

} // namespace
} // namespace Norvane::WrapperLib
