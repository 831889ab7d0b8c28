#include "basictools/log/CTiming.h"

#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A timer whose clock is set by the test.
class ManualTiming : public Norvane::CTiming
{
public:
    ManualTiming(int level, int64_t elapsedNs) : CTiming("Step", level, "timing")
    {
        mStartNs = 1000;
        mEndNs = 1000 + elapsedNs;
    }
};

TEST(CTiming, LogsTruncatedMillisecondsWithItsUnit)
{
    Norvane::testing::LogCapture capture({"timing"});
    {
        ManualTiming timing(CLog::Info, 1'900'000); // 1.9 ms
        EXPECT_EQ(timing.GetElapsed(), 1);
    }
    EXPECT_TRUE(capture.Contains("Step : 1 ms")) << capture.Text();
}

TEST(CTiming, ElapsedIsFrozenAtTheFirstReading)
{
    Norvane::CTiming timing("Frozen", CLog::Debug, "timing");
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const int32_t first = timing.GetElapsed();
    EXPECT_GE(first, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(timing.GetElapsed(), first);
}

TEST(CTiming, NothingIsWrittenBelowTheChannelLevel)
{
    Norvane::testing::LogCapture capture; // "timing" lets warnings and worse through
    {
        ManualTiming timing(CLog::Info, 5'000'000);
    }
    EXPECT_FALSE(capture.Contains("Step :")) << capture.Text();
}

} // namespace
