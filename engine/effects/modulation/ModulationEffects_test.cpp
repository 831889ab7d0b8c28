// The five modulation effect modules driven through their parameters, as the effect slot drives them.
#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/effects/modulation/Chorus.h"
#include "engine/effects/modulation/Flanger.h"
#include "engine/effects/modulation/FlangerBelLite.h"
#include "engine/effects/modulation/Juno6Chorus.h"
#include "engine/effects/modulation/Phaser.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;
using testing::MeasureTone;

constexpr uint32_t kBlock = 64;
constexpr float kSampleRate = 48000.0f;

class ModulationEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine::BuildEngineTables()); }

    static std::vector<float> RenderLeft(Module& module, BlockRunner& runner, std::size_t samples,
                                         const std::function<float(std::size_t)>& source,
                                         std::vector<float>* right = nullptr)
    {
        std::vector<std::vector<float>> out;
        runner.RunBlocks(module, samples / kBlock, {0, 1}, [&](uint32_t, std::size_t k) { return source(k); }, out);
        if (right != nullptr)
            *right = out[1];
        return out[0];
    }
};

double Sum(const std::vector<float>& x, std::size_t first, std::size_t last)
{
    double sum = 0.0;
    for (std::size_t k = first; k < last; ++k)
        sum += x[k];
    return sum;
}

float Impulse(std::size_t k)
{
    return k == 0 ? 1.0f : 0.0f;
}

// "DryWet" 0.5 with three voices and no depth: dry 0.7071 at once, then three echoes 241 samples
// apart, each 0.7071 x sqrt(1/3).
TEST_F(ModulationEffectsTest, ChorusMixesDryAndThreeStaggeredVoices)
{
    Chorus chorus("Chorus");
    chorus.SetPlainValue(Chorus::kDepth, 0.0f);
    chorus.SetPlainValue(Chorus::kVoices, 3.0f);
    BlockRunner runner(5, 2, kBlock);
    chorus.Prepare(kSampleRate, kBlock);
    const std::vector<float> left = RenderLeft(chorus, runner, 2048, Impulse);
    EXPECT_NEAR(left[0], 0.70710678, 1e-6);
    const double voice = 0.70710678 * std::sqrt(1.0 / 3.0);
    EXPECT_NEAR(Sum(left, 200, 300), voice, 1e-4);
    EXPECT_NEAR(Sum(left, 441, 541), voice, 1e-4);
    EXPECT_NEAR(Sum(left, 682, 782), voice, 1e-4);
    EXPECT_NEAR(left[240 + 241], voice, 2e-3);
}

TEST_F(ModulationEffectsTest, ChorusDryWetModulationInputMovesTheMix)
{
    Chorus chorus("Chorus");
    chorus.SetPlainValue(Chorus::kDryWet, 0.0f);
    BlockRunner runner(5, 2, kBlock);
    runner.Connect(2, 1.0f);  // + 1 in the normalised domain: fully wet
    chorus.Prepare(kSampleRate, kBlock);
    const std::vector<float> left = RenderLeft(chorus, runner, 4800, [](std::size_t) { return 0.5f; });
    EXPECT_NEAR(left.back(), 0.5f, 1e-3);  // the delayed constant, no dry part
    EXPECT_LT(std::fabs(left[100]), 0.4f);  // the 10 ms mix ramp is under way
}

// "MinDelay" 1 ms, "DepthFlanger" 2 ms: the chorus runs at "Delay" 3 ms, "Depth" 2 ms and the
// measured delay of an impulse train sweeps 1 .. 5 ms (48 .. 240 samples).
TEST_F(ModulationEffectsTest, FlangerSweepsFromMinDelayOverTwiceTheDepth)
{
    Flanger flanger("Flanger");
    const uint32_t own = Flanger::kNumChildParams;
    flanger.SetPlainValue(Chorus::kFeedback, 0.0f);
    flanger.SetPlainValue(Chorus::kDryWet, 1.0f);
    flanger.SetPlainValue(Chorus::kFreq, 2.0f);
    flanger.SetNormalizedValue(Chorus::kLPFOn, 0.0f);
    flanger.SetNormalizedValue(Chorus::kHPFOn, 0.0f);
    flanger.SetPlainValue(own + Flanger::kMinDelay, 1.0f);
    flanger.SetPlainValue(own + Flanger::kDepthFlanger, 2.0f);
    BlockRunner runner(5, 2, kBlock);
    flanger.Prepare(kSampleRate, kBlock);
    EXPECT_FLOAT_EQ(flanger.GetChorus().GetPlainValue(Chorus::kDelay), 3.0f);
    EXPECT_FLOAT_EQ(flanger.GetChorus().GetPlainValue(Chorus::kDepth), 2.0f);

    // Let the first-prepare glide of the delay settle, then read one delay per impulse.
    RenderLeft(flanger, runner, 48000, [](std::size_t) { return 0.0f; });
    constexpr std::size_t kPeriod = 500;
    const std::vector<float> left = RenderLeft(flanger, runner, 48000, [](std::size_t k) { return k % kPeriod == 0 ? 1.0f : 0.0f; });
    double lowest = 1e9;
    double highest = 0.0;
    for (std::size_t start = 0; start + kPeriod <= left.size(); start += kPeriod)
    {
        double moment = 0.0;
        double sum = 0.0;
        for (std::size_t k = 20; k < 400; ++k)
        {
            moment += static_cast<double>(k) * left[start + k];
            sum += left[start + k];
        }
        lowest = std::min(lowest, moment / sum);
        highest = std::max(highest, moment / sum);
    }
    EXPECT_NEAR(lowest, 48.0, 2.0);
    EXPECT_NEAR(highest, 240.0, 2.0);
}

// "Voices" is declared 1 .. 8 in the flanger; the chorus has three voices of storage.
TEST_F(ModulationEffectsTest, FlangerVoicesAboveThreeAreHeldAtThree)
{
    Flanger flanger("Flanger");
    flanger.SetPlainValue(Chorus::kFeedback, 0.0f);
    flanger.SetPlainValue(Chorus::kDryWet, 1.0f);
    flanger.SetNormalizedValue(Chorus::kLPFOn, 0.0f);
    flanger.SetNormalizedValue(Chorus::kHPFOn, 0.0f);
    flanger.SetPlainValue(Chorus::kVoices, 8.0f);
    flanger.SetPlainValue(Flanger::kNumChildParams + Flanger::kMinDelay, 5.0f);
    BlockRunner runner(5, 2, kBlock);
    flanger.Prepare(kSampleRate, kBlock);
    RenderLeft(flanger, runner, 48000, [](std::size_t) { return 0.0f; });
    const std::vector<float> left = RenderLeft(flanger, runner, 2048, Impulse);
    EXPECT_EQ(flanger.GetChorus().GetCore().GetVoiceCount(), 3u);
    const double voice = std::sqrt(1.0 / 3.0);
    EXPECT_NEAR(Sum(left, 200, 300), voice, 1e-3);
    EXPECT_NEAR(Sum(left, 441, 541), voice, 1e-3);
    EXPECT_NEAR(Sum(left, 682, 782), voice, 1e-3);
    EXPECT_NEAR(Sum(left, 782, 2048), 0.0, 1e-3);
}

TEST_F(ModulationEffectsTest, BucketBrigadeFlangerWithoutWetGives0p9984TimesTheInput)
{
    FlangerBelLite flanger("FlangerBelLite");
    BlockRunner runner(4, 2, kBlock);
    flanger.Prepare(kSampleRate, kBlock);
    const auto tone = [](std::size_t k) { return static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(k))); };
    std::vector<float> right;
    const std::vector<float> left = RenderLeft(flanger, runner, 2048, tone, &right);
    for (std::size_t k = 0; k < left.size(); k += 13)
    {
        EXPECT_NEAR(left[k], 0.9984 * tone(k), 5e-5);
        EXPECT_NEAR(right[k], 0.9984 * tone(k), 5e-5);
    }
}

TEST_F(ModulationEffectsTest, BucketBrigadeFlangerWetPathCarriesTheSignal)
{
    FlangerBelLite flanger("FlangerBelLite");
    flanger.SetPlainValue(FlangerBelLite::kNumChildParams + FlangerBelLite::kMixWet, 1.0f);
    flanger.SetPlainValue(FlangerBelLite::kNumChildParams + FlangerBelLite::kAutoDepth, 2.0f);
    BlockRunner runner(4, 2, kBlock);
    flanger.Prepare(kSampleRate, kBlock);
    const auto tone = [](std::size_t k) {
        return static_cast<float>(0.2 * std::sin(2.0 * std::numbers::pi * 500.0 * static_cast<double>(k) / 48000.0));
    };
    const std::vector<float> left = RenderLeft(flanger, runner, 9600, tone);
    const double level = MeasureTone(left.data() + 4800, 4800, 500.0, 48000.0).mAmplitude;
    EXPECT_GT(level, 0.1);
    EXPECT_LT(level, 0.4);
}

// "Gain" 1, "Feedback" 0, two sections at 1 kHz: (x + 1.05925 x chain) / 2, which at the chain's
// -180 degree point (998.6 Hz without pre-warping) is 0.0296 of the input.
TEST_F(ModulationEffectsTest, PhaserGainOneMixesInputAndChainAtHalf)
{
    Phaser phaser("Phaser");
    const uint32_t own = Phaser::kNumChildParams;
    phaser.SetPlainValue(own + Phaser::kGain, 1.0f);
    phaser.SetPlainValue(own + Phaser::kFreq, 1000.0f);
    BlockRunner runner(6, 2, kBlock);
    phaser.Prepare(kSampleRate, kBlock);
    const double hz = 48000.0 / std::numbers::pi * std::atan(std::numbers::pi * 1000.0 / 48000.0);
    const auto tone = [hz](std::size_t k) {
        return static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(k) / 48000.0));
    };
    const std::vector<float> left = RenderLeft(phaser, runner, 48000, tone);
    EXPECT_NEAR(MeasureTone(left.data() + 24000, 24000, hz, 48000.0).mAmplitude, (1.05925 - 1.0) / 2.0, 3e-4);
}

// With the LFO swinging the break frequency the notch moves: the level at a fixed frequency varies
// from block to block, and stays put without the LFO.
TEST_F(ModulationEffectsTest, PhaserLfoSweepsTheNotch)
{
    const auto levelSpread = [](float lfoAmount) {
        Phaser phaser("Phaser");
        const uint32_t own = Phaser::kNumChildParams;
        phaser.SetPlainValue(own + Phaser::kGain, 1.0f);
        phaser.SetPlainValue(own + Phaser::kFreq, 1000.0f);
        phaser.SetPlainValue(own + Phaser::kLFOAmount, lfoAmount);
        phaser.SetPlainValue(LFO::kRateUnSynced, 2.0f);
        BlockRunner runner(6, 2, kBlock);
        phaser.Prepare(kSampleRate, kBlock);
        std::vector<std::vector<float>> out;
        runner.RunBlocks(phaser, 48000 / kBlock, {0, 1},
                         [](uint32_t, std::size_t k) {
                             return static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * k / 48000.0));
                         },
                         out);
        double lowest = 1e9;
        double highest = 0.0;
        for (std::size_t start = 4800; start + 480 <= out[0].size(); start += 480)
        {
            const double level = testing::Rms(out[0].data() + start, 480);
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
        }
        return highest - lowest;
    };
    EXPECT_LT(levelSpread(0.0f), 1e-3);
    EXPECT_GT(levelSpread(1.0f), 0.2);
}

// "WetMixKnobOn" off: 0.70795 x (dry + wet); the wet part comes from a twin with the knob on and
// "WetMix" 1. Fixed LFO phase and no noise make the twins identical.
TEST_F(ModulationEffectsTest, EnsembleKnobOffMixesDryAndWetAtMinus3dB)
{
    const uint32_t own = Juno6Chorus::kNumChildParams;
    Juno6Chorus mixed("Juno6Chorus", false, 512);
    Juno6Chorus wetOnly("Juno6Chorus", false, 512);
    wetOnly.SetNormalizedValue(own + Juno6Chorus::kWetMixKnobOn, 1.0f);
    wetOnly.SetPlainValue(own + Juno6Chorus::kWetMix, 1.0f);
    BlockRunner mixedRunner(4, 2, kBlock);
    BlockRunner wetRunner(4, 2, kBlock);
    mixed.Prepare(kSampleRate, kBlock);
    wetOnly.Prepare(kSampleRate, kBlock);
    const auto tone = [](std::size_t k) {
        return static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * 700.0 * static_cast<double>(k) / 48000.0));
    };
    const std::vector<float> out = RenderLeft(mixed, mixedRunner, 9600, tone);
    const std::vector<float> wet = RenderLeft(wetOnly, wetRunner, 9600, tone);
    for (std::size_t k = 0; k < out.size(); k += 7)
        ASSERT_NEAR(out[k], 0.70795 * (tone(k) + wet[k]), 1e-5) << k;
    EXPECT_GT(testing::Rms(wet.data() + 4800, 4800), 0.1);
}

TEST_F(ModulationEffectsTest, EnsemblePresetModesSetTheirDelayRanges)
{
    struct Case
    {
        float mMode;
        float mShortestMs;
        float mLongestMs;
    };
    for (const Case c : {Case{0.0f, 1.0754f, 5.5108f}, Case{1.0f, 1.0754f, 5.5108f}, Case{2.0f, 3.0156f, 3.4739f}})
    {
        Juno6Chorus ensemble("Juno6Chorus", false, 512);
        ensemble.SetPlainValue(Juno6Chorus::kNumChildParams + Juno6Chorus::kModeSelector, c.mMode);
        BlockRunner runner(4, 2, kBlock);
        ensemble.Prepare(kSampleRate, kBlock);
        runner.Run(ensemble);
        EXPECT_NEAR(ensemble.GetCore().GetShortestDelayMs(), c.mShortestMs, 1e-4) << c.mMode;
        EXPECT_NEAR(ensemble.GetCore().GetLongestDelayMs(), c.mLongestMs, 1e-4) << c.mMode;
    }
}

} // namespace
} // namespace Norvane::dsp
