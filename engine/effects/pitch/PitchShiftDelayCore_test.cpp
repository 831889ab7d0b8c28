#include "engine/effects/pitch/PitchShiftDelayCore.h"

#include "engine/dsp/testsupport/Fft.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;

class PitchRig
{
public:
    PitchRig()
    {
        mControls.mDelayTimeMs = 100.0f;
        mControls.mPitchShift = 0.0f;
        mControls.mDetuneCents = 0.0f;
        mControls.mDelayOffsetMs = 0.0f;
        mControls.mLPFreq = 20000.0f;
        mControls.mHPFreq = 20.0f;
        mControls.mTempo = 120.0f;
        mCore.SetRandomSeed(99);
    }

    void Prepare()
    {
        mCore.Init(kRate, static_cast<int>(kBlock));
        mCore.ClearState();
        mFirstBlock = true;
    }

    void Render(std::size_t samples, const std::function<float(std::size_t)>& source, float rightFill = 0.0f)
    {
        std::vector<float> in(kBlock);
        std::vector<float> outL(kBlock);
        std::vector<float> outR(kBlock, rightFill);
        for (std::size_t start = 0; start < samples; start += kBlock)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
                in[k] = source(mPosition + k);
            mCore.UpdateParameters(mControls, mFirstBlock);
            mFirstBlock = false;
            mCore.Process(mControls.mTempo, in.data(), in.data(), outL.data(), outR.data(), kBlock);
            mLeft.insert(mLeft.end(), outL.begin(), outL.end());
            mRight.insert(mRight.end(), outR.begin(), outR.end());
            mPosition += kBlock;
        }
    }

    PitchShiftDelayCore mCore;
    PitchShiftDelayControls mControls;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    std::size_t mPosition = 0;
    bool mFirstBlock = true;
};

std::size_t PeakIndex(const std::vector<float>& x)
{
    std::size_t best = 0;
    for (std::size_t k = 0; k < x.size(); ++k)
        if (std::abs(x[k]) > std::abs(x[best]))
            best = k;
    return best;
}

float Impulse(std::size_t k)
{
    return k == 0 ? 1.0f : 0.0f;
}

class PitchShiftDelayCoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }
};

TEST_F(PitchShiftDelayCoreTest, GrainFollowsThePitch)
{
    struct Case
    {
        float semitones;
        float lengthSeconds;
    };
    for (const Case& c : {Case{3.0f, 0.0308f}, Case{12.0f, 0.1201f}, Case{24.0f, 0.2405f}, Case{36.0f, 0.3608f}})
        EXPECT_NEAR(PitchShiftDelayCore::ComputeGrain(c.semitones).mLengthSeconds, c.lengthSeconds, 1e-4f)
            << c.semitones;

    const PitchShiftGrain up = PitchShiftDelayCore::ComputeGrain(12.0f);
    EXPECT_NEAR(up.mRateHz, 8.325f, 1e-3f);
    EXPECT_FLOAT_EQ(up.mCrossfadeWidth, 0.5f);
    EXPECT_NEAR(PitchShiftDelayCore::ComputeGrain(-12.0f).mRateHz, -4.163f, 1e-3f);
    EXPECT_NEAR(PitchShiftDelayCore::ComputeGrain(1.0f).mCrossfadeWidth, 0.4969f, 1e-4f);
    // The two pieces of the length meet.
    EXPECT_NEAR(PitchShiftDelayCore::ComputeGrain(2.63155f).mLengthSeconds,
                PitchShiftDelayCore::ComputeGrain(2.6316f).mLengthSeconds, 1e-5f);
}

TEST_F(PitchShiftDelayCoreTest, WindowsRampOverTheirWidth)
{
    const float b = 0.25f;
    EXPECT_NEAR(PitchShiftDelayCore::Window(0, b / 2.0f, b), 0.5f, 2e-3f);          // (1 - cos(pi/2)) / 2
    EXPECT_NEAR(PitchShiftDelayCore::Window(1, b / 2.0f, b), 0.70710678f, 2e-3f);   // sin(pi/4)
    EXPECT_FLOAT_EQ(PitchShiftDelayCore::Window(2, b / 2.0f, b), 0.5f);
    EXPECT_FLOAT_EQ(PitchShiftDelayCore::Window(2, 1.0f - b / 4.0f, b), 0.25f);    // the falling edge
    for (int kind = 0; kind < 3; ++kind)
    {
        EXPECT_EQ(PitchShiftDelayCore::Window(kind, 0.5f, b), 1.0f);
        EXPECT_NEAR(PitchShiftDelayCore::Window(kind, 0.0f, b), 0.0f, 1e-6f);
    }
}

TEST_F(PitchShiftDelayCoreTest, OctaveUpAndDownAreMeasuredOnTheOutput)
{
    struct Case
    {
        float semitones;
        double expectedHz;
    };
    for (const Case& c : {Case{12.0f, 880.0}, Case{-12.0f, 220.0}, Case{7.0f, 440.0 * std::pow(2.0, 7.0 / 12.0)}})
    {
        PitchRig rig;
        rig.mControls.mPitchShift = c.semitones;
        rig.Prepare();
        rig.Render(static_cast<std::size_t>(1.0 * kRate), [](std::size_t k) {
            return 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * static_cast<float>(k) / kRate);
        });
        constexpr std::size_t kWindow = 16384;
        const auto power = testing::PowerSpectrum(rig.mLeft.data() + rig.mLeft.size() - kWindow, kWindow,
                                                  testing::WindowKind::BlackmanHarris);
        // The crossfaded grains modulate the shifted tone at the grain rate, which blurs the peak.
        EXPECT_NEAR(testing::PeakFrequency(power, kRate), c.expectedHz, 0.02 * c.expectedHz) << c.semitones;
        const auto right = testing::PowerSpectrum(rig.mRight.data() + rig.mRight.size() - kWindow, kWindow,
                                                  testing::WindowKind::BlackmanHarris);
        EXPECT_NEAR(testing::PeakFrequency(right, kRate), c.expectedHz, 0.02 * c.expectedHz) << c.semitones;
        // Hardly anything is left at the input's pitch.
        const double input = testing::MeasureTone(rig.mLeft.data() + rig.mLeft.size() - 4800, 4800, 440.0, kRate).mAmplitude;
        EXPECT_LT(input, 0.05) << c.semitones;
    }
}

TEST_F(PitchShiftDelayCoreTest, UnshiftedVoiceIsAPlainDelayThroughTheCentreTap)
{
    PitchRig rig;
    rig.mControls.mDelayTimeMs = 100.0f;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(0.15 * kRate), Impulse);
    // Set delay + 0.0001 of a 30 ms grain + one sample.
    EXPECT_EQ(PeakIndex(rig.mLeft), 4801u);
    EXPECT_EQ(PeakIndex(rig.mRight), 4801u);
    EXPECT_LT(testing::Peak(rig.mLeft.data(), 4700), 1e-6);  // silent before the delay has elapsed
}

TEST_F(PitchShiftDelayCoreTest, DelayOffsetSplitsTheChannels)
{
    PitchRig rig;
    rig.mControls.mDelayTimeMs = 100.0f;
    rig.mControls.mDelayOffsetMs = 20.0f;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(0.15 * kRate), Impulse);
    EXPECT_NEAR(static_cast<double>(PeakIndex(rig.mLeft)) / kRate, 0.090, 1e-4);
    EXPECT_NEAR(static_cast<double>(PeakIndex(rig.mRight)) / kRate, 0.110, 1e-4);
}

TEST_F(PitchShiftDelayCoreTest, FeedbackRepeatsAtTheDelayTime)
{
    PitchRig rig;
    rig.mControls.mDelayTimeMs = 50.0f;
    rig.mControls.mFeedback = 0.5f;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(0.12 * kRate), Impulse);
    // The fractional centre tap spreads each repeat over two samples: compare the repeats' areas.
    const auto area = [&rig](std::size_t centre) {
        double sum = 0.0;
        for (std::size_t k = centre - 8; k <= centre + 8; ++k)
            sum += rig.mLeft[k];
        return sum;
    };
    const double first = area(2401);
    EXPECT_NEAR(first, 1.0, 0.03);
    EXPECT_NEAR(area(2 * 2401), 0.5 * first, 0.03);
}

TEST_F(PitchShiftDelayCoreTest, OneChannelLeavesTheRightOutputAlone)
{
    PitchRig rig;
    rig.mControls.mStereo = false;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(0.15 * kRate), Impulse, 7.0f);
    EXPECT_EQ(PeakIndex(rig.mLeft), 4801u);
    for (const float value : rig.mRight)
        ASSERT_EQ(value, 7.0f);
}

TEST_F(PitchShiftDelayCoreTest, SyncedDottedEightBarsIsLimitedToTheLongestDelay)
{
    PitchRig rig;
    rig.mControls.mMidiSync = true;
    rig.mControls.mRateSyncedType = 2;
    rig.mControls.mDelayTimeSynced = 8.0f;
    rig.mControls.mTempo = 120.0f;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(4.1 * kRate), Impulse);
    // 16 s -> 4 s -> x 1.5 = 6 s -> the longest delay, 4.02 s.
    EXPECT_NEAR(static_cast<double>(PeakIndex(rig.mLeft)) / kRate, 4.02, 1e-3);
}

} // namespace
} // namespace Norvane::dsp
