#include "engine/tolvan/generators/TolvanLFO.h"

#include "engine/dsp/generators/GeneratorTestHarness.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Norvane::Processor {
namespace {

using dsp::testing::BlockDriver;

class TolvanLFOTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kBlock = 64;

    void SetUp() override { ASSERT_TRUE(engine::BuildEngineTables()); }

    void Make(float sampleRate)
    {
        mSampleRate = sampleRate;
        mLfo = std::make_unique<TolvanLFO>("LFO");
        mLfo->Prepare(sampleRate, kBlock);
        mLfo->SetPlainValue(TolvanLFO::kReset, 1.0f);
    }
    void Gate() { dsp::testing::PulseGate(*mLfo, TolvanLFO::kGateIn); }
    std::vector<float> Run(std::size_t samples)
    {
        return mDriver.Collect(*mLfo, static_cast<uint32_t>((samples + kBlock - 1) / kBlock));
    }

    // Fraction of the first cycle spent falling (position of the minimum).
    double FallingShare(double hz)
    {
        const std::size_t period = static_cast<std::size_t>(mSampleRate / hz);
        const std::vector<float> out = Run(period + kBlock);
        const auto minimum = std::min_element(out.begin(), out.begin() + period);
        return static_cast<double>(minimum - out.begin()) / (mSampleRate / hz);
    }

    float mSampleRate = 48000.0f;
    std::unique_ptr<TolvanLFO> mLfo;
    BlockDriver mDriver{1, 1, kBlock};
};

TEST_F(TolvanLFOTest, SyncTablesOfTheVoiceLFO)
{
    Make(48000.0f);
    EXPECT_EQ(mLfo->GetSyncTable().size(), 10u);
    EXPECT_EQ(mLfo->GetAllRateTable().size(), 87u);
    EXPECT_FLOAT_EQ(mLfo->GetParam(TolvanLFO::kRateSyncedType).mNumSteps, 5.0f);
}

TEST_F(TolvanLFOTest, WaveformPeaksAreUnity)
{
    for (float skew : {0.4f, 0.45f, 0.511f})
    {
        EXPECT_NEAR(TolvanLFO::Waveform(0.0f, skew), 1.0f, 2e-7);
        EXPECT_NEAR(TolvanLFO::Waveform(skew, skew), -1.0f, 2e-7);
    }
}

TEST_F(TolvanLFOTest, StartsAtThePositivePeakAndFallsFortyPercentAtTheSlowestRate)
{
    Make(4000.0f); // 0.061 Hz: one cycle is 16.4 s
    mLfo->SetPlainValue(TolvanLFO::kUnSyncedHardware, 0.0f);
    Gate();
    Run(kBlock); // applies the rate type; the gate restarts at phase 0
    Gate();
    EXPECT_NEAR(mLfo->GetCurrentFrequency(), 0.061f, 1e-6);
    mDriver.Run(*mLfo);
    EXPECT_NEAR(mDriver.Output(0)[0], 1.0f, 1e-5);
    Gate();
    EXPECT_NEAR(FallingShare(0.061), 0.4, 1e-3);
}

TEST_F(TolvanLFOTest, FastRatesFallForFiftyOnePercent)
{
    Make(48000.0f);
    mLfo->SetPlainValue(TolvanLFO::kRateType, 1.0f);
    mLfo->SetNormalizedValue(TolvanLFO::kUnSyncedAdvanced, 0.5f); // about 54 Hz
    Run(kBlock);
    const double hz = mLfo->GetCurrentFrequency();
    EXPECT_NEAR(hz, 53.97, 0.05);
    Gate();
    EXPECT_NEAR(FallingShare(hz), 0.511, 3e-3);
}

TEST_F(TolvanLFOTest, RateTypesSwitchRanges)
{
    Make(48000.0f);
    mLfo->SetNormalizedValue(TolvanLFO::kUnSyncedHardware, 0.5f);
    mLfo->SetNormalizedValue(TolvanLFO::kUnSyncedAdvanced, 1.0f);
    mLfo->SetPlainValue(TolvanLFO::kRateType, 1.0f);
    Run(kBlock);
    EXPECT_NEAR(mLfo->GetCurrentFrequency(), 3000.0f, 0.01f);
    mLfo->SetPlainValue(TolvanLFO::kRateType, 0.0f);
    Run(kBlock);
    EXPECT_NEAR(mLfo->GetCurrentFrequency(), 1.209f, 1e-3);
    mLfo->SetPlainValue(TolvanLFO::kRateType, 3.0f);
    Run(kBlock);
    EXPECT_EQ(mLfo->GetPlainValue(TolvanLFO::kRateSyncedType), 2.0f);
    EXPECT_TRUE(mLfo->IsSynced());
    EXPECT_FLOAT_EQ(mLfo->GetParam(TolvanLFO::kRateUnSynced).mMax, 15.2f); // range left unchanged
}

// Synced: a quarter note (step 6 of 16 .. 1/32) at 120 BPM is 2 Hz.
TEST_F(TolvanLFOTest, SyncedRateFollowsTheTempo)
{
    Make(48000.0f);
    mLfo->SetPlainValue(TolvanLFO::kRateType, 3.0f);
    mLfo->SetPlainValue(TolvanLFO::kRateSynced, 6.0f);
    Run(kBlock);
    EXPECT_NEAR(mLfo->GetCurrentFrequency(), 2.0f, 1e-4);
}

TEST_F(TolvanLFOTest, SideChainScalesTheOutput)
{
    struct Case
    {
        float sideChain;
        float amount;
        float peak;
    };
    for (const Case c : {Case{1.0f, 0.0f, 0.0f}, Case{1.0f, 0.5f, 0.5f}, Case{0.0f, 0.0f, 1.0f}})
    {
        SCOPED_TRACE(::testing::Message() << c.sideChain << " " << c.amount);
        Make(48000.0f);
        mLfo->SetPlainValue(TolvanLFO::kUnSyncedHardware, 1.0f);
        mLfo->SetPlainValue(TolvanLFO::kMWSideChain, c.sideChain);
        mLfo->SetPlainValue(TolvanLFO::kMWAmount, c.amount);
        Gate();
        const std::vector<float> out = Run(4000);
        float peak = 0.0f;
        for (float v : out)
            peak = std::max(peak, std::abs(v));
        EXPECT_NEAR(peak, c.peak, 1e-4);
    }
}

} // namespace
} // namespace Norvane::Processor
