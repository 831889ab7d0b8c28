#include "engine/voices/arpeggiator/BarReseter.h"

#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace Norvane::dsp {
namespace {

constexpr float kSampleRate = 44100.0f;
constexpr int kBlock = 44;

class BarReseterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine::BuildEngineTables()); }

    ProcessContext Context(float songPosition = 0.0f)
    {
        ProcessContext context;
        context.mNumSamples = kBlock;
        context.mTempo = 120.0f;
        context.mSongPosition = songPosition;
        return context;
    }
};

TEST_F(BarReseterTest, WholeNoteAt120BpmFiresOnceEveryTwoSeconds)
{
    BarReseter reseter(false, {1.0f});
    reseter.Prepare(kSampleRate, kBlock);
    std::vector<double> fireTimes;
    const int blocks = static_cast<int>(7.0 * kSampleRate / kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        ProcessContext context = Context();
        RunModule(reseter, context);
        if (reseter.GetResetFlag())
            fireTimes.push_back(b * kBlock / kSampleRate);
    }
    ASSERT_GE(fireTimes.size(), 3u);
    for (std::size_t i = 1; i < fireTimes.size(); ++i)
        EXPECT_NEAR(fireTimes[i] - fireTimes[i - 1], 2.0, 1.5 * kBlock / kSampleRate) << "interval " << i;
}

TEST_F(BarReseterTest, PeriodFollowsRateSyncedIndex)
{
    BarReseter reseter(false, {1.0f, 0.25f});
    reseter.Prepare(kSampleRate, kBlock);
    reseter.SetPlainValue(IGenerator::kRateSynced, 1.0f);  // a quarter note: 0.5 s at 120 BPM
    int fired = 0;
    const int blocks = static_cast<int>(4.0 * kSampleRate / kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        ProcessContext context = Context();
        RunModule(reseter, context);
        fired += reseter.GetResetFlag() ? 1 : 0;
    }
    EXPECT_GE(fired, 7);
    EXPECT_LE(fired, 9);
}

TEST_F(BarReseterTest, ResyncFlagShowsForOneBlockAfterResetOnlyWithHardFollow)
{
    for (const bool hardFollow : {true, false})
    {
        BarReseter reseter(hardFollow, {1.0f});
        reseter.Prepare(kSampleRate, kBlock);
        ProcessContext first = Context();
        RunModule(reseter, first);
        ProcessContext second = Context();
        RunModule(reseter, second);
        EXPECT_FALSE(reseter.GetResyncFlag());

        reseter.ResetModule(false);
        ProcessContext afterReset = Context();
        RunModule(reseter, afterReset);
        EXPECT_EQ(reseter.GetResyncFlag(), hardFollow) << "hard follow " << hardFollow;
        ProcessContext next = Context();
        RunModule(reseter, next);
        EXPECT_FALSE(reseter.GetResyncFlag());
    }
}

TEST_F(BarReseterTest, NegativeSongPositionKeepsResyncOff)
{
    BarReseter reseter(true, {1.0f});
    reseter.Prepare(kSampleRate, kBlock);
    reseter.ResetState(false);
    ProcessContext context = Context(-1.0f);
    RunModule(reseter, context);
    EXPECT_FALSE(reseter.GetResyncFlag());
}

} // namespace
} // namespace Norvane::dsp
