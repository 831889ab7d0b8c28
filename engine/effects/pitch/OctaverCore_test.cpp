#include "engine/effects/pitch/OctaverCore.h"

#include "engine/dsp/testsupport/Fft.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/effects/pitch/PitchShiftDelayCore.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;

TEST(OctaverCoreTest, VoicePitchesAddUpToAnOctaveInModesOneAndTwo)
{
    struct Case
    {
        int32_t mode;
        float pitch;
        float voice2;
    };
    const Case cases[] = {{0, 5.0f, 5.0f}, {1, -24.0f, 36.0f}, {2, 24.0f, -36.0f}, {1, 0.0f, 12.0f}, {2, 0.0f, -12.0f}};
    for (const Case& c : cases)
    {
        const OctaverVoicePlan plan = OctaverCore::PlanVoices(c.mode, c.pitch, 0.0f, 0.3f);
        EXPECT_EQ(plan.mPitch1, c.pitch);
        EXPECT_EQ(plan.mPitch2, c.voice2) << "mode " << c.mode << " pitch " << c.pitch;
        EXPECT_EQ(plan.mFeedback1, c.mode == 0 ? 0.3f : 0.0f);
    }
    const OctaverVoicePlan detuned = OctaverCore::PlanVoices(1, 0.0f, 50.0f, 0.0f);
    EXPECT_EQ(detuned.mDetune1, 50.0f);
    EXPECT_EQ(detuned.mDetune2, -50.0f);
}

/// The octaver's block with two pitch-shift voices, as its owner runs it.
class OctaverRig
{
public:
    explicit OctaverRig(int32_t mode, float pitch, float feedback, float dryWet)
        : mMode(mode), mFeedback(feedback), mDryWet(dryWet)
    {
        const OctaverVoicePlan plan = OctaverCore::PlanVoices(mode, pitch, 0.0f, feedback);
        for (PitchShiftDelayControls* voice : {&mVoice1, &mVoice2})
        {
            voice->mDelayTimeMs = 50.0f;
            voice->mDetuneCents = 0.0f;
            voice->mDelayOffsetMs = 0.0f;
            voice->mLPFreq = 20000.0f;
            voice->mHPFreq = 20.0f;
        }
        mVoice1.mPitchShift = plan.mPitch1;
        mVoice2.mPitchShift = plan.mPitch2;
        mVoice1.mFeedback = plan.mFeedback1;
        mVoice2.mFeedback = 0.0f;
        for (PitchShiftDelayCore* core : {&mCore1, &mCore2})
        {
            core->SetRandomSeed(5);
            core->Init(kRate, kBlock);
            core->ClearState();
        }
        mOctaver.Init(kRate, kBlock);
        mOctaver.ClearState();
    }

    void Render(std::size_t samples, float (*source)(std::size_t))
    {
        std::vector<float> in(kBlock);
        std::vector<float> outL(kBlock);
        std::vector<float> outR(kBlock);
        for (std::size_t start = 0; start < samples; start += kBlock, mFirst = false)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
                in[k] = source(start + k);
            mCore1.UpdateParameters(mVoice1, mFirst);
            mCore2.UpdateParameters(mVoice2, mFirst);
            mOctaver.UpdateGains(mMode, mDryWet, mFeedback, mFirst);
            mOctaver.FeedVoice1(in.data(), in.data(), kBlock);
            mCore1.Process(120.0f, mOctaver.Voice1In(0), mOctaver.Voice1In(1), mOctaver.Voice1Out(0),
                           mOctaver.Voice1Out(1), kBlock);
            if (mMode == OctaverCore::kModeSingle)
            {
                mOctaver.SilenceVoice2();
            }
            else
            {
                mOctaver.FeedVoice2(kBlock);
                mCore2.Process(120.0f, mOctaver.Voice2In(0), mOctaver.Voice2In(1), mOctaver.Voice2Out(0),
                               mOctaver.Voice2Out(1), kBlock);
            }
            mOctaver.Mix(in.data(), in.data(), outL.data(), outR.data(), kBlock);
            mLeft.insert(mLeft.end(), outL.begin(), outL.end());
        }
    }

    int32_t mMode;
    float mFeedback;
    float mDryWet;
    bool mFirst = true;
    PitchShiftDelayControls mVoice1;
    PitchShiftDelayControls mVoice2;
    PitchShiftDelayCore mCore1;
    PitchShiftDelayCore mCore2;
    OctaverCore mOctaver;
    std::vector<float> mLeft;
};

float Tone(std::size_t k)
{
    return 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * static_cast<float>(k) / kRate);
}

class OctaverCoreRenderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }
};

TEST_F(OctaverCoreRenderTest, DryWetZeroPassesTheInputUnchanged)
{
    OctaverRig rig(1, 0.0f, 0.5f, 0.0f);
    rig.Render(8192, Tone);
    for (std::size_t k = 0; k < rig.mLeft.size(); ++k)
        ASSERT_EQ(rig.mLeft[k], Tone(k)) << k;
}

/// RMS-like level of the band f +- 30 Hz of a power spectrum of n samples.
double BandLevel(const std::vector<double>& power, double frequencyHz)
{
    const double binHz = kRate / (2.0 * static_cast<double>(power.size() - 1));
    double sum = 0.0;
    for (std::size_t k = static_cast<std::size_t>((frequencyHz - 30.0) / binHz);
         k <= static_cast<std::size_t>((frequencyHz + 30.0) / binHz); ++k)
        sum += power[k];
    return std::sqrt(sum);
}

TEST_F(OctaverCoreRenderTest, ModeOneClimbsAnOctavePerRoundTrip)
{
    // Wet only: voice 1 unshifted, voice 2 an octave up at half level, voice 1 again an octave up
    // at a quarter, and so on; nothing goes down.
    OctaverRig rig(1, 0.0f, 0.5f, 1.0f);
    rig.Render(static_cast<std::size_t>(1.5 * kRate), Tone);
    constexpr std::size_t kWindow = 32768;
    const auto power = testing::PowerSpectrum(rig.mLeft.data() + rig.mLeft.size() - kWindow, kWindow,
                                              testing::WindowKind::BlackmanHarris);
    const double level440 = BandLevel(power, 440.0);
    EXPECT_GT(BandLevel(power, 880.0), 0.2 * level440);
    EXPECT_GT(BandLevel(power, 1760.0), 0.03 * level440);
    EXPECT_GT(BandLevel(power, 880.0), BandLevel(power, 1760.0));
    EXPECT_LT(BandLevel(power, 220.0), 0.01 * level440);
}

TEST_F(OctaverCoreRenderTest, ModeTwoFallsAnOctavePerRoundTrip)
{
    OctaverRig rig(2, 0.0f, 0.5f, 1.0f);
    rig.Render(static_cast<std::size_t>(1.5 * kRate), Tone);
    constexpr std::size_t kWindow = 32768;
    const auto power = testing::PowerSpectrum(rig.mLeft.data() + rig.mLeft.size() - kWindow, kWindow,
                                              testing::WindowKind::BlackmanHarris);
    const double level440 = BandLevel(power, 440.0);
    EXPECT_GT(BandLevel(power, 220.0), 0.2 * level440);
    EXPECT_LT(BandLevel(power, 880.0), 0.01 * level440);
}

TEST_F(OctaverCoreRenderTest, ModeTwoWithoutFeedbackPlaysOnlyVoiceOne)
{
    OctaverRig rig(2, 0.0f, 0.0f, 1.0f);
    rig.Render(static_cast<std::size_t>(1.0 * kRate), Tone);
    constexpr std::size_t kWindow = 32768;
    const float* tail = rig.mLeft.data() + rig.mLeft.size() - kWindow;
    EXPECT_NEAR(testing::MeasureTone(tail, kWindow, 440.0, kRate).mAmplitude, 0.5, 0.05);
    EXPECT_LT(testing::MeasureTone(tail, kWindow, 220.0, kRate).mAmplitude, 1e-3);
}

} // namespace
} // namespace Norvane::dsp
