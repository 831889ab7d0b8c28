#include "engine/voices/modslots/Sequencer.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Norvane::engine {
namespace {

constexpr uint32_t kBlock = 44;
constexpr float kRate = 44100.0f;

class CountingListener : public SequencerListener
{
public:
    void ResendStepValues(uint32_t slot) override
    {
        ++mStepCalls;
        mSlot = slot;
    }
    void ResendRandomValues(uint32_t slot) override
    {
        ++mRandomCalls;
        mSlot = slot;
    }
    int mStepCalls = 0;
    int mRandomCalls = 0;
    uint32_t mSlot = 99;
};

class SequencerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildEngineTables());
        mSequencer = std::make_unique<Sequencer>("Sequencer");
        mSequencer->SetListener(&mListener, 2);
        mSequencer->SetRandomSeed(12345);
        mSequencer->Prepare(kRate, static_cast<int>(kBlock));
        SetOwn(Sequencer::kScale, 1.0f);
    }

    static uint32_t Own(uint32_t own) { return Sequencer::kNumChildParams + own; }
    void SetOwn(uint32_t own, float plain) { mSequencer->SetPlainValue(Own(own), plain); }
    float GetOwn(uint32_t own) { return mSequencer->GetOwnParam(own).GetPlain(); }
    bool Run() { return mRunner.Run(*mSequencer); }
    float Output() { return mRunner.Out(0)[0]; }

    /// The step chosen at each of the first `count` step starts (free clock at `hz`).
    std::vector<uint32_t> PlayedSteps(std::size_t count, float hz = 50.0f)
    {
        mSequencer->SetPlainValue(dsp::IGenerator::kRateUnSynced, hz);
        std::vector<uint32_t> steps;
        for (int block = 0; block < 100000 && steps.size() < count; ++block)
        {
            Run();
            if (mSequencer->GetStepClock().StartedCycle())
                steps.push_back(static_cast<uint32_t>(GetOwn(Sequencer::kOutCurrentStep)));
        }
        return steps;
    }

    CountingListener mListener;
    std::unique_ptr<Sequencer> mSequencer;
    dsp::testing::BlockRunner mRunner{2, 1, kBlock};
};

TEST_F(SequencerTest, HasSeventyThreeNamedParameters)
{
    EXPECT_EQ(Sequencer::kNumParams, 73u);
    const std::vector<std::pair<uint32_t, std::string>> names = {
        {0, "Sequencer_Mode"},
        {10, "Sequencer_GateIn"},
        {14, "Sequencer_BarCounterPhaseHelper_Mode"},
        {28, "Sequencer_Length"},
        {29, "Sequencer_OutCurrentStep"},
        {35, "Sequencer_RegenMode"},
        {41, "Sequencer_Step1_Val"},
        {56, "Sequencer_Step16_Val"},
        {57, "Sequencer_Step1_RandomVal"},
        {72, "Sequencer_Step16_RandomVal"},
    };
    for (const auto& [index, name] : names)
    {
        char text[256];
        dsp::ParamNameBuffer buffer(text, sizeof text);
        mSequencer->GetParameterName(index, buffer);
        EXPECT_EQ(buffer.View(), name) << index;
    }
    EXPECT_EQ(GetOwn(Sequencer::kRegenMode), 2.0f);
    EXPECT_EQ(GetOwn(Sequencer::kLength), 1.0f);
}

TEST_F(SequencerTest, LoopModesPlayTheirOrder)
{
    struct Case
    {
        int loopMode;
        std::vector<uint32_t> expected;
    };
    const std::vector<Case> cases = {
        {Sequencer::kForward, {0, 1, 2, 3, 0, 1, 2, 3}},
        {Sequencer::kBackward, {3, 2, 1, 0, 3, 2, 1, 0}},
        {Sequencer::kPingPong, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SetUp();
        SetOwn(Sequencer::kLength, 4.0f);
        SetOwn(Sequencer::kLoopMode, static_cast<float>(c.loopMode));
        EXPECT_EQ(PlayedSteps(c.expected.size()), c.expected) << "loop mode " << c.loopMode;
    }
}

TEST_F(SequencerTest, PingPongOutputFollowsTheStepValues)
{
    SetOwn(Sequencer::kLength, 4.0f);
    SetOwn(Sequencer::kLoopMode, Sequencer::kPingPong);
    for (uint32_t i = 0; i < 4; ++i)
        SetOwn(Sequencer::kStepVal + i, 0.1f * static_cast<float>(i + 1));
    mSequencer->SetPlainValue(dsp::IGenerator::kRateUnSynced, 50.0f);
    std::vector<float> values;
    for (int block = 0; block < 10000 && values.size() < 12; ++block)
    {
        Run();
        if (mSequencer->GetStepClock().StartedCycle())
            values.push_back(Output());
    }
    const std::vector<float> expected = {0.1f, 0.2f, 0.3f, 0.4f, 0.4f, 0.3f, 0.2f, 0.1f, 0.1f, 0.2f, 0.3f, 0.4f};
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_FLOAT_EQ(values[k], expected[k]) << k;
}

TEST_F(SequencerTest, SyncedStepLengths)
{
    // "RateSyncedType" 2: straight lengths from {1, 1/2, 1/4, ...} whole notes; 3: their triplets.
    struct Case
    {
        float rateType;
        float rateIndex;
        double seconds; // at 120 beats per minute
    };
    const std::vector<Case> cases = {{2.0f, 2.0f, 0.5}, {2.0f, 0.0f, 2.0}, {3.0f, 2.0f, 0.5 * 2.0 / 3.0}};
    for (const Case& c : cases)
    {
        SetUp();
        mRunner.Context().mTempo = 120.0f;
        SetOwn(Sequencer::kLength, 16.0f);
        mSequencer->SetPlainValue(dsp::IGenerator::kRateSyncedType, c.rateType);
        mSequencer->SetPlainValue(dsp::IGenerator::kRateSynced, c.rateIndex);
        std::vector<int> starts;
        for (int block = 0; block < 8000 && starts.size() < 4; ++block)
        {
            Run();
            if (mSequencer->GetStepClock().StartedCycle())
                starts.push_back(block);
        }
        ASSERT_EQ(starts.size(), 4u) << c.rateType << " " << c.rateIndex;
        const double blocks = c.seconds * kRate / kBlock;
        EXPECT_NEAR(starts[3] - starts[1], 2.0 * blocks, 2.0) << c.rateType << " " << c.rateIndex;
    }
}

TEST_F(SequencerTest, RandomOrderStaysWithinTheLength)
{
    SetOwn(Sequencer::kLength, 5.0f);
    SetOwn(Sequencer::kLoopMode, Sequencer::kRandom);
    const std::vector<uint32_t> steps = PlayedSteps(200, 200.0f);
    ASSERT_EQ(steps.size(), 200u);
    std::vector<int> seen(5, 0);
    for (uint32_t step : steps)
    {
        ASSERT_LT(step, 5u);
        ++seen[step];
    }
    for (int count : seen)
        EXPECT_GT(count, 10);
}

TEST_F(SequencerTest, EditingAStepClearsItsOffset)
{
    Run();
    SetOwn(Sequencer::kRandomAmount, 1.0f);
    SetOwn(Sequencer::kRegenerate, 1.0f);
    Run();
    for (uint32_t i = 0; i < Sequencer::kNumSteps; ++i)
        ASSERT_NE(GetOwn(Sequencer::kStepRandomVal + i), 0.0f) << i;
    const float untouched = GetOwn(Sequencer::kStepRandomVal + 3);

    SetOwn(Sequencer::kStepVal + 2, 0.6f);
    Run();
    EXPECT_EQ(GetOwn(Sequencer::kStepRandomVal + 2), 0.0f);
    EXPECT_EQ(mSequencer->GetRawRandom(2), 0.0f);
    EXPECT_EQ(GetOwn(Sequencer::kStepRandomVal + 3), untouched);
    EXPECT_FLOAT_EQ(mSequencer->GetStepValue(2), 0.6f);
}

TEST_F(SequencerTest, OffsetsAreScaledAppliedAndReset)
{
    Run();
    SetOwn(Sequencer::kRandomAmount, 1.0f);
    SetOwn(Sequencer::kRegenerate, 1.0f);
    Run();
    const float raw = mSequencer->GetRawRandom(5);
    EXPECT_GE(raw, -1.0f);
    EXPECT_LT(raw, 1.0f);

    SetOwn(Sequencer::kRandomAmount, 0.5f);
    Run();
    EXPECT_FLOAT_EQ(GetOwn(Sequencer::kStepRandomVal + 5), 0.5f * raw);

    SetOwn(Sequencer::kStepVal + 5, 0.5f);
    Run(); // the edit clears step 6's offset; give it a known one through the amount again
    SetOwn(Sequencer::kRegenerate, 0.0f);
    Run();
    SetOwn(Sequencer::kRegenerate, 1.0f);
    Run();
    const float expected = std::clamp(0.5f + GetOwn(Sequencer::kStepRandomVal + 5), 0.0f, 1.0f);
    const int stepCalls = mListener.mStepCalls;
    SetOwn(Sequencer::kApplyRandom, 1.0f);
    Run();
    EXPECT_FLOAT_EQ(GetOwn(Sequencer::kStepVal + 5), expected);
    EXPECT_EQ(GetOwn(Sequencer::kStepRandomVal + 5), 0.0f);
    EXPECT_EQ(mListener.mStepCalls, stepCalls + 1);

    SetOwn(Sequencer::kRegenerate, 0.0f);
    Run();
    SetOwn(Sequencer::kRegenerate, 1.0f);
    Run();
    SetOwn(Sequencer::kResetRandom, 1.0f);
    Run();
    for (uint32_t i = 0; i < Sequencer::kNumSteps; ++i)
    {
        EXPECT_EQ(GetOwn(Sequencer::kStepRandomVal + i), 0.0f);
        EXPECT_EQ(mSequencer->GetRawRandom(i), 0.0f);
    }
    EXPECT_EQ(mListener.mSlot, 2u);
}

TEST_F(SequencerTest, ShiftLeftRotatesTheFirstLengthStepsAndAllRawNumbers)
{
    Run();
    SetOwn(Sequencer::kRandomAmount, 1.0f);
    SetOwn(Sequencer::kRegenerate, 1.0f);
    Run();
    SetOwn(Sequencer::kLength, 4.0f);
    for (uint32_t i = 0; i < Sequencer::kNumSteps; ++i)
        SetOwn(Sequencer::kStepVal + i, 0.05f * static_cast<float>(i));
    Run(); // the edits cleared steps' offsets and raw numbers; draw again
    SetOwn(Sequencer::kRegenerate, 0.0f);
    Run();
    SetOwn(Sequencer::kRegenerate, 1.0f);
    Run();

    std::vector<float> values, offsets, raw;
    for (uint32_t i = 0; i < Sequencer::kNumSteps; ++i)
    {
        values.push_back(GetOwn(Sequencer::kStepVal + i));
        offsets.push_back(GetOwn(Sequencer::kStepRandomVal + i));
        raw.push_back(mSequencer->GetRawRandom(i));
    }
    SetOwn(Sequencer::kShiftLeft, 1.0f);
    Run();
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(GetOwn(Sequencer::kStepVal + i), values[(i + 1) % 4]) << i;
        EXPECT_EQ(GetOwn(Sequencer::kStepRandomVal + i), offsets[(i + 1) % 4]) << i;
    }
    for (uint32_t i = 4; i < Sequencer::kNumSteps; ++i)
        EXPECT_EQ(GetOwn(Sequencer::kStepVal + i), values[i]) << i;
    for (uint32_t i = 0; i < Sequencer::kNumSteps; ++i)
        EXPECT_EQ(mSequencer->GetRawRandom(i), raw[(i + 1) % Sequencer::kNumSteps]) << i;

    SetOwn(Sequencer::kShiftRight, 1.0f);
    Run();
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(GetOwn(Sequencer::kStepVal + i), values[i]) << i;
    for (uint32_t i = 0; i < Sequencer::kNumSteps; ++i)
        EXPECT_EQ(mSequencer->GetRawRandom(i), raw[i]) << i;
}

TEST_F(SequencerTest, RegenModeThreeRegeneratesEveryFourBars)
{
    SetOwn(Sequencer::kRandomAmount, 1.0f);
    SetOwn(Sequencer::kRegenMode, 3.0f);
    mRunner.Context().mTempo = 240.0f; // one bar per second
    const int blocksPerBar = static_cast<int>(std::lround(kRate / kBlock));

    std::vector<int> barStarts;
    std::vector<int> regenerations;
    std::vector<float> previous(Sequencer::kNumSteps, -2.0f);
    for (int block = 0; block < 9 * blocksPerBar + 10; ++block)
    {
        const int before = mListener.mRandomCalls;
        Run();
        if (mSequencer->GetBarCounter().StartedCycle())
        {
            barStarts.push_back(block);
            if (mListener.mRandomCalls > before)
                regenerations.push_back(mSequencer->GetBarCount());
        }
        bool changed = false;
        for (uint32_t i = 0; i < Sequencer::kNumSteps; ++i)
        {
            changed = changed || GetOwn(Sequencer::kStepRandomVal + i) != previous[i];
            previous[i] = GetOwn(Sequencer::kStepRandomVal + i);
        }
        if (changed && block > 0)
        {
            EXPECT_EQ(mSequencer->GetBarCount() % 4, 0) << "offsets changed in bar " << mSequencer->GetBarCount();
        }
    }
    ASSERT_GE(barStarts.size(), 9u);
    EXPECT_EQ(barStarts[0], 0);
    EXPECT_NEAR(barStarts[4] - barStarts[0], 4 * blocksPerBar, 2);
    EXPECT_EQ(regenerations, (std::vector<int>{0, 4, 8}));
    // The bars are counted from the reset: the first bar regenerates again.
    mSequencer->ResetModule(false);
    EXPECT_EQ(mSequencer->GetBarCount(), -1);
}

TEST_F(SequencerTest, SmoothGlidesFromThePrecedingStep)
{
    SetOwn(Sequencer::kLength, 2.0f);
    SetOwn(Sequencer::kStepVal + 0, 0.2f);
    SetOwn(Sequencer::kStepVal + 1, 0.8f);
    SetOwn(Sequencer::kSmooth, 1.0f);
    mSequencer->SetPlainValue(dsp::IGenerator::kRateUnSynced, 5.0f);
    int checked = 0;
    for (int block = 0; block < 2000; ++block)
    {
        Run();
        const float p = mSequencer->GetStepClock().GetPhase();
        const uint32_t step = mSequencer->GetCurrentStep();
        const float from = step == 0 ? 0.8f : 0.2f;
        const float to = step == 0 ? 0.2f : 0.8f;
        const float w = (1.0f - std::cos(3.14159265f * p)) * 0.5f;
        ASSERT_NEAR(Output(), from + (to - from) * w, 2e-3f) << "block " << block << " phase " << p;
        ++checked;
    }
    EXPECT_EQ(checked, 2000);

    SetOwn(Sequencer::kSmooth, 0.0f);
    for (int block = 0; block < 500; ++block)
    {
        Run();
        ASSERT_FLOAT_EQ(Output(), mSequencer->GetCurrentStep() == 0 ? 0.2f : 0.8f);
    }
}

TEST_F(SequencerTest, BipolarAndScale)
{
    SetOwn(Sequencer::kStepVal, 0.5f);
    SetOwn(Sequencer::kBipolar, 1.0f);
    Run();
    EXPECT_FLOAT_EQ(Output(), 0.0f);

    SetOwn(Sequencer::kStepVal, 0.75f);
    SetOwn(Sequencer::kScale, 0.5f);
    Run();
    EXPECT_FLOAT_EQ(Output(), 0.25f);

    // "Scale" follows its modulation input in the normalised domain.
    mRunner.Connect(Sequencer::kScaleInput, 0.25f);
    Run();
    EXPECT_FLOAT_EQ(Output(), 0.375f);
}

} // namespace
} // namespace Norvane::engine
