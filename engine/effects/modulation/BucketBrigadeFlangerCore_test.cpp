#include "engine/effects/modulation/BucketBrigadeFlangerCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::MeasureTone;

constexpr uint32_t kBlock = 64;
constexpr float kSampleRate = 48000.0f;

struct FlangerSettings
{
    float mMixWet = 0.0f;
    float mManual = 0.0f;
    float mDepth = 0.0f;
    float mRegen = 0.0f;
    float mStereoInputMix = 0.0f;
    bool mReverseMod = false;
};

// Drives the core as its container does, with the LFO held at a constant value.
struct FlangerDriver
{
    explicit FlangerDriver(const FlangerSettings& settings, float lfoValue = -1.0f) : mSettings(settings), mLfo(lfoValue)
    {
        mCore = std::make_unique<BucketBrigadeFlangerCore>();
        mCore->Init(kSampleRate, kBlock);
        mCore->Clear(settings.mStereoInputMix, settings.mMixWet);
        mCore->SetAutoDepth(settings.mDepth);
        mCore->SetManual(settings.mManual);
        mCore->SetRegen(settings.mRegen);
        mCore->SetStereoInputMix(settings.mStereoInputMix);
        mContext.mInputs = mInputs;
        mContext.mOutputs = mOutputs;
        mContext.mNumInputs = 2;
        mContext.mNumOutputs = 2;
        mContext.mNumSamples = kBlock;
    }

    void Render(std::size_t samples, const std::function<float(std::size_t)>& left,
                const std::function<float(std::size_t)>& right)
    {
        for (std::size_t start = 0; start < samples; start += kBlock)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                mLeftIn[k] = left(start + k);
                mRightIn[k] = right(start + k);
                mCore->LfoOutput(0)[k] = mLfo;
                mCore->LfoOutput(1)[k] = mLfo;
            }
            mCore->UpdateMixGains(mSettings.mMixWet, kBlock, mFirstBlock);
            mCore->Process(mContext, mSettings.mReverseMod, mFirstBlock);
            mFirstBlock = false;
            mLeft.insert(mLeft.end(), mLeftOut, mLeftOut + kBlock);
            mRight.insert(mRight.end(), mRightOut, mRightOut + kBlock);
        }
    }

    FlangerSettings mSettings;
    float mLfo;
    std::unique_ptr<BucketBrigadeFlangerCore> mCore;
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

std::function<float(std::size_t)> Sine(double hz, double amplitude)
{
    return [hz, amplitude](std::size_t k) {
        return static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(k) / 48000.0));
    };
}

// Group delay in ms of out against the input sum of 400 Hz and 420 Hz sines (phase slope between them).
double GroupDelayMs(const std::vector<float>& out, std::size_t first)
{
    constexpr std::size_t kWindow = 4800;  // 40 and 42 whole periods
    // Both tones start as sines at sample 0, so their input phase at `first` is known.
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

TEST(BucketBrigadeFlangerCoreTest, NoWetGives0p9984TimesTheInput)
{
    FlangerDriver driver(FlangerSettings{});
    const auto left = Sine(1000.0, 0.5);
    const auto right = Sine(300.0, 0.25);
    driver.Render(4096, left, right);
    constexpr double kGain = 0.64 * 1.4579438 * 1.07;
    EXPECT_NEAR(kGain, 0.9984, 5e-5);
    for (std::size_t k = 0; k < driver.mLeft.size(); k += 37)
    {
        EXPECT_NEAR(driver.mLeft[k], kGain * left(k), 1e-6);
        EXPECT_NEAR(driver.mRight[k], kGain * right(k), 1e-6);
    }
}

TEST(BucketBrigadeFlangerCoreTest, StereoInputMixFeedsBothChannelsTheMid)
{
    FlangerSettings settings;
    settings.mStereoInputMix = 1.0f;
    FlangerDriver driver(settings);
    driver.Render(1024, [](std::size_t) { return 0.6f; }, [](std::size_t) { return -0.2f; });
    EXPECT_NEAR(driver.mLeft[500], 0.9984 * 0.2, 1e-4);
    EXPECT_NEAR(driver.mRight[500], 0.9984 * 0.2, 1e-4);
}

// The memory at the bias, the read-out offset and the DC blocker's start state cancel: silence in,
// (nearly) silence out of the wet path.
TEST(BucketBrigadeFlangerCoreTest, SilentInputGivesANearSilentWetSignal)
{
    FlangerSettings settings;
    settings.mMixWet = 1.0f;
    FlangerDriver driver(settings);
    driver.Render(24000, [](std::size_t) { return 0.0f; }, [](std::size_t) { return 0.0f; });
    EXPECT_LT(testing::Peak(driver.mLeft.data(), driver.mLeft.size()), 1e-3);
}

TEST(BucketBrigadeFlangerCoreTest, ClockFollowsTheVoltage)
{
    struct Case
    {
        float mVoltage;
        float mClockHz;
    };
    for (const Case c : {Case{5.45f, 578000.0f}, Case{0.186f, 25300.0f}, Case{-0.625f, 22800.0f},
                         Case{-5.0f, 22800.0f}, Case{8.0f, 820000.0f}, Case{20.0f, 820000.0f}})
        EXPECT_NEAR(BucketBrigadeFlangerCore::ClockForVoltage(c.mVoltage), c.mClockHz, 0.01f * c.mClockHz)
            << c.mVoltage;
}

// "ManualRange" 0, no sweep: 0.44 ms through 256 cells at 578 kHz. "ReverseMod" puts the right
// channel at 5.45 - 5.45 = 0 V: 10.5 ms at 24.5 kHz. Measured as the wet path's group delay, which
// adds about 0.05 ms of filter delay.
TEST(BucketBrigadeFlangerCoreTest, DelayFollowsTheControlVoltageAndReverseMod)
{
    FlangerSettings settings;
    settings.mMixWet = 1.0f;
    settings.mReverseMod = true;
    FlangerDriver driver(settings);
    const auto tones = [](std::size_t k) {
        return static_cast<float>(0.05 * std::sin(2.0 * std::numbers::pi * 400.0 * k / 48000.0) +
                                  0.05 * std::sin(2.0 * std::numbers::pi * 420.0 * k / 48000.0));
    };
    driver.Render(24000, tones, tones);
    const double shortMs = 256.0 / BucketBrigadeFlangerCore::ClockForVoltage(5.45f) * 1000.0;
    const double longMs = 256.0 / BucketBrigadeFlangerCore::ClockForVoltage(0.0f) * 1000.0;
    EXPECT_NEAR(shortMs, 0.443, 0.005);
    EXPECT_NEAR(longMs, 10.46, 0.05);
    EXPECT_NEAR(GroupDelayMs(driver.mLeft, 14400), shortMs, 0.1);
    EXPECT_NEAR(GroupDelayMs(driver.mRight, 14400), longMs, 0.1);
}

// "ManualRange" 5.264 gives 0.186 V: about 10.1 ms.
TEST(BucketBrigadeFlangerCoreTest, ManualRangeLengthensTheDelay)
{
    FlangerSettings settings;
    settings.mMixWet = 1.0f;
    settings.mManual = 5.264f;
    FlangerDriver driver(settings);
    const auto tones = [](std::size_t k) {
        return static_cast<float>(0.05 * std::sin(2.0 * std::numbers::pi * 400.0 * k / 48000.0) +
                                  0.05 * std::sin(2.0 * std::numbers::pi * 420.0 * k / 48000.0));
    };
    driver.Render(24000, tones, tones);
    EXPECT_NEAR(GroupDelayMs(driver.mLeft, 14400), 10.1, 0.15);
}

} // namespace
} // namespace Norvane::dsp
