#include "processorsdk/tools/OutputPacketManager.h"

#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"

using namespace Norvane::Processor;

namespace {

// Enables the logger (console output into a captured std::cout) and collects its lines.
using Norvane::testing::LogCapture;

ParameterValuePacket Value(uint32_t index, float value)
{
    ParameterValuePacket packet;
    packet.mIndex = index;
    packet.mValue = value;
    return packet;
}

}  // namespace

TEST(OutputPacketManager, EntriesStartEmptyWithTheNoParameterIndex)
{
    OutputValuePacketQueue values;
    OutputDataPacketQueue data;
    EXPECT_EQ(values.Size(), 0u);
    EXPECT_EQ(values[63].mIndex, kNoParameterIndex);
    EXPECT_EQ(values[63].mReserved, 0u);
    EXPECT_EQ(values[63].mValue, 0.0f);
    EXPECT_EQ(data[9].mIndex, kNoParameterIndex);
    EXPECT_EQ(data[9].mSize, 0u);
    EXPECT_EQ(data[9].mData, nullptr);

    const ParameterValuePacket* packets = reinterpret_cast<const ParameterValuePacket*>(1);
    int32_t count = -1;
    EXPECT_FALSE(values.Pop(&packets, &count));
    EXPECT_EQ(packets, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(OutputPacketManager, The65thValueIsRefusedAndLoggedAndAPopMakesRoomFor64Again)
{
    LogCapture log;
    OutputValuePacketQueue queue;
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_TRUE(queue.Push(Value(i, i * 0.01f)));
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_FALSE(queue.Push(Value(64, 1.0f)));
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string line = log.Lines()[0];
    EXPECT_NE(line.find("audio_engine"), std::string::npos) << line;
    EXPECT_NE(line.find("OutputPacketManager buffer full : "), std::string::npos) << line;
    EXPECT_NE(line.find("OutputPacketManager.h45"), std::string::npos) << line;

    const ParameterValuePacket* packets = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(queue.Pop(&packets, &count));
    ASSERT_EQ(count, 64);
    EXPECT_EQ(packets[0].mIndex, 0u);
    EXPECT_EQ(packets[63].mIndex, 63u);
    EXPECT_FLOAT_EQ(packets[63].mValue, 0.63f);
    EXPECT_EQ(queue.Size(), 0u);

    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_TRUE(queue.Push(Value(100 + i, 0.5f)));
    EXPECT_FALSE(queue.Push(Value(999, 0.5f)));
}

TEST(OutputPacketManager, PoppedEntriesStayReadableUntilOverwritten)
{
    OutputDataPacketQueue queue;
    static const char bytes[] = "abc";
    ASSERT_TRUE(queue.Push({7, 3, bytes}));
    ASSERT_TRUE(queue.Push({8, 2, bytes}));
    const ParameterDataPacket* packets = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(queue.Pop(&packets, &count));
    ASSERT_EQ(count, 2);

    ASSERT_TRUE(queue.Push({9, 1, bytes}));  // the next block overwrites entry 0 only
    EXPECT_EQ(packets[0].mIndex, 9u);
    EXPECT_EQ(packets[1].mIndex, 8u);
    EXPECT_EQ(packets[1].mData, bytes);
}

TEST(OutputPacketManager, RefusalFlagRefusesWithoutLoggingOrStoring)
{
    LogCapture log;
    OutputValuePacketQueue queue;
    bool presetLoading = true;
    queue.SetRefusalFlag(&presetLoading);
    EXPECT_FALSE(queue.Push(Value(1, 0.5f)));
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_TRUE(log.Lines().empty());

    presetLoading = false;
    EXPECT_TRUE(queue.Push(Value(1, 0.5f)));
    EXPECT_EQ(queue.Size(), 1u);
}

TEST(OutputPacketManager, DataQueueHoldsTen)
{
    OutputDataPacketQueue queue;
    for (uint32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(queue.Push({i, 0, nullptr}));
    EXPECT_TRUE(queue.IsFull());
    EXPECT_FALSE(queue.Push({10, 0, nullptr}));
}
