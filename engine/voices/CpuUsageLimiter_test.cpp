#include "engine/voices/CpuUsageLimiter.h"

#include <gtest/gtest.h>

namespace Norvane::engine {
namespace {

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

/// A limiter whose block outside the voices costs outsidePct, one voice voicePct and one start startPct.
CpuUsageLimiter MakeLimiter(FakeTarget& target, float limitPct, int64_t outsidePct, int64_t voicePct, int64_t startPct)
{
    CpuUsageLimiter limiter(&target);
    limiter.Configure(limitPct);
    limiter.SetTiming(1000.0f, 10);
    const uint32_t active = target.mActive;
    target.mActive = 1;
    limiter.RecordMeasure(CpuUsageLimiter::kVoicesProcess, voicePct * kPercent);
    if (startPct > 0)
        limiter.RecordMeasure(CpuUsageLimiter::kStartVoice, startPct * kPercent);
    limiter.RecordMeasure(CpuUsageLimiter::kFullProcess, (outsidePct + voicePct) * kPercent);
    target.mActive = active;
    return limiter;
}

TEST(CpuUsageLimiter, RingKeepsTheLastThreeValues)
{
    CpuUsageLimiter::Ring ring;
    EXPECT_EQ(ring.Max(), 0);
    for (int64_t value : {5, 7, 9, 11})
        ring.Push(value);
    EXPECT_EQ(ring.mCount, 3u);
    EXPECT_EQ(ring.Max(), 11);
    EXPECT_EQ(ring.Latest(), 11);
    ring.Push(1);
    EXPECT_EQ(ring.Max(), 11);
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
    EXPECT_EQ(limiter.GetRing(CpuUsageLimiter::kVoicesProcess).mCount, 0u);
    EXPECT_EQ(limiter.Decide(false), 0u);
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
    };
    for (const Case& c : cases)
    {
        FakeTarget target;
        target.mRunning = c.running;
        CpuUsageLimiter limiter = MakeLimiter(target, c.limit, c.outside, c.voice, c.start);
        EXPECT_EQ(limiter.Decide(false), c.expected) << c.limit << " " << c.voice;
    }
}

TEST(CpuUsageLimiter, StartsOfTheBlockCountAgainstTheBudget)
{
    FakeTarget target;
    CpuUsageLimiter limiter = MakeLimiter(target, 25.0f, 0, 10, 1);
    // X = 10, v = 10, s = 1: 21 fits without earlier starts.
    EXPECT_EQ(limiter.Decide(false), 0u);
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

} // namespace
} // namespace Norvane::engine
