#include "engine/effects/filter/MultiModeFilterPresetVelmoraFX.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;
using testing::MeasureTone;
using testing::ToDb;
using Effect = MultiModeFilterPresetVelmoraFX;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 32;
constexpr uint32_t kOwn = Effect::kNumChildParams;

class FilterEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Norvane::engine::BuildEngineTables());
        effect.Prepare(kRate, static_cast<int>(kBlock));
    }
    MultiModeFilter& Filter() { return effect.GetChild<0>(); }
    void SetOwn(uint32_t own, float plain) { effect.SetPlainValue(kOwn + own, plain); }

    /// Runs the blocks with a source on both audio inputs; returns the left output.
    std::vector<float> Run(std::size_t blocks, const std::function<float(std::size_t)>& source)
    {
        std::vector<std::vector<float>> recorded;
        runner.RunBlocks(effect, blocks, {0, 1}, [&](uint32_t, std::size_t i) { return source(i); }, recorded);
        return recorded[0];
    }

    Effect effect{"MultiModeFilter"};
    BlockRunner runner{5, 2, kBlock};
};

TEST_F(FilterEffectTest, ModeAndSlopeSelectListPositions)
{
    struct Case
    {
        float mode;
        float slope;
        float position;
    };
    const Case cases[] = {{0, 12, 0}, {0, 36, 2}, {1, 24, 4}, {2, 36, 8}, {2, 12, 6}, {3, 12, 9}, {3, 36, 9}, {4, 24, 10}};
    for (const Case& c : cases)
    {
        SetOwn(Effect::kMode, c.mode);
        SetOwn(Effect::kSlope, c.slope);
        runner.Run(effect);
        EXPECT_EQ(Filter().GetPlainValue(MultiModeFilter::kMode), c.position) << c.mode << " / " << c.slope;
    }
    EXPECT_EQ(Filter().GetCurrentMode(), 20);
    SetOwn(Effect::kMode, 2);
    SetOwn(Effect::kSlope, 36);
    runner.Run(effect);
    EXPECT_EQ(Filter().GetCurrentMode(), 11);
}

TEST_F(FilterEffectTest, LinkedControlsReachTheFilter)
{
    SetOwn(Effect::kFreq, 1000.0f);
    EXPECT_NEAR(Filter().GetPlainValue(MultiModeFilter::kFreq), 1000.0f, 0.01f);
    SetOwn(Effect::kCombFreq, 2000.0f);
    EXPECT_NEAR(Filter().GetPlainValue(MultiModeFilter::kCombFreq), 2000.0f, 0.01f);
    SetOwn(Effect::kQ, 4.0f);
    EXPECT_NEAR(Filter().GetPlainValue(MultiModeFilter::kQ), 4.0f, 1e-3f);
}

TEST_F(FilterEffectTest, WetZeroIsDryAndWetOneIsTheFilterAlone)
{
    SetOwn(Effect::kFreq, 1000.0f);
    SetOwn(Effect::kWet, 0.0f);
    auto tone = [](std::size_t i) { return static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 4000.0 * i / kRate)); };
    const std::vector<float> dry = Run(100, tone);
    for (std::size_t i = 0; i < dry.size(); ++i)
        ASSERT_EQ(dry[i], tone(i));

    SetOwn(Effect::kWet, 1.0f);
    const std::vector<float> wet = Run(300, tone);
    // 12 dB/oct Butterworth low-pass at 1 kHz: 4 kHz warps to 4.088 x fc (bilinear transform),
    // -24.48 dB, plus the make-up of -0.28 dB at Q 0.707.
    const std::size_t n = 4800;
    EXPECT_NEAR(ToDb(MeasureTone(&wet[wet.size() - n], n, 4000.0, kRate).mAmplitude / 0.5), -24.76, 0.15);
}

TEST_F(FilterEffectTest, CombAt2kHzDelays24Samples)
{
    SetOwn(Effect::kWet, 1.0f);
    SetOwn(Effect::kMode, 4);  // feed-forward comb
    SetOwn(Effect::kCombFreq, 2000.0f);
    SetOwn(Effect::kQ, 15.0f);  // normalised 1: feedback 0.99
    Run(40, [](std::size_t) { return 0.0f; });
    const std::vector<float> out = Run(4, [](std::size_t i) { return i == 0 ? 1.0f : 0.0f; });
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_NEAR(out[24], 0.99f, 1e-5f);
    for (int i = 1; i < 24; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;

    // The feedback comb recirculates with the same delay.
    SetOwn(Effect::kMode, 3);
    SetOwn(Effect::kQ, 0.5f);  // normalised 0: a single pass
    Run(40, [](std::size_t) { return 0.0f; });
    effect.SetNormalizedValue(kOwn + Effect::kQ, 0.5f);
    Run(60, [](std::size_t) { return 0.0f; });  // the make-up gain settles in about 10 ms
    const std::vector<float> fb = Run(4, [](std::size_t i) { return i == 0 ? 1.0f : 0.0f; });
    ASSERT_GT(std::fabs(fb[0]), 0.5f);
    EXPECT_NEAR(fb[24] / fb[0], 0.495f, 1e-4f);
    EXPECT_NEAR(fb[48] / fb[0], 0.495f * 0.495f, 1e-4f);
}

TEST_F(FilterEffectTest, ModeChangeWithFadeFades24BlocksOutAnd25In)
{
    SetOwn(Effect::kWet, 1.0f);
    SetOwn(Effect::kFreq, 1000.0f);
    effect.SetPlainValue(MultiModeFilter::kConfGainCompensationOn, 0.0f);
    effect.SetPlainValue(MultiModeFilter::kConfFadeOnModeChange, 1.0f);
    auto ones = [](std::size_t) { return 1.0f; };
    Run(100, ones);  // a low-pass settles on DC at gain 1

    SetOwn(Effect::kSlope, 24.0f);  // low-pass 12 -> 24 dB: both pass DC
    const std::vector<float> out = Run(60, ones);
    int fadingBlocks = 0;
    int lastFadeOutBlock = -1;
    for (int b = 0; b < 60; ++b)
    {
        const float* block = &out[b * kBlock];
        if (block[0] < 0.999f || block[kBlock - 1] < 0.999f)
            ++fadingBlocks;
        if (lastFadeOutBlock < 0 && std::fabs(block[kBlock - 1]) < 1e-4f)
            lastFadeOutBlock = b;
    }
    EXPECT_NEAR(out[0], 1.0f - kBlock / (25.0f * kBlock - 1.0f), 1e-4f);
    EXPECT_EQ(lastFadeOutBlock, 23);   // 24 blocks out, gain 0 at the end of the last
    EXPECT_EQ(fadingBlocks, 24 + 25);  // then 25 in
    EXPECT_EQ(Filter().GetCurrentMode(), 2);
}

TEST_F(FilterEffectTest, ModeChangeWithoutFadeAppliesAtTheNextBlock)
{
    SetOwn(Effect::kWet, 1.0f);
    SetOwn(Effect::kFreq, 1000.0f);
    auto ones = [](std::size_t) { return 1.0f; };
    Run(100, ones);
    SetOwn(Effect::kMode, 1);  // high-pass: DC dies away at once
    const std::vector<float> out = Run(20, ones);
    EXPECT_LT(std::fabs(out.back()), 1e-3f);
}

TEST_F(FilterEffectTest, FmAmountWithoutAnFmInputIsHarmless)
{
    // The effect gives the filter no FM signal; an FM amount set through the filter's own id
    // must not read a missing buffer nor move the cutoff.
    SetOwn(Effect::kWet, 1.0f);
    SetOwn(Effect::kFreq, 1000.0f);
    effect.SetPlainValue(MultiModeFilter::kFMAmount, 0.8f);
    auto tone = [](std::size_t i) { return static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 1000.0 * i / kRate)); };
    const std::vector<float> out = Run(300, tone);
    const std::size_t n = 4800;
    EXPECT_NEAR(ToDb(MeasureTone(&out[out.size() - n], n, 1000.0, kRate).mAmplitude / 0.5), -3.01 - 0.28, 0.3);
}

TEST(MultiModeFilter, SetModesIsRefusedAfterInitAndPositionsFollowTheList)
{
    MultiModeFilter filter("Filter");
    filter.SetModes({1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    EXPECT_EQ(filter.GetModePosition(10), 7.0f);
    EXPECT_EQ(filter.GetModePosition(19), -1.0f);
    filter.Prepare(kRate, 32);
    filter.SetModes({19});
    EXPECT_EQ(filter.GetModePosition(10), 7.0f);
    filter.SetPlainValue(MultiModeFilter::kMode, 14.0f);
    EXPECT_EQ(filter.GetCurrentMode(), 17);
}

TEST(MultiModeFilter, MonoWritesOnlyTheLeftOutput)
{
    MultiModeFilter filter("Filter");
    filter.SetModes({1, 5});
    filter.Prepare(kRate, static_cast<int>(kBlock));
    BlockRunner runner(7, 2, kBlock);
    runner.Fill(0, 0.5f);
    runner.Fill(1, 0.5f);
    std::fill(runner.Out(1), runner.Out(1) + kBlock, 3.0f);
    runner.Run(filter);
    EXPECT_EQ(runner.Out(1)[kBlock - 1], 3.0f);
}

} // namespace
} // namespace Norvane::dsp
