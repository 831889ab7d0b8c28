#include "engine/voices/Glider.h"

#include <gtest/gtest.h>

#include <vector>

namespace Norvane::engine {
namespace {

using TestGlider = Glider<8, dsp::SmootherSRL>;

constexpr float kRate = 48000.0f;
constexpr int kBlock = 48;  // 1000 blocks per second

/// A glider set up as the product sets it up: on, "Time" over 0..3.5 s, "Speed" 0.
struct GliderFixture : ::testing::Test
{
    TestGlider glider{"Portamento"};
    dsp::ProcessContext context;

    void SetUp() override
    {
        glider.ConfigureParam(TestGlider::kTime, 2, 0.0f, 3.5f, 2.7f, 0.5f, false);
        glider.SetNormalizedValue(TestGlider::kOn, 1.0f);
        glider.SetPlainValue(TestGlider::kSpeed, 0.0f);
        glider.SetPlainValue(TestGlider::kTime, 1.0f);
        glider.Prepare(kRate, kBlock);
        context.mNumSamples = kBlock;
        Block();
    }
    void Block() { dsp::RunModule(glider, context); }
    /// Blocks until the voice reaches target (at most limit).
    int BlocksUntil(uint64_t voice, float target, int limit = 10000)
    {
        for (int blocks = 1; blocks <= limit; ++blocks)
        {
            Block();
            if (glider.GetVoicePitch(voice) == target)
                return blocks;
        }
        return -1;
    }
};

TEST_F(GliderFixture, FirstNoteAfterResetDoesNotGlide)
{
    glider.NoteOn(0, 60.0f, nullptr, 0);
    EXPECT_EQ(glider.GetVoicePitch(0), 60.0f);
    glider.NoteOn(3, 67.0f, nullptr, 0);
    EXPECT_EQ(glider.GetVoicePitch(3), 60.0f) << "the second note glides from the first";
    glider.ResetModule(true);
    glider.NoteOn(3, 48.0f, nullptr, 0);
    EXPECT_EQ(glider.GetVoicePitch(3), 48.0f);
}

TEST_F(GliderFixture, ConstantTimeGlidesTakeTheGlideTimeWhateverTheInterval)
{
    glider.NoteOn(0, 60.0f, nullptr, 0);
    glider.NoteOn(0, 62.0f, nullptr, 0);
    const int small = BlocksUntil(0, 62.0f);
    glider.NoteOn(0, 86.0f, nullptr, 0);
    const int large = BlocksUntil(0, 86.0f);
    EXPECT_NEAR(small, 1000, 2);
    EXPECT_NEAR(large, 1000, 2);
}

TEST_F(GliderFixture, ConstantRateMovesTwelveSemitonesPerGlideTime)
{
    glider.SetPlainValue(TestGlider::kSpeed, 1.0f);
    Block();
    glider.NoteOn(0, 60.0f, nullptr, 0);
    glider.NoteOn(0, 84.0f, nullptr, 0);
    EXPECT_NEAR(BlocksUntil(0, 84.0f), 2000, 2);
    glider.NoteOn(0, 86.0f, nullptr, 0);
    EXPECT_NEAR(BlocksUntil(0, 86.0f), 167, 2);
}

TEST_F(GliderFixture, QuantizedGlideReportsWholeSemitonesUntilItArrives)
{
    glider.SetPlainValue(TestGlider::kQuantize, 1.0f);
    glider.NoteOn(0, 60.0f, nullptr, 0);
    glider.NoteOn(0, 62.5f, nullptr, 0);
    std::vector<float> reported{glider.GetVoicePitch(0)};
    for (int k = 0; k < 1100; ++k)
    {
        Block();
        const float pitch = glider.GetVoicePitch(0);
        if (pitch != reported.back())
            reported.push_back(pitch);
    }
    EXPECT_EQ(reported, (std::vector<float>{60.0f, 61.0f, 62.0f, 62.5f}));

    // Falling glides round up.
    glider.NoteOn(0, 60.0f, nullptr, 0);
    Block();
    EXPECT_EQ(glider.GetVoicePitch(0), 63.0f);
}

TEST_F(GliderFixture, OffReportsTheNoteAtOnceAndLeavesThePitchesAlone)
{
    glider.NoteOn(0, 60.0f, nullptr, 0);
    glider.NoteOn(0, 72.0f, nullptr, 0);
    glider.SetNormalizedValue(TestGlider::kOn, 0.0f);
    EXPECT_EQ(glider.GetVoicePitch(0), 72.0f);
    for (int k = 0; k < 10; ++k)
        Block();
    glider.SetNormalizedValue(TestGlider::kOn, 1.0f);
    EXPECT_EQ(glider.GetVoicePitch(0), 60.0f) << "no step was taken while off";
}

class ShiftedTuning : public TuningClient
{
public:
    explicit ShiftedTuning(float shift) : mShift(shift) {}
    float GetRetuningSemitones(uint8_t, uint8_t) const noexcept override { return mShift; }
    float mShift;
};

TEST_F(GliderFixture, TargetIncludesTheRetuningWithinTheMidiRange)
{
    const ShiftedTuning up(0.3f);
    glider.NoteOn(0, 60.0f, &up, 2);
    EXPECT_FLOAT_EQ(glider.GetVoicePitch(0), 60.3f);
    EXPECT_EQ(glider.GetVoiceNote(0), 2 * 256 + 60);

    glider.ResetModule(true);
    const ShiftedTuning farUp(5.0f);
    glider.NoteOn(1, 126.0f, &farUp, 0);
    EXPECT_EQ(glider.GetVoicePitch(1), 127.0f);
    glider.ResetModule(true);
    const ShiftedTuning farDown(-3.0f);
    glider.NoteOn(1, 1.0f, &farDown, 0);
    EXPECT_EQ(glider.GetVoicePitch(1), 0.0f);
}

TEST_F(GliderFixture, RetuneFollowsTheClientsCurrentTuningOfTheVoicesNote)
{
    ShiftedTuning tuning(0.25f);
    glider.NoteOn(3, 64.0f, &tuning, 5);
    ASSERT_EQ(BlocksUntil(3, 64.25f), 1) << "the first note does not glide";

    // The tuning moves while the note sounds: the voice glides to the new pitch of the same note.
    tuning.mShift = -0.5f;
    glider.Retune(3, tuning);
    Block();
    const float between = glider.GetVoicePitch(3);
    EXPECT_LT(between, 64.25f);
    EXPECT_GT(between, 63.5f);
    EXPECT_GT(BlocksUntil(3, 63.5f), 0);
    EXPECT_EQ(glider.GetVoiceNote(3), 5 * 256 + 64);

    // With the glide off the new tuning applies at once; the MIDI range still bounds it.
    glider.SetNormalizedValue(TestGlider::kOn, 0.0f);
    tuning.mShift = 80.0f;
    glider.Retune(3, tuning);
    EXPECT_EQ(glider.GetVoicePitch(3), 127.0f);
    glider.Retune(8, tuning);  // beyond the voices: nothing
}

TEST_F(GliderFixture, NewVoiceStartsWhereTheNewestVoiceIsOrFromItsTarget)
{
    glider.NoteOn(0, 60.0f, nullptr, 0);
    glider.NoteOn(0, 72.0f, nullptr, 0);
    for (int k = 0; k < 500; ++k)
        Block();
    const float halfway = glider.GetVoicePitch(0);
    EXPECT_NEAR(halfway, 66.0f, 0.05f);
    glider.NoteOn(1, 64.0f, nullptr, 0);
    EXPECT_EQ(glider.GetVoicePitch(1), halfway);

    glider.SetNormalizedValue(TestGlider::kStartFromLastTarget, 1.0f);
    glider.NoteOn(2, 50.0f, nullptr, 0);
    EXPECT_EQ(glider.GetVoicePitch(2), 64.0f) << "from voice 1's target, though it has not arrived";
}

TEST_F(GliderFixture, VoicesBeyondTheEightAreRefused)
{
    glider.NoteOn(8, 60.0f, nullptr, 0);
    glider.NoteOn(1000, 61.0f, nullptr, 0);
    EXPECT_EQ(glider.GetVoicePitch(8), -1.0f);
    glider.NoteOn(0, 64.0f, nullptr, 0);
    EXPECT_EQ(glider.GetVoicePitch(0), 60.0f) << "the refused note still set the first start pitch";
}

TEST_F(GliderFixture, ParametersAreNamedUnderTheModuleName)
{
    const char* expected[] = {"Portamento_On", "Portamento_Time", "Portamento_Speed", "Portamento_Quantize",
                              "Portamento_Continuous_Tuning", "Portamento_StartFromLastTarget"};
    for (uint32_t k = 0; k < TestGlider::kNumParams; ++k)
    {
        char text[256];
        dsp::ParamNameBuffer buffer(text, sizeof text);
        glider.GetParameterName(k, buffer);
        EXPECT_EQ(buffer.View(), expected[k]);
    }
    EXPECT_TRUE(glider.IsContinuousTuning());
    EXPECT_EQ(glider.GetNormalizedValue(TestGlider::kContinuousTuning), 1.0f);
}

} // namespace
} // namespace Norvane::engine
