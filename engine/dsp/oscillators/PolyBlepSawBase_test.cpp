#include "engine/dsp/oscillators/PolyBlepSawBase.h"

#include "engine/dsp/oscillators/OscillatorTestSupport.h"
#include "engine/dsp/oscillators/PolyBlepPhaseGenBase.h"
#include "engine/dsp/oscillators/PolyBlepResidual.h"
#include "engine/dsp/oscillators/SyncedCoreRender.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace Norvane::dsp {
namespace {

using PhaseGen = PolyBlepPhaseGenBase<1>;
using Saw = PolyBlepSawBase<1>;
using testing::ModuleRunner;
using testing::OffHarmonicEnergy;
using testing::PowerSpectrum;
using testing::SignalBuffer;
using testing::WindowKind;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 32;

// A phase generator feeding a saw core, as the oscillators wire them.
struct SawChain
{
    SawChain(float frequencyHz, bool antiAliased)
    {
        gen.Prepare(kRate, kBlock);
        saw.Prepare(kRate, kBlock);
        gen.SetNormalizedValue(PhaseGen::kOn, 1.0f);
        gen.SetPlainValue(PhaseGen::kFrequency, frequencyHz);
        saw.SetNormalizedValue(Saw::kOn, 1.0f);
        saw.SetNormalizedValue(Saw::kAAOn, antiAliased ? 1.0f : 0.0f);
        for (uint32_t k = 0; k < 5; ++k)
            sawRunner.Connect(k, genRunner.Output(k));
    }

    std::vector<float> Render(std::size_t count)
    {
        std::vector<float> result;
        while (result.size() < count)
        {
            genRunner.Run(gen);
            sawRunner.Run(saw);
            result.insert(result.end(), sawRunner.Output(0), sawRunner.Output(0) + kBlock);
        }
        result.resize(count);
        return result;
    }

    PhaseGen gen{"PolyBlepPhaseGen"};
    Saw saw{"PolyBlepSaw"};
    ModuleRunner genRunner{PhaseGen::kNumInputs, PhaseGen::kNumOutputs, kBlock};
    ModuleRunner sawRunner{Saw::kNumInputs, Saw::kNumOutputs, kBlock};
};

// A saw core fed with a hand-made phase bundle.
class SawBundleTest : public ::testing::Test
{
protected:
    SawBundleTest()
    {
        for (uint32_t k = 0; k < 5; ++k)
        {
            mBundle[k] = SignalBuffer(kBlock, k >= 3 ? kNoDiscontinuity : 0.0f);
            mRunner.Connect(k, mBundle[k].data());
        }
        mSaw.Prepare(kRate, kBlock);
        mSaw.SetNormalizedValue(Saw::kOn, 1.0f);
        mSaw.SetNormalizedValue(Saw::kAAOn, 1.0f);
    }

    Saw mSaw{"PolyBlepSaw"};
    SignalBuffer mBundle[5];
    ModuleRunner mRunner{Saw::kNumInputs, Saw::kNumOutputs, kBlock};
};

TEST_F(SawBundleTest, ExactAwayFromTheWrapAndRaisedByOneRightAfterIt)
{
    // Increment 0.001; the wrap happens just before sample 10 (phase exactly 0 there).
    mBundle[1].Fill(0.001f);
    for (uint32_t k = 0; k < kBlock; ++k)
        mBundle[0][k] = k < 10 ? 0.99f + 0.001f * static_cast<float>(k) : 0.001f * static_cast<float>(k - 10);
    mRunner.Run(mSaw);
    const float* out = mRunner.Output(0);
    for (uint32_t k = 0; k < kBlock; ++k)
    {
        const float naive = 2.0f * mBundle[0][k] - 1.0f;
        if (k < 8 || k > 11)
        {
            EXPECT_EQ(out[k], naive) << k;
        }
    }
    EXPECT_FLOAT_EQ(out[10], -1.0f + 1.0f);
    // Just before the wrap the saw is lowered by the mirror-image residual.
    EXPECT_LT(out[9], 2.0f * mBundle[0][9] - 1.0f);
}

TEST_F(SawBundleTest, SyncedRestartWithZeroIncrementMeetsAtTheMidpoints)
{
    // Held phase 0.7, restart to H = 0.2 between samples 3 and 4 (tiny distances on both sides).
    mSaw.SetNormalizedValue(Saw::kHSSlave, 1.0f);
    mSaw.SetNormalizedValue(Saw::kHSPhase0, 0.2f);
    for (uint32_t k = 0; k < kBlock; ++k)
        mBundle[0][k] = k < 4 ? 0.7f : 0.2f;
    mBundle[3][3] = 1e-6f;
    mBundle[2][4] = 1.0f;
    mBundle[4][4] = 1e-6f;
    mRunner.Run(mSaw);
    const float* out = mRunner.Output(0);
    EXPECT_NEAR(out[3], 0.7f + 0.2f - 1.0f, 1e-4f);  // O + H - 1
    EXPECT_NEAR(out[4], 0.7f + 0.2f - 1.0f, 1e-4f);  // S + H - 1
    EXPECT_EQ(out[0], 2.0f * 0.7f - 1.0f);
    EXPECT_EQ(out[8], 2.0f * 0.2f - 1.0f);
}

TEST_F(SawBundleTest, OffSilencesAndAAOffGivesTheNaiveRamp)
{
    mBundle[1].Fill(0.01f);
    for (uint32_t k = 0; k < kBlock; ++k)
        mBundle[0][k] = WrapPhase(0.9f + 0.01f * static_cast<float>(k));
    mSaw.SetNormalizedValue(Saw::kAAOn, 0.0f);
    mRunner.Run(mSaw);
    for (uint32_t k = 0; k < kBlock; ++k)
        EXPECT_EQ(mRunner.Output(0)[k], 2.0f * mBundle[0][k] - 1.0f);
    mSaw.SetNormalizedValue(Saw::kOn, 0.0f);
    mRunner.Run(mSaw);
    for (uint32_t k = 0; k < kBlock; ++k)
        EXPECT_EQ(mRunner.Output(0)[k], 0.0f);
}

// The free-running saw, one sample at a time: the reference for the block loop.
float DirectFreeSaw(float phi, float delta)
{
    float value = 2.0f * phi - 1.0f;
    if (delta != 0.0f)
    {
        const float speed = std::fabs(delta);
        const float reach = 2.0f * speed;
        if (1.0f - phi < reach)
            value += PolyBlepResidual((1.0f - phi) / speed);
        if (phi < reach)
            value -= PolyBlepResidual(phi / speed);
    }
    return value;
}

TEST_F(SawBundleTest, FreeRunningBlockLoopMatchesTheDirectFormBitForBit)
{
    // Phases crowded near both ends of the cycle, increments of either sign (some 0, some large),
    // per sample (FMOn) or the block's first; every block length from 1 to the block size.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> edge(0.0f, 0.05f);
    std::uniform_real_distribution<float> increment(-0.06f, 0.06f);
    for (const bool perSample : {true, false})
    {
        mSaw.SetNormalizedValue(Saw::kFMOn, perSample ? 1.0f : 0.0f);
        for (uint32_t n = 1; n <= kBlock; ++n)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                const uint32_t kind = random() % 4;
                mBundle[0][k] = kind == 0 ? edge(random) : kind == 1 ? 1.0f - edge(random) : unit(random);
                if (mBundle[0][k] >= 1.0f)
                    mBundle[0][k] = 0.0f;
                const uint32_t speedKind = random() % 8;
                mBundle[1][k] = speedKind == 0 ? 0.0f : speedKind == 1 ? 8.0f * increment(random) : increment(random);
            }
            mRunner.Run(mSaw, n);
            for (uint32_t k = 0; k < n; ++k)
            {
                const float expected = DirectFreeSaw(mBundle[0][k], perSample ? mBundle[1][k] : mBundle[1][0]);
                ASSERT_EQ(std::bit_cast<uint32_t>(mRunner.Output(0)[k]), std::bit_cast<uint32_t>(expected))
                    << "n " << n << ", sample " << k << ", FMOn " << perSample;
            }
        }
    }
}

TEST(PolyBlepSaw, AliasingOfA5kHzSawIsAtLeast10dBBelowTheNaiveSaw)
{
    constexpr std::size_t kSize = 8192;
    SawChain blep(5000.0f, true);
    SawChain naive(5000.0f, false);
    blep.Render(1024);
    naive.Render(1024);
    const std::vector<float> blepSamples = blep.Render(kSize);
    const std::vector<float> naiveSamples = naive.Render(kSize);
    const double blepAliases =
        OffHarmonicEnergy(PowerSpectrum(blepSamples.data(), kSize, WindowKind::BlackmanHarris), 5000.0, kRate, 8);
    const double naiveAliases =
        OffHarmonicEnergy(PowerSpectrum(naiveSamples.data(), kSize, WindowKind::BlackmanHarris), 5000.0, kRate, 8);
    const double improvementDb = 10.0 * std::log10(naiveAliases / blepAliases);
    RecordProperty("AliasImprovementDb", std::to_string(improvementDb));
    EXPECT_GE(improvementDb, 10.0);
}

TEST(PolyBlepSaw, HardSyncCorrectionRemovesMostOfTheAliasing)
{
    // H = 0.97 puts an own wrap right after each restart; negative frequencies run backwards.
    for (const testing::SyncCase sync : {testing::SyncCase{0.0f, 1570.0f}, testing::SyncCase{0.97f, 1570.0f},
                                         testing::SyncCase{0.3f, -1570.0f}, testing::SyncCase{0.02f, -1570.0f}})
    {
        for (float sample : testing::RenderSyncedCore<Saw>(true, sync.restartPhase, sync.slaveHz, 4096))
            ASSERT_LE(std::fabs(sample), 1.0f);
        const double improvementDb = testing::SyncAliasImprovementDb<Saw>(sync.restartPhase, sync.slaveHz);
        RecordProperty("SyncAliasImprovementDb_" + std::to_string(sync.restartPhase) + "_" +
                           std::to_string(sync.slaveHz),
                       std::to_string(improvementDb));
        // Measured about 29 to 30 dB; a wrong sign in an active term drops it well below 25.
        EXPECT_GE(improvementDb, 25.0) << "H " << sync.restartPhase << ", slave " << sync.slaveHz << " Hz";
    }
}

} // namespace
} // namespace Norvane::dsp
