#include "engine/effects/units/TranceGate.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 48;  // 1 ms
constexpr uint32_t kOwn = TranceGate::kNumChildParams;
// Steps of a thirty-second note at 120 BPM: 62.5 ms.
constexpr std::size_t kStep = 3000;

class TranceGateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Norvane::engine::BuildEngineTables());
        mGate = std::make_unique<TranceGate>("TranceGate");
        // Straight tempo-synced steps, the last entry of the step table (1/32 whole note).
        mGate->SetPlainValue(IGenerator::kRateSyncedType, 2.0f);
        mGate->SetPlainValue(IGenerator::kRateSynced, 5.0f);
        SetOwn(TranceGate::kDryWet, 1.0f);
        mRunner.Fill(0, 1.0f);
        mRunner.Fill(1, -0.5f);
    }

    void SetOwn(TranceGate::OwnParam param, float plain) { mGate->SetPlainValue(kOwn + param, plain); }
    void Pattern(uint32_t length, std::initializer_list<uint32_t> on, std::initializer_list<uint32_t> ties = {})
    {
        SetOwn(TranceGate::kLength, static_cast<float>(length));
        for (uint32_t step = 0; step < TranceGate::kMaxSteps; ++step)
        {
            mGate->SetStepOn(step, false);
            mGate->SetStepTie(step, false);
        }
        for (const uint32_t step : on)
            mGate->SetStepOn(step, true);
        for (const uint32_t step : ties)
            mGate->SetStepTie(step, true);
    }

    // Gain of the left channel (its input is 1) for `samples` samples, block by block.
    std::vector<float> RenderGain(std::size_t samples)
    {
        std::vector<float> gain;
        for (std::size_t done = 0; done < samples; done += kBlock)
        {
            mRunner.Run(*mGate);
            gain.insert(gain.end(), mRunner.Out(0), mRunner.Out(0) + kBlock);
        }
        return gain;
    }

    // Gain at a position (0..1) inside step `step` counted from the clock's start.
    static float At(const std::vector<float>& gain, std::size_t step, double position)
    {
        return gain[step * kStep + static_cast<std::size_t>(position * kStep)];
    }

    std::unique_ptr<TranceGate> mGate;
    BlockRunner mRunner{6, 2, kBlock};
};

TEST_F(TranceGateTest, FadeTableAndCurve)
{
    const auto& table = TranceGate::FadeTable();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[1], 0.0f);
    EXPECT_NEAR(table[2], 0.79295f, 1e-5f);
    EXPECT_NEAR(table[3], 0.95713f, 1e-5f);
    EXPECT_FLOAT_EQ(TranceGate::FadeCurve(1.0f / 127.0f), table[2]);
    EXPECT_EQ(TranceGate::FadeCurve(0.0f), 0.0f);
    EXPECT_NEAR(TranceGate::FadeCurve(0.023f), 0.99f, 0.005f);
    EXPECT_NEAR(TranceGate::FadeCurve(0.1f), 1.0f, 1e-6f);
    EXPECT_NEAR(TranceGate::FadeCurve(1.0f), 1.0f, 1e-6f);
}

TEST_F(TranceGateTest, AllStepsOffWithFullDryWetIsSilentWithinOneMillisecond)
{
    Pattern(8, {0, 1, 2, 3, 4, 5, 6, 7});
    SetOwn(TranceGate::kEnvelopeMode, 3.0f);
    SetOwn(TranceGate::kEnvelopeShape, 0.99f);
    mGate->Prepare(kRate, kBlock);
    const std::vector<float> open = RenderGain(kStep + kStep / 2);
    ASSERT_GT(open.back(), 0.99f);
    Pattern(8, {});
    mRunner.Run(*mGate);  // the 1 ms slew: 48 samples at 48 kHz
    const std::vector<float> after = RenderGain(4 * kStep);
    for (std::size_t k = 0; k < after.size(); ++k)
        ASSERT_EQ(after[k], 0.0f) << k;
    EXPECT_EQ(mRunner.Out(1)[kBlock - 1], 0.0f);
}

TEST_F(TranceGateTest, DryWetZeroPassesTheInputWhateverThePattern)
{
    SetOwn(TranceGate::kDryWet, 0.0f);
    Pattern(4, {1, 3}, {1});
    SetOwn(TranceGate::kEnvelopeMode, 1.0f);
    mGate->Prepare(kRate, kBlock);
    for (int block = 0; block < 400; ++block)
    {
        mRunner.Run(*mGate);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            ASSERT_EQ(mRunner.Out(0)[k], 1.0f);
            ASSERT_EQ(mRunner.Out(1)[k], -0.5f);
        }
    }
}

TEST_F(TranceGateTest, StepsAlternateAndStepsBeyondTheLengthNeverPlay)
{
    // Steps 2 to 31 are on but lie beyond the length of 2.
    Pattern(2, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                28, 29, 30, 31});
    SetOwn(TranceGate::kEnvelopeMode, 3.0f);  // trapezoid with a wide flat top
    SetOwn(TranceGate::kEnvelopeShape, 0.99f);
    mGate->Prepare(kRate, kBlock);
    const std::vector<float> gain = RenderGain(8 * kStep);
    for (std::size_t step = 1; step < 8; ++step)
    {
        const float middle = At(gain, step, 0.5);
        if (step % 2 == 0)
            EXPECT_NEAR(middle, 1.0f, 1e-6f) << step;
        else
            EXPECT_EQ(middle, 0.0f) << step;
    }
}

TEST_F(TranceGateTest, RatchetRepeatsTheEnvelopeInsideAStep)
{
    for (const float ratchet : {1.0f, 4.0f})
    {
        SetUp();
        Pattern(2, {0});
        SetOwn(TranceGate::kEnvelopeMode, 3.0f);
        SetOwn(TranceGate::kEnvelopeShape, 0.5f);
        SetOwn(TranceGate::kRatchet, ratchet);
        mGate->Prepare(kRate, kBlock);
        const std::vector<float> gain = RenderGain(3 * kStep);
        int openings = 0;
        for (std::size_t k = 2 * kStep + 1; k < 3 * kStep; ++k)
            openings += gain[k - 1] < 0.5f && gain[k] >= 0.5f ? 1 : 0;
        EXPECT_EQ(openings, static_cast<int>(ratchet));
    }
}

TEST_F(TranceGateTest, PulseSpansATieGroupAndTiesDoNotWrap)
{
    SetOwn(TranceGate::kEnvelopeMode, 4.0f);
    SetOwn(TranceGate::kEnvelopeShape, 0.99f);  // pulse open for 84 % of its span
    // Steps 0+1 tied; step 3 carries a tie that must not reach step 0.
    Pattern(4, {0, 1, 3}, {0, 3});
    mGate->Prepare(kRate, kBlock);
    const std::vector<float> gain = RenderGain(9 * kStep);
    // Pattern cycle from step 4: steps 4 and 5 are the tied group.
    EXPECT_NEAR(At(gain, 4, 0.5), 1.0f, 1e-4f);
    EXPECT_NEAR(At(gain, 4, 0.97), 1.0f, 1e-4f);   // stays open across the tie
    EXPECT_NEAR(At(gain, 5, 0.5), 1.0f, 1e-4f);    // group position 0.75 < 0.84
    EXPECT_EQ(At(gain, 5, 0.9), 0.0f);             // closes on the group's last step
    EXPECT_EQ(At(gain, 6, 0.5), 0.0f);             // step 2 is off
    EXPECT_NEAR(At(gain, 7, 0.5), 1.0f, 1e-4f);    // step 3 alone: its own pulse...
    EXPECT_EQ(At(gain, 7, 0.95), 0.0f);            // ...which closes inside the step
}

TEST_F(TranceGateTest, NearMiddleShapeGivesStraightDecayAndRise)
{
    for (const float mode : {1.0f, 2.0f})
    {
        SetUp();
        Pattern(2, {0, 1});
        SetOwn(TranceGate::kEnvelopeMode, mode);
        SetOwn(TranceGate::kEnvelopeShape, 0.5f);
        mGate->Prepare(kRate, kBlock);
        const std::vector<float> gain = RenderGain(4 * kStep);
        for (const double position : {0.25, 0.5, 0.75})
        {
            const double expected = mode == 1.0f ? 1.0 - position : position;
            EXPECT_NEAR(At(gain, 2, position), expected, 0.01) << mode << " " << position;
        }
    }
}

TEST_F(TranceGateTest, KeyRestartStartsThePatternAtStepZero)
{
    Pattern(4, {0});
    SetOwn(TranceGate::kEnvelopeMode, 3.0f);
    SetOwn(TranceGate::kEnvelopeShape, 0.99f);
    SetOwn(TranceGate::kResetOnFirstKeyPressed, 1.0f);
    mGate->Prepare(kRate, kBlock);
    RenderGain(kStep * 5 / 2);  // halfway through step 2
    EXPECT_EQ(mRunner.Out(0)[kBlock - 1], 0.0f);
    // The effect chain's first-key pulse.
    mGate->SetNormalizedValue(kOwn + TranceGate::kGateIn, 0.0f);
    mGate->SetNormalizedValue(kOwn + TranceGate::kGateIn, 1.0f);
    const std::vector<float> gain = RenderGain(3 * kStep);
    EXPECT_NEAR(At(gain, 0, 0.5), 1.0f, 1e-4f);
    EXPECT_EQ(At(gain, 1, 0.5), 0.0f);
    EXPECT_EQ(At(gain, 2, 0.5), 0.0f);
    EXPECT_EQ(mGate->GetOwnParam(TranceGate::kCurrentStep).GetPlain(), 2.0f);
}

TEST_F(TranceGateTest, ResetPeriodRestartsThePatternEveryBar)
{
    // Sixteenth-note steps: sixteen per bar; a 32-step pattern with only step 0 on sounds once
    // every two bars, or every bar when the pattern restarts at each bar.
    for (const float period : {0.0f, 1.0f})
    {
        SetUp();
        mGate->SetPlainValue(IGenerator::kRateSynced, 4.0f);
        Pattern(32, {0});
        SetOwn(TranceGate::kEnvelopeMode, 3.0f);
        SetOwn(TranceGate::kEnvelopeShape, 0.99f);
        SetOwn(TranceGate::kResetPeriod, period);
        mGate->Prepare(kRate, kBlock);
        const std::size_t bar = 96000;  // 2 s at 120 BPM
        const std::vector<float> gain = RenderGain(3 * bar);
        EXPECT_NEAR(gain[bar / 32], 1.0f, 1e-4f) << period;  // middle of the first step
        EXPECT_NEAR(gain[2 * bar + bar / 32], 1.0f, 1e-4f) << period;
        if (period == 0.0f)
            EXPECT_EQ(gain[bar + bar / 32], 0.0f);
        else
            EXPECT_NEAR(gain[bar + bar / 32], 1.0f, 1e-4f);
    }
}

TEST_F(TranceGateTest, ShorteningThePatternLetsTheCurrentStepFinish)
{
    Pattern(8, {5});
    SetOwn(TranceGate::kEnvelopeMode, 3.0f);
    SetOwn(TranceGate::kEnvelopeShape, 0.99f);
    mGate->Prepare(kRate, kBlock);
    RenderGain(5 * kStep + kStep / 4);
    ASSERT_NEAR(mRunner.Out(0)[kBlock - 1], 1.0f, 1e-4f);  // step 5 is playing
    SetOwn(TranceGate::kLength, 4.0f);
    const std::vector<float> gain = RenderGain(2 * kStep);
    // Step 5 keeps sounding to its end; the next step wraps to (5 + 1) mod 4 = 2, which is off.
    EXPECT_NEAR(gain[kStep / 2], 1.0f, 1e-4f);
    EXPECT_EQ(gain[kStep + kStep / 4], 0.0f);
}

} // namespace
} // namespace Norvane::dsp
