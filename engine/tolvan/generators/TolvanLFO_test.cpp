#include "engine/tolvan/generators/TolvanLFO.h"

#include "basictools/math/mapping/CephesVectorMath.h"
#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/generators/GeneratorTestHarness.h"
#include "engine/tables/EngineTables.h"
#include "engine/tables/TolvanLFOCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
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

// The waveform of four phases as the block loop computed it before it chose the triangle's side per
// group: both sides divided out and blended per lane, then the two four-lane exponentials.
void ReferenceWaveform(const float* phases, float skew, float amplitude, float* out)
{
    const float doubleCurve = 0.2356f;
    const float inverseNorm = 1.0f / (std::exp(0.1178f) - 1.0f);
    const float peakGain = 1.08067667f;
    float e[4];
    for (int k = 0; k < 4; ++k)
    {
        const float p = phases[k];
        const float up = 0.5f * p / skew;
        const float down = 0.5f - 0.5f * (p - skew) / (1.0f - skew);
        e[k] = doubleCurve * (p <= skew ? up : down);
    }
    MappingTools::cephes::Exp4(e);
    float t[4];
    for (int k = 0; k < 4; ++k)
        t[k] = 13.0f * (0.25f - 0.5f * ((e[k] - 1.0f) * inverseNorm));
    MappingTools::cephes::Exp4(t);
    for (int k = 0; k < 4; ++k)
        out[k] = amplitude * peakGain * (1.0f - 2.0f / (t[k] + 1.0f));
}

// Every block (whole and odd numbers of four-sample groups, slow and fast rates, with and without the
// side-chain amount, eight lanes on and off) equals the reference waveform of its phases bit for bit.
TEST(TolvanLFOBlock, EqualsTheLaneBlendForEveryWidth)
{
    ASSERT_TRUE(engine::BuildEngineTables());
    struct Case
    {
        uint32_t block;
        float rateType;
        float knob;
        float sideChainAmount; // negative: side chain off
    };
    const Case cases[] = {{64, 0.0f, 0.6f, -1.0f}, {12, 0.0f, 1.0f, 0.37f}, {20, 1.0f, 1.0f, -1.0f},
                          {96, 1.0f, 0.45f, 0.8f}, {4, 0.0f, 0.0f, -1.0f}};
    const bool previous = dsp::AllowAvx2(true);
    for (const Case& c : cases)
    {
        for (const bool wide : {true, false})
        {
            SCOPED_TRACE(::testing::Message() << "block " << c.block << " rate type " << c.rateType << " wide " << wide);
            dsp::AllowAvx2(wide);
            TolvanLFO lfo("LFO");
            lfo.Prepare(48000.0f, static_cast<int>(c.block));
            lfo.SetPlainValue(TolvanLFO::kRateType, c.rateType);
            lfo.SetNormalizedValue(c.rateType == 0.0f ? TolvanLFO::kUnSyncedHardware : TolvanLFO::kUnSyncedAdvanced,
                                   c.knob);
            if (c.sideChainAmount >= 0.0f)
            {
                lfo.SetPlainValue(TolvanLFO::kMWSideChain, 1.0f);
                lfo.SetPlainValue(TolvanLFO::kMWAmount, c.sideChainAmount);
            }
            BlockDriver driver(1, 1, c.block);
            const float amplitude = c.sideChainAmount >= 0.0f ? c.sideChainAmount : 1.0f;
            std::size_t risingGroups = 0;
            std::size_t mixedGroups = 0;
            for (int b = 0; b < 400; ++b)
            {
                driver.Run(lfo);
                const float skew = SkewForRate(lfo.GetCurrentFrequency());
                const float* phases = lfo.GetPhaseBuffer();
                for (uint32_t g = 0; g < c.block; g += 4)
                {
                    float expected[4];
                    ReferenceWaveform(phases + g, skew, amplitude, expected);
                    const auto rising = std::count_if(phases + g, phases + g + 4, [&](float p) { return p <= skew; });
                    risingGroups += rising == 4 ? 1 : 0;
                    mixedGroups += (rising > 0 && rising < 4) ? 1 : 0;
                    for (uint32_t k = 0; k < 4; ++k)
                        ASSERT_EQ(std::bit_cast<uint32_t>(driver.Output(0)[g + k]), std::bit_cast<uint32_t>(expected[k]))
                            << "block " << b << " sample " << g + k;
                }
            }
            EXPECT_GT(risingGroups, 0u);
            if (c.rateType == 1.0f)
            {
                EXPECT_GT(mixedGroups, 0u); // fast rates turn inside groups
            }
        }
    }
    dsp::AllowAvx2(previous);
}

} // namespace
} // namespace Norvane::Processor
