#include "engine/voices/modslots/VoiceModulator.h"

#include "engine/dsp/testsupport/BlockRunner.h"

#include <gtest/gtest.h>

#include <vector>

namespace Norvane::engine {
namespace {

using Modulator = VoiceModulator<8, 8>;
constexpr uint32_t kBlock = 16;
constexpr float kUnwritten = -7.0f;

class ValuesListener : public VoiceModulatorListener
{
public:
    void ResendVoiceModulatorValues(uint32_t slot) override { mCalls.push_back(slot); }
    std::vector<uint32_t> mCalls;
};

// Inverse of one xorshift32 step, to build a state whose next draw is a chosen number.
uint32_t UndoXorshift(uint32_t y)
{
    const auto undoLeft = [](uint32_t v, int shift) {
        uint32_t x = v;
        for (int i = 0; i < 32 / shift + 1; ++i)
            x = v ^ (x << shift);
        return x;
    };
    const auto undoRight = [](uint32_t v, int shift) {
        uint32_t x = v;
        for (int i = 0; i < 32 / shift + 1; ++i)
            x = v ^ (x >> shift);
        return x;
    };
    return undoLeft(undoRight(undoLeft(y, 5), 17), 13);
}

class VoiceModulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mModulator.SetListener(&mListener, 1);
        mModulator.Prepare(44100.0f, static_cast<int>(kBlock));
        ClearOutputs();
    }
    void ClearOutputs()
    {
        for (uint32_t v = 0; v < 8; ++v)
            mRunner.Out(v)[0] = kUnwritten;
    }
    std::vector<uint32_t> Assign(const std::vector<std::pair<uint32_t, uint8_t>>& notes)
    {
        std::vector<uint32_t> values;
        for (const auto& [voice, note] : notes)
        {
            mModulator.AssignValue(voice, note);
            values.push_back(mModulator.GetValueOfVoice(voice));
        }
        return values;
    }

    Modulator mModulator{"VoiceModulator"};
    ValuesListener mListener;
    dsp::testing::BlockRunner mRunner{1, 8, kBlock};
};

TEST_F(VoiceModulatorTest, ConstructedParameters)
{
    EXPECT_EQ(mModulator.GetNumParams(), 14u);
    EXPECT_EQ(mModulator.GetPlainValue(Modulator::kValuesNb), 8.0f);
    EXPECT_EQ(mModulator.GetNormalizedValue(Modulator::kValuesNb), 1.0f);
    EXPECT_EQ(mModulator.GetPlainValue(Modulator::kPolyphony), 8.0f);
    EXPECT_EQ(mModulator.GetPlainValue(Modulator::kScale), 1.0f);
    // Stepped parameters counted from 1 map normalised 0 to 1.
    mModulator.SetNormalizedValue(Modulator::kValuesNb, 0.0f);
    EXPECT_EQ(mModulator.GetPlainValue(Modulator::kValuesNb), 1.0f);
    char text[64];
    dsp::ParamNameBuffer buffer(text, sizeof text);
    mModulator.GetParameterName(Modulator::kValue + 7, buffer);
    EXPECT_EQ(buffer.View(), "VoiceModulator_Value8");
}

TEST_F(VoiceModulatorTest, RoundRobinIgnoresTheVoice)
{
    mModulator.SetPlainValue(Modulator::kValuesNb, 3.0f);
    EXPECT_EQ(Assign({{5, 60}, {2, 60}, {7, 61}, {0, 62}, {5, 63}}), (std::vector<uint32_t>{0, 1, 2, 0, 1}));
}

TEST_F(VoiceModulatorTest, ByNoteReusesTheNoteOrTheOldestValue)
{
    mModulator.SetPlainValue(Modulator::kValuesNb, 2.0f);
    mModulator.SetPlainValue(Modulator::kAssignMode, Modulator::kByNote);
    EXPECT_EQ(Assign({{0, 60}, {1, 62}, {2, 60}, {3, 64}}), (std::vector<uint32_t>{0, 1, 0, 1}));
    EXPECT_EQ(mModulator.GetAssignMode(), Modulator::kByNote);
}

TEST_F(VoiceModulatorTest, RandomNeverYieldsTheValueCount)
{
    mModulator.SetPlainValue(Modulator::kValuesNb, 3.0f);
    mModulator.SetPlainValue(Modulator::kAssignMode, Modulator::kRandom);
    mModulator.SetRandomSeed(UndoXorshift(0xFFFFFFFFu));
    mModulator.AssignValue(4, 60);
    EXPECT_EQ(mModulator.GetValueOfVoice(4), 2u);
    for (int k = 0; k < 200; ++k)
    {
        mModulator.AssignValue(4, 60);
        ASSERT_LT(mModulator.GetValueOfVoice(4), 3u);
    }
}

TEST_F(VoiceModulatorTest, OutputsTheAssignedValuesBelowPolyphony)
{
    for (uint32_t i = 0; i < 8; ++i)
        mModulator.SetPlainValue(Modulator::kValue + i, 0.1f * static_cast<float>(i + 1));
    mModulator.SetPlainValue(Modulator::kValuesNb, 3.0f);
    mModulator.SetPlainValue(Modulator::kPolyphony, 4.0f);
    Assign({{0, 60}, {1, 61}, {2, 62}, {3, 63}, {6, 64}});
    mRunner.Run(mModulator);
    const float expected[4] = {0.1f, 0.2f, 0.3f, 0.1f};
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_FLOAT_EQ(mRunner.Out(v)[0], expected[v]) << v;
    for (uint32_t v = 4; v < 8; ++v)
        EXPECT_EQ(mRunner.Out(v)[0], kUnwritten) << v;

    // Nothing changed: nothing is written.
    ClearOutputs();
    mRunner.Run(mModulator);
    EXPECT_EQ(mRunner.Out(0)[0], kUnwritten);

    mModulator.SetPlainValue(Modulator::kBipolar, 1.0f);
    mModulator.SetPlainValue(Modulator::kScale, 0.5f);
    mRunner.Run(mModulator);
    EXPECT_FLOAT_EQ(mRunner.Out(1)[0], (2.0f * 0.2f - 1.0f) * 0.5f);

    // A connected "Scale" input makes it run every block.
    ClearOutputs();
    mRunner.Connect(0, 0.5f);
    mRunner.Run(mModulator);
    EXPECT_FLOAT_EQ(mRunner.Out(1)[0], (2.0f * 0.2f - 1.0f) * 1.0f);
}

TEST_F(VoiceModulatorTest, RandomizeDrawsNewValuesAndTellsTheListener)
{
    mModulator.SetPlainValue(Modulator::kRandomize, 1.0f);
    mRunner.Run(mModulator); // the first block never randomizes
    EXPECT_TRUE(mListener.mCalls.empty());
    EXPECT_EQ(mModulator.GetPlainValue(Modulator::kValue), 0.0f);

    mModulator.SetPlainValue(Modulator::kRandomize, 0.0f);
    mRunner.Run(mModulator);
    mModulator.SetPlainValue(Modulator::kRandomize, 1.0f);
    mRunner.Run(mModulator);
    ASSERT_EQ(mListener.mCalls, (std::vector<uint32_t>{1}));
    int distinct = 0;
    for (uint32_t i = 0; i < 8; ++i)
    {
        const float value = mModulator.GetPlainValue(Modulator::kValue + i);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
        distinct += value != mModulator.GetPlainValue(Modulator::kValue + (i + 1) % 8);
    }
    EXPECT_GT(distinct, 6);
}

TEST_F(VoiceModulatorTest, ChangingTheModeResetsTheAssignment)
{
    mModulator.SetPlainValue(Modulator::kValuesNb, 4.0f);
    Assign({{0, 60}, {1, 61}});
    mRunner.Run(mModulator);
    mModulator.SetPlainValue(Modulator::kAssignMode, Modulator::kByNote);
    mModulator.SetPlainValue(Modulator::kAssignMode, Modulator::kRoundRobin);
    // The flag is raised: the next assignment starts the cycle again.
    EXPECT_EQ(Assign({{5, 70}, {6, 71}}), (std::vector<uint32_t>{0, 1}));
    mRunner.Run(mModulator);
    EXPECT_EQ(Assign({{7, 72}}), (std::vector<uint32_t>{2}));
    // Out-of-range voices are ignored.
    mModulator.AssignValue(8, 60);
    mModulator.KeepValue(200, 60);
    EXPECT_EQ(Assign({{3, 73}}), (std::vector<uint32_t>{3}));
}

} // namespace
} // namespace Norvane::engine
