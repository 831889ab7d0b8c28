#include "engine/effects/modulation/PhaserCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::MeasureTone;

constexpr uint32_t kBlock = 64;
constexpr double kSampleRate = 48000.0;

struct PhaserRender
{
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

// Renders a sine at hz through a static phaser (no sweep) with the given settings.
PhaserRender RenderStatic(uint32_t poles, float gain, float feedback, float breakHz, double hz, std::size_t samples)
{
    PhaserCore core;
    core.Init(static_cast<float>(kSampleRate), kBlock);
    core.Clear(feedback, gain, breakHz);
    core.SetPoles(poles);
    float left[kBlock];
    float right[kBlock];
    float outLeft[kBlock];
    float outRight[kBlock];
    float* inputs[2] = {left, right};
    float* outputs[2] = {outLeft, outRight};
    ProcessContext context;
    context.mInputs = inputs;
    context.mOutputs = outputs;
    context.mNumInputs = 2;
    context.mNumOutputs = 2;
    context.mNumSamples = kBlock;
    PhaserRender render;
    for (std::size_t start = 0; start < samples; start += kBlock)
    {
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            left[k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(start + k) / kSampleRate));
            right[k] = 0.5f * left[k];
        }
        core.Process(context, gain, feedback, core.StaticCoefficient(), core.StaticCoefficient());
        render.mLeft.insert(render.mLeft.end(), outLeft, outLeft + kBlock);
        render.mRight.insert(render.mRight.end(), outRight, outRight + kBlock);
    }
    return render;
}

// Level of (x + g T H_fb x) / (1 + g) at hz, where H_fb is the chain of `poles` sections with the
// one-sample feedback loop around it: H_fb = H / (1 - fb z^-1 H).
double ExpectedLevel(uint32_t poles, double gain, double feedback, double breakHz, double hz)
{
    const double a = (2.0 * kSampleRate - 2.0 * std::numbers::pi * breakHz) /
                     (2.0 * kSampleRate + 2.0 * std::numbers::pi * breakHz);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kSampleRate);
    const std::complex<double> section = (-a + z1) / (1.0 - a * z1);
    const std::complex<double> chain = std::pow(section, static_cast<int>(poles));
    const std::complex<double> looped = chain / (1.0 - feedback * z1 * chain);
    const double t = PhaserCore::FeedbackGain(static_cast<float>(feedback));
    return std::abs(1.0 + gain * t * looped) / (1.0 + gain);
}

TEST(PhaserCoreTest, GainZeroPassesTheInputUnchanged)
{
    const PhaserRender render = RenderStatic(12, 0.0f, 0.5f, 1000.0f, 700.0, 2048);
    for (std::size_t k = 0; k < render.mLeft.size(); k += 17)
    {
        const float x = static_cast<float>(std::sin(2.0 * std::numbers::pi * 700.0 * static_cast<double>(k) / kSampleRate));
        EXPECT_FLOAT_EQ(render.mLeft[k], x);
        EXPECT_FLOAT_EQ(render.mRight[k], 0.5f * x);
    }
}

TEST(PhaserCoreTest, FeedbackGainCurveEndsAndInterpolates)
{
    EXPECT_FLOAT_EQ(PhaserCore::FeedbackGain(0.0f), 1.05925f);
    EXPECT_NEAR(PhaserCore::FeedbackGain(0.99f), 0.2873f, 1e-6);
    EXPECT_NEAR(PhaserCore::FeedbackGain(0.255f), (1.03912f + 1.03648f) / 2.0f, 1e-5);
}

struct LevelCase
{
    uint32_t mPoles;
    float mFeedback;
    double mHz;
};

class PhaserLevelTest : public ::testing::TestWithParam<LevelCase>
{
};

// "Gain" 1: the measured level of a tone matches (x + T H_fb x) / 2 for the chain at 1 kHz.
TEST_P(PhaserLevelTest, ToneLevelMatchesTheChainResponse)
{
    const LevelCase c = GetParam();
    const PhaserRender render = RenderStatic(c.mPoles, 1.0f, c.mFeedback, 1000.0f, c.mHz, 24000);
    const double measured = MeasureTone(render.mLeft.data() + 14400, 9600, c.mHz, kSampleRate).mAmplitude;
    const double expected = ExpectedLevel(c.mPoles, 1.0, c.mFeedback, 1000.0, c.mHz);
    EXPECT_NEAR(measured, expected, 1e-3 + 1e-3 * expected);
    const double right = MeasureTone(render.mRight.data() + 14400, 9600, c.mHz, kSampleRate).mAmplitude;
    EXPECT_NEAR(right, 0.5 * expected, 1e-3 + 1e-3 * expected);
}

INSTANTIATE_TEST_SUITE_P(Chains, PhaserLevelTest,
                         ::testing::Values(LevelCase{2, 0.0f, 50.0}, LevelCase{2, 0.0f, 1000.0},
                                           LevelCase{2, 0.0f, 5000.0}, LevelCase{12, 0.0f, 300.0},
                                           LevelCase{12, 0.0f, 2000.0}, LevelCase{4, 0.5f, 700.0},
                                           LevelCase{6, 0.99f, 1500.0}, LevelCase{8, 0.255f, 400.0}));

// Two sections at the break frequency (digital 998.6 Hz for 1 kHz without pre-warping) turn the
// chain's output to -x: the output is (1 - 1.05925) / 2 = -0.0296 of the input.
TEST(PhaserCoreTest, TwoSectionsCancelAtTheBreakFrequency)
{
    const double breakDigital = kSampleRate / std::numbers::pi * std::atan(std::numbers::pi * 1000.0 / kSampleRate);
    const PhaserRender render = RenderStatic(2, 1.0f, 0.0f, 1000.0f, breakDigital, 48000);
    const double measured = MeasureTone(render.mLeft.data() + 24000, 24000, breakDigital, kSampleRate).mAmplitude;
    EXPECT_NEAR(measured, (1.05925 - 1.0) / 2.0, 2e-4);
}

} // namespace
} // namespace Norvane::dsp
