#include "engine/effects/tape/TapeWowFlutter.h"

#include "engine/dsp/testsupport/Fft.h"

#include <gtest/gtest.h>

#include <vector>

namespace Norvane::dsp {
namespace {

TEST(TapeWowFlutterTest, BaseFrequencyFollowsTheTapeDelay)
{
    struct Case
    {
        float ms;
        float frequencyA;
    };
    const Case cases[] = {{60.0f, 7.6362f},    {134.0f, 3.21618f}, {174.0f, 0.82698f},
                          {175.0f, 0.83399f},  {500.0f, 0.50549f}, {1000.0f, 0.001f}};
    TapeWowFlutter wow;
    for (const Case& c : cases)
    {
        wow.SetWowFrequency(c.ms);
        EXPECT_NEAR(wow.GetFrequencyA(), c.frequencyA, 2e-5f) << c.ms << " ms";
        EXPECT_NEAR(wow.GetFrequencyB(), c.frequencyA / 7.0f, 2e-5f) << c.ms << " ms";
    }
}

TEST(TapeWowFlutterTest, DepthFollowsTheDelayWithinTheBlockStartSegment)
{
    EXPECT_NEAR(TapeWowFlutter::WowDepth(60.0f, 60.0f), 0.016f, 1e-6f);
    EXPECT_NEAR(TapeWowFlutter::WowDepth(1000.0f, 1000.0f), 0.32f, 1e-6f);
    EXPECT_NEAR(TapeWowFlutter::WowDepth(134.0f, 134.0f), 0.06158f, 1e-5f);
    EXPECT_NEAR(TapeWowFlutter::WowDepth(134.0f, 135.0f), 0.06178f, 1e-5f);
}

TEST(TapeWowFlutterTest, MeasuredWobbleAtSixtyMillisecondsIsTheBaseFrequency)
{
    // One value per 64-sample block at 48 kHz, ramped; the strongest line is bank A's fundamental.
    constexpr float kRate = 48000.0f;
    constexpr uint32_t kBlock = 64;
    TapeWowFlutter wow;
    wow.SetSeed(2024);
    wow.SetSampleRate(kRate);
    wow.ResetWowFlutter(kBlock);
    std::vector<float> signal(1 << 19);  // about 10.9 s
    for (std::size_t k = 0; k < signal.size(); k += kBlock)
    {
        wow.SetWowFrequency(60.0f);
        wow.FillRamp(signal.data() + k, kBlock);
    }
    const auto power = testing::PowerSpectrum(signal.data(), signal.size(), testing::WindowKind::BlackmanHarris);
    EXPECT_NEAR(testing::PeakFrequency(power, kRate), 7.6362, 0.01);
}

TEST(TapeWowFlutterTest, StandingStillKeepsTheValue)
{
    TapeWowFlutter wow;
    wow.SetSampleRate(48000.0f);
    wow.ResetWowFlutter(64);
    const float first = wow.WowFlutterValue(64);
    EXPECT_EQ(wow.WowFlutterValue(64), first);
    std::vector<float> ramp(64);
    wow.FillRamp(ramp.data(), 64);
    for (const float value : ramp)
        EXPECT_NEAR(value, first, 1e-4f);
}

TEST(TapeWowFlutterTest, EachResetDrawsNewPhases)
{
    TapeWowFlutter wow;
    wow.SetSampleRate(48000.0f);
    wow.ResetWowFlutter(64);
    const float first = wow.WowFlutterValue(0);
    wow.ResetWowFlutter(64);
    EXPECT_NE(wow.WowFlutterValue(0), first);
    // 50 + the other amplitudes bound the sum.
    EXPECT_LT(std::abs(first), 70.0f);
}

TEST(TapeWowFlutterTest, ZeroStateGivesConstantNoiseOfMinusTwo)
{
    TapeWowFlutter wow;
    wow.SetSeed(0);
    wow.SetSampleRate(48000.0f);
    wow.ResetWowFlutter(64);
    float noise = 0.0f;
    for (int k = 0; k < 48000; ++k)
        noise = wow.NextNoise();
    EXPECT_NEAR(noise, -2.0f, 1e-3f);  // the low-pass passes DC at unity
}

TEST(TapeWowFlutterTest, NoiseIsSlowAndCentred)
{
    TapeWowFlutter wow;
    wow.SetSeed(7);
    wow.SetSampleRate(48000.0f);
    double sum = 0.0;
    double largestStep = 0.0;
    float previous = 0.0f;
    constexpr int kSamples = 480000;
    for (int k = 0; k < kSamples; ++k)
    {
        const float noise = wow.NextNoise();
        sum += noise;
        if (k > 0)
            largestStep = std::max(largestStep, static_cast<double>(std::abs(noise - previous)));
        previous = noise;
    }
    EXPECT_NEAR(sum / kSamples, 0.0, 0.01);
    EXPECT_LT(largestStep, 1e-3);
}

} // namespace
} // namespace Norvane::dsp
