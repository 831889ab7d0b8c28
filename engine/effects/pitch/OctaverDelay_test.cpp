// Tests of the octaver effect module: what it writes to its voices for each mode and modulation,
// the shifted pitch and the octave repeats measured on its output, the dry/wet law, the reset on a
// mode change, and the octaver selected in an effect slot.
#include "engine/effects/pitch/OctaverDelay.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/effects/pitch/PitchTestSupport.h"
#include "engine/effects/section/FXVariant.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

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
constexpr uint32_t kOwn = OctaverDelay::kNumChildParams;

float Sine(float frequencyHz, std::size_t k)
{
    return 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * frequencyHz * static_cast<float>(k) / kRate);
}

class OctaverDelayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }

    OctaverDelayTest() : mOctaver("OctaverDelay"), mRunner(11, 2, kBlock)
    {
        // Wet only, a short delay, no offset or detune, filters wide open.
        SetOwn(OctaverDelay::kDryWet, 1.0f);
        SetOwn(OctaverDelay::kDelayTimeMs, 10.0f);
        SetOwn(OctaverDelay::kDelayOffset, 0.0f);
        SetOwn(OctaverDelay::kDetune, 0.0f);
        SetOwn(OctaverDelay::kHPFreq, 20.0f);
        SetOwn(OctaverDelay::kLPFreq, 20000.0f);
        mOctaver.GetVoice1().GetCore().SetRandomSeed(11u);
        mOctaver.GetVoice2().GetCore().SetRandomSeed(22u);
    }

    void SetOwn(uint32_t own, float plain) { mOctaver.SetPlainValue(kOwn + own, plain); }

    void Prepare()
    {
        mOctaver.Prepare(kRate, static_cast<int>(kBlock));
        mRunner.Context().mTempo = 120.0f;
        mOut.clear();
        mPosition = 0;
    }

    /// Renders `seconds` of the source on both audio inputs, appending to mOut.
    void Render(double seconds, const std::function<float(std::size_t)>& source)
    {
        const auto blocks = static_cast<std::size_t>(std::ceil(seconds * kRate / kBlock));
        mRunner.RunBlocks(mOctaver, blocks, {0, 1}, [&](uint32_t, std::size_t k) { return source(mPosition + k); },
                          mOut);
        mPosition += blocks * kBlock;
    }

    OctaverDelay mOctaver;
    testing::BlockRunner mRunner;
    std::vector<std::vector<float>> mOut;
    std::size_t mPosition = 0;
};

TEST_F(OctaverDelayTest, ModeSetsTheVoicesPitchesDetunesAndFeedback)
{
    struct Case
    {
        float mode;
        float pitch;
        float detune;
        float feedback;
        float pitch1;
        float pitch2;
        float feedback1;
    };
    const Case cases[] = {
        {1.0f, -24.0f, 0.0f, 0.5f, -24.0f, 36.0f, 0.0f},  // the voices' pitches add up to +12
        {2.0f, 24.0f, 50.0f, 0.5f, 24.0f, -36.0f, 0.0f},  // ... to -12
        {1.0f, 5.0f, -30.0f, 0.3f, 5.0f, 7.0f, 0.0f},
        {0.0f, 7.0f, 50.0f, 0.3f, 7.0f, 7.0f, 0.3f},      // one voice with its own feedback
    };
    for (const Case& c : cases)
    {
        SetOwn(OctaverDelay::kMode, c.mode);
        SetOwn(OctaverDelay::kPitchShift, c.pitch);
        SetOwn(OctaverDelay::kDetune, c.detune);
        SetOwn(OctaverDelay::kFeedback, c.feedback);
        Prepare();
        mRunner.Run(mOctaver);
        PitchShiftDelay& voice1 = mOctaver.GetVoice1();
        PitchShiftDelay& voice2 = mOctaver.GetVoice2();
        EXPECT_FLOAT_EQ(voice1.GetPlainValue(PitchShiftDelay::kPitchShift), c.pitch1) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(voice2.GetPlainValue(PitchShiftDelay::kPitchShift), c.pitch2) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(voice1.GetPlainValue(PitchShiftDelay::kDetune), c.detune) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(voice2.GetPlainValue(PitchShiftDelay::kDetune), -c.detune) << "mode " << c.mode;
        EXPECT_NEAR(voice1.GetPlainValue(PitchShiftDelay::kFeedback), c.feedback1, 1e-6f) << "mode " << c.mode;
        EXPECT_EQ(voice2.GetPlainValue(PitchShiftDelay::kFeedback), 0.0f) << "mode " << c.mode;
    }
}

TEST_F(OctaverDelayTest, ModulationInputsReachTheVoices)
{
    SetOwn(OctaverDelay::kMode, 1.0f);
    SetOwn(OctaverDelay::kPitchShift, 0.0f);  // normalised 0.5
    Prepare();
    mRunner.Run(mOctaver);
    for (PitchShiftDelay* voice : {&mOctaver.GetVoice1(), &mOctaver.GetVoice2()})
        for (uint32_t flag : {PitchShiftDelay::kModDelayConnected, PitchShiftDelay::kModOffsetConnected,
                              PitchShiftDelay::kModPitchShiftConnected})
            EXPECT_EQ(voice->GetPlainValue(flag), 0.0f);

    // Input 7 adds a quarter of the -24 .. 24 range to "PitchShift": +12 for voice 1, 0 for voice 2.
    mRunner.Connect(OctaverDelay::kModPitchShift, 0.25f);
    mRunner.Connect(OctaverDelay::kModDelayTime, 0.0f);
    mRunner.Connect(OctaverDelay::kModDelayOffset, 0.0f);
    mRunner.Run(mOctaver);
    EXPECT_FLOAT_EQ(mOctaver.GetVoice1().GetPlainValue(PitchShiftDelay::kPitchShift), 12.0f);
    EXPECT_FLOAT_EQ(mOctaver.GetVoice2().GetPlainValue(PitchShiftDelay::kPitchShift), 0.0f);
    for (PitchShiftDelay* voice : {&mOctaver.GetVoice1(), &mOctaver.GetVoice2()})
        for (uint32_t flag : {PitchShiftDelay::kModDelayConnected, PitchShiftDelay::kModOffsetConnected,
                              PitchShiftDelay::kModPitchShiftConnected})
            EXPECT_EQ(voice->GetPlainValue(flag), 1.0f);
}

TEST_F(OctaverDelayTest, ModeZeroShiftsTheInputByThePitch)
{
    SetOwn(OctaverDelay::kMode, 0.0f);
    SetOwn(OctaverDelay::kPitchShift, 12.0f);
    Prepare();
    Render(1.0, [](std::size_t k) { return Sine(440.0f, k); });
    for (uint32_t channel = 0; channel < 2; ++channel)
    {
        EXPECT_NEAR(PitchOfTail(mOut[channel], 880.0), 880.0, 8.8) << "channel " << channel;
        EXPECT_GT(PowerShareNear(mOut[channel], 880.0), 0.95) << "channel " << channel;
    }
}

TEST_F(OctaverDelayTest, RepeatsClimbInModeOneAndFallInModeTwo)
{
    // "PitchShift" 0 and feedback 0.5: voice 1 repeats the input unshifted; through voice 2 the
    // repeats gain an octave up (mode 1) or down (mode 2). Mode 0 only repeats the input.
    struct Case
    {
        float mode;
        double atInput;  // least share of the output power within a fifth of 440 Hz
        double up;       // least share near 880 Hz (0: below 1 %)
        double down;     // least share near 220 Hz (0: below 1 %)
    };
    for (const Case& c : {Case{0.0f, 0.95, 0.0, 0.0}, Case{1.0f, 0.5, 0.1, 0.0}, Case{2.0f, 0.5, 0.0, 0.1}})
    {
        SetOwn(OctaverDelay::kMode, c.mode);
        SetOwn(OctaverDelay::kPitchShift, 0.0f);
        SetOwn(OctaverDelay::kFeedback, 0.5f);
        Prepare();
        Render(1.5, [](std::size_t k) { return Sine(440.0f, k); });
        const double atInput = PowerShareNear(mOut[0], 440.0);
        const double up = PowerShareNear(mOut[0], 880.0);
        const double down = PowerShareNear(mOut[0], 220.0);
        EXPECT_GT(atInput, c.atInput) << "mode " << c.mode;
        if (c.up > 0.0)
            EXPECT_GT(up, c.up) << "mode " << c.mode;
        else
            EXPECT_LT(up, 0.01) << "mode " << c.mode;
        if (c.down > 0.0)
            EXPECT_GT(down, c.down) << "mode " << c.mode;
        else
            EXPECT_LT(down, 0.01) << "mode " << c.mode;
    }
}

TEST_F(OctaverDelayTest, DryWetZeroPassesTheInputUnchanged)
{
    SetOwn(OctaverDelay::kDryWet, 0.0f);
    SetOwn(OctaverDelay::kMode, 1.0f);
    SetOwn(OctaverDelay::kFeedback, 0.7f);
    Prepare();
    Render(0.2, [](std::size_t k) { return Sine(440.0f, k); });
    for (std::size_t k = 0; k < mOut[0].size(); ++k)
        ASSERT_EQ(mOut[0][k], Sine(440.0f, k)) << k;
}

TEST_F(OctaverDelayTest, ModeChangeSilencesTheRepeatsAtOnce)
{
    // Mode 0 with strong feedback keeps a 100 ms delay ringing after the input stops; switching the
    // mode clears the voices, so the wet output falls silent until a new input passes the delay.
    SetOwn(OctaverDelay::kMode, 0.0f);
    SetOwn(OctaverDelay::kPitchShift, 0.0f);
    SetOwn(OctaverDelay::kFeedback, 0.9f);
    SetOwn(OctaverDelay::kDelayTimeMs, 100.0f);
    Prepare();
    Render(0.3, [](std::size_t k) { return k < 2400 ? Sine(440.0f, k) : 0.0f; });
    const std::size_t ringing = mOut[0].size();
    Render(0.1, [](std::size_t) { return 0.0f; });
    EXPECT_GT(testing::Peak(mOut[0].data() + ringing, mOut[0].size() - ringing), 0.05);

    SetOwn(OctaverDelay::kMode, 1.0f);
    const std::size_t switched = mOut[0].size();
    Render(0.2, [](std::size_t) { return 0.0f; });
    EXPECT_EQ(mOctaver.GetMode(), 1);
    EXPECT_LT(testing::Peak(mOut[0].data() + switched, mOut[0].size() - switched), 1e-6);
}

TEST_F(OctaverDelayTest, OctaverSelectedInAnEffectSlotShiftsItsInput)
{
    using Norvane::Processor::FXVariant;
    FXVariant slot("FX1");
    const uint32_t own = FXVariant::FirstId(FXVariant::kOctaver) + OctaverDelay::kNumChildParams;
    slot.SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kOctaver);
    slot.SetPlainValue(FXVariant::OwnId(FXVariant::kDryWet), 1.0f);  // linked to the octaver's "DryWet"
    slot.SetPlainValue(own + OctaverDelay::kMode, 0.0f);
    slot.SetPlainValue(own + OctaverDelay::kPitchShift, 12.0f);
    slot.SetPlainValue(own + OctaverDelay::kDetune, 0.0f);
    slot.SetPlainValue(own + OctaverDelay::kDelayTimeMs, 10.0f);
    slot.SetPlainValue(own + OctaverDelay::kLPFreq, 20000.0f);
    slot.Prepare(kRate, static_cast<int>(kBlock));

    testing::BlockRunner runner(FXVariant::kNumInputs, 2, kBlock);
    runner.Context().mTempo = 120.0f;
    std::vector<std::vector<float>> out;
    runner.RunBlocks(slot, static_cast<std::size_t>(1.0 * kRate / kBlock), {0, 1},
                     [](uint32_t, std::size_t k) { return Sine(440.0f, k); }, out);
    for (uint32_t channel = 0; channel < 2; ++channel)
    {
        EXPECT_NEAR(PitchOfTail(out[channel], 880.0), 880.0, 8.8) << "channel " << channel;
        EXPECT_GT(PowerShareNear(out[channel], 880.0), 0.95) << "channel " << channel;
    }
}

} // namespace
} // namespace Norvane::dsp
