#include "engine/tolvan/generators/TolvanEnv.h"

#include "engine/dsp/generators/GeneratorTestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
} // namespace Norvane::Processor
