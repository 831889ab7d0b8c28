#include "engine/effects/tape/TapeEchoCore.h"

#include "engine/dsp/testsupport/Fft.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/effects/tape/TapeHeadLoss.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;

/// Runs the core block by block as its module does: UpdateParameters (jumping in the first
/// block), then Process.
class TapeEchoRig
{
public:
    TapeEchoRig()
    {
        mControls.mDryWet = 1.0f;  // wet only
        mControls.mInputVolumeDb = 0.0f;
        mControls.mLPFreq = 20000.0f;
        mControls.mHPFreq = 20.0f;
        mControls.mTempo = 120.0f;
    }

    void Prepare()
    {
        mCore.SetRandomSeed(123456789u);
        mCore.Init(kRate, static_cast<int>(kBlock));
        mCore.ClearState(true);
        mFirstBlock = true;
    }

    /// Renders `samples` samples of source (both channels, or left/right); appends to the outputs.
    void Render(std::size_t samples, const std::function<float(std::size_t)>& left,
                const std::function<float(std::size_t)>& right = nullptr)
    {
        std::vector<float> inL(kBlock);
        std::vector<float> inR(kBlock);
        std::vector<float> outL(kBlock);
        std::vector<float> outR(kBlock);
        for (std::size_t start = 0; start < samples; start += kBlock)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                inL[k] = left(mPosition + k);
                inR[k] = right ? right(mPosition + k) : inL[k];
            }
            mCore.UpdateParameters(mControls, mFirstBlock);
            mFirstBlock = false;
            mPeak = mCore.Process(mControls, inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
            mLeft.insert(mLeft.end(), outL.begin(), outL.end());
            mRight.insert(mRight.end(), outR.begin(), outR.end());
            mPosition += kBlock;
        }
    }

    TapeEchoCore mCore;
    TapeEchoControls mControls;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    std::size_t mPosition = 0;
    float mPeak = 0.0f;
    bool mFirstBlock = true;
};

float Impulse(std::size_t k)
{
    return k == 0 ? 0.5f : 0.0f;
}

std::size_t PeakIndex(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    to = std::min(to, x.size());
    std::size_t best = from;
    for (std::size_t k = from; k < to; ++k)
        if (std::abs(x[k]) > std::abs(x[best]))
            best = k;
    return best;
}

double FrequencyAt(const std::vector<float>& x, std::size_t centre)
{
    constexpr std::size_t kWindow = 4096;
    const auto power = testing::PowerSpectrum(x.data() + centre - kWindow / 2, kWindow, testing::WindowKind::Hann);
    return testing::PeakFrequency(power, kRate);
}

class TapeEchoCoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }
};

TEST_F(TapeEchoCoreTest, HeadLossTablesFollowTheirKnots)
{
    const HeadLossSettings at60 = LookUpHeadLoss(60.0f);
    EXPECT_FLOAT_EQ(at60.mFrequency1, 16000.0f);
    EXPECT_FLOAT_EQ(at60.mQuality2, 0.49f);
    const HeadLossSettings at71 = LookUpHeadLoss(71.0f);
    EXPECT_FLOAT_EQ(at71.mFrequency2, 12800.0f);
    // Between knots: 66 ms lies 5/10 of the way from 61 to 71 ms.
    EXPECT_NEAR(LookUpHeadLoss(66.0f).mFrequency2, (15790.654f + 12800.0f) / 2.0f, 0.01f);
    // Between entries: 117.5 ms is half-way between 117 and 118 on the 110..124 line.
    const float f117 = 16000.0f + (15619.048f - 16000.0f) * 7.0f / 14.0f;
    const float f118 = 16000.0f + (15619.048f - 16000.0f) * 8.0f / 14.0f;
    EXPECT_NEAR(LookUpHeadLoss(117.5f).mFrequency1, (f117 + f118) / 2.0f, 0.01f);
    // Clamped beyond the ends.
    EXPECT_FLOAT_EQ(LookUpHeadLoss(1000.0f).mFrequency2, 5000.0f);
    EXPECT_FLOAT_EQ(LookUpHeadLoss(1000.0f).mQuality1, 0.75f);
    EXPECT_FLOAT_EQ(LookUpHeadLoss(10.0f).mFrequency2, 16100.0f);
}

TEST_F(TapeEchoCoreTest, DelayTimeAndFineGiveTheMeasuredEcho)
{
    TapeEchoRig rig;
    rig.mControls.mDelayTimeMs = 1000.0f;
    rig.mControls.mDelayTimeFineMs = 50.0f;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(1.2 * kRate), Impulse);
    const double echoSeconds = static_cast<double>(PeakIndex(rig.mLeft, 1000)) / kRate;
    EXPECT_NEAR(echoSeconds, 1.05, 0.0015);
    EXPECT_NEAR(static_cast<double>(PeakIndex(rig.mRight, 1000)) / kRate, 1.05, 0.0015);
    // Before the echo the wet output is silent.
    EXPECT_LT(testing::Peak(rig.mLeft.data(), static_cast<std::size_t>(1.0 * kRate)), 1e-6);
}

TEST_F(TapeEchoCoreTest, DottedEightBarsAt120BpmIsClampedToFourSeconds)
{
    TapeEchoRig rig;
    rig.mControls.mDelayTimeType = 3;
    rig.mControls.mDelayTimeSynced = 8.0f;
    rig.mControls.mDelayTimeFineMs = 0.0f;
    rig.mControls.mTempo = 120.0f;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(4.1 * kRate), Impulse);
    EXPECT_NEAR(static_cast<double>(PeakIndex(rig.mLeft, 1000)) / kRate, 4.0, 0.0015);
}

TEST_F(TapeEchoCoreTest, SyncedSecondsClampBeforeTheTripletOrDottedFactor)
{
    TapeEchoRig rig;
    rig.Prepare();
    rig.mControls.mDelayTimeType = 3;
    rig.mControls.mTempo = 120.0f;
    rig.mCore.UpdateParameters(rig.mControls, true);
    EXPECT_FLOAT_EQ(rig.mCore.SyncedDelaySeconds(8.0f), 6.0f);    // 16 s -> 4 s -> x 1.5
    EXPECT_FLOAT_EQ(rig.mCore.SyncedDelaySeconds(0.25f), 0.75f);  // a dotted quarter
    rig.mControls.mDelayTimeType = 2;
    rig.mCore.UpdateParameters(rig.mControls, true);
    EXPECT_NEAR(rig.mCore.SyncedDelaySeconds(0.25f), 1.0f / 3.0f, 1e-6f);
    rig.mControls.mTempo = 0.0f;
    rig.mControls.mDelayTimeType = 1;
    rig.mCore.UpdateParameters(rig.mControls, true);
    EXPECT_FLOAT_EQ(rig.mCore.SyncedDelaySeconds(0.25f), 4.0f);  // infinite before the clamp
}

TEST_F(TapeEchoCoreTest, StereoWidthOneMakesTheRightEchoTwentyPercentLater)
{
    TapeEchoRig rig;
    rig.mControls.mDelayTimeMs = 500.0f;
    rig.mControls.mDelayTimeFineMs = 0.0f;
    rig.mControls.mStereoWidth = 1.0f;
    rig.mControls.mStereoWidthModulated = 1.0f;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(0.7 * kRate), Impulse);
    EXPECT_NEAR(static_cast<double>(PeakIndex(rig.mLeft, 1000)) / kRate, 0.5, 0.0015);
    EXPECT_NEAR(static_cast<double>(PeakIndex(rig.mRight, 1000)) / kRate, 0.6, 0.0015);
}

// The read speed is 1 - d'(t): while the delay glides the pitch of a steady tone bends, and the
// bend decays with the smoother's law. Two measurements of the bend give the glide time.
double MeasuredGlideSeconds(float fromMs, float toMs, double* initialBendHz)
{
    TapeEchoRig rig;
    rig.mControls.mDelayTimeMs = fromMs;
    rig.mControls.mDelayTimeFineMs = 0.0f;
    rig.Prepare();
    const auto tone = [](std::size_t k) { return 0.1f * std::sin(2.0f * std::numbers::pi_v<float> * 1000.0f * k / kRate); };
    const std::size_t change = static_cast<std::size_t>(0.8 * kRate);
    rig.Render(change, tone);
    rig.mControls.mDelayTimeMs = toMs;
    rig.Render(static_cast<std::size_t>(0.8 * kRate), tone);
    const double t1 = 0.2;
    const double t2 = 0.6;
    const double bend1 = FrequencyAt(rig.mLeft, change + static_cast<std::size_t>(t1 * kRate)) - 1000.0;
    const double bend2 = FrequencyAt(rig.mLeft, change + static_cast<std::size_t>(t2 * kRate)) - 1000.0;
    if (initialBendHz != nullptr)
        *initialBendHz = bend1 * std::exp(5.0 * t1 / (5.0 * (t2 - t1) / std::log(bend1 / bend2)));
    return 5.0 * (t2 - t1) / std::log(bend1 / bend2);
}

TEST_F(TapeEchoCoreTest, LongerDelayGlidesOverTwoSecondsAndBendsDown)
{
    double initialBend = 0.0;
    EXPECT_NEAR(MeasuredGlideSeconds(500.0f, 540.0f, &initialBend), 2.0, 0.15);
    // d'(0) = 40 ms x 5 / 2 s = 0.1: 10 % flat at the start.
    EXPECT_NEAR(initialBend, -100.0, 10.0);
}

TEST_F(TapeEchoCoreTest, ShorterDelayGlidesOverOneSecondAndBendsUp)
{
    double initialBend = 0.0;
    EXPECT_NEAR(MeasuredGlideSeconds(540.0f, 500.0f, &initialBend), 1.0, 0.08);
    EXPECT_NEAR(initialBend, 200.0, 20.0);
}

TEST_F(TapeEchoCoreTest, DryWetEndsAndMiddle)
{
    const auto noise = [](std::size_t k) { return static_cast<float>((k * 7919) % 201) / 1000.0f - 0.1f; };
    for (const float dryWet : {0.0f, 0.5f, 1.0f})
    {
        TapeEchoRig rig;
        rig.mControls.mDryWet = dryWet;
        rig.mControls.mDelayTimeMs = 100.0f;
        rig.mControls.mDelayTimeFineMs = 0.0f;
        rig.Prepare();
        // Before the first echo (the head bump spreads it from about 95 ms on).
        rig.Render(static_cast<std::size_t>(0.05 * kRate), noise);
        for (std::size_t k = 0; k < rig.mLeft.size(); ++k)
        {
            const float expected = dryWet < 1.0f ? noise(k) : 0.0f;
            ASSERT_EQ(rig.mLeft[k], expected) << "DryWet " << dryWet << " sample " << k;
        }
    }
}

TEST_F(TapeEchoCoreTest, OutputMayShareTheInputBuffers)
{
    TapeEchoRig reference;
    reference.mControls.mDryWet = 0.5f;
    reference.mControls.mDelayTimeMs = 60.0f;
    reference.mControls.mIntensity = 0.5f;
    reference.Prepare();
    const auto tone = [](std::size_t k) { return 0.2f * std::sin(0.05f * static_cast<float>(k)); };
    reference.Render(4096, tone);

    TapeEchoCore core;
    core.SetRandomSeed(123456789u);
    core.Init(kRate, kBlock);
    core.ClearState(true);
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    for (std::size_t start = 0; start < 4096; start += kBlock)
    {
        for (uint32_t k = 0; k < kBlock; ++k)
            left[k] = right[k] = tone(start + k);
        core.UpdateParameters(reference.mControls, start == 0);
        core.Process(reference.mControls, left.data(), right.data(), left.data(), right.data(), kBlock);
        for (uint32_t k = 0; k < kBlock; ++k)
            ASSERT_EQ(left[k], reference.mLeft[start + k]) << start + k;
    }
}

TEST_F(TapeEchoCoreTest, PingPongSendsTheLeftPlaybackToTheRight)
{
    TapeEchoRig rig;
    rig.mControls.mDelayType = 1;
    rig.mControls.mStereoWidthPP = 1.0f;
    rig.mControls.mDelayTimeMs = 200.0f;
    rig.mControls.mDelayTimeFineMs = 0.0f;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(0.5 * kRate), Impulse, [](std::size_t) { return 0.0f; });
    // First repeat on the left at 200 ms, then on the right 200 ms later.
    const std::size_t firstRepeat = static_cast<std::size_t>(0.2 * kRate);
    EXPECT_NEAR(static_cast<double>(PeakIndex(rig.mLeft, 1000, firstRepeat + 2000)) / kRate, 0.2, 0.0015);
    const double rightAtFirst = testing::Peak(rig.mRight.data() + firstRepeat - 2000, 4000);
    EXPECT_LT(rightAtFirst, 0.05 * testing::Peak(rig.mLeft.data() + firstRepeat - 2000, 4000));
    EXPECT_NEAR(static_cast<double>(PeakIndex(rig.mRight, firstRepeat + 2000)) / kRate, 0.4, 0.003);
}

TEST_F(TapeEchoCoreTest, PingPongWidthZeroGivesTwoIdenticalOutputs)
{
    TapeEchoRig rig;
    rig.mControls.mDelayType = 1;
    rig.mControls.mStereoWidthPP = 0.0f;
    rig.mControls.mDelayTimeMs = 100.0f;
    rig.mControls.mIntensity = 0.6f;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(0.5 * kRate), Impulse, [](std::size_t) { return 0.0f; });
    EXPECT_GT(testing::Peak(rig.mLeft.data(), rig.mLeft.size()), 1e-3);
    for (std::size_t k = 0; k < rig.mLeft.size(); ++k)
        ASSERT_EQ(rig.mLeft[k], rig.mRight[k]) << k;
}

TEST_F(TapeEchoCoreTest, HighestIntensitySelfOscillatesBoundedAndNoneDecays)
{
    TapeEchoRig oscillating;
    oscillating.mControls.mIntensity = 1.2f;
    oscillating.mControls.mDelayTimeMs = 100.0f;
    oscillating.Prepare();
    oscillating.Render(static_cast<std::size_t>(4.0 * kRate), Impulse);
    const std::size_t lastSecond = static_cast<std::size_t>(3.0 * kRate);
    const double late = testing::Rms(oscillating.mLeft.data() + lastSecond, static_cast<std::size_t>(kRate));
    EXPECT_GT(late, 1e-3);
    EXPECT_LT(testing::Peak(oscillating.mLeft.data(), oscillating.mLeft.size()), 1.0);

    TapeEchoRig decaying;
    decaying.mControls.mIntensity = 0.5f;
    decaying.mControls.mDelayTimeMs = 100.0f;
    decaying.Prepare();
    decaying.Render(static_cast<std::size_t>(4.0 * kRate), Impulse);
    EXPECT_LT(testing::Rms(decaying.mLeft.data() + lastSecond, static_cast<std::size_t>(kRate)), 1e-6);
}

TEST_F(TapeEchoCoreTest, PeakMeterLightsForALoudTapeOnly)
{
    TapeEchoRig loud;
    loud.mControls.mDelayTimeMs = 100.0f;
    loud.Prepare();
    loud.Render(4096, [](std::size_t k) { return 0.5f * std::sin(0.1f * static_cast<float>(k)); });
    EXPECT_EQ(loud.mPeak, 1.0f);

    TapeEchoRig quiet;
    quiet.mControls.mDelayTimeMs = 100.0f;
    quiet.Prepare();
    quiet.Render(4096, [](std::size_t k) { return 0.01f * std::sin(0.1f * static_cast<float>(k)); });
    EXPECT_EQ(quiet.mPeak, 0.0f);
}

TEST_F(TapeEchoCoreTest, ClearStateSilencesTheTape)
{
    TapeEchoRig rig;
    rig.mControls.mDelayTimeMs = 50.0f;
    rig.mControls.mIntensity = 0.8f;
    rig.Prepare();
    rig.Render(static_cast<std::size_t>(0.2 * kRate), [](std::size_t k) { return k < 2000 ? 0.3f : 0.0f; });
    rig.mCore.ClearState(false);
    rig.mLeft.clear();
    rig.Render(static_cast<std::size_t>(0.2 * kRate), [](std::size_t) { return 0.0f; });
    EXPECT_LT(testing::Peak(rig.mLeft.data(), rig.mLeft.size()), 1e-6);
}

} // namespace
} // namespace Norvane::dsp
