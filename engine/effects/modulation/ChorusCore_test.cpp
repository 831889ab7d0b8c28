#include "engine/effects/modulation/ChorusCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::MeasureTone;

constexpr uint32_t kBlock = 64;

// Drives a ChorusCore the way its owning module does: Clear and a full Update at the start, then per
// block Update (nothing changed) and Process.
class ChorusDriver
{
public:
    ChorusDriver(float sampleRate, const ChorusControls& controls, const ChorusRanges& ranges = {})
        : mControls(controls)
    {
        EXPECT_TRUE(engine::BuildEngineTables());
        mCore = std::make_unique<ChorusCore>();
        mCore->Init(sampleRate, kBlock, ranges);
        mCore->Clear(true, mControls);
        mPendingChanges = kChorusAllChanged;
        mContext.mInputs = mInputs;
        mContext.mOutputs = mOutputs;
        mContext.mNumInputs = 2;
        mContext.mNumOutputs = 2;
        mContext.mNumSamples = kBlock;
    }

    /// Renders `samples` samples (a multiple of the block) of left/right sources.
    void Render(std::size_t samples, const std::function<float(std::size_t)>& left,
                const std::function<float(std::size_t)>& right, bool rightPresent = true)
    {
        mInputs[1] = rightPresent ? mRightIn : nullptr;
        for (std::size_t start = 0; start < samples; start += kBlock)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                mLeftIn[k] = left(mPosition + k);
                mRightIn[k] = right(mPosition + k);
            }
            mCore->Update(mControls, mPendingChanges);
            mPendingChanges = 0;
            mCore->Process(mContext, mControls.mDryWet, mControls.mFeedback, nullptr, mFirstBlock);
            mFirstBlock = false;
            mLeft.insert(mLeft.end(), mLeftOut, mLeftOut + kBlock);
            mRight.insert(mRight.end(), mRightOut, mRightOut + kBlock);
            mPosition += kBlock;
        }
    }

    void Change(uint32_t mask) { mPendingChanges |= mask; }

    ChorusControls mControls;
    std::unique_ptr<ChorusCore> mCore;
    std::vector<float> mLeft;
    std::vector<float> mRight;

private:
    float mLeftIn[kBlock] = {};
    float mRightIn[kBlock] = {};
    float mLeftOut[kBlock] = {};
    float mRightOut[kBlock] = {};
    float* mInputs[2] = {mLeftIn, mRightIn};
    float* mOutputs[2] = {mLeftOut, mRightOut};
    ProcessContext mContext;
    uint32_t mPendingChanges = 0;
    bool mFirstBlock = true;
    std::size_t mPosition = 0;
};

ChorusControls PlainDelay(float delayMs, float dryWet)
{
    ChorusControls controls;
    controls.mDelayMs = delayMs;
    controls.mDepthMs = 0.0f;
    controls.mDryWet = dryWet;
    controls.mFeedback = 0.0f;
    return controls;
}

std::function<float(std::size_t)> ImpulseAt(std::size_t position)
{
    return [position](std::size_t k) { return k == position ? 1.0f : 0.0f; };
}

std::function<float(std::size_t)> ImpulseEvery(std::size_t period)
{
    return [period](std::size_t k) { return k % period == 0 ? 1.0f : 0.0f; };
}

// Centre of gravity of a response between first and last (exclusive): for the all-pass read this
// is the delay including its fraction.
double Centroid(const std::vector<float>& x, std::size_t first, std::size_t last)
{
    double moment = 0.0;
    double sum = 0.0;
    for (std::size_t k = first; k < last; ++k)
    {
        moment += static_cast<double>(k - first) * x[k];
        sum += x[k];
    }
    return static_cast<double>(first) + moment / sum;
}

// One delay reading per impulse of the train: the centroid of the response in [lo, hi) after it.
std::vector<double> DelayCurve(const std::vector<float>& out, std::size_t period, std::size_t lo, std::size_t hi)
{
    std::vector<double> curve;
    for (std::size_t start = 0; start + period <= out.size(); start += period)
        curve.push_back(Centroid(out, start + lo, start + hi) - static_cast<double>(start));
    return curve;
}

double PhaseDegrees(const std::vector<double>& curve, double cyclesPerReading)
{
    std::vector<float> values(curve.begin(), curve.end());
    return MeasureTone(values.data(), values.size(), cyclesPerReading, 1.0).mPhase * 180.0 / std::numbers::pi;
}

double WrapDegrees(double degrees)
{
    while (degrees < 0.0)
        degrees += 360.0;
    while (degrees >= 360.0)
        degrees -= 360.0;
    return degrees;
}

TEST(ChorusCoreTest, LineSizesAt48And44kHz)
{
    ChorusDriver at48(48000.0f, ChorusControls{});
    EXPECT_EQ(at48.mCore->GetLongestDelay(), 1441);
    EXPECT_EQ(at48.mCore->GetStagger(), 241);
    EXPECT_EQ(at48.mCore->GetLineLength(2), 1441 + 5 + 2 * 241);
    EXPECT_EQ(at48.mCore->GetLineLength(5), 1441 + 5 + 2 * 241);

    ChorusDriver at44(44100.0f, ChorusControls{});
    EXPECT_EQ(at44.mCore->GetLongestDelay(), 1324);
    EXPECT_EQ(at44.mCore->GetStagger(), 221);
}

struct MixCase
{
    float mDryWet;
    double mDryGain;
    double mWetGain;
};

class ChorusMixTest : public ::testing::TestWithParam<MixCase>
{
};

// One voice, no depth, no feedback: the impulse response is the dry gain at 0 and the wet gain at the
// delay (5 ms = 240.0002 samples at 48 kHz). The all-pass read of that tiny fraction has its pole
// near -1 and leaves a faint alternating tail (about 1e-4), so the wet gain is taken as the echo's
// sum over a window and compared to 1e-4.
double Sum(const std::vector<float>& x, std::size_t first, std::size_t last)
{
    double sum = 0.0;
    for (std::size_t k = first; k < last; ++k)
        sum += x[k];
    return sum;
}

TEST_P(ChorusMixTest, ImpulseResponseCarriesEqualPowerGains)
{
    const MixCase mixCase = GetParam();
    ChorusDriver driver(48000.0f, PlainDelay(5.0f, mixCase.mDryWet));
    driver.Render(1024, ImpulseAt(100), ImpulseAt(100));
    EXPECT_NEAR(driver.mLeft[100], mixCase.mDryGain, 1e-6);
    EXPECT_NEAR(Sum(driver.mLeft, 300, 400), mixCase.mWetGain, 1e-4);
    EXPECT_NEAR(Sum(driver.mRight, 300, 400), mixCase.mWetGain, 1e-4);
    EXPECT_LT(std::fabs(Sum(driver.mLeft, 101, 300)) + std::fabs(Sum(driver.mLeft, 400, 1024)), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Gains, ChorusMixTest,
                         ::testing::Values(MixCase{0.5f, 0.70710678, 0.70710678}, MixCase{0.0f, 1.0, 0.0},
                                           MixCase{1.0f, 0.0, 1.0}));

TEST(ChorusCoreTest, MonoSumsInputsAndStereoPassesThemDry)
{
    ChorusDriver mono(48000.0f, PlainDelay(5.0f, 0.0f));
    mono.Render(256, [](std::size_t) { return 0.8f; }, [](std::size_t) { return 0.2f; });
    EXPECT_NEAR(mono.mLeft[200], 0.5f, 1e-6);
    EXPECT_NEAR(mono.mRight[200], 0.5f, 1e-6);

    ChorusControls controls = PlainDelay(5.0f, 0.0f);
    controls.mStereoModeNorm = 1.0f;
    ChorusDriver stereo(48000.0f, controls);
    stereo.Render(256, [](std::size_t) { return 0.8f; }, [](std::size_t) { return 0.2f; });
    EXPECT_NEAR(stereo.mLeft[200], 0.8f, 1e-6);
    EXPECT_NEAR(stereo.mRight[200], 0.2f, 1e-6);
}

struct FeedbackCase
{
    float mPolarityNorm;
    float mExpectedSecondEcho;
};

class ChorusFeedbackTest : public ::testing::TestWithParam<FeedbackCase>
{
};

// Polarity 0 subtracts feedback x delayed signal from the line input, polarity 1 adds it.
TEST_P(ChorusFeedbackTest, SecondEchoCarriesSignedFeedback)
{
    ChorusControls controls = PlainDelay(5.0f, 1.0f);
    controls.mFeedback = 0.9f;
    controls.mFbPolarityNorm = GetParam().mPolarityNorm;
    ChorusDriver driver(48000.0f, controls);
    driver.Render(1024, ImpulseAt(0), ImpulseAt(0));
    EXPECT_NEAR(Sum(driver.mLeft, 200, 300), 1.0, 1e-4);
    EXPECT_NEAR(Sum(driver.mLeft, 440, 540), GetParam().mExpectedSecondEcho, 2e-4);
    EXPECT_NEAR(Sum(driver.mLeft, 680, 780), 0.81, 2e-4);
}

INSTANTIATE_TEST_SUITE_P(Polarity, ChorusFeedbackTest,
                         ::testing::Values(FeedbackCase{0.0f, -0.9f}, FeedbackCase{0.5f, 0.9f},
                                           FeedbackCase{1.0f, 0.9f}));

// Three voices without depth: copies at Delay, Delay + S and Delay + 2S, each at sqrt(1/3).
TEST(ChorusCoreTest, ThreeVoicesAreStaggeredBy241Samples)
{
    ChorusControls controls = PlainDelay(5.0f, 1.0f);
    controls.mVoices = 3.0f;
    ChorusDriver driver(48000.0f, controls);
    driver.Render(2048, ImpulseAt(0), ImpulseAt(0));
    const float voiceGain = std::sqrt(1.0f / 3.0f);
    // 5 ms is 240.0002 samples: the all-pass read of the tiny fraction leaves errors near 1e-4.
    EXPECT_NEAR(driver.mLeft[240], voiceGain, 2e-4);
    EXPECT_NEAR(driver.mLeft[240 + 241], voiceGain, 2e-4);
    EXPECT_NEAR(driver.mLeft[240 + 482], voiceGain, 2e-4);
}

// The voices' delays are swept by LFOs a third of a cycle apart; measured from the centroid of each
// voice's echo of an impulse train.
TEST(ChorusCoreTest, ThreeVoicesSweepAt0And120And240Degrees)
{
    ChorusControls controls = PlainDelay(5.0f, 1.0f);
    controls.mVoices = 3.0f;
    controls.mDepthMs = 1.0f;
    controls.mFreqHz = 2.0f;
    ChorusDriver driver(48000.0f, controls);
    constexpr std::size_t kPeriod = 1000;  // 24 readings per LFO cycle at 2 Hz
    driver.Render(48000, ImpulseEvery(kPeriod), ImpulseEvery(kPeriod));

    const double cyclesPerReading = 2.0 * kPeriod / 48000.0;
    const std::vector<double> voice0 = DelayCurve(driver.mLeft, kPeriod, 150, 400);
    const std::vector<double> voice1 = DelayCurve(driver.mLeft, kPeriod, 400, 640);
    const std::vector<double> voice2 = DelayCurve(driver.mLeft, kPeriod, 640, 900);
    // Voice v's echo arrives v x 241 samples later, where the sweep has moved on by 2 Hz x that time.
    const double arrivalShift = 360.0 * 2.0 * 241.0 / 48000.0;
    const double phase0 = PhaseDegrees(voice0, cyclesPerReading);
    EXPECT_NEAR(WrapDegrees(PhaseDegrees(voice1, cyclesPerReading) - phase0 - arrivalShift), 120.0, 1.0);
    EXPECT_NEAR(WrapDegrees(PhaseDegrees(voice2, cyclesPerReading) - phase0 - 2.0 * arrivalShift), 240.0, 1.0);

    // Each sweeps +-48 samples around its own offset.
    const auto [min0, max0] = std::minmax_element(voice0.begin(), voice0.end());
    EXPECT_NEAR(*min0, 240.0 - 48.0, 2.0);
    EXPECT_NEAR(*max0, 240.0 + 48.0, 2.0);
    const auto [min2, max2] = std::minmax_element(voice2.begin(), voice2.end());
    EXPECT_NEAR(*min2, 240.0 + 482.0 - 48.0, 2.0);
    EXPECT_NEAR(*max2, 240.0 + 482.0 + 48.0, 2.0);
}

TEST(ChorusCoreTest, StereoRightVoiceRunsAQuarterCycleAhead)
{
    ChorusControls controls = PlainDelay(5.0f, 1.0f);
    controls.mDepthMs = 1.0f;
    controls.mFreqHz = 2.0f;
    controls.mStereoModeNorm = 1.0f;
    ChorusDriver driver(48000.0f, controls);
    constexpr std::size_t kPeriod = 1000;
    driver.Render(48000, ImpulseEvery(kPeriod), ImpulseEvery(kPeriod));
    const double cyclesPerReading = 2.0 * kPeriod / 48000.0;
    const double left = PhaseDegrees(DelayCurve(driver.mLeft, kPeriod, 150, 400), cyclesPerReading);
    const double right = PhaseDegrees(DelayCurve(driver.mRight, kPeriod, 150, 400), cyclesPerReading);
    EXPECT_NEAR(WrapDegrees(right - left), 90.0, 2.0);
}

// Full "Delay" (20 ms) and "Depth" (10 ms): the sweep reaches 30 ms = 1440 samples, inside the
// 1441-sample longest delay, and comes back to 10 ms.
TEST(ChorusCoreTest, FullSweepStaysInsideTheLongestDelay)
{
    ChorusControls controls = PlainDelay(20.0f, 1.0f);
    controls.mDepthMs = 10.0f;
    controls.mFreqHz = 0.5f;
    ChorusDriver driver(48000.0f, controls);
    constexpr std::size_t kPeriod = 2000;  // 48 readings per LFO cycle
    driver.Render(96000, ImpulseEvery(kPeriod), ImpulseEvery(kPeriod));
    const std::vector<double> curve = DelayCurve(driver.mLeft, kPeriod, 100, 1700);
    const auto [lowest, highest] = std::minmax_element(curve.begin() + 1, curve.end());
    EXPECT_NEAR(*highest, 1440.0, 3.0);
    EXPECT_NEAR(*lowest, 480.0, 3.0);
    EXPECT_LE(*highest, driver.mCore->GetLongestDelay());
}

// The flanger runs the chorus at "Delay" = MinDelay + DepthFlanger and "Depth" = DepthFlanger: with
// 1 ms and 2 ms the delay sweeps from 1 ms to 5 ms (48 to 240 samples).
TEST(ChorusCoreTest, FlangerDelaysSweepFromMinDelayToTwiceTheDepth)
{
    const FlangerDelays delays = MapFlangerDelays(1.0f, 2.0f);
    EXPECT_FLOAT_EQ(delays.mChorusDelayMs, 3.0f);
    EXPECT_FLOAT_EQ(delays.mChorusDepthMs, 2.0f);

    ChorusControls controls = PlainDelay(delays.mChorusDelayMs, 1.0f);
    controls.mDepthMs = delays.mChorusDepthMs;
    controls.mFreqHz = 2.0f;
    ChorusDriver driver(48000.0f, controls, kFlangerChorusRanges);
    EXPECT_EQ(driver.mCore->GetLongestDelay(), 1921);
    constexpr std::size_t kPeriod = 500;
    driver.Render(48000, ImpulseEvery(kPeriod), ImpulseEvery(kPeriod));
    const std::vector<double> curve = DelayCurve(driver.mLeft, kPeriod, 20, 400);
    const auto [lowest, highest] = std::minmax_element(curve.begin() + 1, curve.end());
    EXPECT_NEAR(*lowest, 48.0, 2.0);
    EXPECT_NEAR(*highest, 240.0, 2.0);
}

// The flanger declares "Voices" 1..8; the core has lines for three and holds the count there.
TEST(ChorusCoreTest, VoiceCountAboveThreeIsHeldAtThree)
{
    ChorusControls controls = PlainDelay(5.0f, 1.0f);
    controls.mVoices = 8.0f;
    ChorusDriver driver(48000.0f, controls, kFlangerChorusRanges);
    driver.Render(2048, ImpulseAt(0), ImpulseAt(0));
    EXPECT_EQ(driver.mCore->GetVoiceCount(), 3u);
    const float voiceGain = std::sqrt(1.0f / 3.0f);
    // 5 ms is 240.0002 samples: the all-pass read of the tiny fraction leaves errors near 1e-4.
    EXPECT_NEAR(driver.mLeft[240], voiceGain, 2e-4);
    EXPECT_NEAR(driver.mLeft[240 + 241], voiceGain, 2e-4);
    EXPECT_NEAR(driver.mLeft[240 + 482], voiceGain, 2e-4);
    EXPECT_NEAR(driver.mLeft[240 + 723], 0.0f, 2e-4);
}

// "Depth" above "Delay" minus 2 samples is reduced to that: Delay 1 ms (48 samples), Depth 5 ms.
TEST(ChorusCoreTest, DepthIsHeldTwoSamplesBelowTheDelay)
{
    ChorusControls controls = PlainDelay(1.0f, 1.0f);
    controls.mDepthMs = 5.0f;
    controls.mFreqHz = 2.0f;
    ChorusDriver driver(48000.0f, controls);
    constexpr std::size_t kPeriod = 500;
    driver.Render(48000, ImpulseEvery(kPeriod), ImpulseEvery(kPeriod));
    const std::vector<double> curve = DelayCurve(driver.mLeft, kPeriod, 1, 200);
    const auto [lowest, highest] = std::minmax_element(curve.begin() + 1, curve.end());
    EXPECT_NEAR(*lowest, 2.0, 1.5);
    EXPECT_NEAR(*highest, 94.0, 2.0);
}

// With the low-pass on at 1 kHz, the wet level of a 10 kHz tone follows the one-pole's response.
TEST(ChorusCoreTest, LowPassShapesTheWetSignal)
{
    ChorusControls controls = PlainDelay(5.0f, 1.0f);
    controls.mLpfOnNorm = 1.0f;
    controls.mLpfHz = 1000.0f;
    ChorusDriver driver(48000.0f, controls);
    const double f = 9984.0;  // 208 cycles in 1000 samples
    const auto tone = [f](std::size_t k) { return static_cast<float>(std::sin(2 * std::numbers::pi * f * k / 48000)); };
    driver.Render(4096, tone, tone);
    const double measured = MeasureTone(driver.mLeft.data() + 2000, 1000, f, 48000.0).mAmplitude;
    // |H| of (1 + z^-1) / ((1 + K) + (1 - K) z^-1) with K = cot(pi fc / sr).
    const double k = 1.0 / std::tan(std::numbers::pi * 1000.0 / 48000.0);
    const double w = 2.0 * std::numbers::pi * f / 48000.0;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const double expected = std::abs((1.0 + z1) / ((1.0 + k) + (1.0 - k) * z1));
    EXPECT_NEAR(measured, expected, 0.01 * expected);
    EXPECT_LT(measured, 0.2);
}

// The output bits of a scripted run (three stereo voices with both filters and feedback, then a
// switch to mono, one voice, the filters off, the mix and feedback moving, a missing right input,
// in-place buffers, block lengths that change, a clear) hash to the value the sample-by-sample
// loop gave. Any change of arithmetic or order in the voice passes changes the hash.
TEST(ChorusCoreBits, ScriptedRunKeepsTheSampleBySampleBits)
{
    ASSERT_TRUE(engine::BuildEngineTables());
    constexpr uint32_t kLongest = 64;
    constexpr uint32_t kLengths[] = {64, 4, 48, 20, 44, 8};
    ChorusCore core;
    core.Init(48000.0f, static_cast<int>(kLongest), ChorusRanges{});
    ChorusControls controls;
    controls.mVoices = 3.0f;
    controls.mStereoModeNorm = 1.0f;
    controls.mFeedback = 0.6f;
    controls.mLpfOnNorm = 1.0f;
    controls.mHpfOnNorm = 1.0f;
    controls.mLpfHz = 5000.0f;
    controls.mHpfHz = 200.0f;
    controls.mDepthMs = 4.0f;
    controls.mDelayMs = 6.0f;
    core.Clear(true, controls);
    core.Update(controls, kChorusAllChanged);

    float left[kLongest];
    float right[kLongest];
    float outLeft[kLongest];
    float outRight[kLongest];
    float* inputs[2] = {left, right};
    float* outputs[2] = {outLeft, outRight};
    ProcessContext context;
    context.mInputs = inputs;
    context.mOutputs = outputs;
    context.mNumInputs = 2;
    context.mNumOutputs = 2;
    uint64_t hash = 14695981039346656037ull;
    uint32_t seed = 5;
    bool first = true;
    for (uint32_t b = 0; b < 1500; ++b)
    {
        const uint32_t n = kLengths[b % std::size(kLengths)];
        for (uint32_t k = 0; k < n; ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            left[k] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            right[k] = 0.5f * left[k] + 0.1f * static_cast<float>(k % 7);
        }
        uint32_t changed = 0;
        if (b == 400)
        {
            controls.mStereoModeNorm = 0.0f;
            controls.mVoices = 1.0f;
            controls.mLpfOnNorm = 0.0f;
            changed = kChorusStereoMode | kChorusVoices | kChorusLpfOn;
        }
        if (b == 700)
        {
            controls.mDryWet = 0.8f;
            controls.mFeedback = 0.3f;
            controls.mHpfOnNorm = 0.0f;
            controls.mVoices = 2.0f;
            changed = kChorusDryWet | kChorusFeedback | kChorusHpfOn | kChorusVoices;
        }
        if (b == 1000)
        {
            controls.mDelayMs = 15.0f;
            controls.mDepthMs = 15.0f;
            controls.mStereoModeNorm = 1.0f;
            changed = kChorusDelay | kChorusDepth | kChorusStereoMode;
        }
        if (b == 1200)
        {
            core.Clear(false, controls);
            first = true;
        }
        core.Update(controls, changed);
        context.mNumSamples = n;
        context.mNumInputs = b >= 800 && b < 900 ? 1 : 2;
        const bool inPlace = b % 5 == 0;
        outputs[0] = inPlace ? left : outLeft;
        outputs[1] = inPlace ? right : outRight;
        core.Process(context, controls.mDryWet, controls.mFeedback, nullptr, first);
        first = false;
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t k = 0; k < n; ++k)
            {
                hash ^= std::bit_cast<uint32_t>(outputs[c][k]);
                hash *= 1099511628211ull;
            }
    }
    EXPECT_EQ(hash, 17726922077746777277ull);
}

} // namespace
} // namespace Norvane::dsp
