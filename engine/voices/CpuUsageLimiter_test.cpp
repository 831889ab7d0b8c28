#include "engine/voices/CpuUsageLimiter.h"

#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace Norvane::engine {
namespace {

using Norvane::testing::ScopedEnv;

struct FakeTarget : CpuUsageLimiter::Target
{
    uint32_t GetActiveVoiceCount() const override { return mActive; }
    uint32_t GetRunningVoiceCount() const override { return mRunning; }
    uint32_t GetFadingVoiceCount() const override { return mFading; }
    uint32_t GetWaitingNoteCount() const override { return mWaiting; }
    uint32_t mActive = 1;
    uint32_t mRunning = 1;
    uint32_t mFading = 0;
    uint32_t mWaiting = 0;
};

constexpr int64_t kPercent = 100000;  // nanoseconds per percent with the timing below

/// Makes the block outside the voices cost outsidePct, one voice voicePct and one start startPct.
void FeedCosts(CpuUsageLimiter& limiter, FakeTarget& target, float limitPct, int64_t outsidePct, int64_t voicePct,
               int64_t startPct)
{
    limiter.SetTarget(&target);
    limiter.Configure(limitPct);
    limiter.SetTiming(1000.0f, 10);
    const uint32_t active = target.mActive;
    target.mActive = 1;
    limiter.RecordMeasure(CpuUsageLimiter::kVoicesProcess, voicePct * kPercent);
    if (startPct > 0)
        limiter.RecordMeasure(CpuUsageLimiter::kStartVoice, startPct * kPercent);
    limiter.RecordMeasure(CpuUsageLimiter::kFullProcess, (outsidePct + voicePct) * kPercent);
    target.mActive = active;
}

/// Spins (the measures read the time-stamp counter, a sleep would only add scheduler noise).
void BusyWait(std::chrono::microseconds length)
{
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end)
    {
    }
}

TEST(CpuUsageLimiter, RingKeepsTheLastThreeValues)
{
    CpuUsageLimiter::Ring ring;
    EXPECT_EQ(ring.Max(), 0);
    EXPECT_EQ(ring.Latest(), 0);
    for (int64_t value : {5, 7, 9, 11})
        ring.Push(value);
    EXPECT_EQ(ring.mCount, 3u);
    EXPECT_EQ(ring.Max(), 11);
    EXPECT_EQ(ring.Latest(), 11);
    ring.Push(1);
    EXPECT_EQ(ring.Max(), 11);
    EXPECT_EQ(ring.Latest(), 1);
    ring.Push(2);
    ring.Push(3);
    EXPECT_EQ(ring.Max(), 3);
}

TEST(CpuUsageLimiter, DisabledLimiterAlwaysStartsAndRecordsNothing)
{
    FakeTarget target;
    CpuUsageLimiter limiter(&target);
    limiter.Configure(0.0f);
    limiter.RecordMeasure(CpuUsageLimiter::kVoicesProcess, 900);
    limiter.StartMeasure(CpuUsageLimiter::kFullProcess);
    limiter.StopMeasure(CpuUsageLimiter::kFullProcess);
    for (uint32_t ring = 0; ring < 5; ++ring)
        EXPECT_EQ(limiter.GetRing(ring).mCount, 0u) << ring;
    EXPECT_EQ(limiter.Decide(false), 0u);
    EXPECT_EQ(limiter.Decide(true), 0u);
}

TEST(CpuUsageLimiter, DisabledStopLeavesTheMeasureRunning)
{
    FakeTarget target;
    CpuUsageLimiter limiter(&target);
    limiter.StartMeasure(CpuUsageLimiter::kStartVoice);
    BusyWait(std::chrono::microseconds(300));
    limiter.StopMeasure(CpuUsageLimiter::kStartVoice);  // disabled: neither ended nor recorded
    limiter.Configure(50.0f);
    limiter.StopMeasure(CpuUsageLimiter::kStartVoice);
    ASSERT_EQ(limiter.GetRing(CpuUsageLimiter::kStartVoice).mCount, 1u);
    EXPECT_GE(limiter.GetRing(CpuUsageLimiter::kStartVoice).Latest(), 250000);
}

TEST(CpuUsageLimiter, VoiceCostIsTheVoicesTimeOverActiveVoices)
{
    FakeTarget target;
    target.mActive = 3;
    CpuUsageLimiter limiter(&target);
    limiter.Configure(50.0f);
    limiter.RecordMeasure(CpuUsageLimiter::kVoicesProcess, 900);
    EXPECT_EQ(limiter.GetRing(CpuUsageLimiter::kOneVoiceRing).Latest(), 300);
    target.mActive = 0;
    limiter.RecordMeasure(CpuUsageLimiter::kVoicesProcess, 600);
    EXPECT_EQ(limiter.GetRing(CpuUsageLimiter::kOneVoiceRing).mCount, 1u);
    EXPECT_EQ(limiter.GetRing(CpuUsageLimiter::kVoicesProcess).Latest(), 600);
}

TEST(CpuUsageLimiter, BlockCostOutsideTheVoicesTakesOffVoicesAndStarts)
{
    FakeTarget target;
    CpuUsageLimiter limiter(&target);
    limiter.Configure(50.0f);

    // No voice start measured yet: the starts of the block cost nothing.
    limiter.BeginBlock();
    limiter.CountVoiceStart();
    limiter.RecordMeasure(CpuUsageLimiter::kVoicesProcess, 4000);
    limiter.RecordMeasure(CpuUsageLimiter::kFullProcess, 10000);
    EXPECT_EQ(limiter.GetRing(CpuUsageLimiter::kOutsideVoicesRing).Latest(), 6000);
    EXPECT_FALSE(limiter.IsCountingStarts());

    // Two starts at the largest start measure (500, not the latest 300), the latest voices time.
    limiter.RecordMeasure(CpuUsageLimiter::kStartVoice, 500);
    limiter.RecordMeasure(CpuUsageLimiter::kStartVoice, 300);
    limiter.BeginBlock();
    EXPECT_TRUE(limiter.IsCountingStarts());
    limiter.CountVoiceStart();
    limiter.CountVoiceStart();
    limiter.RecordMeasure(CpuUsageLimiter::kVoicesProcess, 2000);
    limiter.RecordMeasure(CpuUsageLimiter::kFullProcess, 10000);
    EXPECT_EQ(limiter.GetRing(CpuUsageLimiter::kOutsideVoicesRing).Latest(), 10000 - 2 * 500 - 2000);

    // Starts after the block's end are not counted.
    limiter.CountVoiceStart();
    EXPECT_EQ(limiter.GetVoiceStarts(), 2u);

    limiter.ClearMeasures();
    for (uint32_t ring = 0; ring < 5; ++ring)
        EXPECT_EQ(limiter.GetRing(ring).mCount, 0u) << ring;
    EXPECT_EQ(limiter.GetVoiceStarts(), 0u);
}

TEST(CpuUsageLimiter, UnmeasuredVoicesPostponeWhileVoicesRun)
{
    FakeTarget target;
    CpuUsageLimiter limiter(&target);
    limiter.Configure(50.0f);
    EXPECT_EQ(limiter.Decide(false), 2u);
    target.mRunning = 0;
    EXPECT_EQ(limiter.Decide(false), 0u);
}

TEST(CpuUsageLimiter, DecisionsFollowTheBudget)
{
    struct Case
    {
        float limit;
        int64_t outside, voice, start;
        uint32_t running;
        uint32_t expected;
    };
    const Case cases[] = {
        {50.0f, 10, 10, 1, 1, 0},  // 10 + 10 + 10 + 1 = 31 fits
        {28.0f, 10, 5, 10, 1, 1},  // X 15: X + v + s = 30 over, X + v = 20 and X + s = 25 under
        {22.0f, 10, 5, 10, 1, 3},  // X + s = 25 over
        {25.0f, 0, 20, 0, 1, 3},   // X 20: X + v = 40 over
        {95.0f, 10, 10, 1, 3, 0},  // three voices: X 40, 40 + 10 + 1 = 51 fits
        {45.0f, 10, 10, 1, 3, 3},  // three voices: X + v = 50 over
        {31.0f, 10, 10, 1, 1, 1},  // X 20: X + v + s = 31 is not below 31, X + v = 30 is
        {30.0f, 10, 10, 1, 1, 3},  // X + v = 30 is not below 30
        {31.5f, 10, 10, 1, 1, 0},  // 31 just fits
    };
    for (const Case& c : cases)
    {
        FakeTarget target;
        target.mRunning = c.running;
        CpuUsageLimiter limiter;
        FeedCosts(limiter, target, c.limit, c.outside, c.voice, c.start);
        EXPECT_EQ(limiter.Decide(false), c.expected) << "limit " << c.limit << ", voice " << c.voice;
    }
}

TEST(CpuUsageLimiter, StartsOfTheBlockCountAgainstTheBudget)
{
    FakeTarget target;
    CpuUsageLimiter limiter;
    FeedCosts(limiter, target, 25.0f, 0, 10, 1);
    // X = 10, v = 10, s = 1: 21 fits without earlier starts.
    EXPECT_EQ(limiter.Decide(false), 0u);
    // A retried note is never held back before any start of the block.
    EXPECT_EQ(limiter.Decide(true), 0u);
    limiter.BeginBlock();
    for (int k = 0; k < 5; ++k)
        limiter.CountVoiceStart();
    // Five starts (5 %) no longer fit, but the voice alone would: postpone.
    EXPECT_EQ(limiter.Decide(false), 2u);
    // Waiting notes count as voices to come, except for a retried note.
    target.mWaiting = 3;
    EXPECT_EQ(limiter.Decide(false), 3u);
    EXPECT_EQ(limiter.Decide(true), 2u);
    // Fading voices are about to free their share.
    target.mFading = 3;
    EXPECT_EQ(limiter.Decide(false), 2u);
}

TEST(CpuUsageLimiter, MeasuresPairStartAndStopPerColumn)
{
    FakeTarget target;
    target.mActive = 2;
    CpuUsageLimiter limiter(&target);
    limiter.Configure(50.0f);

    // The voices section nests inside the full block; each column times its own section.
    limiter.StartMeasure(CpuUsageLimiter::kFullProcess);
    BusyWait(std::chrono::microseconds(300));
    limiter.StartMeasure(CpuUsageLimiter::kVoicesProcess);
    BusyWait(std::chrono::microseconds(400));
    limiter.StopMeasure(CpuUsageLimiter::kVoicesProcess);
    BusyWait(std::chrono::microseconds(300));
    limiter.StopMeasure(CpuUsageLimiter::kFullProcess);

    const int64_t voices = limiter.GetRing(CpuUsageLimiter::kVoicesProcess).Latest();
    const int64_t full = limiter.GetRing(CpuUsageLimiter::kFullProcess).Latest();
    EXPECT_GE(voices, 350000);
    EXPECT_LT(voices, 50000000);
    EXPECT_GE(full - voices, 550000);
    EXPECT_EQ(limiter.GetRing(CpuUsageLimiter::kOneVoiceRing).Latest(), voices / 2);
    EXPECT_EQ(limiter.GetRing(CpuUsageLimiter::kOutsideVoicesRing).Latest(), full - voices);

    // A stop ends the measure: stopping again without a start records 0.
    limiter.StopMeasure(CpuUsageLimiter::kVoicesProcess);
    EXPECT_EQ(limiter.GetRing(CpuUsageLimiter::kVoicesProcess).mCount, 2u);
    EXPECT_EQ(limiter.GetRing(CpuUsageLimiter::kVoicesProcess).Latest(), 0);
}

TEST(CpuUsageLimiter, WithThePerfLoggerOffMeasuresStillReachTheLimiter)
{
    // The test environment leaves "PERF_LOGGER" unset: the logger is off.
    FakeTarget target;
    CpuUsageLimiter limiter(&target);
    ASSERT_TRUE(PerfLogger::HasInstance());
    EXPECT_FALSE(limiter.GetMeasureSet().IsEnabled());
    EXPECT_FALSE(PerfLogger::GetInstance()->IsReportThreadRunning());

    limiter.Configure(50.0f);
    limiter.SetTiming(1000.0f, 10);  // 1e5 ns = 1 % of a block
    limiter.StartMeasure(CpuUsageLimiter::kVoicesProcess);
    BusyWait(std::chrono::microseconds(300));
    limiter.StopMeasure(CpuUsageLimiter::kVoicesProcess);
    EXPECT_GE(limiter.GetRing(CpuUsageLimiter::kOneVoiceRing).Latest(), 250000);
    for (int32_t buffer = 0; buffer < 2; ++buffer)
        EXPECT_EQ(limiter.GetMeasureSet().GetStats(buffer, CpuUsageLimiter::kVoicesProcess).mCount, 0u);

    // One voice of at least 2.5 % measured: with 19 voices it no longer fits under 50 %.
    target.mRunning = 19;
    EXPECT_NE(limiter.Decide(false), 0u);
}

TEST(CpuUsageLimiter, WithThePerfLoggerOnMeasuresAreReportedUnderTheColumnNames)
{
    ScopedEnv on("PERF_LOGGER", "1");
    ScopedEnv plain("PERF_LOGGER_COLOR", "0");
    CRefCountedSingleton<PerfLogger>::Ref keep;
    PerfLogger* logger = PerfLogger::GetInstance();
    logger->mPeriodMs = 0;  // no report thread: the test switches the buffers itself
    {
        FakeTarget target;
        CpuUsageLimiter limiter(&target);
        ASSERT_TRUE(limiter.GetMeasureSet().IsEnabled());
        limiter.Configure(50.0f);
        for (uint32_t column = 0; column < CpuUsageLimiter::kNumColumns; ++column)
        {
            limiter.StartMeasure(static_cast<CpuUsageLimiter::Column>(column));
            BusyWait(std::chrono::microseconds(20));
            limiter.StopMeasure(static_cast<CpuUsageLimiter::Column>(column));
        }
        logger->SwapBuffers();
        std::ostringstream out;
        ASSERT_TRUE(logger->PrintReports(out));
        const std::string report = out.str();
        // One line per column, in column order, each with its one measure.
        size_t position = 0;
        for (const char* name : CpuUsageLimiter::kColumnNames)
        {
            position = report.find(name, position);
            ASSERT_NE(position, std::string::npos) << name << " in\n" << report;
            const size_t lineEnd = report.find('\n', position);
            EXPECT_NE(report.substr(position, lineEnd - position).find("N: 1."), std::string::npos) << report;
        }
    }
    // The limiter's set no longer holds the logger; only this test's reference does.
    EXPECT_EQ(CRefCountedSingleton<PerfLogger>::GetReferenceCount(), 1);
}

} // namespace
} // namespace Norvane::engine
