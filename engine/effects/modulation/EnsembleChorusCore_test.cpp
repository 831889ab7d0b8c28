#include "engine/effects/modulation/EnsembleChorusCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::MeasureTone;

constexpr uint32_t kBlock = 64;
constexpr uint32_t kCells = 512;
constexpr float kSampleRate = 48000.0f;

struct EnsembleSettings
{
    int32_t mMode = 0;           ///< 0..2 presets; 3 manual
    float mDepthMs = 0.0f;       ///< manual mode
    float mWetMix = 0.0f;
    bool mKnobOn = false;
    float mNoiseGain = 0.0f;
    float mOutputGain = 1.0f;
    float mLfo = 0.0f;           ///< both LFO outputs held here
    uint32_t mOutputs = 2;
};

// Drives the core as its container does, with the LFO held at a constant value and noise seeded.
struct EnsembleDriver
{
    explicit EnsembleDriver(const EnsembleSettings& settings) : mSettings(settings)
    {
        mCore = std::make_unique<EnsembleChorusCore>(kCells);
        mCore->SetNoiseSeed(12345);
        mCore->Init(kSampleRate, kBlock);
        mCore->Clear(0.0f);
        if (settings.mMode < 3)
            mCore->ApplyPresetMode(static_cast<uint32_t>(settings.mMode));
        else
            mCore->SetManualDepth(settings.mDepthMs);
        mCore->SetNoiseGain(settings.mNoiseGain);
        mCore->SetOutputGain(settings.mOutputGain);
        mContext.mInputs = mInputs;
        mContext.mOutputs = mOutputs;
        mContext.mNumInputs = 2;
        mContext.mNumOutputs = settings.mOutputs;
        mContext.mNumSamples = kBlock;
    }

    void Render(std::size_t samples, const std::function<float(std::size_t)>& source)
    {
        for (std::size_t start = 0; start < samples; start += kBlock)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                mLeftIn[k] = mRightIn[k] = source(start + k);
                mCore->LfoOutput(0)[k] = mSettings.mLfo;
                mCore->LfoOutput(1)[k] = mSettings.mLfo;
            }
            mCore->Process(mContext, mSettings.mWetMix, mSettings.mKnobOn, mFirstBlock);
            mFirstBlock = false;
            mInput.insert(mInput.end(), mLeftIn, mLeftIn + kBlock);
            mLeft.insert(mLeft.end(), mLeftOut, mLeftOut + kBlock);
            mRight.insert(mRight.end(), mRightOut, mRightOut + kBlock);
        }
    }

    EnsembleSettings mSettings;
    std::unique_ptr<EnsembleChorusCore> mCore;
    std::vector<float> mInput;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    float mLeftIn[kBlock] = {};
    float mRightIn[kBlock] = {};
    float mLeftOut[kBlock] = {};
    float mRightOut[kBlock] = {};
    float* mInputs[2] = {mLeftIn, mRightIn};
    float* mOutputs[2] = {mLeftOut, mRightOut};
    ProcessContext mContext;
    bool mFirstBlock = true;
};

float Tones(std::size_t k)
{
    return static_cast<float>(0.1 * std::sin(2.0 * std::numbers::pi * 400.0 * static_cast<double>(k) / 48000.0) +
                              0.1 * std::sin(2.0 * std::numbers::pi * 420.0 * static_cast<double>(k) / 48000.0));
}

// Group delay in ms of out against Tones (phase slope between 400 Hz and 420 Hz).
double GroupDelayMs(const std::vector<float>& out, std::size_t first)
{
    constexpr std::size_t kWindow = 4800;  // 40 and 42 whole periods
    const auto phaseShift = [&](double hz) {
        const double output = MeasureTone(out.data() + first, kWindow, hz, 48000.0).mPhase;
        const double input = 2.0 * std::numbers::pi * hz * static_cast<double>(first) / 48000.0 - std::numbers::pi / 2;
        return output - input;
    };
    double difference = phaseShift(420.0) - phaseShift(400.0);
    while (difference > std::numbers::pi)
        difference -= 2.0 * std::numbers::pi;
    while (difference <= -std::numbers::pi)
        difference += 2.0 * std::numbers::pi;
    return -difference / (2.0 * std::numbers::pi * 20.0) * 1000.0;
}

struct RangeCase
{
    int32_t mMode;
    float mDepthMs;
    float mShortestMs;
    float mLongestMs;
};

TEST(EnsembleChorusCoreTest, DelayRangesOfTheModes)
{
    for (const RangeCase c : {RangeCase{0, 0.0f, 1.0754f, 5.5108f}, RangeCase{1, 0.0f, 1.0754f, 5.5108f},
                              RangeCase{2, 0.0f, 3.0156f, 3.4739f}, RangeCase{3, 0.0f, 3.2930934f, 3.2930934f},
                              RangeCase{3, 4.0f, 1.2930934f, 5.2930934f}, RangeCase{3, 10.0f, 0.1f, 10.1f}})
    {
        EnsembleSettings settings;
        settings.mMode = c.mMode;
        settings.mDepthMs = c.mDepthMs;
        EnsembleDriver driver(settings);
        EXPECT_NEAR(driver.mCore->GetShortestDelayMs(), c.mShortestMs, 1e-4) << c.mMode << " " << c.mDepthMs;
        EXPECT_NEAR(driver.mCore->GetLongestDelayMs(), c.mLongestMs, 1e-4) << c.mMode << " " << c.mDepthMs;
    }
}

// Modes 0 and 1 sweep 1.0754 .. 5.5108 ms: measured as the wet path's group delay with the LFO held at
// -1 and +1. The filters add the same delay to both; the difference is the sweep.
TEST(EnsembleChorusCoreTest, PresetSweepMeasuredOnTheWetSignal)
{
    for (int32_t mode : {0, 1})
    {
        EnsembleSettings settings;
        settings.mMode = mode;
        settings.mKnobOn = true;
        settings.mWetMix = 1.0f;
        settings.mLfo = -1.0f;
        EnsembleDriver shortest(settings);
        shortest.Render(24000, Tones);
        settings.mLfo = 1.0f;
        EnsembleDriver longest(settings);
        longest.Render(24000, Tones);

        const double low = GroupDelayMs(shortest.mLeft, 14400);
        const double high = GroupDelayMs(longest.mLeft, 14400);
        EXPECT_NEAR(high - low, 5.5108 - 1.0754, 0.02);
        const double filterDelay = low - 1.0754;
        EXPECT_GT(filterDelay, 0.0);
        EXPECT_LT(filterDelay, 0.4);
        EXPECT_NEAR(high - 5.5108, filterDelay, 0.02);
        EXPECT_NEAR(GroupDelayMs(longest.mRight, 14400), high, 1e-3);
    }
}

// Knob off: 0.70795 x (dry + wet). The wet part is taken from the same render with the knob on and
// "WetMix" 1 (wet alone).
TEST(EnsembleChorusCoreTest, KnobOffMixesDryAndWetAtMinus3dB)
{
    EnsembleSettings settings;
    settings.mLfo = 0.3f;
    EnsembleDriver mixed(settings);
    mixed.Render(4800, Tones);
    settings.mKnobOn = true;
    settings.mWetMix = 1.0f;
    EnsembleDriver wetOnly(settings);
    wetOnly.Render(4800, Tones);
    for (std::size_t k = 0; k < mixed.mLeft.size(); k += 7)
    {
        EXPECT_NEAR(mixed.mLeft[k], 0.70795 * (mixed.mInput[k] + wetOnly.mLeft[k]), 1e-5);
        EXPECT_NEAR(mixed.mRight[k], 0.70795 * (mixed.mInput[k] + wetOnly.mRight[k]), 1e-5);
    }
    // The wet path is not trivial: it carries the delayed tones at close to unity level.
    EXPECT_GT(testing::Rms(wetOnly.mLeft.data() + 2400, 2400), 0.05);
}

TEST(EnsembleChorusCoreTest, KnobOnWithNoWetGivesTheDryTimesOutputGain)
{
    EnsembleSettings settings;
    settings.mKnobOn = true;
    settings.mWetMix = 0.0f;
    settings.mOutputGain = 2.5f;
    EnsembleDriver driver(settings);
    driver.Render(2048, Tones);
    for (std::size_t k = 0; k < driver.mLeft.size(); k += 11)
        EXPECT_NEAR(driver.mLeft[k], 2.5f * driver.mInput[k], 1e-6);
}

// With no distortion the bias cancels between memory input and read-out: silence stays silent.
TEST(EnsembleChorusCoreTest, SilentInputGivesASilentWetSignal)
{
    EnsembleSettings settings;
    settings.mKnobOn = true;
    settings.mWetMix = 1.0f;
    settings.mLfo = 0.7f;
    EnsembleDriver driver(settings);
    driver.Render(9600, [](std::size_t) { return 0.0f; });
    EXPECT_LT(testing::Peak(driver.mLeft.data(), driver.mLeft.size()), 1e-6);
}

// Output 1 absent: output 0 carries the mean of the two wet channels (LFOs in opposite phase here).
TEST(EnsembleChorusCoreTest, MonoOutputTakesTheMeanOfBothWetChannels)
{
    EnsembleSettings settings;
    EnsembleDriver stereo(settings);
    EnsembleDriver mono([&] {
        EnsembleSettings s = settings;
        s.mOutputs = 1;
        return s;
    }());
    const auto render = [](EnsembleDriver& driver) {
        for (std::size_t start = 0; start < 4800; start += kBlock)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                driver.mLeftIn[k] = driver.mRightIn[k] = Tones(start + k);
                driver.mCore->LfoOutput(0)[k] = -0.8f;
                driver.mCore->LfoOutput(1)[k] = 0.8f;
            }
            driver.mCore->Process(driver.mContext, 0.0f, false, start == 0);
            driver.mLeft.insert(driver.mLeft.end(), driver.mLeftOut, driver.mLeftOut + kBlock);
            driver.mRight.insert(driver.mRight.end(), driver.mRightOut, driver.mRightOut + kBlock);
        }
    };
    render(stereo);
    render(mono);
    double difference = 0.0;
    for (std::size_t k = 0; k < stereo.mLeft.size(); ++k)
    {
        EXPECT_NEAR(mono.mLeft[k], 0.5f * (stereo.mLeft[k] + stereo.mRight[k]), 1e-5);
        difference = std::max(difference, std::fabs(static_cast<double>(stereo.mLeft[k] - stereo.mRight[k])));
    }
    EXPECT_GT(difference, 0.01);
}

// A zero seed would leave the xorshift generator at 0 for ever (constant "noise"); it is replaced.
TEST(EnsembleChorusCoreTest, ZeroNoiseSeedStillGivesNoise)
{
    EnsembleChorusCore core(kCells);
    core.SetNoiseSeed(0);
    const uint32_t first = core.NextRandom();
    const uint32_t second = core.NextRandom();
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);

    EnsembleSettings settings;
    settings.mKnobOn = true;
    settings.mWetMix = 1.0f;
    settings.mNoiseGain = 10.0f;  // +20 dB
    EnsembleDriver driver(settings);
    driver.mCore->SetNoiseSeed(0);
    driver.Render(9600, [](std::size_t) { return 0.0f; });
    EXPECT_GT(testing::Rms(driver.mLeft.data() + 4800, 4800), 1e-4);
}

} // namespace
} // namespace Norvane::dsp
