#include "engine/dsp/oscillators/PolyBlepPhaseGenBase.h"

#include "engine/dsp/oscillators/OscillatorTestSupport.h"
#include "engine/dsp/oscillators/PolyBlepResidual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

using PhaseGen = PolyBlepPhaseGenBase<1>;
using testing::ModuleRunner;
using testing::SignalBuffer;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 16;

class PhaseGenTest : public ::testing::Test
{
protected:
    PhaseGenTest() : mRunner(PhaseGen::kNumInputs, PhaseGen::kNumOutputs, kBlock)
    {
        for (SignalBuffer* input : {&mSync, &mMasterNext, &mMasterSince, &mFrequency})
            *input = SignalBuffer(kBlock);
        mRunner.Connect(0, mSync.data());
        mRunner.Connect(1, mMasterNext.data());
        mRunner.Connect(2, mMasterSince.data());
        mRunner.Connect(3, mFrequency.data());
        mGen.Prepare(kRate, kBlock);
        mGen.SetNormalizedValue(PhaseGen::kOn, 1.0f);
    }

    void SetFrequency(float hz) { mGen.SetPlainValue(PhaseGen::kFrequency, hz); }
    float Out(uint32_t channel, uint32_t k) { return mRunner.Output(channel)[k]; }

    PhaseGen mGen{"PolyBlepPhaseGen"};
    ModuleRunner mRunner;
    SignalBuffer mSync, mMasterNext, mMasterSince, mFrequency;
};

TEST_F(PhaseGenTest, OffGivesZeroBundleAndSwitchingOnRestartsAtPhase0)
{
    SetFrequency(1000.0f);
    mRunner.Run(mGen);
    EXPECT_GT(mGen.GetPhase(), 0.3f);

    mGen.SetNormalizedValue(PhaseGen::kOn, 0.0f);
    mRunner.Run(mGen);
    for (uint32_t k = 0; k < kBlock; ++k)
    {
        EXPECT_EQ(Out(0, k), 0.0f);
        EXPECT_EQ(Out(1, k), 0.0f);
        EXPECT_EQ(Out(2, k), 0.0f);
        EXPECT_EQ(Out(3, k), kNoDiscontinuity);
        EXPECT_EQ(Out(4, k), kNoDiscontinuity);
    }

    mGen.SetNormalizedValue(PhaseGen::kPhase0, 0.25f);
    mGen.SetNormalizedValue(PhaseGen::kOn, 1.0f);
    mRunner.Run(mGen);
    EXPECT_NEAR(Out(0, 0), 0.25f + 1000.0f / kRate, 1e-6f);
}

TEST_F(PhaseGenTest, RunsAtItsFrequencyAndReportsWrapsWithConsistentTiming)
{
    SetFrequency(1000.0f);
    mGen.SetNormalizedValue(PhaseGen::kHSMaster, 1.0f);
    int wraps = 0;
    float previousTimeToNext = kNoDiscontinuity;
    for (int block = 0; block < 48000 / static_cast<int>(kBlock); ++block)
    {
        mRunner.Run(mGen);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            if (Out(2, k) != 0.0f)
            {
                ++wraps;
                // The wrap lies between the two samples: the distances on either side add up to one.
                EXPECT_NEAR(previousTimeToNext + Out(4, k), 1.0f, 1e-3f);
                EXPECT_NEAR(Out(4, k) * Out(1, k), Out(0, k), 1e-6f);
            }
            previousTimeToNext = Out(3, k);
        }
    }
    EXPECT_NEAR(wraps, 1000, 1);
}

TEST_F(PhaseGenTest, FourLanePathFollowsTheSampleBySamplePath)
{
    PhaseGen reference("PolyBlepPhaseGen");
    ModuleRunner referenceRunner(PhaseGen::kNumInputs, PhaseGen::kNumOutputs, kBlock);
    reference.Prepare(kRate, kBlock);
    reference.SetNormalizedValue(PhaseGen::kOn, 1.0f);
    reference.SetNormalizedValue(PhaseGen::kHSMaster, 1.0f);  // forces the scalar path
    reference.SetPlainValue(PhaseGen::kFrequency, 1234.5f);
    SetFrequency(1234.5f);
    for (int block = 0; block < 200; ++block)
    {
        mRunner.Run(mGen);
        referenceRunner.Run(reference);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            const float difference = std::fabs(Out(0, k) - referenceRunner.Output(0)[k]);
            EXPECT_LT(std::min(difference, 1.0f - difference), 1e-4f);
        }
    }
}

// A slave whose master never wraps (no sync flag, no discontinuity known) takes the general
// per-sample loop and must give exactly what the free-running passes give, bundle channel by channel.
TEST_F(PhaseGenTest, FreeRunningPassesMatchTheGeneralLoopBitForBit)
{
    struct Case
    {
        bool master;
        bool fm;
        float baseHz;
    };
    const Case cases[] = {{false, true, 0.0f}, {true, true, 0.0f}, {true, true, 300.0f},
                          {true, false, 2345.6f}, {true, false, -880.0f}, {false, false, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "master " << c.master << " fm " << c.fm << " base " << c.baseHz);
        PhaseGen gen("PolyBlepPhaseGen");
        PhaseGen reference("PolyBlepPhaseGen");
        ModuleRunner genRunner(PhaseGen::kNumInputs, PhaseGen::kNumOutputs, kBlock);
        ModuleRunner referenceRunner(PhaseGen::kNumInputs, PhaseGen::kNumOutputs, kBlock);
        for (ModuleRunner* runner : {&genRunner, &referenceRunner})
        {
            runner->Connect(0, mSync.data());
            runner->Connect(1, mMasterNext.data());
            runner->Connect(2, mMasterSince.data());
            runner->Connect(3, mFrequency.data());
        }
        for (PhaseGen* g : {&gen, &reference})
        {
            g->Prepare(kRate, kBlock);
            g->SetNormalizedValue(PhaseGen::kOn, 1.0f);
            g->SetNormalizedValue(PhaseGen::kFMOn, c.fm ? 1.0f : 0.0f);
            g->SetNormalizedValue(PhaseGen::kHSMaster, c.master ? 1.0f : 0.0f);
            g->SetPlainValue(PhaseGen::kFrequency, c.baseHz);
        }
        reference.SetNormalizedValue(PhaseGen::kHSSlave, 1.0f);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            mSync[k] = 0.0f;
            mMasterNext[k] = kNoDiscontinuity;
            mMasterSince[k] = kNoDiscontinuity;
        }
        for (int block = 0; block < 400; ++block)
        {
            // A sweep through both directions, zero, and increments near a whole cycle per sample.
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                const int n = block * static_cast<int>(kBlock) + static_cast<int>(k);
                mFrequency[k] = (n % 97 == 0) ? -c.baseHz : 47000.0f * std::sin(0.0021f * static_cast<float>(n));
            }
            genRunner.Run(gen);
            referenceRunner.Run(reference);
            for (uint32_t channel = 0; channel < PhaseGen::kNumOutputs; ++channel)
                for (uint32_t k = 0; k < kBlock; ++k)
                    ASSERT_EQ(genRunner.Output(channel)[k], referenceRunner.Output(channel)[k])
                        << "block " << block << " channel " << channel << " sample " << k;
        }
    }
}

TEST_F(PhaseGenTest, ZeroFrequencyHoldsThePhaseAndFlagsNothing)
{
    SetFrequency(1000.0f);
    mRunner.Run(mGen);
    SetFrequency(0.0f);
    mGen.SetNormalizedValue(PhaseGen::kHSMaster, 1.0f);
    const float held = mGen.GetPhase();
    for (int block = 0; block < 4; ++block)
    {
        mRunner.Run(mGen);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            EXPECT_EQ(Out(0, k), held);
            EXPECT_EQ(Out(1, k), 0.0f);
            EXPECT_EQ(Out(2, k), 0.0f);
            EXPECT_EQ(Out(3, k), kNoDiscontinuity);
            EXPECT_EQ(Out(4, k), kNoDiscontinuity);
        }
    }
}

TEST_F(PhaseGenTest, NegativeFrequencyInputRunsBackwardsAndFlagsTheWrapFromZeroToOne)
{
    SetFrequency(0.0f);
    mGen.SetNormalizedValue(PhaseGen::kFMOn, 1.0f);
    mGen.SetNormalizedValue(PhaseGen::kHSMaster, 1.0f);
    mFrequency.Fill(-3000.0f);
    const float delta = -3000.0f / kRate;
    int wraps = 0;
    float previous = 0.0f;
    for (int block = 0; block < 100; ++block)
    {
        mRunner.Run(mGen);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            EXPECT_FLOAT_EQ(Out(1, k), delta);
            if (Out(2, k) != 0.0f)
            {
                ++wraps;
                EXPECT_GT(Out(0, k), 1.0f + 2.0f * delta);
                EXPECT_NEAR(Out(4, k), (1.0f - Out(0, k)) / -delta, 1e-3f);
            }
            else if (block + k > 0)
            {
                EXPECT_LT(Out(0, k), previous);
                EXPECT_NEAR(Out(3, k), Out(0, k) / -delta, 1e-3f);
            }
            previous = Out(0, k);
        }
    }
    EXPECT_EQ(wraps, 100);  // 1600 samples at 3000 Hz
}

TEST_F(PhaseGenTest, SlaveRestartsAtTheSubSamplePositionTheMasterReports)
{
    SetFrequency(0.01f * kRate);  // increment 0.01
    mGen.SetNormalizedValue(PhaseGen::kHSSlave, 1.0f);
    mGen.SetNormalizedValue(PhaseGen::kHSPhase0, 0.2f);
    mMasterNext.Fill(kNoDiscontinuity);
    mMasterSince.Fill(kNoDiscontinuity);
    mSync[5] = 1.0f;
    mMasterSince[5] = 0.3f;
    mRunner.Run(mGen);
    EXPECT_NEAR(Out(0, 5), WrapPhase(0.003f + 0.2f), 1e-6f);
    EXPECT_NEAR(Out(0, 6), Out(0, 5) + 0.01f, 1e-6f);
    // Slave without master: channels 2 to 4 repeat the master's.
    EXPECT_EQ(Out(2, 5), 1.0f);
    EXPECT_EQ(Out(4, 5), 0.3f);
    EXPECT_EQ(Out(2, 4), 0.0f);
}

TEST_F(PhaseGenTest, SlaveWithoutMasterInputsRunsFree)
{
    ModuleRunner unwired(PhaseGen::kNumInputs, PhaseGen::kNumOutputs, kBlock);
    SetFrequency(1000.0f);
    mGen.SetNormalizedValue(PhaseGen::kHSSlave, 1.0f);
    unwired.Run(mGen);
    EXPECT_NEAR(unwired.Output(0)[kBlock - 1], kBlock * 1000.0f / kRate, 1e-5f);
    EXPECT_EQ(unwired.Output(3)[0], kNoDiscontinuity);
}

} // namespace
} // namespace Norvane::dsp
