#include "engine/tolvan/generators/TolvanEnv.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/generators/GeneratorTestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace Norvane::Processor {
namespace {

using dsp::testing::BlockDriver;

class TolvanEnvTest : public ::testing::Test
{
protected:
    static constexpr float kSampleRate = 48000.0f;
    static constexpr uint32_t kBlock = 64;

    void SetUp() override
    {
        mEnv = std::make_unique<TolvanEnv>("Env1");
        mEnv->Prepare(kSampleRate, kBlock);
        mEnv->SetPlainValue(TolvanEnv::kSustain, 0.5f);
    }

    void NoteOn() { mEnv->SetNormalizedValue(TolvanEnv::kTolvanGateIn, 1.0f); }
    void NoteOff() { mEnv->SetNormalizedValue(TolvanEnv::kTolvanGateIn, 0.0f); }
    std::vector<float> Run(uint32_t blocks) { return mDriver.Collect(*mEnv, blocks); }

    std::unique_ptr<TolvanEnv> mEnv;
    BlockDriver mDriver{7, 1, kBlock};
};

TEST_F(TolvanEnvTest, DefaultsOfTheModule)
{
    EXPECT_FLOAT_EQ(mEnv->GetPlainValue(TolvanEnv::kAttack), 0.0038f);
    EXPECT_FLOAT_EQ(mEnv->GetPlainValue(TolvanEnv::kDecay), 0.00696f);
    EXPECT_FLOAT_EQ(mEnv->GetPlainValue(TolvanEnv::kAttackCurve), -1.5f);
    EXPECT_FLOAT_EQ(mEnv->GetPlainValue(TolvanEnv::kDecayCurve), -8.2f);
    EXPECT_EQ(mEnv->GetPlainValue(TolvanEnv::kReleaseLink), 1.0f);
    EXPECT_EQ(mEnv->GetPlainValue(TolvanEnv::kHardRetrig), 0.0f);
    mEnv->SetNormalizedValue(TolvanEnv::kAttack, 1.0f);
    EXPECT_FLOAT_EQ(mEnv->GetPlainValue(TolvanEnv::kAttack), 5.0f);
}

TEST_F(TolvanEnvTest, ReleaseStartsNineBlocksAfterNoteOff)
{
    NoteOn();
    Run(100);
    ASSERT_EQ(mEnv->GetStage(), TolvanEnv::kSustainStage);
    NoteOff();
    int releaseBlock = -1;
    for (int b = 0; b < 20 && releaseBlock < 0; ++b)
    {
        Run(1);
        if (mEnv->GetStage() == TolvanEnv::kReleaseStage)
            releaseBlock = b;
    }
    EXPECT_EQ(releaseBlock, static_cast<int>(TolvanEnv::kReleaseDelayBlocks));
}

TEST_F(TolvanEnvTest, NoteOnWithinTheReleaseDelayRetriggersWithoutRelease)
{
    NoteOn();
    Run(100);
    NoteOff();
    Run(5);
    NoteOn();
    for (int b = 0; b < 30; ++b)
    {
        Run(1);
        ASSERT_NE(mEnv->GetStage(), TolvanEnv::kReleaseStage) << b;
        if (b == 0)
        {
            EXPECT_EQ(mEnv->GetStage(), TolvanEnv::kAttackStage);
        }
    }
    EXPECT_EQ(mEnv->GetStage(), TolvanEnv::kSustainStage);
}

// With full drift the envelope peaks at 0.85, sustains at 0.82 × the level and a sustain of 0.5 sags
// by 1/30 per second.
TEST_F(TolvanEnvTest, DriftLowersPeakAndSustainAndSags)
{
    mEnv->SetNormalizedValue(TolvanEnv::kDrift, 1.0f);
    mEnv->SetNormalizedValue(TolvanEnv::kDriftDispAmount, 1.0f);
    NoteOn();
    const std::vector<float> start = Run(20);
    EXPECT_NEAR(*std::max_element(start.begin(), start.end()), 0.85f, 2e-3);
    EXPECT_EQ(mEnv->GetStage(), TolvanEnv::kSustainStage);
    const float entered = start.back();
    const double secondsIn = mEnv->GetSustainSamples() / kSampleRate;
    EXPECT_NEAR(entered, 0.82 * 0.5 - secondsIn / 30.0, 1e-4);
    const std::vector<float> later = Run(750); // one more second
    EXPECT_NEAR(later.back(), entered - 1.0f / 30.0f, 1e-4);
}

TEST_F(TolvanEnvTest, WithoutDriftPeaksAtOne)
{
    NoteOn();
    const std::vector<float> start = Run(20);
    EXPECT_NEAR(*std::max_element(start.begin(), start.end()), 1.0f, 2e-3);
    EXPECT_NEAR(start.back(), 0.5f, 1e-4);
}

TEST_F(TolvanEnvTest, ReleaseFallsToIdle)
{
    mEnv->SetPlainValue(TolvanEnv::kDecay, 0.1f);
    NoteOn();
    Run(200);
    NoteOff();
    const std::vector<float> out = Run(9 + 80); // 0.1 s release = 75 blocks
    EXPECT_EQ(mEnv->GetStage(), TolvanEnv::kIdle);
    EXPECT_NEAR(out[9 * kBlock], 0.5f, 1e-3); // the release starts from the sustain level
    for (std::size_t j = 9 * kBlock + 1; j < out.size(); ++j)
        ASSERT_LE(out[j], out[j - 1] + 1e-6f) << j;
    EXPECT_EQ(out.back(), 0.0f);
}

// Exposes the per-step decay and release values and their block renderers, which must agree bit for
// bit.
class StageProbe : public TolvanEnv
{
public:
    using TolvanEnv::TolvanEnv;
    using TolvanEnv::DecayValue;
    using TolvanEnv::ReleaseValue;
    using TolvanEnv::RenderDecaySteps;
    using TolvanEnv::RenderReleaseSteps;
    void Place(float position, float increment)
    {
        mStagePosition = position;
        mDecayIncrement = increment;
        mReleaseIncrement = increment;
    }
    void SetStartLevel(float level) { mLastLevel = level; }
    float StartLevel() const { return mLastLevel; }
    float Position() const { return mStagePosition; }
    float Increment() const { return mReleaseIncrement; }
};

// Runs the block renderer with the lanes of both widths (eight lanes where the processor has them).
template <typename Render>
void ForBothWidths(Render render)
{
    const bool previous = dsp::AllowAvx2(true);
    for (const bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "eight lanes allowed" : "four lanes");
        dsp::AllowAvx2(wide);
        render();
    }
    dsp::AllowAvx2(previous);
}

TEST(TolvanEnvDecayBlock, BlockRenderEqualsStepByStepValues)
{
    StageProbe env("Env1");
    env.Prepare(48000.0f, 64);
    env.SetPlainValue(TolvanEnv::kDecay, 1.7f);
    env.SetNormalizedValue(TolvanEnv::kDrift, 0.6f);
    env.SetNormalizedValue(TolvanEnv::kDriftDispAmount, 1.0f);
    env.SetNormalizedValue(TolvanEnv::kTolvanGateIn, 1.0f);
    BlockDriver driver{7, 1, 64};
    driver.Collect(env, 4); // the parameters (curve, increments, drift) are read

    std::vector<float> sustain(67);
    for (std::size_t i = 0; i < sustain.size(); ++i)
        sustain[i] = 0.2f + 0.01f * static_cast<float>(i);
    // From the start (inside the logistic drop), in the middle and near the end of the stage.
    for (const float start : {0.0f, 0.3f, 0.97f})
    {
        const float increment = 1.0f / (1.7f * 48000.0f) * 37.0f;
        env.Place(start, increment);
        std::vector<float> expected(sustain.size());
        for (std::size_t i = 0; i < sustain.size(); ++i)
        {
            const float v = env.DecayValue(sustain[i]);
            expected[i] = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
            env.Place(env.Position() + increment, increment);
        }
        const float endPosition = env.Position();
        ForBothWidths([&] {
            env.Place(start, increment);
            std::vector<float> out(sustain.size());
            env.RenderDecaySteps(out.data(), sustain.data(), static_cast<uint32_t>(out.size()));
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_EQ(out[i], expected[i]) << "start " << start << " step " << i;
            EXPECT_EQ(env.Position(), endPosition);
        });
    }
}

// The release block against ReleaseValue step by step: through the hold at the start and past it,
// with the bent and the straight curve, short, medium and long (faded) decay times, a zero start
// level, and block lengths that leave steps after the last whole group of lanes.
TEST(TolvanEnvReleaseBlock, BlockRenderEqualsStepByStepValues)
{
    struct Case
    {
        float decaySeconds;
        float curve;
        float startLevel;
        float start;
        uint32_t steps;
    };
    const Case cases[] = {
        {1.7f, -8.2f, 0.8f, 0.0f, 301},   {1.7f, -8.2f, 0.8f, 0.3f, 67},   {0.00696f, -8.2f, 0.5f, 0.0f, 300},
        {12.0f, -3.0f, 0.6f, 0.0f, 531},  {12.0f, 0.0f, 0.6f, 0.2f, 45},   {0.3f, 4.0f, 1.0f, 0.97f, 41},
        {1.7f, -8.2f, 0.0f, 0.1f, 29},    {0.05f, 0.0f, 0.7f, 0.09f, 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "decay " << c.decaySeconds << " curve " << c.curve << " start " << c.start);
        StageProbe env("Env1");
        env.Prepare(48000.0f, 64);
        env.SetPlainValue(TolvanEnv::kDecay, c.decaySeconds);
        env.SetPlainValue(TolvanEnv::kDecayCurve, c.curve);
        BlockDriver driver{7, 1, 64};
        driver.Collect(env, 2); // the parameters (release follows the decay) are read
        const float increment = env.Increment();
        env.SetStartLevel(c.startLevel);

        env.Place(c.start, increment);
        std::vector<float> expected(c.steps);
        for (uint32_t i = 0; i < c.steps; ++i)
        {
            expected[i] = env.ReleaseValue(env.StartLevel());
            env.Place(env.Position() + increment, increment);
        }
        const float endPosition = env.Position();
        ForBothWidths([&] {
            env.Place(c.start, increment);
            std::vector<float> out(c.steps);
            env.RenderReleaseSteps(out.data(), c.steps);
            for (uint32_t i = 0; i < c.steps; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(expected[i])) << "step " << i;
            EXPECT_EQ(env.Position(), endPosition);
        });
    }
}

// The lanes compute their stage positions per binade instead of adding the increment step by
// step: blocks of odd lengths in a row, from small positions across several binade boundaries, with
// increments that round to a whole number of spacings, lie exactly halfway between two (ties), or
// are too small to move the position at all.
TEST(TolvanEnvStagePositions, LanePositionsEqualRepeatedAdditions)
{
    struct Case
    {
        float start;
        float increment;
    };
    const Case cases[] = {
        {0.005f, 1.0f / (1.7f * 96000.0f)}, {0.0041f, 3.3e-4f},       {0.0625f - 3e-6f, 1e-6f},
        {0.5f + 0x1p-24f, 3.0f * 0x1p-25f}, {0.375f + 0x1p-25f, 0x1p-26f}, {0.5f, 3.0f * 0x1p-25f},
        {0.5f, 0x1p-27f},
        {0.7f, 0x1p-25f + 0x1p-40f},       {0.25f - 0x1p-20f, 0x1p-24f}, {0.9f, 0.0013f},
    };
    constexpr uint32_t kSteps[] = {37, 8, 61, 3, 96, 29};
    // The straight curve shows every position in the release level.
    for (const float curve : {-8.2f, 0.0f})
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "start " << c.start << " increment " << c.increment << " curve " << curve);
        StageProbe env("Env1");
        env.Prepare(48000.0f, 64);
        env.SetPlainValue(TolvanEnv::kDecay, 1.7f);
        env.SetPlainValue(TolvanEnv::kDecayCurve, curve);
        BlockDriver driver{7, 1, 64};
        driver.Collect(env, 2);
        env.SetStartLevel(0.8f);
        const std::vector<float> sustain(96, 0.3f);

        // The expected values, one addition per step.
        std::vector<float> expectedDecay;
        std::vector<float> expectedRelease;
        std::vector<float> positions;
        env.Place(c.start, c.increment);
        for (const uint32_t steps : kSteps)
            for (uint32_t i = 0; i < steps; ++i)
            {
                positions.push_back(env.Position());
                const float v = env.DecayValue(0.3f);
                expectedDecay.push_back(v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f);
                expectedRelease.push_back(env.ReleaseValue(env.StartLevel()));
                env.Place(env.Position() + c.increment, c.increment);
            }
        const float endPosition = env.Position();

        ForBothWidths([&] {
            std::vector<float> decay;
            std::vector<float> release;
            std::vector<float> out(96);
            env.Place(c.start, c.increment);
            for (const uint32_t steps : kSteps)
            {
                env.RenderDecaySteps(out.data(), sustain.data(), steps);
                decay.insert(decay.end(), out.begin(), out.begin() + steps);
            }
            EXPECT_EQ(env.Position(), endPosition);
            env.Place(c.start, c.increment);
            for (const uint32_t steps : kSteps)
            {
                env.RenderReleaseSteps(out.data(), steps);
                release.insert(release.end(), out.begin(), out.begin() + steps);
            }
            EXPECT_EQ(env.Position(), endPosition);
            for (std::size_t i = 0; i < decay.size(); ++i)
            {
                ASSERT_EQ(std::bit_cast<uint32_t>(decay[i]), std::bit_cast<uint32_t>(expectedDecay[i]))
                    << "decay step " << i << " position " << positions[i];
                ASSERT_EQ(std::bit_cast<uint32_t>(release[i]), std::bit_cast<uint32_t>(expectedRelease[i]))
                    << "release step " << i << " position " << positions[i];
            }
        });
    }
}

} // namespace
} // namespace Norvane::Processor
