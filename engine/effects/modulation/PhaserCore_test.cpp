#include "engine/effects/modulation/PhaserCore.h"

#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherSRL.h"
#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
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

// The phaser computed the plain way, channel by channel and sample by sample, with smoothers set up
// as the core sets up its own: the reference for the core's two-lane chains.
class ReferencePhaser
{
public:
    ReferencePhaser(float sampleRate, uint32_t block)
    {
        mCoefficientFor.Init(sampleRate, static_cast<int>(block));
        for (SmootherSRL& slew : mSlew)
        {
            slew.mTime = 0.01f;
            slew.mSpan = 1.0f;
            slew.mSampleRate = sampleRate;
            slew.mStepLength = 1;
            slew.UpdateCoefficients();
        }
        for (SmootherInterpLPF* smoother : {&mFeedback, &mGain})
        {
            smoother->mTime = 0.01;
            smoother->mSampleRate = sampleRate;
            smoother->mStepLength = 1;
            smoother->SetRampLength(block);
            smoother->UpdateCoefficients();
        }
    }

    void Clear(float feedback, float gain, float freqHz)
    {
        mFeedback.Reset(feedback);
        mGain.Reset(gain);
        for (SmootherSRL& slew : mSlew)
            slew.Reset(mCoefficientFor.CoefficientFor(freqHz));
        ClearChains();
    }

    void SetPoles(uint32_t poles)
    {
        mPoles = poles;
        ClearChains();
    }

    void Process(const float* const* in, float* const* out, uint32_t n, float gain, float feedback,
                 const float (&targets)[2])
    {
        std::vector<float> gains(n), feedbacks(n), coefficients[2] = {std::vector<float>(n), std::vector<float>(n)};
        mGain.SetTarget(gain);
        mGain.RenderBlock(gains.data(), n);
        mFeedback.SetTarget(feedback);
        mFeedback.RenderBlock(feedbacks.data(), n);
        for (uint32_t c = 0; c < 2; ++c)
        {
            mSlew[c].SetTarget(targets[c]);
            mSlew[c].RenderBlock(coefficients[c].data(), n);
        }
        for (uint32_t c = 0; c < 2; ++c)
        {
            for (uint32_t k = 0; k < n; ++k)
            {
                const float a = coefficients[c][k];
                const float x = in[c][k];
                const float u = x + feedbacks[k] * mOutputs[c][mPoles - 1];
                float stageIn = u;
                float previousIn = mInputs[c];
                for (uint32_t j = 0; j < mPoles; ++j)
                {
                    const float y = previousIn - a * (stageIn - mOutputs[c][j]);
                    previousIn = mOutputs[c][j];
                    mOutputs[c][j] = y;
                    stageIn = y;
                }
                mInputs[c] = u;
                out[c][k] = (x + gains[k] * PhaserCore::FeedbackGain(feedbacks[k]) * stageIn) *
                            (1.0f / (1.0f + gains[k]));
            }
        }
    }

private:
    void ClearChains()
    {
        for (uint32_t c = 0; c < 2; ++c)
        {
            mInputs[c] = 0.0f;
            std::fill(std::begin(mOutputs[c]), std::end(mOutputs[c]), 0.0f);
        }
    }

    PhaserCore mCoefficientFor;  ///< only for CoefficientFor at the same rate
    SmootherSRL mSlew[2];
    SmootherInterpLPF mFeedback;
    SmootherInterpLPF mGain;
    uint32_t mPoles = 2;
    float mInputs[2] = {};
    float mOutputs[2][PhaserCore::kMaxPoles] = {};
};

// Every pole count, block lengths that vary from block to block, gain, feedback and both sweep
// targets moving, a pole change and a clear on the way: the core gives the reference's bits.
TEST(PhaserCoreTest, TwoLaneChainsMatchTheChannelByChannelReference)
{
    constexpr uint32_t kLongest = 64;
    constexpr uint32_t kLengths[] = {4, 44, 64, 12, 48, 8, 20};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.8f, 0.8f);
    for (uint32_t poles = 1; poles <= PhaserCore::kMaxPoles; ++poles)
    {
        PhaserCore core;
        core.Init(static_cast<float>(kSampleRate), kLongest);
        ReferencePhaser reference(static_cast<float>(kSampleRate), kLongest);
        core.Clear(0.3f, 0.6f, 800.0f);
        reference.Clear(0.3f, 0.6f, 800.0f);
        core.SetPoles(poles);
        reference.SetPoles(poles);

        float in[2][kLongest];
        float out[2][kLongest];
        float expected[2][kLongest];
        float* inputs[2] = {in[0], in[1]};
        float* outputs[2] = {out[0], out[1]};
        float* expectedOutputs[2] = {expected[0], expected[1]};
        ProcessContext context;
        context.mInputs = inputs;
        context.mOutputs = outputs;
        context.mNumInputs = 2;
        context.mNumOutputs = 2;
        for (uint32_t b = 0; b < 60; ++b)
        {
            const uint32_t n = kLengths[b % std::size(kLengths)];
            for (uint32_t k = 0; k < n; ++k)
            {
                in[0][k] = noise(random);
                in[1][k] = noise(random);
            }
            if (b == 25)
            {
                core.SetPoles(poles == 1 ? 12 : poles - 1);
                reference.SetPoles(poles == 1 ? 12 : poles - 1);
            }
            if (b == 40)
            {
                core.Clear(0.9f, 0.2f, 3000.0f);
                reference.Clear(0.9f, 0.2f, 3000.0f);
            }
            const float gain = b % 9 < 4 ? 1.0f : 0.35f;
            const float feedback = b % 13 < 6 ? 0.95f : 0.1f;
            const float targets[2] = {core.CoefficientFor(200.0f + 150.0f * static_cast<float>(b)),
                                      core.CoefficientFor(9000.0f - 120.0f * static_cast<float>(b))};
            context.mNumSamples = n;
            core.Process(context, gain, feedback, targets[0], targets[1]);
            reference.Process(inputs, expectedOutputs, n, gain, feedback, targets);
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t k = 0; k < n; ++k)
                    ASSERT_EQ(out[c][k], expected[c][k]) << "poles " << poles << " block " << b << " channel " << c
                                                         << " sample " << k;
        }
    }
}

} // namespace
} // namespace Norvane::dsp
