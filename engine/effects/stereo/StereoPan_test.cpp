// Tests of the stereo panner effect module: the static gains of both pan laws, the pan modulation
// input, auto-pan by its LFO with and without "Invert", the mono low end, and the panner selected
// in an effect slot. Gains are measured as output level over input level.
#include "engine/effects/stereo/StereoPan.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/effects/section/FXVariant.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 64;
constexpr float kRate = 48000.0f;
constexpr uint32_t kOwn = StereoPan::kNumChildParams;
constexpr float kLevel = 0.5f;

class StereoPanTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }

    static void SetOwn(StereoPan& panner, uint32_t own, float plain) { panner.SetPlainValue(kOwn + own, plain); }

    /// Renders `seconds` of a constant kLevel on both inputs; returns the outputs.
    static std::vector<std::vector<float>> RenderConstant(StereoPan& panner, testing::BlockRunner& runner,
                                                          double seconds)
    {
        panner.Prepare(kRate, static_cast<int>(kBlock));
        std::vector<std::vector<float>> out;
        runner.RunBlocks(panner, static_cast<std::size_t>(std::ceil(seconds * kRate / kBlock)), {0, 1},
                         [](uint32_t, std::size_t) { return kLevel; }, out);
        return out;
    }

    /// Starts the LFO moving: full amplitude, 1 Hz (its free rate is plain hertz here).
    static void StartLfo(StereoPan& panner)
    {
        panner.SetNormalizedValue(LFO::kAmp, 1.0f);
        panner.SetPlainValue(LFO::kRateUnSynced, 1.0f);
    }

    testing::BlockRunner mRunner{5, 2, kBlock};
};

TEST_F(StereoPanTest, StaticGainsOfBothPanLaws)
{
    struct Case
    {
        float law;  // "PanMode": 0 linear, 1 sine
        float pan;
        double left;
        double right;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0, 1.0}, {0.0f, 1.0f, 0.0, 2.0},    {0.0f, -1.0f, 2.0, 0.0},    {0.0f, 0.5f, 0.5, 1.5},
        {1.0f, 0.0f, 1.0, 1.0}, {1.0f, 0.5f, 0.4142, 1.0}, {1.0f, -0.5f, 1.0, 0.4142}, {1.0f, 1.0f, 0.0, 1.0},
    };
    for (const Case& c : cases)
    {
        StereoPan panner("StereoPan");
        SetOwn(panner, StereoPan::kAmount, 0.0f);
        SetOwn(panner, StereoPan::kPanMode, c.law);
        SetOwn(panner, StereoPan::kPan, c.pan);
        const auto out = RenderConstant(panner, mRunner, 0.05);
        // The first block already has its gains: Prepare starts "Pan" at its value.
        for (const std::size_t k : {std::size_t{0}, out[0].size() - 1})
        {
            EXPECT_NEAR(out[0][k] / kLevel, c.left, 1e-4) << "law " << c.law << " pan " << c.pan;
            EXPECT_NEAR(out[1][k] / kLevel, c.right, 1e-4) << "law " << c.law << " pan " << c.pan;
        }
    }
}

TEST_F(StereoPanTest, PanModulationInputMovesTheImage)
{
    // Input 4 adds a quarter of the normalised range to "Pan" 0: a pan of 0.5.
    StereoPan panner("StereoPan");
    mRunner.Connect(StereoPan::kModPan, 0.25f);
    const auto out = RenderConstant(panner, mRunner, 0.05);
    EXPECT_NEAR(out[0].back() / kLevel, 0.5, 1e-4);
    EXPECT_NEAR(out[1].back() / kLevel, 1.5, 1e-4);
}

TEST_F(StereoPanTest, AutoPanSwingsTheImageAndInvertReversesIt)
{
    // "Amount" 1 at the centre, linear law: gL = 1 + l0 and gR = 1 + l1 with the LFO outputs half a
    // cycle apart, so the gains always sum to 2 while the image swings from side to side.
    std::vector<std::vector<float>> outs[2];
    for (int inverted = 0; inverted < 2; ++inverted)
    {
        StereoPan panner("StereoPan");
        StartLfo(panner);
        SetOwn(panner, StereoPan::kAmount, 1.0f);
        SetOwn(panner, StereoPan::kInvert, static_cast<float>(inverted));
        outs[inverted] = RenderConstant(panner, mRunner, 1.5);
    }
    const auto& normal = outs[0];
    const std::size_t settled = static_cast<std::size_t>(0.3 * kRate);
    double lowest = 2.0;
    double highest = 0.0;
    for (std::size_t k = settled; k < normal[0].size(); ++k)
    {
        const double left = normal[0][k] / kLevel;
        ASSERT_NEAR(left + normal[1][k] / kLevel, 2.0, 0.02) << k;
        lowest = std::min(lowest, left);
        highest = std::max(highest, left);
        // Inverted, the movement runs the other way: the left gain is the normal right gain.
        ASSERT_NEAR(outs[1][0][k], normal[1][k], 1e-5) << k;
    }
    EXPECT_LT(lowest, 0.1);
    EXPECT_GT(highest, 1.9);
}

TEST_F(StereoPanTest, HardPanStopsTheAutoPan)
{
    StereoPan panner("StereoPan");
    StartLfo(panner);
    SetOwn(panner, StereoPan::kAmount, 1.0f);
    SetOwn(panner, StereoPan::kPan, 1.0f);
    const auto out = RenderConstant(panner, mRunner, 1.0);
    for (std::size_t k = 0; k < out[0].size(); ++k)
    {
        ASSERT_NEAR(out[0][k], 0.0f, 1e-6f) << k;
        ASSERT_NEAR(out[1][k] / kLevel, 2.0f, 1e-5f) << k;
    }
}

TEST_F(StereoPanTest, LowMonoKeepsTheLowBandInBothSpeakersWhateverThePan)
{
    // Left input only: 40 Hz plus 3 kHz, panned hard right. Below the 150 Hz crossover the band is
    // summed to mono, half of left plus right, so the 40 Hz tone reaches both outputs at half its
    // level; the 3 kHz tone is panned away from the left. Without "LoMono" no 40 Hz remains on the left.
    for (int loMono = 0; loMono < 2; ++loMono)
    {
        StereoPan panner("StereoPan");
        SetOwn(panner, StereoPan::kPan, 1.0f);
        panner.SetNormalizedValue(kOwn + StereoPan::kLoMono, static_cast<float>(loMono));
        panner.Prepare(kRate, static_cast<int>(kBlock));
        std::vector<std::vector<float>> out;
        mRunner.RunBlocks(panner, static_cast<std::size_t>(1.0 * kRate / kBlock), {0, 1},
                          [](uint32_t input, std::size_t k) {
                              if (input != 0)
                                  return 0.0f;
                              const float t = static_cast<float>(k) / kRate;
                              return 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 40.0f * t) +
                                     0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 3000.0f * t);
                          },
                          out);
        constexpr std::size_t kWindow = 24000;  // 20 periods of 40 Hz, 1500 of 3 kHz
        const auto tone = [&](uint32_t channel, double hz) {
            return testing::MeasureTone(out[channel].data() + out[channel].size() - kWindow, kWindow, hz, kRate)
                .mAmplitude;
        };
        const double expectedLow = loMono ? 0.25 : 0.0;
        EXPECT_NEAR(tone(0, 40.0), expectedLow, 0.01) << "LoMono " << loMono;
        EXPECT_NEAR(tone(1, 40.0), expectedLow, 0.01) << "LoMono " << loMono;
        EXPECT_LT(tone(0, 3000.0), 0.005) << "LoMono " << loMono;
    }
}

TEST_F(StereoPanTest, PannerSelectedInAnEffectSlotPansItsInput)
{
    using Norvane::Processor::FXVariant;
    auto slot = std::make_unique<FXVariant>("FX1");
    const uint32_t own = FXVariant::FirstId(FXVariant::kStereoPan) + kOwn;
    slot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kStereoPan);
    slot->SetPlainValue(own + StereoPan::kPanMode, 1.0f);
    slot->SetPlainValue(own + StereoPan::kPan, 0.5f);
    slot->Prepare(kRate, static_cast<int>(kBlock));
    slot->SetPlainValue(own + StereoPan::kAmount, 0.0f);

    testing::BlockRunner runner(FXVariant::kNumInputs, 2, kBlock);
    std::vector<std::vector<float>> out;
    runner.RunBlocks(*slot, static_cast<std::size_t>(0.5 * kRate / kBlock), {0, 1},
                     [](uint32_t, std::size_t) { return kLevel; }, out);
    EXPECT_NEAR(out[0].back() / kLevel, 0.4142, 1e-3);
    EXPECT_NEAR(out[1].back() / kLevel, 1.0, 1e-3);
}

} // namespace
} // namespace Norvane::dsp
