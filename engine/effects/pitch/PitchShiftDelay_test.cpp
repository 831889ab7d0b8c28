// Tests of the pitch-shift delay voice module: pitch measured on its output, the plain delay of an
// unshifted voice, synced delays at the host tempo, and the one-channel mode's right output.
#include "engine/effects/pitch/PitchShiftDelay.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/effects/pitch/PitchTestSupport.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::PitchOfTail;
using testing::PowerShareNear;

constexpr uint32_t kBlock = 64;
constexpr float kRate = 48000.0f;

float Sine(float frequencyHz, std::size_t k)
{
    return 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * frequencyHz * static_cast<float>(k) / kRate);
}

class PitchShiftDelayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }

    PitchShiftDelayTest() : mVoice("PitchShiftDelay1"), mRunner(2, 2, kBlock)
    {
        // A short delay without feedback, offset or detune, filters wide open.
        mVoice.SetPlainValue(PitchShiftDelay::kDelayTimeMs, 10.0f);
        mVoice.SetPlainValue(PitchShiftDelay::kDelayOffset, 0.0f);
        mVoice.SetPlainValue(PitchShiftDelay::kDetune, 0.0f);
        mVoice.SetPlainValue(PitchShiftDelay::kHPFreq, 20.0f);
        mVoice.SetPlainValue(PitchShiftDelay::kLPFreq, 20000.0f);
        mVoice.GetCore().SetRandomSeed(24680u);
    }

    void Render(double seconds, const std::function<float(uint32_t, std::size_t)>& source, float tempo = 120.0f)
    {
        mVoice.Prepare(kRate, static_cast<int>(kBlock));
        mRunner.Context().mTempo = tempo;
        mOut.clear();
        mRunner.RunBlocks(mVoice, static_cast<std::size_t>(std::ceil(seconds * kRate / kBlock)), {0, 1}, source,
                          mOut);
    }

    PitchShiftDelay mVoice;
    testing::BlockRunner mRunner;
    std::vector<std::vector<float>> mOut;
};

TEST_F(PitchShiftDelayTest, ShiftedPitchIsMeasuredOnBothOutputs)
{
    struct Case
    {
        float semitones;
        double expectedHz;
    };
    for (const Case& c : {Case{12.0f, 880.0}, Case{-12.0f, 220.0}, Case{7.0f, 440.0 * std::exp2(7.0 / 12.0)}})
    {
        mVoice.SetPlainValue(PitchShiftDelay::kPitchShift, c.semitones);
        Render(1.0, [](uint32_t, std::size_t k) { return Sine(440.0f, k); });
        for (uint32_t channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR(PitchOfTail(mOut[channel], c.expectedHz), c.expectedHz, 0.01 * c.expectedHz)
                << c.semitones << " semitones, channel " << channel;
            EXPECT_GT(PowerShareNear(mOut[channel], c.expectedHz), 0.95) << c.semitones << " semitones";
        }
    }
}

TEST_F(PitchShiftDelayTest, UnshiftedVoiceIsAPlainDelay)
{
    // No shift: the centre tap adds 0.0001 of a grain (0.14 samples) and one sample to the delay.
    mVoice.SetPlainValue(PitchShiftDelay::kPitchShift, 0.0f);
    mVoice.SetPlainValue(PitchShiftDelay::kDelayTimeMs, 100.0f);
    Render(0.15, [](uint32_t, std::size_t k) { return k == 0 ? 1.0f : 0.0f; });
    for (uint32_t c = 0; c < 2; ++c)
    {
        std::size_t peak = 0;
        for (std::size_t k = 0; k < mOut[c].size(); ++k)
            if (std::abs(mOut[c][k]) > std::abs(mOut[c][peak]))
                peak = k;
        EXPECT_EQ(peak, 4801u) << "channel " << c;
        EXPECT_GT(std::abs(mOut[c][peak]), 0.5f);
    }
}

TEST_F(PitchShiftDelayTest, SyncedDelayFollowsTheHostTempo)
{
    struct Case
    {
        float type;  // "RateSyncedType": 0 straight, 1 triplet, 2 dotted
        float tempo;
        double seconds;
    };
    mVoice.SetPlainValue(PitchShiftDelay::kPitchShift, 0.0f);
    mVoice.SetPlainValue(PitchShiftDelay::kMidiSync, 1.0f);
    mVoice.SetPlainValue(PitchShiftDelay::kDelayTimeSynced, 3.0f);  // a quarter note
    for (const Case& c : {Case{0.0f, 120.0f, 0.5}, Case{0.0f, 150.0f, 0.4}, Case{2.0f, 120.0f, 0.75}})
    {
        mVoice.SetPlainValue(PitchShiftDelay::kRateSyncedType, c.type);
        Render(c.seconds + 0.05, [](uint32_t, std::size_t k) { return k == 0 ? 1.0f : 0.0f; }, c.tempo);
        std::size_t peak = 0;
        for (std::size_t k = 0; k < mOut[0].size(); ++k)
            if (std::abs(mOut[0][k]) > std::abs(mOut[0][peak]))
                peak = k;
        EXPECT_NEAR(static_cast<double>(peak) / kRate, c.seconds, 0.0001) << "type " << c.type << " tempo " << c.tempo;
    }
}

TEST_F(PitchShiftDelayTest, OneChannelModeRepeatsTheLeftOutputOnTheRight)
{
    mVoice.SetPlainValue(PitchShiftDelay::kStereo, 0.0f);
    mVoice.SetPlainValue(PitchShiftDelay::kPitchShift, 12.0f);
    std::fill(mRunner.Out(1), mRunner.Out(1) + kBlock, 123.0f);
    // Different signals on the two inputs: only the left one is processed.
    Render(0.5, [](uint32_t input, std::size_t k) { return Sine(input == 0 ? 440.0f : 1000.0f, k); });
    EXPECT_EQ(mOut[0], mOut[1]);
    EXPECT_NEAR(PitchOfTail(mOut[1], 880.0), 880.0, 4.4);
}

} // namespace
} // namespace Norvane::dsp
